// "Endpoints": two presses set the first loop's length, and the tempo follows from it.
#include "tests/engine/EngineFixture.h"

namespace {

class Endpoints : public EngineTest {
 protected:
  void SetUp() override {
    configure(120.0, 4);
    signal = codedSample;
    set(kRecordMode, 0.25f);
  }
};

TEST_F(Endpoints, TheRecordedLengthSetsLoopSizeBeatsAndTempo) {
  struct Case {
    uint32_t recorded;
    uint32_t beats;
    double bpm;
  };
  // 4 beats in 0.8 s is 300 bpm, too fast: halved to 2 beats. A loop shorter than one beat at 250
  // bpm keeps one beat and the faster tempo.
  const Case cases[] = {{88200, 4, 120.0}, {35280, 2, 150.0}, {8000, 1, 330.75}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recorded);
    fx = freshEngine();
    configure(120.0, 4);
    set(kRecordMode, 0.25f);
    run(6000);  // past the debounce of the mode change
    press();
    run(1);
    EXPECT_EQ(fx->loopSize, 44100u * 59);
    EXPECT_EQ(fx->isRecording, 1);
    run(c.recorded - 1);
    host.automation.clear();
    press();
    run(1);
    EXPECT_EQ(fx->loopSize, c.recorded);
    EXPECT_EQ(fx->beats, c.beats);
    EXPECT_DOUBLE_EQ(fx->bpm, c.bpm);
    EXPECT_EQ(fx->loopRunning, 1);
    EXPECT_EQ(fx->isRecording, 1);  // goes on as an overdub
    ASSERT_GE(host.automation.size(), 2u);
    EXPECT_EQ(host.automation[0].index, kBars);
    EXPECT_EQ(host.automation[0].value, (static_cast<float>(c.beats) - 0.5f) / 127.0f);
    EXPECT_EQ(host.automation[1].index, kLengthOfBeat);
    EXPECT_EQ(host.automation[1].value, static_cast<float>((c.bpm - 50.0) / 250.0));
  }
}

TEST_F(Endpoints, TheTakeRunsFromTheFirstPressAndPlaysAfterTheSecond) {
  run(6000);
  press();
  const uint64_t takeStart = sent;
  run(88200);
  press(kPlay);  // closes the loop and plays it, without an overdub
  run(1);        // the sample at the old end, on which the first wrap follows
  EXPECT_EQ(fx->loopCursor, 0u);
  EXPECT_EQ(fx->firstPass, 0);
  EXPECT_EQ(fx->isRecording, 0);
  run(88200);
  EXPECT_LT(std::fabs(outL[0]), 1e-19f);  // the fade-in's first sample
  for (size_t i = 1; i < outL.size(); ++i) ASSERT_EQ(outL[i], codedSample(takeStart + i)) << i;
  EXPECT_DOUBLE_EQ(fx->bpm, 120.0);
}

TEST_F(Endpoints, NoBeatsOrClicksUntilTheLoopRuns) {
  run(6000);
  press();
  run(100000);
  for (const auto& m : host.midi) EXPECT_EQ(m.data2, 0);
  EXPECT_FLOAT_EQ(fx->loopPositionNow(), 0.0f);
  press();
  run(88200);
  int clicks = 0;
  for (const auto& m : host.midi) clicks += m.data2 > 0;
  EXPECT_GE(clicks, 3);
}

}  // namespace
