#include "lv2/Lv2Looper.h"

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "lv2/BoundedAtoms.h"
#include "lv2/PortMapping.h"
#include "lv2/SessionLoop.h"

namespace {

const void* feature(const LV2_Feature* const* features, const char* uri) {
  for (int i = 0; features && features[i]; ++i)
    if (std::strcmp(features[i]->URI, uri) == 0) return features[i]->data;
  return nullptr;
}

// The largest block the host announces among its options, or 0.
int32_t maximumBlockOf(const LV2_Options_Option* options, const LV2_URID_Map* map) {
  LV2_URID key = map->map(map->handle, LV2_BUF_SIZE__maxBlockLength);
  LV2_URID intType = map->map(map->handle, LV2_ATOM__Int);
  for (const LV2_Options_Option* o = options; o && o->key; ++o)
    if (o->key == key && o->type == intType && o->value) return *static_cast<const int32_t*>(o->value);
  return 0;
}

// A number atom of any of the kinds hosts use for time:Position fields, with a body that holds it.
bool numberOf(const LV2_Atom* atom, const LooperUris& uris, double& out) {
  using boundedatom::hasBody;
  if (!atom) return false;
  if (atom->type == uris.atomFloat && hasBody(atom, sizeof(float)))
    out = reinterpret_cast<const LV2_Atom_Float*>(atom)->body;
  else if (atom->type == uris.atomDouble && hasBody(atom, sizeof(double)))
    out = reinterpret_cast<const LV2_Atom_Double*>(atom)->body;
  else if (atom->type == uris.atomInt && hasBody(atom, sizeof(int32_t)))
    out = reinterpret_cast<const LV2_Atom_Int*>(atom)->body;
  else if (atom->type == uris.atomLong && hasBody(atom, sizeof(int64_t)))
    out = static_cast<double>(reinterpret_cast<const LV2_Atom_Long*>(atom)->body);
  else return false;
  return std::isfinite(out);
}

// A loop file request as it travels to the worker: load or save, and the path.
constexpr size_t kMaxPath = 4096;
struct FileRequest {
  uint32_t save;
  char path[kMaxPath];
};
struct FileAnswer {
  uint32_t save;
  uint32_t done;
};

bool isButton(uint32_t port) {
  return port == lv2port::kTap || (port < kNumParameters &&
                                   lv2port::parameterPort(static_cast<int32_t>(port)).kind == lv2port::PortKind::Trigger);
}
bool isControlInput(uint32_t port) {
  return port < kNumParameters || port == lv2port::kTap || port == lv2port::kProgram;
}

}  // namespace

Lv2Looper* Lv2Looper::create(double rate, const char* bundlePath, const LV2_Feature* const* features) {
  const auto* map = static_cast<const LV2_URID_Map*>(feature(features, LV2_URID__map));
  if (!map) return nullptr;
  const auto* schedule = static_cast<const LV2_Worker_Schedule*>(feature(features, LV2_WORKER__schedule));
  const auto* log = static_cast<const LV2_Log_Log*>(feature(features, LV2_LOG__log));
  auto* self = new (std::nothrow) Lv2Looper(rate, map, schedule, log);
  if (!self) return nullptr;
  if (!self->processor || !self->processor->isComplete()) {
    delete self;
    return nullptr;
  }
  self->maxBlock = maximumBlockOf(static_cast<const LV2_Options_Option*>(feature(features, LV2_OPTIONS__options)), map);
  // The engine runs at the host's rate from the start; the click lies in the bundle.
  self->processor->changeSampleRate(rate);
  if (bundlePath) self->processor->loadBeatSample((std::string(bundlePath) + "/tapirbeat.wav").c_str());
  for (uint32_t port = 0; port < kNumParameters; ++port)
    self->lastSeen[port] = lv2port::portOfValue(static_cast<int32_t>(port), self->processor->param(static_cast<int32_t>(port)));
  return self;
}

Lv2Looper::Lv2Looper(double rate, const LV2_URID_Map* map, const LV2_Worker_Schedule* workerSchedule,
                     const LV2_Log_Log* log)
    : processor(new (std::nothrow) LooperProcessor(*this)), sampleRate(rate), uris(map), schedule(workerSchedule) {
  lv2_log_logger_init(&logger, const_cast<LV2_URID_Map*>(map), const_cast<LV2_Log_Log*>(log));
  lv2_atom_forge_init(&forge, const_cast<LV2_URID_Map*>(map));
}

