// A flood of automation: no write is lost while the audio thread keeps running blocks (a writer
// that finds the queue full waits for room), and a loop load made in the middle of the flood goes
// its own way, so the flood can never keep it out. The outcomes do not depend on how the threads
// are scheduled: the waits are made long enough never to end by the clock, or the audio thread is
// held until the waiting side has returned.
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

constexpr uint32_t kLoopFrames = 30000;  // the loaded loop's length
constexpr int kQueueRoom = 1024;         // changes the hand-over queue holds

struct QueueFlood : ::testing::Test {
  FakeHost host;
  LooperEffect fx{FakeHost::callback};
  LooperProcessor& looper = fx.processor();
  const std::string path = testing::TempDir() + "flood-loop.wav";

  void SetUp() override {
    ASSERT_TRUE(fx.isComplete());
    const std::vector<float> loop(kLoopFrames, 0.25f);
    ASSERT_TRUE(writeWav16(path.c_str(), loop.data(), loop.data(), kLoopFrames, 44100.0));
    looper.setPatience(milliseconds(600000));  // never ends by the clock here
    fx.resume();
    runBlock();  // from now on this thread is the audio thread
  }
  void TearDown() override {
    fx.suspend();
    std::remove(path.c_str());
  }

  // [audio thread] One block of silence.
  void runBlock() {
    std::vector<float> in(256, 0.0f), out[3] = {in, in, in};
    float* ins[2] = {in.data(), in.data()};
    float* outs[3] = {out[0].data(), out[1].data(), out[2].data()};
    fx.processReplacing(ins, outs, 256);
  }
  // [audio thread] Blocks until `done` is set.
  void runBlocksUntil(const std::atomic<bool>& done) {
    while (!done.load()) runBlock();
  }
  bool write(float value) {
    return looper.submit({EngineCommand::Kind::parameter, kLowPassFreq, value});
  }
};

TEST_F(QueueFlood, NoWriteIsLostWhileTheAudioRuns) {
  constexpr int kWrites = 5 * kQueueRoom;
  std::atomic<bool> done{false};
  std::atomic<int> taken{0};
  std::thread automation([&] {
    for (int i = 1; i <= kWrites; ++i) taken += write(float(i) / kWrites) ? 1 : 0;
    done = true;
  });
  runBlocksUntil(done);
  automation.join();
  runBlock();
  EXPECT_EQ(taken.load(), kWrites);
  EXPECT_EQ(looper.engineState().param(kLowPassFreq), 1.0f);  // the last write acted last
}

// The audio thread is held while the queue fills to the brim and a load is made: the load finds
// its own way in all the same. Held until the load has returned (after a short wait), so the
// outcome is decided before any block runs; the loop goes in with the next block, after the
// writes made before it.
TEST_F(QueueFlood, ALoadMadeWhileTheQueueIsFullGoesInWithTheNextBlock) {
  bool refused = false, loaded = false;
  std::thread([&] {  // the host's automation and file threads, while no block runs
    for (int i = 0; i < kQueueRoom; ++i) ASSERT_TRUE(write(0.5f));
    looper.setPatience(milliseconds(50));
    refused = !write(0.75f);  // no room, and no block to make any: refused, not lost silently
    loaded = fx.loadWav(path.c_str());  // placed: it goes in at the next block
  }).join();
  EXPECT_TRUE(refused);
  EXPECT_TRUE(loaded);
  EXPECT_NE(looper.engineState().loopSize, kLoopFrames);
  runBlock();
  EXPECT_EQ(looper.engineState().loopSize, kLoopFrames);
  EXPECT_FLOAT_EQ(looper.engineState().buffer[0][20000], 0.25f);  // far from the heads: as the file has it
  EXPECT_EQ(looper.engineState().param(kLowPassFreq), 0.5f);
}

}  // namespace
