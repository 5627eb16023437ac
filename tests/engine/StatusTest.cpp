// The status read-outs: beat number, loop position and the level meter.
#include "tests/engine/EngineFixture.h"

namespace {

class Status : public EngineTest {
 protected:
  void SetUp() override { configure(120.0, 4); }
};

TEST_F(Status, PositionAndBeatNumberFollowTheTimeLineAndTheDirection) {
  struct Case {
    uint32_t loopCursor;
    int32_t direction;
    int32_t firstPass;
    float position;
    float beat;
  };
  const Case cases[] = {
      {0, 1, 1, 0.0f, 1.0f},        {22049, 1, 1, 22049.0f / 88200.0f, 2.0f},  // leans into beat 2
      {22050, 1, 0, 0.25f, 2.0f},   {88199, 1, 0, 88199.0f / 88200.0f, 1.0f},  // leans into the next pass
      {22050, -1, 0, 0.75f, 3.0f},  {0, -1, 0, 1.0f, 4.0f},
      {22050, -1, 1, 0.25f, 1.0f},  // reversed, but the first pass counts forward
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loopCursor);
    fx->loopCursor = c.loopCursor;
    fx->bufferDirection = c.direction;
    fx->firstPass = c.firstPass;
    EXPECT_EQ(fx->loopPositionNow(), c.position);
    EXPECT_EQ(fx->beatNumberNow(), c.beat);
  }
  fx->firstPass = 1;
  fx->bufferDirection = 1;
  set(kRecordMode, 0.25f);  // "Endpoints" before the loop runs
  fx->loopCursor = 30000;
  EXPECT_EQ(fx->loopPositionNow(), 0.0f);
}

TEST_F(Status, TheLevelMeterReportsTheLoopOnceAndStaysAtZeroForNegativeLoops) {
  struct Case {
    float input;
    float peak;
  };
  for (const Case& c : {Case{0.5f, 0.5f}, Case{-0.5f, 0.0f}}) {
    SCOPED_TRACE(c.input);
    fx = freshEngine();
    configure(120.0, 4);
    signal = [&](uint64_t) { return c.input; };
    recordFirstLoop();
    run(100);
    EXPECT_EQ(fx->peakLevel, c.peak);
    fx->peakLevel = 0.0f;  // as a reader of the meter leaves it
    run(100);  // the next block measures afresh
    EXPECT_EQ(fx->peakLevel, c.peak);
  }
}

TEST_F(Status, LightsAndPositionFollowTheState) {
  run(88200);
  press();
  run(100);
  EXPECT_TRUE(fx->isRecording && !fx->skipThisPass);
  EXPECT_FALSE(fx->loopRunning && !fx->firstPass);
  run(88200);
  EXPECT_TRUE(fx->loopRunning && !fx->firstPass);
  EXPECT_FLOAT_EQ(fx->loopPositionNow(), 100.0f / 88200.0f);
  EXPECT_EQ(fx->beatNumberNow(), 1.0f);
}

}  // namespace
