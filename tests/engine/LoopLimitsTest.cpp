// The loop stays within its buffers and never empty, whatever tempo and bar count ask for.
#include "tests/engine/EngineFixture.h"

namespace {

class LoopLimits : public EngineTest {};

TEST_F(LoopLimits, ALoopLongerThanTheBuffersIsCutToThem) {
  configure(60.0, 128);  // 128 s asked for, 60 s of buffer
  EXPECT_EQ(fx->beats, 128u);
  EXPECT_EQ(fx->loopSize, 44100u * 60);
  // A press in the second half of a beat waits for the next beat by moving the time line near
  // the end of the loop; here that place lies beyond the cut loop, so it waits for the loop's end.
  run(44100 + 30000);
  press();
  run(1);
  EXPECT_EQ(fx->recordWaiting, 0);
  EXPECT_EQ(fx->isRecording, 1);
  EXPECT_EQ(fx->loopCursor, 0u);
}

TEST_F(LoopLimits, AFirstLoopOfMoreBeatsThanBarsCanShowKeepsItsLength) {
  configure(300.0, 4);
  set(kFirstLoopSetsBeats, 1.0f);
  run(8820);
  press();
  run(1);
  EXPECT_EQ(fx->beats, 300u);  // the whole beats in a minute
  run(200 * 8820 + 2000 - 1);
  press();  // 200.2 beats: closed at once on 200
  run(1);
  EXPECT_EQ(fx->beats, 200u);
  EXPECT_EQ(fx->loopSize, 200u * 8820);
  EXPECT_EQ(fx->loopCursor, 2001u);
}

}  // namespace
