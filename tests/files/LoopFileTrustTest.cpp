// Loops on disk through the effect, as a musician meets them: a loop loaded while following the
// host keeps its length, a file at another rate plays at its pitch, a save with nothing a musician
// would call a loop is refused, and every refusal says why (to the editor and the debug dump).
#include <gtest/gtest.h>

#include <cstdio>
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

// After a reset, or while the first take is open, the buffers hold no loop anyone hears: a save
// writes nothing (an existing file stays) and says why; once a loop plays, it is saved.
TEST_F(LoopFileTrust, ASaveWithoutALoopIsRefusedWithItsReason) {
  const std::string target = testing::TempDir() + "trust-saved.wav";
  std::ofstream(target) << "an earlier loop";
  const auto contents = [&] {
    std::ifstream in(target, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  };

  EXPECT_FALSE(fx.writeWav(target.c_str()));  // nothing recorded yet
  EXPECT_STREQ(fx.processor().lastFileRefusal(), "no loop to save");

  for (int block = 0; block < 20; ++block) audio.run(512);  // past the press's debounce
  fx.setParameter(kRecord, 1.0f);  // the first take starts
  for (int block = 0; block < 20; ++block) audio.run(512, 0.5f);
  ASSERT_EQ(engine().isRecording, 1);
  fx.suspend();
  EXPECT_FALSE(fx.writeWav(target.c_str()));
  EXPECT_STREQ(fx.processor().lastFileRefusal(), "first take still open");
  EXPECT_EQ(contents(), "an earlier loop");

  ASSERT_TRUE(fx.loadWav(loopFile("played", 44100, 44100.0).c_str()));
  EXPECT_TRUE(fx.writeWav(target.c_str()));
  EXPECT_EQ(fx.processor().lastFileRefusal(), nullptr);
  EXPECT_EQ(contents().size(), 44u + 4u * 44100u);

  fx.processor().resetLoop(1);
  EXPECT_FALSE(fx.writeWav(target.c_str()));
  EXPECT_STREQ(fx.processor().lastFileRefusal(), "no loop to save");
  EXPECT_EQ(contents().size(), 44u + 4u * 44100u);
}

TEST_F(LoopFileTrust, TheDebugDumpRecordsWhyTheLastFileWasRefused) {
  const std::string text = testing::TempDir() + "trust-text.wav";
  std::ofstream(text) << "not audio at all";
  const uint32_t outcomes = fx.processor().fileOutcomes();
  EXPECT_FALSE(fx.loadWav(text.c_str()));
  EXPECT_EQ(fx.processor().fileOutcomes(), outcomes + 1);
  const std::string dumpPath = debugDumpPath(fx.processor().debugFileNumber());
  std::remove(dumpPath.c_str());
  char label[64] = "after a load: ";
  fx.debugDump(label, sizeof label, 0);
  std::ifstream in(dumpPath);
  const std::string dump{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_NE(dump.find("  fileRefusal = not a WAV file \n"), std::string::npos) << dump;
  std::remove(dumpPath.c_str());
}
