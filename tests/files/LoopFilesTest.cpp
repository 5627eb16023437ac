// Loading and saving loops through the effect: what a load sets, what a save writes, and both
// while an audio thread runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

#include "files/WavReader.h"
#include "files/WavWriter.h"
#include "support/FakeHost.h"

namespace {

// Known 16-bit values, different on the two sides.
int16_t leftValue(uint32_t i) { return static_cast<int16_t>((i * 7919u) % 65536u - 32768); }
int16_t rightValue(uint32_t i) { return static_cast<int16_t>((i * 104729u + 12345u) % 65536u - 32768); }

std::string writeLoopFile(const std::string& name, uint32_t frames, double rate = 44100.0) {
  std::vector<float> left(frames), right(frames);
  for (uint32_t i = 0; i < frames; ++i) {
    left[i] = leftValue(i) / 32768.0f;
    right[i] = rightValue(i) / 32768.0f;
  }
  const std::string path = testing::TempDir() + name;
  EXPECT_TRUE(writeWav16(path.c_str(), left.data(), right.data(), frames, rate));
  return path;
}

std::vector<char> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct LoopFiles : ::testing::Test {
  FakeHost host;
  LooperEffect fx{FakeHost::callback};

  void expectLoopHoldsTheFile(uint32_t frames) {
    for (uint32_t i = 0; i < frames; ++i) {
      ASSERT_EQ(fx.processor().engineState().buffer[0][i], leftValue(i) / 32768.0f) << "frame " << i;
      ASSERT_EQ(fx.processor().engineState().buffer[1][i], rightValue(i) / 32768.0f) << "frame " << i;
      ASSERT_EQ(fx.processor().engineState().prebuffer[0][i], 0.0f) << "no earlier take is merged into a loaded loop";
    }
  }
};

}  // namespace

