// The first take: when it starts, when it is heard, what feedback does to it, how it is closed.
#include <algorithm>

#include "tests/engine/EngineFixture.h"

namespace {

class FirstTake : public EngineTest {
 protected:
  void SetUp() override {
    configure(120.0, 4);  // beats of 22050 samples, a loop of 88200
    signal = codedSample;
  }
};

TEST_F(FirstTake, IsSilentWhileRecordedAndHeardExactlyOnePassLater) {
  ASSERT_EQ(fx->loopSize, 88200u);
  run(88200);
  press();
  const uint64_t takeStart = sent;
  run(88200);
  for (size_t i = 0; i < outL.size(); ++i) ASSERT_EQ(outL[i], 0.0f) << i;
  EXPECT_EQ(fx->firstPass, 0);
  EXPECT_EQ(fx->useBuffer, 1);

  press();  // stops the take (it ran on as an overdub for no sample yet)
  run(88200);
  EXPECT_EQ(fx->isRecording, 0);
  // Position 0 is the first sample of the fade-in (gain 0); from there on the take itself.
  EXPECT_LT(std::fabs(outL[0]), 1e-19f);
  for (size_t i = 1; i < outL.size(); ++i) {
    ASSERT_EQ(outL[i], codedSample(takeStart + i)) << i;
    ASSERT_EQ(outR[i], codedSample(takeStart + i)) << i;
  }
  EXPECT_EQ(host.automation.back().index, kRecord);
  EXPECT_EQ(host.automation.back().value, 0.0f);
}

TEST_F(FirstTake, FeedbackOneWithTheFilterOpenRepeatsBitForBit) {
  recordFirstLoop();
  run(88200);
  const std::vector<float> secondPass = outL;
  run(88200);
  const std::vector<float> thirdPass = outL;
  run(88200);
  // Position 0 of the second pass still lacks the sample the stop's fade-out added after it.
  for (size_t i = 1; i < secondPass.size(); ++i) ASSERT_EQ(thirdPass[i], secondPass[i]) << i;
  EXPECT_EQ(outL, thirdPass);
}

TEST_F(FirstTake, FeedbackZeroGivesExactlyOnePass) {
  set(kFeedBack, 0.0f);
  recordFirstLoop();
  const uint64_t takeStart = sent - 88200;
  run(88200);
  EXPECT_EQ(outL[100], codedSample(takeStart + 100));
  run(88200);
  // Only the one sample the stop's fade-out recorded at position 0 is left; the rest is the tiny
  // denormal guard.
  for (size_t i = 1; i < outL.size(); ++i) ASSERT_LT(std::fabs(outL[i]), 1e-19f) << i;
  run(88200);
  for (size_t i = 0; i < outL.size(); ++i) ASSERT_LT(std::fabs(outL[i]), 1e-19f) << i;
}

// A press 0.3 beats into a beat starts the take at that beat, the samples since the beat taken
// from the capture; a press 0.7 beats in waits for the next beat.
TEST_F(FirstTake, LatePressStartsAtTheBeatItCameIn) {
  run(2 * 22050 + 6615);  // beat 3, 0.3 beats in
  press();
  const uint64_t beatStart = 2 * 22050;
  run(88200 - 6615);  // the rest of the first pass
  EXPECT_EQ(fx->loopCursor, 0u);
  run(88200);
  EXPECT_LT(std::fabs(outL[0]), 1e-19f);  // the caught-up samples fade in over one sample
  for (size_t i = 1; i < outL.size(); ++i) ASSERT_EQ(outL[i], codedSample(beatStart + i)) << i;
}

TEST_F(FirstTake, PressInTheSecondHalfOfABeatWaitsForTheNextBeat) {
  run(2 * 22050 + 15435);  // beat 3, 0.7 beats in
  press();
  run(1);
  EXPECT_EQ(fx->recordWaiting, 2);
  EXPECT_EQ(fx->isRecording, 0);
  EXPECT_EQ(fx->loopCursor, 3 * 22050u + 15435 + 1);
  run(22050 - 15435 - 1);  // to the next beat, which is now the wrap
  EXPECT_EQ(fx->isRecording, 1);
  EXPECT_EQ(fx->loopCursor, 0u);
  const uint64_t beatStart = sent;
  run(88200);
  for (size_t i = 0; i < outL.size(); ++i) ASSERT_EQ(outL[i], 0.0f) << i;
  run(88200);
  for (size_t i = 0; i < outL.size(); ++i) ASSERT_EQ(outL[i], codedSample(beatStart + i)) << i;
}

// "1st Loop sets #'o'beats": the open first loop is closed on a whole beat, by rounding.
TEST_F(FirstTake, SecondPressClosesTheFirstLoopOnTheNearestBeat) {
  struct Case {
    uint32_t samplesIn;  // since the take began at a beat
    uint32_t beats;
    bool closesNow;
  };
  const Case cases[] = {{74970, 3, true}, {77175, 3, true}, {79380, 4, false}, {8000, 1, false}};
  for (const Case& c : cases) {
    fx = freshEngine();
    configure(120.0, 4);
    set(kFirstLoopSetsBeats, 1.0f);
    run(88200);
    press();
    run(1);
    ASSERT_EQ(fx->beats, 120u);  // an open loop of the whole beats in one minute
    ASSERT_EQ(fx->loopSize, 120u * 22050);
    run(c.samplesIn - 1);
    press();
    run(1);
    SCOPED_TRACE(c.samplesIn);
    EXPECT_EQ(fx->beats, c.beats);
    EXPECT_EQ(fx->loopSize, c.beats * 22050);
    EXPECT_FLOAT_EQ(fx->param(kBars), (static_cast<float>(c.beats) - 0.5f) / 127.0f);
    if (c.closesNow) {
      // Closed at once: the heads count the samples past the new end; recording goes on.
      EXPECT_EQ(fx->loopCursor, c.samplesIn + 1 - c.beats * 22050);
      EXPECT_EQ(fx->firstPass, 0);
      EXPECT_EQ(fx->isRecording, 1);
    } else {
      // Closes at the next beat boundary, which the wrap brings.
      EXPECT_EQ(fx->recordWaiting, 3);
      EXPECT_EQ(fx->firstPass, 1);
      runToPosition(0);
      run(1);
      EXPECT_EQ(fx->recordWaiting, 0);
      EXPECT_EQ(fx->firstPass, 0);
      EXPECT_EQ(fx->isRecording, 1);
    }
  }
}

// The samples played past the end of a loop closed by rounding down are added to its start.
TEST_F(FirstTake, ClosingByRoundingDownKeepsTheSamplesPastTheEnd) {
  set(kFirstLoopSetsBeats, 1.0f);
  run(88200);
  press();
  const uint64_t takeStart = sent;
  run(66150 + 8820);  // 3.4 beats
  press(kPlay);       // closes the loop and plays it, without an overdub
  run(66150 - 8820);  // to the end of the closed loop: positions 8820..66149
  EXPECT_EQ(fx->loopCursor, 0u);
  EXPECT_EQ(fx->isRecording, 0);
  run(66150);
  // The start of the loop holds the take's start plus the 0.4 beats played past the end.
  EXPECT_EQ(outL[100], codedSample(takeStart + 100) + codedSample(takeStart + 66150 + 100));
  EXPECT_EQ(outL[20000], codedSample(takeStart + 20000));
}

TEST_F(FirstTake, OneLoopRecordFromTheNextLoopSpansExactlyOneLoop) {
  recordFirstLoop();
  run(10000);
  set(kOneLoopRecord, 1.0f);
  set(kStartRecordingAt, 1.0f);  // "Next Loop"
  press();
  runToPosition(88199);
  EXPECT_EQ(fx->recordWaiting, 2);
  EXPECT_EQ(fx->isRecording, 0);
  run(1);
  EXPECT_EQ(fx->isRecording, 1);
  EXPECT_EQ(fx->recordNextToo, 0);
  run(88199);
  EXPECT_EQ(fx->isRecording, 1);
  run(1);
  EXPECT_EQ(fx->isRecording, 0);
  EXPECT_EQ(fx->loopCursor, 0u);
}

// "One Loop Record" on a first take: whether the press comes in the first half of a beat (the take
// starts at the beat that passed) or in the second (it waits for the next beat, where the time line
// wraps), the take runs one whole loop and is heard after it, in every mode whose first take waits.
TEST_F(FirstTake, OneLoopRecordTakesOneWholeLoopFromEitherHalfOfABeat) {
  struct Case {
    float recordMode;
    bool hostPlays;  // a host time line that runs with the audio
    uint32_t into;   // samples into the third beat when the press comes
  };
  const Case cases[] = {{0.0f, false, 6615},  {0.0f, false, 15435}, {0.5f, false, 6615},
                        {0.5f, false, 15435}, {0.75f, true, 6615},  {0.75f, true, 15435}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.recordMode << ", " << c.into << " into the beat");
    fx = freshEngine();
    host.hostTime.reset();
    configure(120.0, 4);
    set(kRecordMode, c.recordMode);
    set(kOneLoopRecord, 1.0f);
    // Whole blocks, the host's beat position following the samples sent (120 bpm, as ours).
    auto runWithHost = [&](uint64_t frames) {
      std::vector<float> heard;
      for (uint64_t done = 0; done < frames; done += kBlock) {
        host.hostTime = EngineRecorder::timeAt(120.0, 1.0 + static_cast<double>(sent) / 22050.0, c.hostPlays);
        run(std::min<uint64_t>(kBlock, frames - done));
        heard.insert(heard.end(), outL.begin(), outL.end());
      }
      return heard;
    };
    runWithHost(88200 + 2 * 22050 + c.into);
    press();
    runWithHost(3 * 88200);  // the take waits at most a beat, then runs one loop
    ASSERT_EQ(fx->isRecording, 0);
    ASSERT_EQ(fx->loopRunning, 1);
    const std::vector<float> heard = runWithHost(88200);
    // The input is never below 1/1024: neither is a loop that holds a whole take, but for its fades.
    const auto silent = std::count_if(heard.begin(), heard.end(), [](float v) { return std::fabs(v) < 0.5f / 1024.0f; });
    EXPECT_LE(silent, 2);
  }
}

}  // namespace
