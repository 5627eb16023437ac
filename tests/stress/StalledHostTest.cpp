// A host that stops calling the audio pass without suspending the looper, as hosts do to idle
// tracks (power saving, muted or silent tracks). Every change still acts, in order, and returns:
// once no block has come for a few block lengths, the caller carries out what waits and its own
// change. The engine's patience is set to ten minutes, so a caller that waited on the clock instead
// would hang the test (and fail it by its time limit) rather than pass; nothing else depends on
// timing. Run with no audio thread at all, and with blocks coming back halfway (under
// ThreadSanitizer in the sanitizer stage).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "files/WavReader.h"
#include "files/WavWriter.h"
#include "processor/LooperProcessor.h"
#include "support/QuietProcessorHost.h"

namespace {

constexpr uint32_t kLoopFrames = 30000;
constexpr int kWrites = 5000;
constexpr int kLoadAt = kWrites / 2;

using QuietHost = QuietProcessorHost<256>;

struct StalledHost : ::testing::Test {
  QuietHost host;
  LooperProcessor looper{host};
  const std::string loopPath = testing::TempDir() + "stalled-host-loop.wav";
  const std::string savePath = testing::TempDir() + "stalled-host-saved.wav";
  std::atomic<int> writesMade{0};

  void SetUp() override {
    ASSERT_TRUE(looper.isComplete());
    const std::vector<float> loop(kLoopFrames, 0.25f);
    ASSERT_TRUE(writeWav16(loopPath.c_str(), loop.data(), loop.data(), kLoopFrames, 44100.0));
    std::remove(savePath.c_str());
    looper.setPatience(std::chrono::minutes(10));
    looper.resume();  // audio runs from now on, as far as the looper knows
  }
  void TearDown() override {
    std::remove(loopPath.c_str());
    std::remove(savePath.c_str());
  }

  // The host's automation and file thread: a flood of writes with a "Bars" write and a load in the
  // middle, and a save at the end. Every call must act and return true.
  void perform() {
    for (int i = 1; i <= kWrites; ++i) {
      if (i == kLoadAt) {
        looper.setParameter(kBars, 0.5f);  // overwritten by the load that follows
        EXPECT_TRUE(looper.loadLoop(loopPath.c_str()));
      }
      looper.setParameter(kInVolume, float(i) / kWrites);  // the input is silent: the loop stays as loaded
      writesMade = i;
    }
    EXPECT_TRUE(looper.saveLoop(savePath.c_str()));
  }

  // [audio] Blocks of silence until `done`.
  void runBlocksUntil(const std::atomic<bool>& done) {
    std::vector<float> in(QuietHost::kBlock, 0.0f), out[3] = {in, in, in};
    float* ins[2] = {in.data(), in.data()};
    float* outs[3] = {out[0].data(), out[1].data(), out[2].data()};
    while (!done.load()) looper.processReplacing(ins, outs, QuietHost::kBlock);
  }

  // What every run must leave, whoever carried the changes out.
  void expectEverythingActedInOrder() {
    const LooperEngine& engine = looper.engineState();
    EXPECT_EQ(engine.param(kInVolume), 1.0f);  // the last write acted last
    EXPECT_EQ(engine.loopSize, kLoopFrames);      // the load went in after the "Bars" write
    EXPECT_NE(looper.getParameter(kBars), 0.5f);
    for (int32_t index = 0; index < kNumParameters; ++index) {
      if (index == kRecord || index == kSpeed) continue;  // presses: no value is kept
      EXPECT_EQ(engine.param(index), looper.getParameter(index)) << "parameter " << index;
    }
    const WavReadResult saved = readWavFile(savePath.c_str(), 44100u * 60u);
    ASSERT_TRUE(saved.ok());
    ASSERT_EQ(saved.audio.left.size(), kLoopFrames);
    EXPECT_EQ(saved.audio.left[kLoopFrames / 2], 0.25f);
  }
};

TEST_F(StalledHost, EveryChangeActsInOrderWithNoAudioThreadAtAll) {
  perform();
  expectEverythingActedInOrder();
}

TEST_F(StalledHost, EveryChangeActsInOrderWhenBlocksComeBackHalfway) {
  std::atomic<bool> done{false};
  std::thread audio([&] {
    while (writesMade.load() < kLoadAt - 1) std::this_thread::yield();
    runBlocksUntil(done);
  });
  perform();
  done = true;
  audio.join();
  expectEverythingActedInOrder();
}

}  // namespace