void Lv2Looper::connect(uint32_t port, void* data) {
  if (port >= lv2port::kNumPorts) return;
  switch (port) {
    case lv2port::kAtomIn: controlIn = static_cast<const LV2_Atom_Sequence*>(data); return;
    case lv2port::kAtomOut: notifyOut = static_cast<LV2_Atom_Sequence*>(data); return;
    case lv2port::kAudioInLeft: audioIn[0] = static_cast<const float*>(data); return;
    case lv2port::kAudioInRight: audioIn[1] = static_cast<const float*>(data); return;
    case lv2port::kAudioOutLeft: audioOut[0] = static_cast<float*>(data); return;
    case lv2port::kAudioOutRight: audioOut[1] = static_cast<float*>(data); return;
    case lv2port::kAudioOutClick: audioOut[2] = static_cast<float*>(data); return;
    default: break;
  }
  if (isControlInput(port)) controls[port] = static_cast<const float*>(data);
  else readOuts[port] = static_cast<float*>(data);
}

void Lv2Looper::activate() {
  processor->resume();
  active = true;
}

void Lv2Looper::deactivate() {
  processor->suspend();
  active = false;
}

void Lv2Looper::run(uint32_t frames) {
  notifyOpen = false;
  if (notifyOut) {
    uint32_t capacity = notifyOut->atom.size;
    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(notifyOut), capacity);
    notifyOpen = lv2_atom_forge_sequence_head(&forge, &notifyFrame, 0) != 0;
  }
  tellFileOutcome();
  blockOffset = 0;
  if (adoptPortsAtNextRun) adoptPortValues();
  else takePortWrites();
  if (controlIn) {
    boundedatom::forEachEvent(*controlIn, [&](const LV2_Atom_Event& event) {
      auto at = static_cast<uint32_t>(std::clamp<int64_t>(event.time.frames, blockOffset, frames));
      processAudio(blockOffset, at);
      takeEvent(event);
    });
  }
  processAudio(blockOffset, frames);
  writeReadOuts();
  if (notifyOpen) lv2_atom_forge_pop(&forge, &notifyFrame);
}

// Every block: only the control inputs are looked at, and a port that holds the very bits it held
// is passed over at once (the bits are the same for a NaN kept as it was, too).
void Lv2Looper::takePortWrites() {
  for (uint32_t port = 0; port < kNumParameters; ++port) takePortIfWritten(port);
  takePortIfWritten(lv2port::kTap);
  takePortIfWritten(lv2port::kProgram);
}

void Lv2Looper::takePortIfWritten(uint32_t port) {
  const float* control = controls[port];
  if (!control) return;
  const float value = *control;
  if (std::bit_cast<uint32_t>(value) == std::bit_cast<uint32_t>(lastSeen[port])) return;
  const bool same = value == lastSeen[port] || (std::isnan(value) && std::isnan(lastSeen[port]));
  if (same) return;
  lastSeen[port] = value;
  takePortWrite(port, value);
}

void Lv2Looper::takePortWrite(uint32_t port, float value) {
  auto index = static_cast<int32_t>(port);
  if (port == lv2port::kProgram) {
    if (value >= 0.0f && value < static_cast<float>(kNumPrograms)) processor->setProgram(static_cast<int32_t>(value));
    return;
  }
  if (isButton(port)) {
    if (value > 0.0f) processor->setParameter(index, value);  // the press; the release is none
    return;
  }
  processor->setParameter(index, lv2port::valueOfPort(index, value));
}

void Lv2Looper::adoptPortValues() {
  for (uint32_t port = 0; port < lv2port::kNumPorts; ++port)
    if (isControlInput(port) && controls[port]) lastSeen[port] = *controls[port];
  adoptPortsAtNextRun = false;
}

void Lv2Looper::processAudio(uint32_t from, uint32_t to) {
  if (to <= from) return;
  if (!audioIn[0] || !audioIn[1] || !audioOut[0] || !audioOut[1] || !audioOut[2]) return;
  float* in[2] = {const_cast<float*>(audioIn[0]) + from, const_cast<float*>(audioIn[1]) + from};
  float* out[3] = {audioOut[0] + from, audioOut[1] + from, audioOut[2] + from};
  processor->processReplacing(in, out, static_cast<int32_t>(to - from));
  samplesRun += to - from;
  blockOffset = to;
}