TEST_F(LoopFiles, ALoadedLoopPlaysFromItsStartAtTheFittedTempo) {
  struct Case {
    uint32_t frames, beats;
    double bpm;
  } const cases[] = {{88200, 8, 240.0}, {441000, 16, 96.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    fx.setParameter(kBars, 0.061f);  // 8 beats to start from
    host.automation.clear();
    fx.processor().engineState().loopCursor = fx.processor().engineState().cursor = fx.processor().engineState().preCursor = 77;
    fx.processor().engineState().isRecording = 1;
    fx.processor().engineState().prebuffer[0][5] = 0.25f;  // a take not yet merged
    fx.processor().engineState().writtenExtent = std::max(fx.processor().engineState().writtenExtent, 6u);  // as the pass that wrote it
    ASSERT_TRUE(fx.loadWav(writeLoopFile("load.wav", c.frames).c_str()));

    EXPECT_EQ(fx.processor().engineState().loopSize, c.frames);
    EXPECT_EQ(fx.processor().engineState().beats, c.beats);
    EXPECT_DOUBLE_EQ(fx.processor().engineState().bpm, c.bpm);
    EXPECT_EQ(fx.processor().engineState().loopCursor + fx.processor().engineState().cursor + fx.processor().engineState().preCursor, 0u);
    EXPECT_EQ(fx.processor().engineState().loopRunning, 1);
    EXPECT_EQ(fx.processor().engineState().useBuffer, 1);
    EXPECT_EQ(fx.processor().engineState().usePreBuffer, 1);
    EXPECT_EQ(fx.processor().engineState().firstPass, 0);
    EXPECT_EQ(fx.processor().engineState().isRecording, 0);
    EXPECT_EQ(fx.processor().engineState().recordWaiting + fx.processor().engineState().resetWaiting, 0);
    expectLoopHoldsTheFile(c.frames);

    const float bars = (static_cast<float>(c.beats) - 0.5f) / 127.0f;
    const float beat = static_cast<float>((c.bpm - 50.0) / 250.0);
    EXPECT_EQ(fx.getParameter(kBars), bars);
    EXPECT_EQ(fx.getParameter(kLengthOfBeat), beat);
    ASSERT_EQ(host.automation.size(), 2u);  // the host hears the new values
    EXPECT_EQ(host.automation[0].index, kBars);
    EXPECT_EQ(host.automation[0].value, bars);
    EXPECT_EQ(host.automation[1].index, kLengthOfBeat);
    EXPECT_EQ(host.automation[1].value, beat);
  }

  // And it is heard at once, sample for sample, through "Loop Volume".
  fx.setParameter(kLoopVolume, 0.5f);
  BlockRunner audio(fx, host);
  audio.run(256, 0.0f);
  for (uint32_t i = 0; i < 256; ++i) {
    ASSERT_EQ(audio.outL[i], leftValue(i) / 32768.0f * 0.5f) << i;
    ASSERT_EQ(audio.outR[i], rightValue(i) / 32768.0f * 0.5f) << i;
  }
}

TEST_F(LoopFiles, ASeventySecondFileIsCutToTheOneMinuteBuffer) {
  ASSERT_TRUE(fx.loadWav(writeLoopFile("long.wav", 70 * 44100).c_str()));
  EXPECT_EQ(fx.processor().engineState().loopSize, 2646000u);
  EXPECT_EQ(fx.processor().engineState().beats, 64u);  // 8 beats a minute doubled into range
  EXPECT_DOUBLE_EQ(fx.processor().engineState().bpm, 64.0);
  EXPECT_EQ(fx.processor().engineState().buffer[0][2645999], leftValue(2645999) / 32768.0f);
}

// A load reuses the buffers an earlier load gave back and clears only what the engine may have
// written into them: a loop that was once long and then shrank must leave nothing behind, or it
// would be heard again when the loaded loop grows.
TEST_F(LoopFiles, AReusedBufferKeepsNothingOfALongerLoopBefore) {
  fx.setParameter(kLengthOfBeat, 0.25f);  // 112.5 bpm
  fx.setParameter(kBars, 15.5f / 127.0f);  // 16 beats: 8.5 s
  fx.setParameter(kFirstLoopSetsBeats, 0.0f);
  BlockRunner audio(fx, host);
  for (int block = 0; block < 20; ++block) audio.run(512, 0.0f);  // past the press's debounce
  fx.setParameter(kRecord, 1.0f);
  const LooperEngine& engine = fx.processor().engineState();
  for (int block = 0; block < 1500; ++block) audio.run(512, 0.25f);  // the take and an overdub pass
  ASSERT_EQ(engine.loopSize, 376320u);
  ASSERT_NE(engine.buffer[0][300000], 0.0f);
  fx.setParameter(kBars, 0.5f / 127.0f);  // one beat: the rest stays in the buffers, unheard
  for (int block = 0; block < 100; ++block) audio.run(512, 0.25f);

  fx.suspend();  // this thread played the audio; it loads as the host's other thread would

  // The second load gets the buffers of the long loop back from the first.
  ASSERT_TRUE(fx.loadWav(writeLoopFile("first.wav", 44100).c_str()));
  ASSERT_TRUE(fx.loadWav(writeLoopFile("second.wav", 22050).c_str()));
  expectLoopHoldsTheFile(22050);
  fx.setParameter(kBars, 1.0f);  // 128 beats: grown to the whole minute
  ASSERT_EQ(engine.loopSize, engine.bufferLength);
  for (uint32_t i = 22050; i < engine.bufferLength; ++i) {
    for (int c = 0; c < 2; ++c) {
      ASSERT_EQ(engine.buffer[c][i], 0.0f) << "loop, channel " << c << ", frame " << i;
      ASSERT_EQ(engine.prebuffer[c][i], 0.0f) << "take, channel " << c << ", frame " << i;
    }
  }
}

// A save copies the loop into the buffers kept for the next load; that load clears the copy too.
TEST_F(LoopFiles, ASavesCopyInTheKeptBuffersIsClearedByTheNextLoad) {
  const LooperEngine& engine = fx.processor().engineState();
  ASSERT_TRUE(fx.loadWav(writeLoopFile("long.wav", 100000).c_str()));  // keeps the first buffers
  ASSERT_TRUE(fx.writeWav((testing::TempDir() + "copy.wav").c_str()));  // copied into them
  ASSERT_TRUE(fx.loadWav(writeLoopFile("short.wav", 1000).c_str()));  // and loaded into them
  expectLoopHoldsTheFile(1000);
  for (uint32_t i = 1000; i < engine.bufferLength; ++i) {
    for (int c = 0; c < 2; ++c) {
      ASSERT_EQ(engine.buffer[c][i], 0.0f) << "loop, channel " << c << ", frame " << i;
      ASSERT_EQ(engine.prebuffer[c][i], 0.0f) << "take, channel " << c << ", frame " << i;
    }
  }
}

TEST_F(LoopFiles, FilesThatCannotBeLoadedChangeNothing) {
  const std::string empty = testing::TempDir() + "empty.wav";
  ASSERT_TRUE(writeWav16(empty.c_str(), nullptr, nullptr, 0, 44100.0));
  const std::string garbage = testing::TempDir() + "garbage.wav";
  std::ofstream(garbage, std::ios::binary) << "RIFF\x10\0\0\0WAVEnot a wav file";
  fx.processor().engineState().buffer[0][0] = 0.125f;
  const uint32_t loopSize = fx.processor().engineState().loopSize;
  for (const std::string& path : {std::string("/nonexistent/loop.wav"), std::string(), empty, garbage}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(fx.loadWav(path.c_str()));
    EXPECT_EQ(fx.processor().engineState().loopSize, loopSize);
    EXPECT_EQ(fx.processor().engineState().loopRunning, 0);
    EXPECT_EQ(fx.processor().engineState().buffer[0][0], 0.125f);
  }
  EXPECT_FALSE(fx.writeWav(""));
  EXPECT_FALSE(fx.writeWav(nullptr));
  EXPECT_FALSE(fx.writeWav("/nonexistent/loop.wav"));
}

TEST_F(LoopFiles, SaveWritesLoopPlusPendingTake) {
  fx.processor().engineState().loopSize = 3;
  fx.processor().engineState().loopRunning = 1;
  fx.processor().engineState().firstPass = 0;
  const float loop[3] = {0.5f, -0.25f, 0.75f};
  const float take[3] = {0.25f, -0.25f, 0.75f};  // the last sum passes 1.0: limited, not wrapped
  for (int i = 0; i < 3; ++i) {
    fx.processor().engineState().buffer[0][i] = fx.processor().engineState().buffer[1][i] = loop[i];
    fx.processor().engineState().prebuffer[0][i] = take[i];
  }
  const std::string path = testing::TempDir() + "sum.wav";
  ASSERT_TRUE(fx.writeWav(path.c_str()));
  WavReadResult r = readWavFile(path.c_str(), 100);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.audio.left, (std::vector<float>{0.75f, -0.5f, 32767.0f / 32768}));
  EXPECT_EQ(r.audio.right, (std::vector<float>{0.5f, -0.25f, 0.75f}));
}

// The hand-over path: an audio thread plays the loop all the while.
TEST_F(LoopFiles, LoadAndSaveWhileTheAudioRuns) {
  std::atomic<bool> stop{false};
  std::atomic<uint32_t> blocks{0};
  std::thread audioThread([&] {
    BlockRunner audio(fx, host);
    while (!stop.load()) {
      audio.run(512, 0.0f);
      blocks.fetch_add(1);
    }
  });
  while (blocks.load() < 4) std::this_thread::yield();

  // The second load reuses the buffers the first gave back.
  const std::string original = writeLoopFile("running.wav", 100000);
  const bool loaded = fx.loadWav(writeLoopFile("before.wav", 150000).c_str()) && fx.loadWav(original.c_str());
  while (blocks.load() < 300) std::this_thread::yield();  // the loaded loop plays a while
  const std::string saved = testing::TempDir() + "saved.wav";
  const bool written = fx.writeWav(saved.c_str());
  stop.store(true);
  audioThread.join();

  ASSERT_TRUE(loaded);
  ASSERT_TRUE(written);
  EXPECT_EQ(fx.processor().status.loopSize.load(), 100000u);
  EXPECT_EQ(fileBytes(saved), fileBytes(original));  // the loop plays unchanged: the same file
}
