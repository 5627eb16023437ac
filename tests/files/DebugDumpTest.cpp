// The debug dump: its exact lines, where they go, and the caller's label buffer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "files/DebugDumpFormat.h"
#include "processor/LoopHandOvers.h"
#include "support/FakeHost.h"

namespace {

// Gives the test the processor's debug file number, which picks the file that this instance's
// dumps are appended to.
struct DumpingEffect : LooperEffect {
  using LooperEffect::LooperEffect;
  uint32_t fileNumber() const { return processor().debugFileNumber(); }
};

// Read as text, as the file is written: line ends are the platform's own.
std::string fileText(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// Fields left unset are expected to print as 0. The buffer values are rounded to four decimals
// (-0.123456 prints as -0.1235), and bpm is printed to six.
TEST(DebugDump, LinesNameEveryFieldExactly) {
  DebugFields f;
  f.time = 4000000000u;
  f.metsize = 1983;
  f.bpm = 102.5;
  f.beats = 8;
  f.cursor = 12;
  f.preCursor = 13;
  f.loopCursor = 14;
  f.loopSize = 206517;
  f.bufferAtCursor = -0.123456f;
  f.prebufferAtPreCursor = 0.5f;
  f.fadeLoop = 3;
  f.bufferDirection = -1;
  f.preBufferDirection = 1;
  f.useBuffer = 1;
  f.loopRunning = 1;
  f.recordWaiting = 4;
  EXPECT_EQ(formatDebugDump("label:", &f, "Transport Lock"),
            "label:"
            "TIME = 4000000000 \n"
            "Rec Mode: Transport Lock \n"
            "metsize = 1983 \n"
            "bpm = 102.500000 \n"
            "beats = 8 \n"
            " cursor = 12 \n"
            " preCursor = 13 \n"
            " loopCursor = 14 \n"
            " loopSize = 206517 \n"
            " buffer = -0.1235 \n"
            " prebuffer = 0.5000 \n"
            " fadeLoop = 3 \n"
            "  bufferDirection = -1 \n"
            "  preBufferDirection = 1 \n"
            "  useBuffer = 1 \n"
            "  usePreBuffer = 0 \n"
            "  loopRunning = 1 \n"
            "  isRecording = 0 \n"
            "  recordWaiting = 4 \n"
            "  resetWaiting = 0 \n \n");
  // With no fields and no mode name, only the label comes back, with no line end.
  EXPECT_EQ(formatDebugDump("only the label", nullptr, nullptr), "only the label");
}

TEST(DebugDump, AppendsToTheInstancesOwnFileAndKeepsToTheCallersBuffer) {
  FakeHost host;
  DumpingEffect fx{FakeHost::callback};
  DumpingEffect other{FakeHost::callback};
  EXPECT_EQ(other.fileNumber(), fx.fileNumber() + 1);  // each instance its own file

  const std::string path = debugDumpPath(fx.fileNumber());
  EXPECT_NE(path.find("curlyTapirDebug" + std::to_string(fx.fileNumber()) + ".txt"),
            std::string::npos);
  // Removes any earlier file so that what is read back holds only this test's dumps.
  std::remove(path.c_str());
  fx.setParameter(kRecordMode, 0.5f);  // "Tempo Sync"
  // Setting TIME makes the block's first line known in advance: "TIME = 99".
  fx.processor().engineState().TIME = 99;

  char text[16];
  // The '#' fill shows any byte that a cut copy might write past the room it was given.
  std::memset(text, '#', sizeof text);
  std::strcpy(text, "a|");
  fx.debugDump(text, sizeof text, 1);  // the label alone, no line end
  EXPECT_STREQ(text, "a|");
  std::strcpy(text, "b|");
  fx.debugDump(text, 11, 0);  // room for "Tempo Sync" and its end
  EXPECT_STREQ(text, "Tempo Sync");
  std::strcpy(text, "c|");
  fx.debugDump(text, 5, 0);  // room for four characters: cut, nothing written past
  EXPECT_STREQ(text, "Temp");
  // Byte 11 lies past every terminator written so far, so it must still hold the fill.
  EXPECT_EQ(text[11], '#');

  const std::string written = fileText(path);
  const std::string block = "TIME = 99 \nRec Mode: Tempo Sync \n";
  // rfind from position 0 tests for a prefix. The label-only call wrote "a|" with no block, so
  // "b|" and its block follow it directly.
  EXPECT_EQ(written.rfind("a|b|" + block, 0), 0u) << written;
  const size_t second = written.find("  resetWaiting = 0 \n \nc|" + block);
  ASSERT_NE(second, std::string::npos) << written;
  // The last block's closing lines end the file, so nothing more was appended after the third
  // dump.
  EXPECT_EQ(written.size() - written.rfind("  resetWaiting = 0 \n \n"),
            std::string("  resetWaiting = 0 \n \n").size());
  std::remove(path.c_str());
}
