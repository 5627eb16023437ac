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
    fx = std::make_unique<LooperEffect>(FakeHost::callback);
    configure(120.0, 4);
    signal = [&](uint64_t) { return c.input; };
    recordFirstLoop();
    run(100);
    EXPECT_EQ(fx->getParameter(kStatusPeakLevel), c.peak);
    EXPECT_EQ(fx->getParameter(kStatusPeakLevel), 0.0f);  // a read takes it
    run(100);  // the next block measures afresh
    EXPECT_EQ(fx->getParameter(kStatusPeakLevel), c.peak);
  }
}

TEST_F(Status, PublishedLightsFollowTheState) {
  run(88200);
  press();
  run(100);
  EXPECT_EQ(fx->getParameter(kStatusRecordLight), 1.0f);
  EXPECT_EQ(fx->getParameter(kStatusPlayLight), 0.0f);
  run(88200);
  EXPECT_EQ(fx->getParameter(kStatusPlayLight), 1.0f);
  EXPECT_FLOAT_EQ(fx->getParameter(kStatusLoopPosition), 100.0f / 88200.0f);
  EXPECT_EQ(fx->getParameter(kStatusBeatNumber), 1.0f);
}

}  // namespace
