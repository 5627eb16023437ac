// The five factory programs: selection, what applying them does, renaming, bad indexes.
#include <gtest/gtest.h>

#include <string>

#include "support/FakeHost.h"

namespace {

struct Programs : ::testing::Test {
  FakeHost host;
  LooperEffect fx{FakeHost::callback};

  std::string programName() { char t[64]; fx.getProgramName(t); return t; }
  std::string display(int32_t i) { char t[128]; fx.getParameterDisplay(i, t); return t; }
};

TEST_F(Programs, FactorySetInSlotOrder) {
  const char* names[] = {"8 Bar Looper", "DLt-4", "DrifterTapir", "Moonwalking Tapir", "16 Bar Tlooper"};
  EXPECT_EQ(programName(), names[0]);
  EXPECT_FLOAT_EQ(fx.getParameter(kBars), 0.061f);
  for (int32_t p = 0; p < kNumPrograms; ++p) {
    fx.setProgram(p);
    EXPECT_EQ(programName(), names[p]);
  }
  fx.setProgram(3);
  EXPECT_EQ(display(kBars), "4");
  EXPECT_EQ(display(kPlaybackDirection), "Reverse");
  EXPECT_EQ(display(kFeedBack), "0");
  fx.setProgram(4);
  EXPECT_EQ(display(kBars), "16");
  EXPECT_EQ(display(kRecordButtonNote), "     50");
  EXPECT_EQ(display(kResetButtonNote), "     51");
  fx.setProgram(2);
  EXPECT_EQ(display(kFadeTime), "552");
  EXPECT_FLOAT_EQ(fx.getParameter(kLowPassSlope), 0.25f);
  EXPECT_FLOAT_EQ(fx.processor().engineState().lowPassLeft.cutoff, 0.7f);
}

TEST_F(Programs, SlotOrderDiffersFromIndexOrder) {
  const std::pair<int32_t, int32_t> slots[] = {{14, 14}, {18, 15}, {15, 16}, {16, 17}, {17, 18},
                                               {19, 19}, {21, 30}, {22, 21}, {30, 29}, {31, 31}};
  for (auto [index, slot] : slots) EXPECT_EQ(LooperProgram::slotOf(index), slot) << index;
}

TEST_F(Programs, EditsSurviveSwitchingAway) {
  fx.setParameter(kRecordMode, 0.75f);
  fx.setProgram(2);
  fx.setProgram(0);
  EXPECT_EQ(display(kRecordMode), "Transport Lock");
}

TEST_F(Programs, SelectingEndpointsResetsTheLoopOthersKeepIt) {
  fx.processor().engineState().loopRunning = 1;
  fx.processor().engineState().firstPass = 0;
  fx.setProgram(2);
  EXPECT_EQ(fx.processor().engineState().loopRunning, 1);
  EXPECT_FLOAT_EQ(fx.getParameter(kFeedBack), 0.8f);
  fx.setProgram(1);
  EXPECT_EQ(fx.processor().engineState().loopRunning, 0);
  EXPECT_EQ(fx.processor().engineState().firstPass, 1);
}

TEST_F(Programs, RenameIsCutAndBadIndexesAreIgnored) {
  char longName[] = "abcdefghijklmnopqrstuvwxyz1234";
  fx.setProgramName(longName);
  EXPECT_EQ(programName(), "abcdefghijklmnopqrstuvw");
  fx.setProgram(5);
  fx.setProgram(-1);
  EXPECT_EQ(fx.getProgram(), 0);
  EXPECT_EQ(programName(), "abcdefghijklmnopqrstuvw");
}

TEST_F(Programs, StoredPlayPressActsAgainWhenSelected) {
  fx.setParameter(kPlay, 1.0f);  // stored as a press
  fx.processor().engineState().loopRunning = 1;
  fx.processor().engineState().firstPass = 0;
  fx.processor().engineState().loopCursor = fx.processor().engineState().cursor = fx.processor().engineState().preCursor = 1000;
  fx.setProgram(0);
  EXPECT_EQ(fx.processor().engineState().loopCursor, 0u);
  EXPECT_EQ(fx.processor().engineState().cursor, 0u);
}

}  // namespace
