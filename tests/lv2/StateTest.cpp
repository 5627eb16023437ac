// The plug-in's state through lilv, as a host saves and restores a session: the loop comes back
// sample for sample (a second save writes the same file), and the restore presses neither Record
// nor Play: a looper saved while paused comes back paused, its record lamp dark. The loop is kept
// in 32-bit float and comes back bit for bit. A loop file it cannot restore is logged and told to
// the UI through the notify port.
#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/log/log.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "BuiltBundle.h"
#include "LogCapture.h"
#include "files/WavReader.h"
#include "files/WavWriter.h"
#include "lv2/PortLayout.h"
#include "lv2/Turtle.h"
#include "lv2/ui/PortControls.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kBlock = 512;
constexpr double kRate = 48000.0;

// The host side of URIDs.
struct Urids {
  std::map<std::string, LV2_URID> ids;
  std::deque<std::string> uris;
  LV2_URID_Map map{this, [](LV2_URID_Map_Handle h, const char* uri) {
                     auto* self = static_cast<Urids*>(h);
                     auto [it, added] = self->ids.emplace(uri, static_cast<LV2_URID>(self->uris.size() + 1));
                     if (added) self->uris.emplace_back(uri);
                     return it->second;
                   }};
  LV2_URID_Unmap unmap{this, [](LV2_URID_Unmap_Handle h, LV2_URID id) {
                         auto* self = static_cast<Urids*>(h);
                         return id && id <= self->uris.size() ? self->uris[id - 1].c_str() : nullptr;
                       }};
  LogCapture logged{map};  // after map, which it uses
  LV2_Feature mapFeature{LV2_URID__map, &map};
  LV2_Feature unmapFeature{LV2_URID__unmap, &unmap};
  const LV2_Feature* features[4] = {&mapFeature, &unmapFeature, &logged.feature, nullptr};
};

// One instance driven block by block, as a host would.
struct Instance {
  Instance(LilvWorld* lilvWorld, const LilvPlugin* lilvPlugin, Urids& urids) : plugin(lilvPlugin), world(lilvWorld) {
    instance = lilv_plugin_instantiate(plugin, kRate, urids.features);
    std::vector<float> mins(lv2port::kNumPorts), maxs(lv2port::kNumPorts);
    lilv_plugin_get_port_ranges_float(plugin, mins.data(), maxs.data(), controls.data());
    for (float& c : controls)
      if (std::isnan(c)) c = 0.0f;
    for (auto& channel : audio) channel.assign(kBlock, 0.0f);
    controlIn().atom = {sizeof(LV2_Atom_Sequence_Body), urids.map.map(urids.map.handle, LV2_ATOM__Sequence)};
    for (uint32_t p = 0; p < lv2port::kNumPorts; ++p) lilv_instance_connect_port(instance, p, &controls[p]);
    lilv_instance_connect_port(instance, lv2port::kAtomIn, atomIn.data());
    lilv_instance_connect_port(instance, lv2port::kAtomOut, atomOut.data());
    uint32_t audioPorts[] = {lv2port::kAudioInLeft, lv2port::kAudioInRight, lv2port::kAudioOutLeft,
                             lv2port::kAudioOutRight, lv2port::kAudioOutClick};
    for (size_t c = 0; c < 5; ++c) lilv_instance_connect_port(instance, audioPorts[c], audio[c].data());
    chunkType = urids.map.map(urids.map.handle, LV2_ATOM__Chunk);
  }
  ~Instance() {
    if (active) lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
  }

