// A flood of automation while the audio thread is held up (descheduled on a busy machine) fills
// the queue of engine changes. A loop load made then must reach the audio thread once it drains
// the queue, and if the queue never drains, the load must fail rather than report a success that
// never happened.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "files/WavWriter.h"
#include "plugin/LooperEffect.h"
#include "support/FakeHost.h"

namespace {

using std::chrono::milliseconds;

// [audio thread] One block of silence.
void runBlock(LooperEffect& fx) {
  std::vector<float> in(256, 0.0f), out[3] = {in, in, in};
  float* ins[2] = {in.data(), in.data()};
  float* outs[3] = {out[0].data(), out[1].data(), out[2].data()};
  fx.processReplacing(ins, outs, 256);
}

struct QueueFlood : ::testing::Test {
  FakeHost host;
  LooperEffect fx{FakeHost::callback};
  const std::string path = testing::TempDir() + "flood-loop.wav";
  uint32_t loopSizeBefore = 0;

  void SetUp() override {
    ASSERT_TRUE(fx.isComplete());
    const std::vector<float> loop(30000, 0.25f);
    ASSERT_TRUE(writeWav16(path.c_str(), loop.data(), loop.data(), 30000, 44100.0));
    fx.resume();
    loopSizeBefore = fx.processor().engineState().loopSize;
  }
  void TearDown() override {
    fx.suspend();
    std::remove(path.c_str());
  }

  // Runs the audio thread, fills the queue with more changes than it holds while the audio thread
  // is held up for `hold`, and loads the file meanwhile. Returns what the load said.
  bool loadDuringFlood(milliseconds hold) {
    std::atomic<bool> started{false}, flooded{false}, loadDone{false};
    std::thread audio([&] {
      runBlock(fx);  // from now on this is the audio thread
      started = true;
      while (!flooded.load()) std::this_thread::sleep_for(milliseconds(1));
      std::this_thread::sleep_for(hold);
      while (!loadDone.load()) {
        runBlock(fx);
        std::this_thread::sleep_for(milliseconds(1));
      }
    });
    while (!started.load()) std::this_thread::sleep_for(milliseconds(1));
    for (int i = 0; i < 1100; ++i) fx.setParameter(kLowPassFreq, float(i % 10) / 10.0f);
    flooded = true;
    const bool loaded = fx.loadWav(path.c_str());
    loadDone = true;
    audio.join();
    return loaded;
  }
};

TEST_F(QueueFlood, ALoadWaitsForRoomAndGoesInOnceTheAudioThreadDrainsTheQueue) {
  EXPECT_TRUE(loadDuringFlood(milliseconds(1000)));
  EXPECT_EQ(fx.processor().engineState().loopSize, 30000u);  // the loaded loop's length: it went in
  EXPECT_FLOAT_EQ(fx.processor().engineState().buffer[0][20000], 0.25f);  // far from the heads: as the file has it
}

TEST_F(QueueFlood, ALoadThatNeverFindsRoomFailsAndChangesNothing) {
  EXPECT_FALSE(loadDuringFlood(milliseconds(4000)));  // longer than a load waits
  EXPECT_EQ(fx.processor().engineState().loopSize, loopSizeBefore);
  EXPECT_NE(fx.processor().engineState().buffer[0][20000], 0.25f);
}

}  // namespace
