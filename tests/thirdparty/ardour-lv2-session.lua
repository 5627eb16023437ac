-- Builds an Ardour session at 48 kHz, headless (Ardour's dummy audio back end), with one track:
-- Ardour's own noise generator as the input, then the LV2 plug-in under test, whose Record, Play
-- and Dry Volume ports are automated. Ardour applies the automation of a plug-in with a MIDI input
-- only at block starts, so every change lies on a multiple of 8192 samples (a block start for any
-- block size up to that). Run by ardour-lv2-session.sh, which passes these through the environment.
local dir = assert(os.getenv("TAPIR_SESSION_DIR"))
local name = assert(os.getenv("TAPIR_SESSION_NAME"))
local uri = assert(os.getenv("TAPIR_PLUGIN_URI"))
local recordAt = tonumber(assert(os.getenv("TAPIR_RECORD_AT")))
local playAt = tonumber(assert(os.getenv("TAPIR_PLAY_AT")))
local dryOffAt = tonumber(assert(os.getenv("TAPIR_DRY_OFF_AT")))
local length = tonumber(assert(os.getenv("TAPIR_LENGTH")))
local block = 8192

-- The plug-in's control inputs in the order Ardour numbers its parameters (its port order).
local kRecord, kPlay, kDryVolume = 2, 4, 9

assert(AudioEngine:set_backend("None (Dummy)", "", ""))
assert(create_session(dir, name, 48000), "no session")
local track = Session:new_audio_track(2, 2, nil, 1, "Looper", ARDOUR.PresentationInfo.max_order,
                                      ARDOUR.TrackMode.Normal, true):front()
local noise = ARDOUR.LuaAPI.new_luaproc(Session, "ACE Noise")
assert(not noise:isnil(), "no ACE Noise")
track:add_processor_by_index(noise, 0, nil, true)
local looper = ARDOUR.LuaAPI.new_plugin(Session, uri, ARDOUR.PluginType.LV2, "")
assert(not looper:isnil(), "Ardour cannot load " .. uri)
track:add_processor_by_index(looper, 1, nil, true)

-- A step automation of parameter `n`: {sample, value} pairs, held from each point to the next.
local function automate(n, points)
  local al, cl, pd = ARDOUR.LuaAPI.plugin_automation(looper, n)
  assert(not al:isnil(), "parameter " .. n .. " cannot be automated")
  local last = nil
  for _, p in ipairs(points) do
    if last ~= nil and p[1] > 0 then cl:add(Temporal.timepos_t(p[1] - 1), last, false, false) end
    cl:add(Temporal.timepos_t(p[1]), p[2], false, false)
    last = p[2]
  end
  local control = looper:to_automatable():automation_control(
      Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, n), false)
  control:set_automation_state(ARDOUR.AutoState.Play)
  print(string.format("parameter %d (%s .. %s) automated at %d points", n, pd.lower, pd.upper, #points))
end

automate(kRecord, {{0, 0}, {recordAt, 1}, {recordAt + block, 0}})
automate(kPlay, {{0, 0}, {playAt, 1}, {playAt + block, 0}})
automate(kDryVolume, {{0, 100}, {dryOffAt, 0}})

-- The export covers a range; the shell script turns this one into the session range.
Session:locations():add_range(Temporal.timepos_t(0), Temporal.timepos_t(length))
Session:save_state("", false, false, false, false, false)
close_session()
print("session saved")