  void start() {
    lilv_instance_activate(instance);
    active = true;
  }
  void stop() {
    lilv_instance_deactivate(instance);
    active = false;
  }
  // A first take from a record press to the play command, which closes it on whole beats.
  void recordATake() {
    for (int b = 0; b < 400; ++b) {
      if (b == 20) controls[kRecord] = 1.0f;
      if (b == 300) controls[kPlay] = 1.0f;
      block(b < 320);
    }
  }
  LV2_Atom_Sequence& controlIn() { return *reinterpret_cast<LV2_Atom_Sequence*>(atomIn.data()); }
  // A message a UI wrote to the control port, as an event at the next block's start.
  void send(const LV2_Atom* message) {
    auto* event = reinterpret_cast<LV2_Atom_Event*>(&controlIn() + 1);
    event->time.frames = 0;
    std::memcpy(&event->body, message, lv2_atom_total_size(message));
    controlIn().atom.size = static_cast<uint32_t>(sizeof(LV2_Atom_Sequence_Body) + sizeof(LV2_Atom_Event) +
                                                  lv2_atom_pad_size(message->size));
  }
  // Hands what the last block sent on the notify port to a UI, as a host does; counts the
  // objects among it (the notices, not the metronome's MIDI notes).
  int tellUi(PortControls& ui, Urids& urids) const {
    auto urid = [&](const char* uri) { return urids.map.map(urids.map.handle, uri); };
    const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*>(atomOut.data());
    if (sequence->atom.type != urid(LV2_ATOM__Sequence)) return 0;
    int objects = 0;
    LV2_ATOM_SEQUENCE_FOREACH(sequence, event) {
      ui.atomEvent(lv2port::kAtomOut, urid(LV2_ATOM__eventTransfer), lv2_atom_total_size(&event->body), &event->body);
      objects += event->body.type == urid(LV2_ATOM__Object) ? 1 : 0;
    }
    return objects;
  }
  // One block of noise (or silence); a button port set before it is back at 0 after it.
  void block(bool withInput) {
    for (uint32_t i = 0; i < kBlock; ++i) {
      noise = noise * 1664525u + 1013904223u;
      float v = withInput ? static_cast<float>(static_cast<int32_t>(noise) >> 8) / 16777216.0f : 0.0f;
      audio[0][i] = v;
      audio[1][i] = -v;
    }
    auto* out = reinterpret_cast<LV2_Atom*>(atomOut.data());
    out->type = chunkType;
    out->size = static_cast<uint32_t>(atomOut.size() * sizeof(uint64_t) - sizeof(LV2_Atom));
    lilv_instance_run(instance, kBlock);
    controlIn().atom.size = sizeof(LV2_Atom_Sequence_Body);  // the events were taken
    for (uint32_t button : {static_cast<uint32_t>(kRecord), static_cast<uint32_t>(kPlay)}) controls[button] = 0.0f;
  }
  float outputPeak() const {
    float peak = 0.0f;
    for (float v : audio[2]) peak = std::max(peak, std::fabs(v));
    return peak;
  }

  // Saves the state into `folder` (port values, the plug-in's own state and its files).
  void save(Urids& urids, const fs::path& folder) {
    LilvState* state = lilv_state_new_from_instance(
        plugin, instance, &urids.map, nullptr, nullptr, nullptr, folder.c_str(),
        [](const char* symbol, void* self, uint32_t* size, uint32_t* type) -> const void* {
          auto* me = static_cast<Instance*>(self);
          for (uint32_t p = 0; p < lv2port::kNumPorts; ++p) {
            const LilvPort* port = lilv_plugin_get_port_by_index(me->plugin, p);
            if (std::strcmp(lilv_node_as_string(lilv_port_get_symbol(me->plugin, port)), symbol) != 0) continue;
            *size = sizeof(float);
            *type = me->floatType;
            return &me->controls[p];
          }
          return nullptr;
        },
        this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, urids.features);
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(lilv_state_save(world, &urids.map, &urids.unmap, state, nullptr, folder.c_str(), "state.ttl"), 0);
    lilv_state_free(state);
  }
  void restore(Urids& urids, const fs::path& folder) {
    LilvState* state = lilv_state_new_from_file(world, &urids.map, nullptr, (folder / "state.ttl").c_str());
    ASSERT_NE(state, nullptr);
    lilv_state_restore(
        state, instance,
        [](const char* symbol, void* self, const void* value, uint32_t size, uint32_t) {
          auto* me = static_cast<Instance*>(self);
          for (uint32_t p = 0; p < lv2port::kNumPorts; ++p) {
            const LilvPort* port = lilv_plugin_get_port_by_index(me->plugin, p);
            if (size == sizeof(float) &&
                std::strcmp(lilv_node_as_string(lilv_port_get_symbol(me->plugin, port)), symbol) == 0)
              me->controls[p] = *static_cast<const float*>(value);
          }
        },
        this, 0, urids.features);
    lilv_state_free(state);
  }

  const LilvPlugin* plugin;
  LilvWorld* world;
  LilvInstance* instance = nullptr;
  bool active = false;
  std::array<float, lv2port::kNumPorts> controls{};
  std::array<std::vector<float>, 5> audio;
  std::vector<uint64_t> atomIn = std::vector<uint64_t>(64);
  std::vector<uint64_t> atomOut = std::vector<uint64_t>(4096);
  uint32_t chunkType = 0;
  uint32_t floatType = 0;
  uint32_t noise = 12345;
};

