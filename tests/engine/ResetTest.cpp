// The reset command: drop the pass being overdubbed, reset at the next beat, or reset now.
#include "tests/engine/EngineFixture.h"

namespace {

class Reset : public EngineTest {
 protected:
  void SetUp() override {
    configure(120.0, 4);
    signal = codedSample;
    recordFirstLoop();
  }
};

TEST_F(Reset, DuringAnOverdubDropsThePassThenDefersThenResetsAtOnce) {
  run(23000);  // into beat 2
  press();     // overdub from the next sample
  run(6000);
  press(kReset);
  run(6000);
  EXPECT_EQ(fx->skipThisPass, 1);
  EXPECT_EQ(fx->isRecording, 1);
  EXPECT_FALSE(fx->isRecording && !fx->skipThisPass) << "the record light is off";
  press(kReset);
  run(6000);
  EXPECT_EQ(fx->skipThisPass, 0);
  EXPECT_EQ(fx->resetWaiting, 1);
  EXPECT_EQ(fx->usePreBuffer, 0);
  EXPECT_EQ(fx->loopRunning, 1);
  EXPECT_EQ(fx->isRecording, 1);
  press(kReset);  // before the beat at 44100
  run(1);
  EXPECT_EQ(fx->loopRunning, 0);
  EXPECT_EQ(fx->isRecording, 0);
  EXPECT_EQ(fx->resetWaiting, 0);
  EXPECT_EQ(fx->loopCursor, 1u);
}

TEST_F(Reset, ADeferredResetHappensAtTheNextBeatAndBeatsAPendingRecordAction) {
  run(23000);
  set(kStartRecordingAt, 0.5f);  // "Next Beat"
  press();
  run(6000);
  EXPECT_EQ(fx->recordWaiting, 1);
  press(kReset);
  runToPosition(44100);
  EXPECT_EQ(fx->resetWaiting, 1);
  EXPECT_EQ(fx->loopRunning, 1);
  run(1);  // the beat boundary
  EXPECT_EQ(fx->resetWaiting, 0);
  EXPECT_EQ(fx->recordWaiting, 0);
  EXPECT_EQ(fx->isRecording, 0);
  EXPECT_EQ(fx->loopRunning, 0);
  EXPECT_EQ(fx->loopCursor, 1u);
}

TEST_F(Reset, ADroppedPassIsNeverHeardAndTheNextPassIs) {
  fx = freshEngine();
  configure(120.0, 4);
  signal = [](uint64_t) { return 0.0f; };
  recordFirstLoop();  // a silent loop
  signal = codedSample;
  run(10000);
  press();  // overdub through this pass and the next
  run(6000);
  press(kReset);  // drop this pass
  runToPosition(0);
  const uint64_t keptPassStart = sent;
  run(88200);
  for (size_t i = 0; i < outL.size(); ++i) ASSERT_LT(std::fabs(outL[i]), 1e-19f) << i;
  run(88200);
  for (size_t i = 1; i < outL.size(); ++i) ASSERT_EQ(outL[i], codedSample(keptPassStart + i)) << i;
}

TEST_F(Reset, ResetsAtOnceWhileTheFirstLoopIsRecordedOrWhilePaused) {
  struct Case {
    const char* name;
    bool firstTake;
  };
  for (const Case& c : {Case{"first take", true}, Case{"paused", false}}) {
    SCOPED_TRACE(c.name);
    fx = freshEngine();
    configure(120.0, 4);
    run(88200);
    press();
    run(30000);
    if (!c.firstTake) {
      press(kPlay);  // closes the first loop and plays it
      run(88200);
      set(kPause, 1.0f);
      run(100);
    }
    press(kReset);
    run(1);
    EXPECT_EQ(fx->loopRunning, 0);
    EXPECT_EQ(fx->isRecording, 0);
    EXPECT_EQ(fx->resetWaiting, 0);
    EXPECT_EQ(fx->param(kPause), 0.0f);  // a full reset releases the pause, unannounced
  }
}

}  // namespace
