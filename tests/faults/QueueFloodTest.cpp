// A flood of automation: no write is lost while the audio thread keeps running blocks (a writer
// that finds the queue full waits for room), nor when it stops running them (the writer carries
// the changes out itself). The outcomes do not depend on how the threads are scheduled: the
// engine's own patience is made long enough never to end by the clock.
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

  // [audio] One block of silence.
  void runBlock() {
    std::vector<float> in(256, 0.0f), out[3] = {in, in, in};
    float* ins[2] = {in.data(), in.data()};
    float* outs[3] = {out[0].data(), out[1].data(), out[2].data()};
    fx.processReplacing(ins, outs, 256);
  }
  // [audio] Blocks until `done` is set.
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

// The audio thread stops running blocks (a host idling the track without suspending it) while the
// queue fills to the brim: the write that finds no room, and a load made after it, are carried out
// on their own thread, after everything queued before them, instead of being refused.
TEST_F(QueueFlood, AFullQueueWithNoBlockRunningIsCarriedOutByTheWriter) {
  bool written = false, loaded = false;
  std::thread([&] {  // the host's automation and file threads, while no block runs
    for (int i = 0; i < kQueueRoom; ++i) ASSERT_TRUE(write(0.5f));
    written = write(0.75f);
    loaded = fx.loadWav(path.c_str());
  }).join();
  EXPECT_TRUE(written);
  EXPECT_TRUE(loaded);
  EXPECT_EQ(looper.engineState().loopSize, kLoopFrames);
  EXPECT_FLOAT_EQ(looper.engineState().buffer[0][20000], 0.25f);  // far from the heads: as the file has it
  EXPECT_EQ(looper.engineState().param(kLowPassFreq), 0.75f);
  runBlock();  // the audio thread comes back to an empty queue
  EXPECT_EQ(looper.engineState().param(kLowPassFreq), 0.75f);
}

}  // namespace