std::string fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(State, TheLoopComesBackSampleForSampleAndNothingIsPressed) {
  fs::path scratch = fs::path(TAPIR_BINARY_DIR) / "tests" / "lv2-state";
  fs::remove_all(scratch);
  Urids urids;
  BuiltBundle lv2;
  LilvWorld* world = lv2.world;
  const LilvPlugin* plugin = lv2.plugin;
  ASSERT_NE(plugin, nullptr);
  uint32_t floatType = urids.map.map(urids.map.handle, LV2_ATOM__Float);

  float beats = 0.0f, tempo = 0.0f;
  {
    Instance first(world, plugin, urids);
    first.floatType = floatType;
    first.start();
    first.recordATake();
    EXPECT_GT(first.outputPeak(), 0.0f) << "the loop plays";
    first.controls[kUnpauseIsPlay] = 1.0f;  // an unpause would restart the loop...
    first.controls[kPause] = 1.0f;          // ...and the looper is saved paused
    first.block(false);
    beats = first.controls[lv2port::kBeatsOut];
    tempo = first.controls[lv2port::kTempoOut];
    first.stop();
    first.save(urids, scratch / "first");
  }
  ASSERT_TRUE(fs::exists(scratch / "first" / "loop.wav"));

  Instance second(world, plugin, urids);
  second.floatType = floatType;
  second.restore(urids, scratch / "first");
  EXPECT_EQ(second.controls[kPause], 1.0f);
  second.start();
  float position = -1.0f;
  for (int b = 0; b < 50; ++b) {
    second.block(false);
    EXPECT_EQ(second.controls[kStatusRecordLight], 0.0f) << "block " << b;
    EXPECT_EQ(second.outputPeak(), 0.0f) << "paused: the dry silence only, block " << b;
    if (position < 0.0f) position = second.controls[kStatusLoopPosition];
    EXPECT_EQ(second.controls[kStatusLoopPosition], position) << "the heads stand while paused";
  }
  EXPECT_EQ(second.controls[lv2port::kBeatsOut], beats);
  // The tempo is the one the loop's length gives (as for a loop loaded from a file), which keeps
  // the length exact: within a hundredth of a beat a minute of the saved one.
  EXPECT_NEAR(second.controls[lv2port::kTempoOut], tempo, 0.01);
  second.stop();
  second.save(urids, scratch / "second");
  EXPECT_TRUE(fileBytes(scratch / "second" / "loop.wav") == fileBytes(scratch / "first" / "loop.wav"));

  // The person unpauses: the loop plays.
  second.start();
  second.controls[kPause] = 0.0f;
  float peak = 0.0f;
  for (int b = 0; b < 20; ++b) {
    second.block(false);
    peak = std::max(peak, second.outputPeak());
  }
  EXPECT_GT(peak, 0.0f);
}

// A first instance records a take and saves its session into `folder`.
void saveASessionWithATake(BuiltBundle& lv2, Urids& urids, LV2_URID floatType, const fs::path& folder) {
  Instance first(lv2.world, lv2.plugin, urids);
  first.floatType = floatType;
  first.start();
  first.recordATake();
  first.stop();
  first.save(urids, folder);
}

// The loop a session keeps comes back bit for bit: a 32-bit float file, louder than full scale
// and finer than 16 bits where the loop is; and a 16-bit file of a session saved before comes back
// as the values it held. Each is restored, saved again, and the new file read back.
TEST(State, TheSessionsLoopComesBackBitForBit) {
  fs::path scratch = fs::path(TAPIR_BINARY_DIR) / "tests" / "lv2-bit-for-bit";
  fs::remove_all(scratch);
  Urids urids;
  BuiltBundle lv2;
  ASSERT_NE(lv2.plugin, nullptr);
  const LV2_URID floatType = urids.map.map(urids.map.handle, LV2_ATOM__Float);
  saveASessionWithATake(lv2, urids, floatType, scratch / "session");
  WavReadResult saved = readWavFile((scratch / "session" / "loop.wav").c_str(), 1u << 24);
  ASSERT_TRUE(saved.ok());
  EXPECT_TRUE(saved.audio.isFloat) << "a session's loop is kept in 32-bit float";
  EXPECT_EQ(saved.audio.bitsPerSample, 32);

  constexpr uint32_t kFrames = 48000;
  std::vector<float> loud(kFrames), fine(kFrames), pcmLeft(kFrames), pcmRight(kFrames);
  for (uint32_t i = 0; i < kFrames; ++i) {
    loud[i] = static_cast<float>(static_cast<int32_t>(i % 1000) - 500) / 173.0f;  // up to 2.9
    fine[i] = 1.0e-7f * static_cast<float>(i % 13) - 0.25f;                       // below a 16-bit step
    pcmLeft[i] = static_cast<float>(static_cast<int16_t>(i * 7919u)) / 32768.0f;
    pcmRight[i] = static_cast<float>(static_cast<int16_t>(i * 104729u)) / 32768.0f;
  }
  struct Case {
    const char* name;
    bool asFloat;
    const std::vector<float>& left;
    const std::vector<float>& right;
  };
  const Case cases[] = {{"32-bit float", true, loud, fine}, {"16-bit, of an older session", false, pcmLeft, pcmRight}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = scratch / c.name;
    fs::copy(scratch / "session", folder, fs::copy_options::recursive);
    const std::string file = (folder / "loop.wav").string();
    const WavWriteResult written =
        c.asFloat ? writeWavFloat(file.c_str(), SavedChannel{c.left.data()}, SavedChannel{c.right.data()}, kFrames, kRate)
                  : writeWav16(file.c_str(), c.left.data(), c.right.data(), kFrames, kRate);
    ASSERT_TRUE(written.ok());
    Instance second(lv2.world, lv2.plugin, urids);
    second.floatType = floatType;
    second.restore(urids, folder);
    second.save(urids, folder / "again");
    WavReadResult again = readWavFile((folder / "again" / "loop.wav").c_str(), 1u << 24);
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(again.audio.isFloat);
    EXPECT_TRUE(again.audio.left == c.left) << "left channel differs";
    EXPECT_TRUE(again.audio.right == c.right) << "right channel differs";
  }
  EXPECT_TRUE(urids.logged.errors.empty());
}