void Lv2Looper::takeEvent(const LV2_Atom_Event& event) {
  const LV2_Atom& body = event.body;
  if (body.type == uris.midiEvent) {
    if (body.size == 0) return;
    const auto* bytes = static_cast<const uint8_t*>(LV2_ATOM_BODY_CONST(&body));
    MidiMessage message;
    message.status = bytes[0];
    message.data1 = body.size > 1 ? bytes[1] : 0;
    message.data2 = body.size > 2 ? bytes[2] : 0;
    processor->receiveMidi(&message, 1);
    return;
  }
  const LV2_Atom_Object* object = boundedatom::asObject(&body, uris.atomObject, uris.atomBlank);
  if (!object) return;
  if (object->body.otype == uris.timePosition) takePosition(*object);
  else if (object->body.otype == uris.patchSet) takeFileRequest(*object);
  else if (object->body.otype == uris.patchGet) fileOutcomeAsked = true;  // a UI opened after it
}

// The fields a time:Position leaves out keep what an earlier one said.
void Lv2Looper::takePosition(const LV2_Atom_Object& object) {
  const LV2_Atom *frame = nullptr, *speed = nullptr, *bar = nullptr, *barBeat = nullptr, *beat = nullptr,
                 *beatUnit = nullptr, *beatsPerBar = nullptr, *tempo = nullptr;
  boundedatom::objectGet(object, {{uris.timeFrame, &frame},
                                  {uris.timeSpeed, &speed},
                                  {uris.timeBar, &bar},
                                  {uris.timeBarBeat, &barBeat},
                                  {uris.timeBeat, &beat},
                                  {uris.timeBeatUnit, &beatUnit},
                                  {uris.timeBeatsPerBar, &beatsPerBar},
                                  {uris.timeBeatsPerMinute, &tempo}});
  HostPosition& p = position;
  // Where the host stood until now, carried to this sample, so that a partial update keeps it.
  TimeLine before = p.at(samplesRun, sampleRate);
  p.frame = before.samplePosition;
  p.beat = before.beatPosition;
  p.receivedAt = samplesRun;
  double n = 0.0;
  if (numberOf(frame, uris, n)) p.frame = n;
  if (numberOf(speed, uris, n)) p.speed = static_cast<float>(n);
  if (numberOf(tempo, uris, n) && n > 0.0) {
    p.tempo = n;
    p.tempoKnown = true;
  }
  double unit = 4.0, perBar = 4.0;
  if (numberOf(beatUnit, uris, n) && n > 0.0) unit = n;
  if (numberOf(beatsPerBar, uris, n) && n > 0.0) perBar = n;
  p.timeSigNumerator = static_cast<int32_t>(perBar);
  p.timeSigDenominator = static_cast<int32_t>(unit);
  double barNumber = 0.0, inBar = 0.0;
  if (numberOf(beat, uris, n)) {
    p.beat = n * 4.0 / unit;  // in quarter notes, as the looper counts
    p.beatKnown = true;
  } else if (numberOf(bar, uris, barNumber) && numberOf(barBeat, uris, inBar)) {
    p.beat = (barNumber * perBar + inBar) * 4.0 / unit;
    p.beatKnown = true;
  }
}

void Lv2Looper::takeFileRequest(const LV2_Atom_Object& object) {
  const LV2_Atom *property = nullptr, *value = nullptr;
  boundedatom::objectGet(object, {{uris.patchProperty, &property}, {uris.patchValue, &value}});
  if (!schedule || !property || property->type != uris.atomUrid || !boundedatom::hasBody(property, sizeof(LV2_URID)))
    return;
  if (!value || value->type != uris.atomPath) return;
  LV2_URID which = reinterpret_cast<const LV2_Atom_URID*>(property)->body;
  if (which != uris.loadLoop && which != uris.saveLoop) return;
  if (value->size == 0 || value->size > kMaxPath) return;
  FileRequest request;
  request.save = which == uris.saveLoop ? 1 : 0;
  std::memcpy(request.path, LV2_ATOM_BODY_CONST(value), value->size);
  request.path[value->size - 1] = '\0';
  schedule->schedule_work(schedule->handle, static_cast<uint32_t>(sizeof request.save + value->size), &request);
}

void Lv2Looper::writeReadOuts() {
  for (uint32_t port = lv2port::kFirstReadOut; port <= kStatusTapCount; ++port)
    if (readOuts[port]) *readOuts[port] = processor->getParameter(static_cast<int32_t>(port));
  if (readOuts[lv2port::kBeatsOut]) *readOuts[lv2port::kBeatsOut] = static_cast<float>(processor->status.beats.load());
  if (readOuts[lv2port::kTempoOut]) *readOuts[lv2port::kTempoOut] = lv2port::tempoPortOf(processor->status.bpm.load());
}

