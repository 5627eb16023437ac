// Loops on disk through the effect, as a musician meets them: a loop loaded while following the
// host keeps its length, a file at another rate plays at its pitch, a save with no loop playing
// writes the loop's length, and every refusal says why to the editor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/DebugDumpFormat.h"
#include "files/RateConversion.h"
#include "files/WavWriter.h"
#include "support/FakeHost.h"

namespace {

std::string loopFile(const std::string& name, uint32_t frames, double rate) {
  const std::vector<float> samples(frames, 0.25f);
  const std::string path = testing::TempDir() + "trust-" + name + ".wav";
  EXPECT_TRUE(writeWav16(path.c_str(), samples.data(), samples.data(), frames, rate));
  return path;
}

struct LoopFileTrust : ::testing::Test {
  FakeHost host;
  LooperEffect fx{FakeHost::callback};
  BlockRunner audio{fx, host};
  LoopState& engine() { return fx.processor().engineState(); }
};

}  // namespace

// At 120 bpm with "Bars" at 8, a two-second file is a two-second loop of 4 beats, and an
// eight-second one an eight-second loop of 16, in both modes that follow the host; the next blocks'
// tempo follow leaves them so.
TEST_F(LoopFileTrust, ALoopLoadedWhileFollowingTheHostKeepsItsLength) {
  host.hostTime = FakeHost::timeAt(120.0, 0.0, true);
  for (float mode : {0.5f, 0.75f}) {  // "Tempo Sync", "Transport Lock"
    for (auto [frames, beats] : {std::pair{88200u, 4u}, std::pair{352800u, 16u}}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << ", " << frames << " frames");
      fx.setParameter(kRecordMode, mode);
      fx.setParameter(kBars, 0.061f);  // 8 beats
      audio.run(512);
      fx.suspend();  // file work on this thread, as a host does it with the effect suspended
      ASSERT_TRUE(fx.loadWav(loopFile("synced", frames, 44100.0).c_str()));
      for (int block = 0; block < 4; ++block) audio.run(512);
      EXPECT_EQ(engine().loopSize, frames);
      EXPECT_EQ(engine().beats, beats);
      EXPECT_DOUBLE_EQ(engine().bpm, 120.0);
    }
  }
}

TEST_F(LoopFileTrust, AFileMadeAtAnotherRateLoadsAtTheSessionsRate) {
  const std::string file = loopFile("48k", 96000, 48000.0);  // two seconds
  ASSERT_TRUE(fx.loadWav(file.c_str()));
  EXPECT_EQ(engine().loopSize, 88200u);
  EXPECT_NEAR(engine().buffer[0][44100], 0.25f, 1e-3);
}

// With no loop playing (a fresh instance, the first take still open, after a reset) a save writes
// the loop's length all the same: the loop and the pending take as they stand, here silence, then
// the take so far.
TEST_F(LoopFileTrust, ASaveWithoutALoopWritesTheLoopsLength) {
  const std::string target = testing::TempDir() + "trust-saved.wav";
  std::remove(target.c_str());
  const auto savedSamples = [&] {
    std::ifstream in(target, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(bytes.size(), 44u + 4u * engine().loopSize);
    std::vector<int16_t> samples((bytes.size() - std::min<size_t>(bytes.size(), 44)) / 2);
    std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    return samples;
  };
  const auto count = [](const std::vector<int16_t>& samples, int16_t value) {
    return std::count(samples.begin(), samples.end(), value);
  };

  ASSERT_TRUE(fx.writeWav(target.c_str())) << fx.processor().lastFileRefusal();  // nothing recorded yet
  EXPECT_EQ(fx.processor().lastFileRefusal(), nullptr);
  const std::vector<int16_t> fresh = savedSamples();
  EXPECT_EQ(count(fresh, 0), static_cast<long>(fresh.size())) << "silence";

  for (int block = 0; block < 20; ++block) audio.run(512);  // past the press's debounce
  fx.setParameter(kRecord, 1.0f);  // the first take starts
  for (int block = 0; block < 20; ++block) audio.run(512, 0.5f);
  ASSERT_EQ(engine().isRecording, 1);
  fx.suspend();
  ASSERT_TRUE(fx.writeWav(target.c_str())) << fx.processor().lastFileRefusal();
  EXPECT_GT(count(savedSamples(), 16384), 2 * 19 * 512) << "the take so far";

  fx.processor().resetLoop(1);
  ASSERT_TRUE(fx.writeWav(target.c_str())) << fx.processor().lastFileRefusal();
  savedSamples();
}

// A refused load is kept with its reason for the editor's note (tests/editor/FileRefusalTest.cpp);
// the debug dump keeps to the engine's own lines and names no file.
TEST_F(LoopFileTrust, ARefusalIsKeptForTheEditorAndTheDebugDumpKeepsToItsLines) {
  const std::string text = testing::TempDir() + "trust-text.wav";
  std::ofstream(text) << "not audio at all";
  const uint32_t outcomes = fx.processor().fileOutcomes();
  EXPECT_FALSE(fx.loadWav(text.c_str()));
  EXPECT_EQ(fx.processor().fileOutcomes(), outcomes + 1);
  EXPECT_STREQ(fx.processor().lastFileRefusal(), "not a WAV file");
  const std::string dumpPath = debugDumpPath(fx.processor().debugFileNumber());
  std::remove(dumpPath.c_str());
  char label[64] = "after a load: ";
  fx.debugDump(label, sizeof label, 0);
  std::ifstream in(dumpPath);
  const std::string dump{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 21) << dump;  // 20 fields and the blank line
  EXPECT_EQ(dump.find("not a WAV file"), std::string::npos) << dump;
  EXPECT_NE(dump.find("  recordWaiting = 0 \n  resetWaiting = 0 \n \n"), std::string::npos) << dump;
  std::remove(dumpPath.c_str());
}
