// The five factory programs: selection, what applying them does, renaming, bad indexes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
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

// A selected program acts as a whole: each of its writes is decided by its own record mode and its
// own "Unpause starts from beginning of loop", never by the program before. Over every order of the
// five programs, with program 0 at 120 bpm with "Unpause" on and program 3 in "Tempo Sync" (so
// that Tap Tempo, Endpoints and Tempo Sync programs follow each other), after each selection:
// - the tempo is the program's own "Length of a beat" in "Tap Tempo", and stays as it was otherwise;
// - the beats are the program's own "Bars", except in "Endpoints" before a loop runs (kept);
// - Play is pressed (and the host told) only by a program whose "Unpause" is on.
TEST_F(Programs, EachSelectionActsWithTheNewProgramsOwnValuesInEveryOrder) {
  std::array<int32_t, kNumPrograms> order = {0, 1, 2, 3, 4};
  do {
    FakeHost orderHost;
    LooperEffect looper{FakeHost::callback};
    ASSERT_TRUE(looper.isComplete());
    looper.setParameter(kLengthOfBeat, 120.0f);  // program 0: 120 bpm, stored as its parameter value
    looper.setParameter(kUnpauseIsPlay, 1.0f);
    looper.setProgram(3);
    looper.setParameter(kRecordMode, 0.5f);
    const LooperEngine& engine = looper.processor().engineState();
    std::string trace;
    for (int32_t program : order) {
      trace += std::to_string(program) + " ";
      SCOPED_TRACE("programs selected: " + trace);
      const double bpmBefore = engine.bpm;
      const uint32_t beatsBefore = engine.beats;
      orderHost.automation.clear();
      looper.setProgram(program);
      const int32_t mode = recordModeOf(looper.getParameter(kRecordMode));
      const double ownBpm = static_cast<double>(looper.getParameter(kLengthOfBeat)) * 250.0 + 50.0;
      const auto ownBeats = 1 + static_cast<uint32_t>(127.0 * static_cast<double>(looper.getParameter(kBars)));
      EXPECT_EQ(engine.bpm, mode == kModeTapTempo ? ownBpm : bpmBefore);
      EXPECT_EQ(engine.beats, mode == kModeEndpoints ? beatsBefore : ownBeats);
      const bool playPressed = std::any_of(orderHost.automation.begin(), orderHost.automation.end(),
                                           [](const auto& a) { return a.index == kPlay; });
      EXPECT_EQ(playPressed, looper.getParameter(kUnpauseIsPlay) == 1.0f);
      for (int32_t index = 0; index < kNumParameters; ++index) {
        EXPECT_EQ(engine.param(index), looper.getParameter(index)) << "parameter " << index;
      }
    }
  } while (std::next_permutation(order.begin(), order.end()));
}

}  // namespace
