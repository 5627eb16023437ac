// The engine has one owner at a time. Two threads that change the looper while no audio runs take
// turns; and a host that suspends, resumes and changes the rate over and over, while its audio
// thread keeps running blocks and other threads automate, load and save, never has a block run on
// freed buffers or two threads in the engine at once. Run under ThreadSanitizer and
// AddressSanitizer, where either would be reported.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "editor/EditorFixture.h"  // underEmulatedWine
#include "files/WavWriter.h"
#include "fuzz/host_calls/LoopInvariants.h"
#include "plugin/LooperEffect.h"
#include "vst/VstAbi.h"

namespace {

// Runs once, from inside engine code, when the looper next asks for the host's time line.
std::function<void()> whileInTheEngine;
std::atomic<bool> armed{false};

intptr_t VSTCALLBACK hostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
  if (opcode == audioMasterVersion) return 2400;
  if (opcode == audioMasterGetTime && armed.exchange(false)) whileInTheEngine();
  return 0;
}

void runBlock(AEffect* effect, std::vector<float>& out, float level) {
  std::vector<float> in(256, level);
  out.assign(3 * 256, 0.0f);
  float* ins[2] = {in.data(), in.data()};
  float* outs[3] = {&out[0], &out[256], &out[512]};
  effect->processReplacing(effect, ins, outs, 256);
}

// While no audio runs, a play press in "Transport Lock" asks the host where it stands, from inside
// the engine. Another thread's press made then must wait until the first is done: it
// starts while the first is still inside (the first waits for that), and ThreadSanitizer reports
// any engine field the two touch without order.
TEST(Ownership, TwoThreadsNeverRunEngineCodeAtOnceWhileNoAudioRuns) {
  LooperEffect fx(hostCallback);
  ASSERT_TRUE(fx.isComplete());
  AEffect* effect = fx.getAeffect();
  fx.setParameter(kRecordMode, 1.0f);  // "Transport Lock"
  effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
  std::vector<float> out;
  for (int block = 0; block < 40; ++block) runBlock(effect, out, 0.25f);  // past a press's debounce
  effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
  std::atomic<bool> secondStarting{false};
  std::thread second;
  whileInTheEngine = [&] {
    second = std::thread([&] {
      secondStarting = true;
      fx.setParameter(kPlay, 1.0f);
    });
    while (!secondStarting.load()) std::this_thread::yield();
  };
  armed = true;
  fx.setParameter(kPlay, 1.0f);
  ASSERT_FALSE(armed.load());  // the first press did go through the engine's host call
  second.join();
  EXPECT_EQ(loopStateFault(fx.processor().engineState(), false), "");
}

TEST(LifeCycle, SuspendResumeRateChangesLoadsAndSavesWhileAudioAndAutomationRun) {
  if (underEmulatedWine()) return;  // said on stderr; the 64-bit Windows tree runs it natively
  LooperEffect fx(hostCallback);
  ASSERT_TRUE(fx.isComplete());
  // The waits for the audio thread never end by the clock here: a slow machine only slows the run.
  fx.processor().setPatience(std::chrono::minutes(10));
  AEffect* effect = fx.getAeffect();
  effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
  fx.setParameter(kRecord, 1.0f);

  std::atomic<bool> stop{false}, stopAutomation{false};
  std::atomic<uint64_t> blocks{0}, notFinite{0};
  std::thread audio([&] {  // a host that keeps its audio thread running through it all
    std::vector<float> out;
    for (uint64_t n = 0; !stop.load(); ++n) {
      runBlock(effect, out, n % 2 ? 0.25f : -0.25f);
      for (float sample : out) notFinite += std::isfinite(sample) ? 0 : 1;
      ++blocks;
    }
  });
  std::thread automation([&] {
    for (uint32_t n = 0; !stopAutomation.load(); ++n) {
      effect->setParameter(effect, static_cast<int32_t>(n % kNumParameters), float(n % 7) / 6.0f);
      if (n % 256 == 0) std::this_thread::yield();
    }
  });
  const auto folder = std::filesystem::temp_directory_path();
  const std::string tag = std::to_string(currentThreadToken() % 100000);
  const std::string loop = (folder / ("tapir-lifecycle-loop-" + tag + ".wav")).string();
  const std::string saved = (folder / ("tapir-lifecycle-saved-" + tag + ".wav")).string();
  const std::vector<float> twoSeconds(88200, 0.125f);
  ASSERT_TRUE(writeWav16(loop.c_str(), twoSeconds.data(), twoSeconds.data(), 88200, 44100.0));
  // Loads and saves during the rate changes and the automation may be refused (a loop read at one
  // rate does not go into buffers made for another, a reset leaves nothing to save); the last
  // ones, made after both, go through.
  std::atomic<bool> lifeCycleDone{false};
  bool lastLoad = false, lastSave = false;
  std::thread files([&] {
    while (!lifeCycleDone.load()) {
      fx.loadWav(loop.c_str());
      fx.writeWav(saved.c_str());
    }
    lastLoad = fx.loadWav(loop.c_str());
    lastSave = fx.writeWav(saved.c_str());
  });
  const float rates[] = {48000.0f, 96000.0f, 44100.0f};
  for (int cycle = 0; cycle < 12; ++cycle) {  // the host's life-cycle calls
    if (cycle % 2) effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, rates[cycle % 3]);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
  }
  stopAutomation = true;
  automation.join();
  lifeCycleDone = true;
  files.join();
  while (blocks.load() == 0) std::this_thread::yield();  // however late the audio thread got going
  stop = true;
  audio.join();
  effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
  std::filesystem::remove(loop);
  std::filesystem::remove(saved);

  EXPECT_GT(blocks.load(), 0u);
  EXPECT_EQ(notFinite.load(), 0u);
  EXPECT_TRUE(lastLoad) << fx.processor().lastFileRefusal();
  EXPECT_TRUE(lastSave) << fx.processor().lastFileRefusal();
  EXPECT_EQ(fx.processor().sampleRate(), 44100.0);
  EXPECT_EQ(loopStateFault(fx.processor().engineState(), false), "");
}

}  // namespace