// A session whose loop file is missing, or no WAV file any more: the restore says so in the
// host's log (log:Error, naming the file), the next block tells the UI why (once), a UI opened
// later is told when it asks, and a restore that loads a loop tells it that all is well again.
TEST(State, ALostLoopIsLoggedAndToldToTheUiUntilALoadGoesThrough) {
  fs::path scratch = fs::path(TAPIR_BINARY_DIR) / "tests" / "lv2-refusal";
  fs::remove_all(scratch);
  Urids urids;
  BuiltBundle lv2;
  ASSERT_NE(lv2.plugin, nullptr);
  const LV2_URID floatType = urids.map.map(urids.map.handle, LV2_ATOM__Float);
  saveASessionWithATake(lv2, urids, floatType, scratch / "good");
  fs::copy(scratch / "good", scratch / "broken", fs::copy_options::recursive);
  std::ofstream(scratch / "broken" / "loop.wav", std::ios::trunc) << "no recording here\n";
  fs::copy(scratch / "good", scratch / "missing", fs::copy_options::recursive);
  fs::remove(scratch / "missing" / "loop.wav");

  struct Case {
    const char* session;
    const char* note;
  };
  const Case cases[] = {{"broken", "session loop lost: not a WAV file"},
                        {"missing", "session loop lost: cannot open the file"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.session);
    urids.logged.errors.clear();
    PortControls ui([](LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {}, nullptr, &urids.map, kRate);
    Instance second(lv2.world, lv2.plugin, urids);
    second.floatType = floatType;
    second.start();
    second.block(false);
    second.tellUi(ui, urids);
    EXPECT_EQ(ui.fileRefusal(), nullptr) << "nothing refused yet";

    second.restore(urids, scratch / c.session);
    ASSERT_EQ(urids.logged.errors.size(), 1u);
    EXPECT_NE(urids.logged.errors[0].find((scratch / c.session / "loop.wav").string()), std::string::npos) << urids.logged.errors[0];
    second.block(false);
    EXPECT_EQ(second.tellUi(ui, urids), 1);
    EXPECT_STREQ(ui.fileRefusal(), c.note);
    second.block(false);
    EXPECT_EQ(second.tellUi(ui, urids), 0) << "told once";
    EXPECT_STREQ(ui.fileRefusal(), c.note);

    // A UI opened now asks, and is told at the next block.
    std::vector<uint8_t> asked;
    PortControls lateUi(
        [](LV2UI_Controller self, uint32_t port, uint32_t size, uint32_t, const void* message) {
          if (port == lv2port::kAtomIn) static_cast<std::vector<uint8_t>*>(self)->assign(
              static_cast<const uint8_t*>(message), static_cast<const uint8_t*>(message) + size);
        },
        &asked, &urids.map, kRate);
    lateUi.askForFileOutcome();
    ASSERT_FALSE(asked.empty());
    second.send(reinterpret_cast<const LV2_Atom*>(asked.data()));
    second.block(false);
    second.block(false);
    EXPECT_EQ(second.tellUi(lateUi, urids), 1);
    EXPECT_STREQ(lateUi.fileRefusal(), c.note);

    second.restore(urids, scratch / "good");
    second.block(false);
    EXPECT_EQ(second.tellUi(ui, urids), 1);
    EXPECT_EQ(ui.fileRefusal(), nullptr);
    EXPECT_EQ(urids.logged.errors.size(), 1u) << "a good restore logs nothing";
  }
}

}  // namespace
