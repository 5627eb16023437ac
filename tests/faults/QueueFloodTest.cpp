// A flood of automation while the audio thread is held up (descheduled on a busy machine) fills
// the queue of engine changes. A loop load or save made then must still reach the audio thread
// once it drains the queue, and must not report a success that never happened.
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

// [audio thread] One block of silence.
void runBlock(LooperEffect& fx) {
  std::vector<float> in(256, 0.0f), out[3] = {in, in, in};
  float* ins[2] = {in.data(), in.data()};
  float* outs[3] = {out[0].data(), out[1].data(), out[2].data()};
  fx.processReplacing(ins, outs, 256);
}

TEST(QueueFlood, ALoadMadeWhileTheQueueIsFullGoesInOnceTheAudioThreadDrainsIt) {
  FakeHost host;
  LooperEffect fx(FakeHost::callback);
  ASSERT_TRUE(fx.isComplete());
  const std::string path = testing::TempDir() + "flood-loop.wav";
  const std::vector<float> loop(30000, 0.25f);
  ASSERT_TRUE(writeWav16(path.c_str(), loop.data(), loop.data(), 30000, 44100.0));
  fx.resume();

  std::atomic<bool> started{false}, flooded{false}, loaded{false}, loadDone{false};
  std::thread audio([&] {
    runBlock(fx);  // from now on this is the audio thread
    started = true;
    while (!flooded.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // held up while the load waits
    while (!loadDone.load()) {
      runBlock(fx);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  while (!started.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  for (int i = 0; i < 1100; ++i) fx.setParameter(kLowPassFreq, (i % 10) / 10.0f);  // more than it holds
  flooded = true;
  std::thread user([&] {
    loaded = fx.loadWav(path.c_str());
    loadDone = true;
  });
  user.join();
  audio.join();

  EXPECT_TRUE(loaded.load());
  EXPECT_EQ(fx.loopSize, 30000u);  // the loaded loop's length: it went in
  EXPECT_FLOAT_EQ(fx.buffer[0][20000], 0.25f);  // far from the heads: as the file has it
  fx.suspend();
  std::remove(path.c_str());
}

}  // namespace
