// The looper under load, as a host and a player drive it live: one audio thread processes blocks
// without pause and takes MIDI lists of random bytes, while two automation threads write every
// index with good and bad values, a user-interface thread switches programs, renames them, taps,
// presses keys and opens, idles, clicks and closes the editor (its refresh timer running), and a
// file thread saves the loop, loads it back and offers damaged files. For a few seconds; afterwards
// the loop state keeps its bounds, every output sample was a number, the host was told nothing bad,
// the editor's timer stopped with every close, and, the others stopped and the audio still running,
// a load and a save go through.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "editor/EditorFixture.h"  // underEmulatedWine
#include "fuzz/host_calls/LoopInvariants.h"
#include "files/WavWriter.h"
#include "plugin/LooperEffect.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kRunTime = std::chrono::seconds(4);
constexpr int32_t kMaxBlock = 1024;

// A host's callback may be entered from several threads at once: it only counts, and keeps the
// first thing that looked wrong.
struct ConcurrentHost {
  std::atomic<uint64_t> midiSent{0};
  std::atomic<uint64_t> automations{0};
  std::atomic<bool> faulty{false};
  std::atomic<const char*> fault{nullptr};

  void report(const char* what) {
    const char* none = nullptr;
    if (fault.compare_exchange_strong(none, what)) faulty = true;
  }
};
ConcurrentHost* theHost = nullptr;

intptr_t VSTCALLBACK hostCallback(AEffect*, int32_t opcode, int32_t index, intptr_t, void* ptr, float opt) {
  ConcurrentHost* host = theHost;
  if (!host) return 0;
  switch (opcode) {
    case audioMasterVersion: return 2400;
    case audioMasterAutomate:
      ++host->automations;
      // The editor's tap button and about screen send their command indexes too.
      if (!std::isfinite(opt) || index < 0 || index > kAboutTag) host->report("bad automation");
      return 1;
    case audioMasterProcessEvents: {
      auto* list = static_cast<VstEvents*>(ptr);
      if (!list || list->numEvents < 1) host->report("an empty MIDI list sent");
      else host->midiSent += static_cast<uint64_t>(list->numEvents);
      return 1;
    }
    default: return 0;
  }
}

float anyValue(std::mt19937& rng) {
  static const float kValues[] = {0.0f,  1.0f,   0.5f,   0.25f, 0.75f, -1.0f, 2.0f,
                                  std::numeric_limits<float>::quiet_NaN(),
                                  std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(),
                                  1e30f, -1e30f, 1e-40f, 120.0f, 300.0f, 0.1f};
  const uint32_t pick = rng() % 24;
  if (pick < 16) return kValues[pick];
  return std::uniform_real_distribution<float>(0.0f, 1.0f)(rng);
}

// MIDI lists of random bytes: random status (mostly on channel 1), random data, now and then a
// null entry, a non-MIDI event or a short byteSize.
class RandomMidi {
 public:
  explicit RandomMidi(uint32_t seed) : rng(seed) {}
  VstEvents* next() {
    const int count = static_cast<int>(rng() % 9);
    events.assign(static_cast<size_t>(count), VstMidiEvent{});
    storage.assign(sizeof(VstEvents) + 8 * sizeof(VstEvent*), 0);
    auto* list = reinterpret_cast<VstEvents*>(storage.data());
    VstEvent** entries = list->events;
    for (int i = 0; i < count; ++i) {
      VstMidiEvent& e = events[static_cast<size_t>(i)];
      e.type = rng() % 16 ? kVstMidiType : kVstSysExType;
      e.byteSize = rng() % 16 ? 24 : static_cast<int32_t>(rng() % 24);
      e.midiData[0] = static_cast<char>(rng() % 4 ? 0x80 | (rng() & 0x70) : rng());
      e.midiData[1] = static_cast<char>(rng() % 2 ? 20 + rng() % 30 : rng());
      e.midiData[2] = static_cast<char>(rng());
      entries[i] = rng() % 32 ? reinterpret_cast<VstEvent*>(&e) : nullptr;
    }
    list->numEvents = count;
    return list;
  }

 private:
  std::mt19937 rng;
  std::vector<VstMidiEvent> events;
  std::vector<unsigned char> storage;
};

struct AudioThreadResult {
  std::atomic<uint64_t> blocks{0};  // read while the audio runs
  uint64_t samples = 0;
  uint64_t notFinite = 0;
  std::string fault;
  double longestBlockMs = 0.0;
};

