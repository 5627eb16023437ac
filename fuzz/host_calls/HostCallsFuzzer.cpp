// Reads its bytes as a sequence of host calls into a fresh effect: dispatcher opcodes with the
// arguments a host may pass, parameter writes of any value to any index, MIDI lists good and
// broken, host time records, sample-rate changes, and blocks of audio of any length. After every
// call the loop state must keep its bounds; every output sample and everything sent to the host
// must be a number. A violation aborts, which the fuzzer reports with the input that caused it.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "plugin/VstMidiList.h"
#include "fuzz/host_calls/LoopInvariants.h"
#include "plugin/EffectEditor.h"
#include "plugin/LooperEffect.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr int32_t kMaxFrames = 4096;
constexpr uint32_t kMaxFramesPerInput = 120000;  // keeps one input well under a second
constexpr size_t kMaxCallsPerInput = 400;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "host-call fuzzer: %s\n", what.c_str());
  std::abort();
}

// Hands out the input's bytes; zeros once they run out.
class ByteReader {
 public:
  ByteReader(const uint8_t* bytes, size_t size) : data(bytes), left(size) {}
  bool empty() const { return left == 0; }
  uint8_t u8() {
    if (left == 0) return 0;
    --left;
    return *data++;
  }
  uint16_t u16() { return static_cast<uint16_t>(u8() | (u8() << 8)); }
  uint32_t u32() { return static_cast<uint32_t>(u16()) | (static_cast<uint32_t>(u16()) << 16); }
  float rawFloat() {
    uint32_t bits = u32();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  // A value a host might write: mostly the interesting ones, sometimes any bit pattern.
  float value() {
    static const float kValues[] = {0.0f,   1.0f,       0.5f,        0.25f,   0.75f,  -1.0f,
                                    2.0f,   kNaN,       kInf,        -kInf,   1e30f,  -1e30f,
                                    1e-40f, 0.49999997f, 0.50000006f, 120.0f, 50.0f,  300.0f,
                                    301.0f, 0.1f,       std::numeric_limits<float>::max(), -0.0f};
    uint8_t pick = u8();
    if (pick < 200) return kValues[pick % (sizeof kValues / sizeof kValues[0])];
    if (pick < 230) return static_cast<float>(u8()) / 255.0f;
    return rawFloat();
  }
  // An index a host might use: the parameters, the read-outs and commands, and wild ones.
  int32_t index() {
    uint8_t pick = u8();
    if (pick < 240) return static_cast<int32_t>(pick % 56) - 4;
    return static_cast<int32_t>(u32());
  }

 private:
  const uint8_t* data;
  size_t left;
};

// What the effect sent to the host must be well formed too.
struct HostRecord {
  bool haveTime = false;
  VstTimeInfo time{};
  std::string fault;
};
HostRecord* currentHost = nullptr;

void checkSentEvents(const VstEvents* list, HostRecord& host) {
  if (!list || list->numEvents < 0) return host.fault.assign("a malformed event list sent"), void();
  VstEvent* const* entries = list->events;
  for (int32_t i = 0; i < list->numEvents; ++i) {
    const auto* e = reinterpret_cast<const VstMidiEvent*>(entries[i]);
    if (!e || e->type != kVstMidiType) return host.fault.assign("a non-MIDI event sent"), void();
    for (int b = 1; b < 3; ++b)
      if (static_cast<uint8_t>(e->midiData[b]) > 127) host.fault = "a MIDI data byte above 127 sent";
  }
}

intptr_t VSTCALLBACK fuzzHost(AEffect*, int32_t opcode, int32_t index, intptr_t, void* ptr, float opt) {
  HostRecord* host = currentHost;
  switch (opcode) {
    case audioMasterVersion: return 2400;
    case audioMasterGetTime:
      return host && host->haveTime ? reinterpret_cast<intptr_t>(&host->time) : 0;
    case audioMasterAutomate:
      if (host && (!std::isfinite(opt) || index < 0 || index >= kNumParameters))
        host->fault = "automation of index " + std::to_string(index) + " with " + std::to_string(opt);
      return 1;
    case audioMasterProcessEvents:
      if (host) checkSentEvents(static_cast<const VstEvents*>(ptr), *host);
      return 1;
    case audioMasterSetTime:
      if (host && ptr && !std::isfinite(static_cast<const VstTimeInfo*>(ptr)->tempo))
        host->fault = "a time record with a tempo that is not a number";
      return 1;
    default: return 0;  // no file selector, no other services
  }
}

double hostDouble(ByteReader& in) {
  static const double kValues[] = {120.0, 0.0,  -1.0,  std::nan(""), HUGE_VAL, 1e300, 0.5,
                                   300.1, 1e-300, 60.0, 4.0,  1e9,   -HUGE_VAL, 33.25};
  uint8_t pick = in.u8();
  if (pick < 220) return kValues[pick % (sizeof kValues / sizeof kValues[0])];
  uint64_t bits = static_cast<uint64_t>(in.u32()) | (static_cast<uint64_t>(in.u32()) << 32);
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// A MIDI list as a host might build it, broken entries included. Each event is a block of its
// own, exactly as long as its byteSize claims, so a read past an event is a read past the block.
class EventList {
 public:
  explicit EventList(ByteReader& in) {
    const int count = in.u8() % 17;
    for (int i = 0; i < count; ++i) addEvent(in);
    const size_t bytes = offsetof(VstEvents, events) + (count ? count : 1) * sizeof(VstEvent*);
    list = static_cast<VstEvents*>(std::calloc(1, bytes));
    VstEvent** entries = list->events;
    for (int i = 0; i < count; ++i) entries[i] = reinterpret_cast<VstEvent*>(blocks[i].get());
    list->numEvents = count;
    const uint8_t lie = in.u8();
    if (lie == 255) list->numEvents = -1 - static_cast<int32_t>(in.u8());
    if (lie == 254) list->numEvents = kMaxEventsPerList + 1 + static_cast<int32_t>(in.u16());
  }
  ~EventList() { std::free(list); }
  VstEvents* get() { return list; }

 private:
  void addEvent(ByteReader& in) {
    const uint8_t shape = in.u8();
    if (shape < 8) {  // a null entry
      blocks.emplace_back(nullptr);
      return;
    }
    VstMidiEvent event{};
    event.type = shape < 24 ? static_cast<int32_t>(in.u8() % 8) : kVstMidiType;
    event.byteSize = kMidiEventByteSize;
    if (shape >= 24 && shape < 40) event.byteSize = static_cast<int32_t>(in.u8() % 24);  // short
    // Mostly channel 1, where the default program listens; sometimes any status byte.
    event.midiData[0] = static_cast<char>(in.u8() < 160 ? (0x80 | (in.u8() & 0x70)) : in.u8());
    event.midiData[1] = static_cast<char>(in.u8());
    event.midiData[2] = static_cast<char>(in.u8());
    const size_t size = 2 * sizeof(int32_t) + static_cast<size_t>(event.byteSize);
    std::unique_ptr<uint8_t[]> block(new uint8_t[size]);
    std::memcpy(block.get(), &event, size);
    blocks.push_back(std::move(block));
  }

  std::vector<std::unique_ptr<uint8_t[]>> blocks;
  VstEvents* list = nullptr;
};

struct Session {
  HostRecord host;
  std::unique_ptr<LooperEffect> fx;
  AEffect* record = nullptr;
  uint32_t framesRun = 0;
  float inputs[2][kMaxFrames] = {};
  float outputs[3][kMaxFrames] = {};

  void check(const char* after, bool headsMoved) {
    if (!host.fault.empty()) fail(std::string(after) + ": " + host.fault);
    std::string fault = loopStateFault(fx->processor().engineState(), headsMoved);
    if (!fault.empty()) fail(std::string(after) + ": " + fault);
  }

  intptr_t dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    return record->dispatcher(record, opcode, index, value, ptr, opt);
  }

  void fillInput(ByteReader& in, int32_t frames) {
    const uint8_t kind = in.u8() % 4;
    float level = in.value();
    if (std::isfinite(level)) level = std::fmax(-1e6f, std::fmin(1e6f, level));  // loud, finite
    for (int32_t i = 0; i < frames; ++i) {
      float v = 0.0f;
      if (kind == 1) v = level;
      if (kind == 2) v = 0.5f * std::sin(0.03f * static_cast<float>(i));
      if (kind == 3) v = (i % 97 == 0) ? level : 0.25f;  // a few wild samples in a plain signal
      inputs[0][i] = v;
      inputs[1][i] = -v;
    }
  }

  void block(ByteReader& in, bool accumulate) {
    int32_t frames = static_cast<int32_t>(in.u16() % (kMaxFrames + 1));
    const uint8_t odd = in.u8();
    if (odd == 255) frames = -static_cast<int32_t>(in.u8());
    // Now and then a host leaves buffers out: one bit each for the input array, its two channels,
    // the output array and its three channels.
    const uint8_t missing = odd >= 224 && odd < 255 ? in.u8() : 0;
    if (framesRun + static_cast<uint32_t>(std::max(frames, 0)) > kMaxFramesPerInput) frames = 0;
    fillInput(in, std::max(frames, 0));
    // What processReplacing leaves unwritten stays NaN, which the check below reports.
    const float before = accumulate ? 0.0f : kNaN;
    for (auto& channel : outputs) std::fill(std::begin(channel), std::end(channel), before);
    auto present = [missing](float* channel, int bit) { return (missing >> bit) & 1 ? nullptr : channel; };
    float* in2[2] = {present(inputs[0], 1), present(inputs[1], 2)};
    float* out3[3] = {present(outputs[0], 4), present(outputs[1], 5), present(outputs[2], 6)};
    float** inArray = missing & 1 ? nullptr : in2;
    float** outArray = missing & 8 ? nullptr : out3;
    if (accumulate) record->process(record, inArray, outArray, frames);
    else record->processReplacing(record, inArray, outArray, frames);
    framesRun += static_cast<uint32_t>(std::max(frames, 0));
    for (int c = 0; c < 3; ++c)
      for (int32_t i = 0; i < frames && outArray && out3[c]; ++i)
        if (!std::isfinite(outputs[c][i]))
          fail("output " + std::to_string(c) + " sample " + std::to_string(i) + " is " +
               std::to_string(outputs[c][i]));
    check("a block", frames > 0 && looperRuns(fx->processor().engineState()));
  }

  void dispatcherCall(ByteReader& in) {
    static const int32_t kOpcodes[] = {
        effSetProgram,      effGetProgram,       effSetProgramName,  effGetProgramName,
        effGetParamLabel,   effGetParamDisplay,  effGetParamName,    effSetBlockSize,
        effEditGetRect,     effEditIdle,         effIdentify,        effCanBeAutomated,
        effGetProgramNameIndexed, effGetPlugCategory, effGetEffectName, effGetVendorString,
        effGetProductString, effGetVendorVersion, effCanDo,          effGetVstVersion,
        effEditKeyDown,     effEditKeyUp,        effGetTailSize,     effSetBypass,
        effString2Parameter, effGetChunk,        effGetVu,           effBeginSetProgram,
        effEndSetProgram,   effEditClose};
    uint8_t pick = in.u8();
    int32_t opcode = pick < 240 ? kOpcodes[pick % (sizeof kOpcodes / sizeof kOpcodes[0])]
                                : static_cast<int32_t>(in.u8() % 80);
    // A window needs a person to look at it; closing the effect ends this session: not here.
    if (opcode == effEditOpen || opcode == effClose || opcode == effMainsChanged ||
        opcode == effSetSampleRate || opcode == effProcessEvents)
      return;
    const int32_t index = in.index();
    const auto value = static_cast<intptr_t>(static_cast<int32_t>(in.u32()));
    // A scratch buffer for texts and records, large and zeroed; texts from the host end in NUL.
    alignas(16) char scratch[1024] = {};
    const size_t textLength = in.u8() % 64;
    for (size_t i = 0; i < textLength; ++i) scratch[i] = static_cast<char>(in.u8() | 1);
    dispatch(opcode, index, value, scratch, in.value());
    check("a dispatcher call", false);
  }

  void mainsAndRate(ByteReader& in) {
    static const float kRates[] = {44100.0f, 48000.0f, 96000.0f, 8000.0f, 22050.0f,
                                   0.0f,     -44100.0f, kNaN,     kInf,    1e12f, 7999.9f};
    const uint8_t pick = in.u8();
    // A new rate rebuilds a minute of buffers at the next resume: now and then, not at every turn.
    if ((pick & 12) == 12) dispatch(effSetSampleRate, 0, 0, nullptr, kRates[(pick >> 4) % 11]);
    dispatch(effMainsChanged, 0, (pick & 2) ? 1 : 0, nullptr, 0.0f);
    check("a sample-rate or mains change", false);
  }

  void hostTime(ByteReader& in) {
    const uint8_t pick = in.u8();
    host.haveTime = pick != 0;
    host.time = VstTimeInfo{};
    host.time.sampleRate = 44100.0;
    host.time.tempo = hostDouble(in);
    host.time.ppqPos = hostDouble(in);
    host.time.samplePos = hostDouble(in);
    host.time.flags = static_cast<int32_t>(in.u32());
    host.time.timeSigNumerator = 4;
    host.time.timeSigDenominator = 4;
  }

  void prepare();

  void run(ByteReader& in) {
    for (size_t calls = 0; calls < kMaxCallsPerInput && !in.empty(); ++calls) {
      switch (in.u8() % 10) {
        case 0:
        case 1: {
          const int32_t index = in.index();
          const float value = in.value();
          // The load and save commands wait for a person to choose a file.
          if ((index == kLoadCommand || index == kSaveCommand) && !(value <= 0.5f)) break;
          record->setParameter(record, index, value);
          check("a parameter write", false);
          break;
        }
        case 2: record->getParameter(record, in.index()); break;
        case 3:
        case 4: block(in, false); break;
        case 5: block(in, true); break;
        case 6: {
          EventList events(in);
          dispatch(effProcessEvents, 0, 0, events.get(), 0.0f);
          check("an event list", false);
          break;
        }
        case 7: dispatcherCall(in); break;
        case 8: mainsAndRate(in); break;
        case 9: hostTime(in); break;
      }
    }
  }
};

// One effect serves every input (building one costs more than most inputs take to run): before
// each input it is brought back to where a new instance starts, as far as the host's calls and
// the loop state go, so that an input that fails also fails when it is run on its own.
void Session::prepare() {
  host = HostRecord{};
  framesRun = 0;
  dispatch(effMainsChanged, 0, 0, nullptr, 0.0f);
  if (fx->processor().engineState().sampleRate != 44100.0) {
    dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    dispatch(effMainsChanged, 0, 1, nullptr, 0.0f);
    dispatch(effMainsChanged, 0, 0, nullptr, 0.0f);
  }
  static LooperProgram factory[kNumPrograms];
  static const bool made = (makeFactoryPrograms(factory), true);
  (void)made;
  for (int32_t p = kNumPrograms - 1; p >= 0; --p) {
    dispatch(effSetProgram, 0, p, nullptr, 0.0f);
    dispatch(effSetProgramName, 0, 0, factory[p].name, 0.0f);
    for (int32_t i = 0; i < kNumParameters; ++i) fx->processor().engineState().storeParam(i, factory[p].get(i));
  }
  dispatch(effSetProgram, 0, 0, nullptr, 0.0f);  // applies program 0 as a new instance does
  fx->resetLoop(1);
  fx->processor().engineState().TIME = 0;
  fx->processor().engineState().noisePos = 0;
  fx->processor().engineState().bpm = static_cast<double>(fx->processor().engineState().param(kLengthOfBeat)) * 250.0 + 50.0;
  fx->processor().engineState().recomputeLoopSize();
  fx->processor().engineState().lastMetTime = fx->processor().engineState().lastRecordPress = fx->processor().engineState().lastResetPress = 0;
  fx->processor().engineState().tapCount = 0;
  fx->processor().engineState().metPos = fx->processor().engineState().metsize;
  fx->processor().engineState().peakLevel = 0.0f;
  fx->processor().engineState().catchUpCount = fx->processor().engineState().catchUpIndex = fx->processor().engineState().captureIndex = 0;
  fx->processor().engineState().recordNextToo = 0;
  check("preparing the effect", false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Session* session = [] {
    auto* fresh = new Session;
    currentHost = &fresh->host;
    fresh->fx = std::make_unique<LooperEffect>(fuzzHost);
    if (!fresh->fx->isComplete()) fail("no effect could be built");
    attachEditor(*fresh->fx);  // as the library does: the key and editor calls reach it
    fresh->record = fresh->fx->getAeffect();
    return fresh;
  }();
  session->prepare();
  ByteReader in(data, size);
  session->run(in);
  if (std::getenv("HOST_CALLS_SUMMARY")) {  // what an input did, for writing seeds
    const LooperEffect& fx = *session->fx;
    std::fprintf(stderr, "mode %d, running %d, first pass %d, recording %d, %u beats at %.2f bpm, "
                 "loop %u, taps %d, %u frames\n", fx.processor().engineState().recordMode(), fx.processor().engineState().loopRunning, fx.processor().engineState().firstPass,
                 fx.processor().engineState().isRecording, fx.processor().engineState().beats, fx.processor().engineState().bpm, fx.processor().engineState().loopSize, fx.processor().engineState().tapCount, session->framesRun);
  }
  return 0;
}
