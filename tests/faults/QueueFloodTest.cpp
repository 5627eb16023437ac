// A flood of automation while the audio thread is held up (descheduled on a busy machine) fills
// the queue of engine changes. A loop load made then must reach the audio thread once it drains
// the queue, and if the queue never drains, the load must fail rather than report a success that
// never happened.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "files/WavWriter.h"
#include "plugin/LooperEffect.h"
#include "support/FakeHost.h"

namespace {

// [audio thread] One block of silence.
void runBlock(LooperEffect& fx) {
  std::vector<float> in(256, 0.0f), out[3] = {in, in, in};
  float* ins[2] = {in.data(), in.data()};
  float* outs[3] = {out[0].data(), out[1].data(), out[2].data()};
  fx.processReplacing(ins, outs, 256);
}

constexpr uint32_t kLoopFrames = 30000;  // the loaded loop's length

struct QueueFlood : ::testing::Test {
  FakeHost host;
  LooperEffect fx{FakeHost::callback};
  const std::string path = testing::TempDir() + "flood-loop.wav";
  uint32_t loopSizeBefore = 0;

  void SetUp() override {
    ASSERT_TRUE(fx.isComplete());
    const std::vector<float> loop(kLoopFrames, 0.25f);
    ASSERT_TRUE(writeWav16(path.c_str(), loop.data(), loop.data(), kLoopFrames, 44100.0));
    fx.resume();
    loopSizeBefore = fx.processor().engineState().loopSize;
  }
  void TearDown() override {
    fx.suspend();
    std::remove(path.c_str());
  }

  // Runs the audio thread, fills the queue with more changes than it holds, and loads the file
  // meanwhile. The audio thread either runs blocks again as soon as the queue is full, or is held up
  // until the load has returned, so that the queue never drains while the load waits. Neither
  // outcome depends on how the threads are scheduled. Returns what the load said.
  enum class AudioAfterFlood { runsAgain, heldUntilTheLoadReturns };
  bool loadDuringFlood(AudioAfterFlood audioAfterFlood) {
    std::atomic<bool> started{false}, flooded{false}, loadDone{false};
    std::thread audio([&] {
      runBlock(fx);  // from now on this is the audio thread
      started = true;
      while (!flooded.load()) std::this_thread::yield();
      if (audioAfterFlood == AudioAfterFlood::heldUntilTheLoadReturns) {
        while (!loadDone.load()) std::this_thread::yield();
      }
      // Blocks run until the loop has gone in, and no further: the heads then stay far from the
      // frames the test reads, however long the load takes to return.
      while (!loadDone.load()) {
        if (fx.processor().engineState().loopSize == kLoopFrames) std::this_thread::yield();
        else runBlock(fx);
      }
    });
    while (!started.load()) std::this_thread::yield();
    for (int i = 0; i < 1100; ++i) fx.setParameter(kLowPassFreq, float(i % 10) / 10.0f);
    flooded = true;
    const bool loaded = fx.loadWav(path.c_str());
    loadDone = true;
    audio.join();
    return loaded;
  }
};

TEST_F(QueueFlood, ALoadWaitsForRoomAndGoesInOnceTheAudioThreadDrainsTheQueue) {
  EXPECT_TRUE(loadDuringFlood(AudioAfterFlood::runsAgain));
  EXPECT_EQ(fx.processor().engineState().loopSize, kLoopFrames);  // the loaded loop's length: it went in
  EXPECT_FLOAT_EQ(fx.processor().engineState().buffer[0][20000], 0.25f);  // far from the heads: as the file has it
}

TEST_F(QueueFlood, ALoadThatNeverFindsRoomFailsAndChangesNothing) {
  EXPECT_FALSE(loadDuringFlood(AudioAfterFlood::heldUntilTheLoadReturns));  // no room, ever
  EXPECT_EQ(fx.processor().engineState().loopSize, loopSizeBefore);
  EXPECT_NE(fx.processor().engineState().buffer[0][20000], 0.25f);
}

}  // namespace