// A load or save of a loop has ended since the last run (in the worker, or a restore), or a UI
// opened since asked for it: the UI is told why it was refused, or "" when it went through, as a
// patch:Set at the block's start. A notify buffer without room for it tells it at a later run.
void Lv2Looper::tellFileOutcome() {
  const uint32_t outcomes = processor->fileOutcomes() + restoreNotes;
  if (!notifyOpen || (outcomes == fileOutcomesTold && !fileOutcomeAsked)) return;
  const char* text = fileNote();
  const auto length = static_cast<uint32_t>(std::strlen(text));
  const uint32_t room = 128 + length;  // the event, the object and its two properties, padded
  if (forge.size - forge.offset < room) return;
  LV2_Atom_Forge_Frame object;
  lv2_atom_forge_frame_time(&forge, 0);
  lv2_atom_forge_object(&forge, &object, 0, uris.patchSet);
  lv2_atom_forge_key(&forge, uris.patchProperty);
  lv2_atom_forge_urid(&forge, uris.fileRefusal);
  lv2_atom_forge_key(&forge, uris.patchValue);
  lv2_atom_forge_string(&forge, text, length);
  lv2_atom_forge_pop(&forge, &object);
  fileOutcomesTold = outcomes;
  fileOutcomeAsked = false;
}

// The session's lost loop while no load or save has ended since; else the processor's last
// refusal, or "" when that load or save went through.
const char* Lv2Looper::fileNote() const {
  if (restoreNote[0] && processor->fileOutcomes() == outcomesAtRestoreNote) return restoreNote;
  const char* refusal = processor->lastFileRefusal();
  return refusal ? refusal : "";
}

const TimeLine* Lv2Looper::hostTimeLine() {
  if (!position.any()) return nullptr;
  positionNow = position.at(samplesRun, sampleRate);
  return &positionNow;
}

void Lv2Looper::sendMidi(const MidiMessage& message) {
  if (!notifyOpen) return;
  uint8_t bytes[3] = {message.status, message.data1, message.data2};
  if (!lv2_atom_forge_frame_time(&forge, blockOffset)) return;
  if (!lv2_atom_forge_atom(&forge, 3, uris.midiEvent)) return;
  lv2_atom_forge_write(&forge, bytes, 3);
}

LV2_Worker_Status Lv2Looper::work(LV2_Worker_Respond_Function respond, LV2_Worker_Respond_Handle handle,
                                  uint32_t size, const void* data) {
  if (size <= sizeof(uint32_t) || size > sizeof(FileRequest)) return LV2_WORKER_ERR_UNKNOWN;
  FileRequest request{};
  std::memcpy(&request, data, size);
  request.path[kMaxPath - 1] = '\0';
  bool done = request.save ? processor->saveLoop(request.path) : processor->loadLoop(request.path);
  if (!done) lv2_log_warning(&logger, "Curly Tapir: could not %s %s\n", request.save ? "save the loop to" : "load", request.path);
  FileAnswer answer{request.save, done ? 1u : 0u};
  respond(handle, sizeof answer, &answer);
  return LV2_WORKER_SUCCESS;
}

LV2_Worker_Status Lv2Looper::workResponse(uint32_t, const void*) {
  return LV2_WORKER_SUCCESS;  // the processor has handed the loop over itself
}