// [audio] Blocks of random length without pause, each after a random MIDI list until
// `calm` is set.
void runAudio(AEffect* effect, LooperEffect& fx, const std::atomic<bool>& stop, const std::atomic<bool>& calm,
              AudioThreadResult& result) {
  std::mt19937 rng(7);
  RandomMidi midi(11);
  std::vector<float> in[2], out[3];
  for (auto& channel : in) channel.resize(kMaxBlock);
  for (auto& channel : out) channel.resize(kMaxBlock);
  float phase = 0.0f;
  while (!stop.load(std::memory_order_relaxed)) {
    if (!calm.load(std::memory_order_relaxed)) effect->dispatcher(effect, effProcessEvents, 0, 0, midi.next(), 0.0f);
    const auto frames = static_cast<int32_t>(rng() % 8 ? 1 + rng() % kMaxBlock : 0);
    for (int32_t i = 0; i < frames; ++i) {
      phase += 0.05f;
      in[0][static_cast<size_t>(i)] = 0.5f * std::sin(phase);
      in[1][static_cast<size_t>(i)] = rng() % 5000 ? 0.5f * std::cos(phase) : std::nanf("");
    }
    float* ins[2] = {in[0].data(), in[1].data()};
    float* outs[3] = {out[0].data(), out[1].data(), out[2].data()};
    const auto start = Clock::now();
    if (rng() % 8) effect->processReplacing(effect, ins, outs, frames);
    else {
      for (auto& channel : out) std::fill(channel.begin(), channel.end(), 0.0f);
      effect->process(effect, ins, outs, frames);
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    result.longestBlockMs = std::max(result.longestBlockMs, ms);
    for (auto& channel : out)
      for (int32_t i = 0; i < frames; ++i)
        if (!std::isfinite(channel[static_cast<size_t>(i)])) ++result.notFinite;
    ++result.blocks;
    result.samples += static_cast<uint64_t>(frames);
    // Between blocks another thread may hold the engine (a writer that took a slow block for a
    // stalled host carries out the waiting changes itself): the state is read holding it.
    if (result.fault.empty()) {
      EngineHold hold = fx.processor().holdEngine();
      if (hold.owns()) result.fault = loopStateFault(fx.processor().engineState(), false);
    }
  }
}

// An automation thread: every index, also out of range, with every kind of value, in bursts: a
// flood that fills the queue of engine changes (the writer then waits for room; loads and saves
// go their own way).
void runAutomation(AEffect* effect, const std::atomic<bool>& stop, uint32_t seed) {
  std::mt19937 rng(seed);
  char text[256];
  for (uint32_t writes = 1; !stop.load(std::memory_order_relaxed); ++writes) {
    if (writes % 64 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const int32_t index = rng() % 64 ? static_cast<int32_t>(rng() % 60) - 5 : static_cast<int32_t>(rng());
    const float value = anyValue(rng);
    // The load and save commands wait for a person choosing a file.
    if ((index == kLoadCommand || index == kSaveCommand) && !(value <= 0.5f)) continue;
    effect->setParameter(effect, index, value);
    effect->getParameter(effect, static_cast<int32_t>(rng() % 50) - 2);
    effect->dispatcher(effect, effGetParamDisplay, static_cast<int32_t>(rng() % 40), 0, text, 0.0f);
  }
}

struct UserInterfaceResult {
  std::atomic<int> opens{0};  // read while the editor is used
  int refusedOpens = 0;
  int timerStillRunning = 0;
};

// [UI thread] Idles the open editor and clicks somewhere on it, now and then closing it or
// opening it again, as a player at the screen does. The editor's refresh timer runs while it is
// open, on a thread of its own.
void useEditor(AEffect* effect, LooperEditor* editor, std::mt19937& rng, UserInterfaceResult& result) {
  if (!editor) return;
  if (!editor->getFrame()) {
    if (effect->dispatcher(effect, effEditOpen, 0, 0, nullptr, 0.0f)) ++result.opens;
    else ++result.refusedOpens;
    return;
  }
  effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.0f);
  if (CFrame* frame = editor->getFrame(); frame && rng() % 2) {
    const CPoint p(static_cast<int32_t>(rng() % 400), static_cast<int32_t>(rng() % 249));
    if (!(p.v < 30 && p.h > 340)) {  // not the load and save buttons: they wait for a person
      frame->mouseDown(p, kLButton);
      frame->mouseMoved(CPoint(p.h, p.v - 8), kLButton);
      frame->mouseUp(CPoint(p.h, p.v - 8), 0);
    }
  }
  if (rng() % 24 == 0) {
    effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
    if (editor->isTimerRunning()) ++result.timerStillRunning;
  }
}

// [UI thread] Programs, names, taps, keys and the editor, as a player at the screen makes them.
void runUserInterface(AEffect* effect, LooperEditor* editor, const std::atomic<bool>& stop,
                      UserInterfaceResult& result) {
  std::mt19937 rng(5);
  char text[256];
  while (!stop.load(std::memory_order_relaxed)) {
    switch (rng() % 8) {
      case 0: effect->dispatcher(effect, effSetProgram, 0, static_cast<intptr_t>(rng() % 7) - 1, nullptr, 0.0f); break;
      case 1:
        std::snprintf(text, sizeof text, "a name long enough to be cut %u", static_cast<unsigned>(rng()));
        effect->dispatcher(effect, effSetProgramName, 0, 0, text, 0.0f);
        effect->dispatcher(effect, effGetProgramName, 0, 0, text, 0.0f);
        break;
      case 2:
      case 3: effect->setParameter(effect, kTapCommand, rng() % 2 ? 1.0f : 0.5f); break;
      case 4: {
        static const char kKeys[] = {'t', ' ', 'r', 'e', 'p', 'q', 'w', 'x'};
        const char key = kKeys[rng() % sizeof kKeys];
        effect->dispatcher(effect, effEditKeyDown, key, 0, nullptr, 0.0f);
        effect->dispatcher(effect, effEditKeyUp, key, 0, nullptr, 0.0f);
        break;
      }
      case 5: effect->dispatcher(effect, effGetProgramNameIndexed, static_cast<int32_t>(rng() % 7) - 1, 0, text, 0.0f); break;
      case 6:
      case 7: useEditor(effect, editor, rng, result); break;
    }
    if (rng() % 64 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
}

struct FileThreadResult {
  std::atomic<int> saves{0};
  std::atomic<int> loads{0};
  std::atomic<int> damagedLoadsTaken{0};
};

// Files that no loader may take: cut headers, a chunk size past the end, random bytes.
void writeDamagedFiles(const std::filesystem::path& folder) {
  const char header[] = "RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x02\x00";
  std::ofstream(folder / "cut.wav", std::ios::binary).write(header, sizeof header - 1);
  std::string huge = "RIFF\xff\xff\xff\xffWAVEfmt \x10\x00\x00\x00\x01\x00\x02\x00\x44\xac\x00\x00"
                     "\x10\xb1\x02\x00\x04\x00\x10\x00data\xff\xff\xff\x7f\x01\x02";
  std::ofstream(folder / "huge.wav", std::ios::binary).write(huge.data(), static_cast<std::streamsize>(huge.size()));
  std::mt19937 rng(3);
  std::string noise(3000, '\0');
  for (char& c : noise) c = static_cast<char>(rng());
  std::ofstream(folder / "noise.wav", std::ios::binary).write(noise.data(), static_cast<std::streamsize>(noise.size()));
}

// A host's file thread: saves the loop while the audio runs,
// loads the saved file back, and now and then offers a damaged file or one that is not there.
void runFiles(LooperEffect& fx, const std::filesystem::path& folder, const std::atomic<bool>& stop,
              FileThreadResult& result) {
  std::mt19937 rng(13);
  const std::string saved = (folder / "saved.wav").string();
  for (uint32_t step = 0; !stop.load(std::memory_order_relaxed);) {
    // Save, load what was saved, offer a damaged file, in turn.
    switch (step++ % 3) {
      case 0:
        if (fx.writeWav(saved.c_str())) ++result.saves;
        break;
      case 1:
        if (result.saves > 0 && fx.loadWav(saved.c_str())) ++result.loads;
        break;
      default: {
        static const char* const kDamaged[] = {"cut.wav", "huge.wav", "noise.wav", "missing.wav"};
        if (fx.loadWav((folder / kDamaged[rng() % 4]).string().c_str())) ++result.damagedLoadsTaken;
        std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 8));
        break;
      }
    }
  }
}

TEST(Stress, AudioKeepsRunningAndTheLoopStateKeepsItsBoundsUnderLoad) {
  if (underEmulatedWine()) return;  // said on stderr
  const auto folder = std::filesystem::temp_directory_path() /
                      ("tapir-stress-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(folder);
  writeDamagedFiles(folder);
  ConcurrentHost host;
  theHost = &host;
  auto fx = std::make_unique<LooperEffect>(hostCallback);
  ASSERT_TRUE(fx->isComplete());
  // No wait for the audio thread may end by the clock: under a sanitizer on a busy machine a
  // load or save may take long, and only slows the run.
  fx->processor().setPatience(std::chrono::minutes(10));
  auto* editor = &editorOf(*fx);
  ASSERT_NE(editor, nullptr);
  AEffect* effect = fx->getAeffect();
  effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
  effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
  effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);

  std::atomic<bool> stop{false};
  std::atomic<bool> calm{false};       // the audio thread's MIDI stops
  std::atomic<bool> stopAudio{false};  // last: a file hand-over in progress waits for the audio
  AudioThreadResult audio;
  std::thread audioThread(runAudio, effect, std::ref(*fx), std::cref(stopAudio), std::cref(calm), std::ref(audio));
  std::thread automation1(runAutomation, effect, std::cref(stop), 1u);
  std::thread automation2(runAutomation, effect, std::cref(stop), 2u);
  UserInterfaceResult ui;
  std::thread userInterface(runUserInterface, effect, editor, std::cref(stop), std::ref(ui));
  FileThreadResult files;
  std::thread fileThread(runFiles, std::ref(*fx), std::cref(folder), std::cref(stop), std::ref(files));
  // The chaos lasts its few seconds, and on a slow or busy machine longer: until each thread has
  // done enough that the checks below mean something. Only the progress ends it, never the clock.
  const auto start = Clock::now();
  while (Clock::now() - start < kRunTime || audio.blocks.load() <= 100 || ui.opens.load() <= 1 ||
         host.midiSent.load() == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  stop = true;
  automation1.join();
  automation2.join();
  userInterface.join();
  fileThread.join();

  // Whether the file thread's saves found a loop depended on what the others had just done; with
  // them stopped and the audio running, a load and a save of what it loaded must go through.
  calm = true;
  effect->setParameter(effect, kPause, 0.0f);
  effect->setParameter(effect, kRecordMode, 0.0f);
  std::vector<float> tone(4800);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.25f * std::sin(0.05f * static_cast<float>(i));
  const std::string good = (folder / "good.wav").string(), again = (folder / "again.wav").string();
  ASSERT_TRUE(writeWav16(good.c_str(), tone.data(), tone.data(), static_cast<uint32_t>(tone.size()), 48000.0).ok());
  EXPECT_TRUE(fx->loadWav(good.c_str()));
  EXPECT_TRUE(fx->writeWav(again.c_str()));
  stopAudio = true;
  audioThread.join();

  EXPECT_EQ(audio.fault, "");
  EXPECT_EQ(audio.notFinite, 0u) << "of " << audio.samples << " samples";
  EXPECT_GT(audio.blocks.load(), 100u);
  EXPECT_GT(host.midiSent.load(), 0u);  // the metronome kept clicking through it all
  EXPECT_FALSE(host.faulty.load()) << (host.fault.load() ? host.fault.load() : "");
  EXPECT_GT(ui.opens.load(), 1);
  EXPECT_EQ(ui.refusedOpens, 0);
  EXPECT_EQ(ui.timerStillRunning, 0);
  EXPECT_EQ(files.damagedLoadsTaken, 0);
  std::printf("stress: %llu blocks, %llu samples, longest block %.2f ms, %llu MIDI events sent, "
              "%d editor opens, %d saves, %d loads\n",
              static_cast<unsigned long long>(audio.blocks.load()), static_cast<unsigned long long>(audio.samples),
              audio.longestBlockMs, static_cast<unsigned long long>(host.midiSent.load()), ui.opens.load(),
              files.saves.load(), files.loads.load());

  // Calm again: with the looper running, one block brings every head inside the loop.
  effect->setParameter(effect, kPause, 0.0f);
  effect->setParameter(effect, kRecordMode, 0.0f);
  std::vector<float> in(256, 0.1f), out[3] = {in, in, in};
  float* ins[2] = {in.data(), in.data()};
  float* outs[3] = {out[0].data(), out[1].data(), out[2].data()};
  effect->processReplacing(effect, ins, outs, 256);
  EXPECT_EQ(loopStateFault(fx->processor().engineState(), looperRuns(fx->processor().engineState())), "");

  effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
  fx.reset();
  theHost = nullptr;
  std::filesystem::remove_all(folder);
}

}  // namespace