LV2_State_Status Lv2Looper::save(LV2_State_Store_Function store, LV2_State_Handle handle,
                                 const LV2_Feature* const* features) {
  struct {
    LV2_Atom_Vector_Body body;
    float values[kNumParameters];
  } vector{};
  vector.body.child_size = sizeof(float);
  vector.body.child_type = uris.atomFloat;
  for (int32_t i = 0; i < kNumParameters; ++i) vector.values[i] = processor->param(i);
  store(handle, uris.stateValues, &vector, sizeof vector, uris.atomVector, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);

  // The loop as a WAV file in the state's own folder, named in the state by the host's mapping.
  const auto* makePath = static_cast<const LV2_State_Make_Path*>(feature(features, LV2_STATE__makePath));
  const auto* mapPath = static_cast<const LV2_State_Map_Path*>(feature(features, LV2_STATE__mapPath));
  const auto* freePath = static_cast<const LV2_State_Free_Path*>(feature(features, LV2_STATE__freePath));
  if (!processor->status.loopRunning.load()) return LV2_STATE_SUCCESS;
  if (!makePath || !mapPath) {  // a preset, say: the values alone
    lv2_log_warning(&logger, "Curly Tapir: the loop is not kept: the host gives no state:makePath and mapPath\n");
    return LV2_STATE_SUCCESS;
  }
  char* file = makePath->path(makePath->handle, "loop.wav");
  if (!file) return LV2_STATE_ERR_NO_SPACE;
  LV2_State_Status status = LV2_STATE_ERR_UNKNOWN;
  if (const char* refusal = sessionloop::save(*processor, file)) {
    lv2_log_error(&logger, "Curly Tapir: the loop could not be kept in the session (%s): %s\n", file, refusal);
  } else if (char* abstract = mapPath->abstract_path(mapPath->handle, file)) {
    status = store(handle, uris.stateLoop, abstract, std::strlen(abstract) + 1, uris.atomPath,
                   LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
    freePath ? freePath->free_path(freePath->handle, abstract) : std::free(abstract);
  }
  freePath ? freePath->free_path(freePath->handle, file) : std::free(file);
  return status;
}

LV2_State_Status Lv2Looper::restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                                    const LV2_Feature* const* features) {
  restoreNote[0] = '\0';
  size_t size = 0;
  uint32_t type = 0, flags = 0;
  const void* values = retrieve(handle, uris.stateValues, &size, &type, &flags);
  if (values && type == uris.atomVector && size >= sizeof(LV2_Atom_Vector_Body)) {
    const auto* body = static_cast<const LV2_Atom_Vector_Body*>(values);
    if (body->child_type == uris.atomFloat && body->child_size == sizeof(float)) {
      applyRestoredValues(reinterpret_cast<const float*>(body + 1),
                          static_cast<uint32_t>((size - sizeof *body) / sizeof(float)));
      // The host restores the ports with the same values: they are no writes. (A preset that only
      // sets ports, such as a program's, brings no values, and its ports do act.)
      adoptPortsAtNextRun = true;
    }
  }
  const void* loop = retrieve(handle, uris.stateLoop, &size, &type, &flags);
  if (!loop) return LV2_STATE_SUCCESS;  // saved with no loop
  const char* saved = type == uris.atomPath ? sessionloop::pathOf(loop, size) : nullptr;
  if (!saved) return loopNotRestored("(a damaged entry)", "damaged entry");
  const auto* mapPath = static_cast<const LV2_State_Map_Path*>(feature(features, LV2_STATE__mapPath));
  const auto* freePath = static_cast<const LV2_State_Free_Path*>(feature(features, LV2_STATE__freePath));
  char* file = mapPath ? mapPath->absolute_path(mapPath->handle, saved) : nullptr;
  const bool loaded = loadLoopWhileStopped(file ? file : saved);
  LV2_State_Status status = LV2_STATE_SUCCESS;
  if (!loaded) {
    const char* refusal = processor->lastFileRefusal();
    status = loopNotRestored(file ? file : saved, refusal ? refusal : "the looper is busy");
  }
  if (file) freePath ? freePath->free_path(freePath->handle, file) : std::free(file);
  return status;
}

// The host's log says which file and why; the editor's note says it in short until a load or
// save of a loop ends (tellFileOutcome).
LV2_State_Status Lv2Looper::loopNotRestored(const char* file, const char* reason) {
  lv2_log_error(&logger, "Curly Tapir: the session's loop could not be restored from %s: %s\n", file, reason);
  std::snprintf(restoreNote, sizeof restoreNote, "session loop lost: %s", reason);
  outcomesAtRestoreNote = processor->fileOutcomes();
  ++restoreNotes;
  return LV2_STATE_ERR_UNKNOWN;
}

// The values come back without side effects: the buttons (record, reset, play) are not pressed,
// and a pause that ends does not restart the loop, whatever "Unpause starts from beginning of
// loop" says (its own value is written after the pause).
void Lv2Looper::applyRestoredValues(const float* values, uint32_t count) {
  for (uint32_t i = 0; i < count && i < static_cast<uint32_t>(kNumParameters); ++i) {
    if (isButton(i) || i == kUnpauseIsPlay) continue;
    if (i == kPause) processor->setParameter(kUnpauseIsPlay, 0.0f);
    processor->setParameter(static_cast<int32_t>(i), values[i]);
  }
  if (count > static_cast<uint32_t>(kUnpauseIsPlay)) processor->setParameter(kUnpauseIsPlay, values[kUnpauseIsPlay]);
}

// Restore runs while no block does: the loop is handed over with the audio stopped, so that the
// processor takes it at once instead of waiting for a block that will not come.
bool Lv2Looper::loadLoopWhileStopped(const char* path) {
  if (active) processor->suspend();
  bool loaded = processor->loadLoop(path);
  if (active) processor->resume();
  return loaded;
}
