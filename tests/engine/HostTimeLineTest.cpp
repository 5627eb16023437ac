// The host time line: the record the looper publishes as tempo master, the host tempo it follows,
// and the beat position and transport it locks to in "Transport Lock".
#include <limits>

#include "tests/engine/EngineFixture.h"

namespace {

class HostTimeLine : public EngineTest {
 protected:
  void SetUp() override { configure(100.0, 4); }
};

TEST_F(HostTimeLine, TheMasterRecordCarriesPositionTempoAndPlayState) {
  configure(120.0, 4);
  run(22150);
  run(1);
  ASSERT_FALSE(host.publishedTimes.empty());
  TimeLine t = host.publishedTimes.back();
  EXPECT_EQ(t.samplePosition, 22150.0);
  EXPECT_NEAR(t.beatPosition, 22150.0 / 88200.0 * 4.0, 1e-6);
  EXPECT_EQ(t.tempo, 120.0);
  EXPECT_EQ(t.flags, TimeLine::kTempoValid | TimeLine::kBarsValid | TimeLine::kPlaying);
  EXPECT_EQ(t.sampleRate, 44100.0);
  EXPECT_EQ(t.timeSigNumerator, 4);
  EXPECT_EQ(t.timeSigDenominator, 4);

  set(kPause, 0.3f);  // not exactly 0: not playing, though the looper still runs
  run(2);
  t = host.publishedTimes.back();
  EXPECT_EQ(t.flags, TimeLine::kTempoValid | TimeLine::kBarsValid);
  EXPECT_EQ(t.samplePosition, 22151.0);

  set(kRecordMode, 0.25f);  // "Endpoints": nothing runs until the first press
  run(2);
  EXPECT_EQ(host.publishedTimes.back().beatPosition, 0.0);
}

TEST_F(HostTimeLine, TempoSyncFollowsTheHostTempoWithinLimits) {
  struct Case {
    double hostTempo;
    double bpm;
    uint32_t loopSize;
    float lengthOfBeat;  // the beat length between 0.1 s (0) and 1.2 s (1)
  };
  const float unchanged = 0.2f;  // 100 bpm written in "Tap Tempo"
  const Case cases[] = {
      {90.0, 90.0, 117600, 24990.0f / 48510.0f},
      {0.5, 120.0, 88200, 17640.0f / 48510.0f},
      {400.0, 120.0, 88200, 17640.0f / 48510.0f},
      {100.005, 100.0, 105840, unchanged},                          // within 0.01 bpm
      {std::numeric_limits<double>::quiet_NaN(), 100.0, 105840, unchanged},
      // Slow host tempos are followed; a beat longer than 1.2 s reads 1. The loop is kept in the buffer.
      {40.0, 40.0, 264600, 1.0f},
      {1.5, 1.5, 44100 * 60, 1.0f},
      {1.0, 1.0, 44100 * 60, 1.0f},
      {300.0, 300.0, 35280, 4410.0f / 48510.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hostTempo);
    fx = freshEngine();
    configure(100.0, 4);
    set(kRecordMode, 0.5f);
    host.hostTime = EngineRecorder::timeAt(c.hostTempo, 1.0, true);
    run(512);
    EXPECT_EQ(fx->bpm, c.bpm);
    EXPECT_EQ(fx->loopSize, c.loopSize);
    EXPECT_FLOAT_EQ(fx->param(kLengthOfBeat), c.lengthOfBeat);
    EXPECT_LE(fx->param(kLengthOfBeat), 1.0f);
  }
}

TEST_F(HostTimeLine, NoRecordOrNoValidTempoLeavesTheTempoAlone) {
  set(kRecordMode, 0.5f);
  run(512);  // no record at all
  host.hostTime = EngineRecorder::timeAt(90.0, 1.0, true);
  host.hostTime->flags = TimeLine::kBeatPosValid;
  run(512);
  EXPECT_EQ(fx->bpm, 100.0);
  EXPECT_EQ(fx->loopSize, 105840u);
}

TEST_F(HostTimeLine, ASlowHostTempoKeepsTheCaptureInsideItsBuffer) {
  set(kRecordMode, 0.5f);
  host.hostTime = EngineRecorder::timeAt(2.0, 1.0, true);  // a beat of 30 s
  signal = codedSample;
  run(100000);
  EXPECT_EQ(fx->captureIndex, 88200u);  // stopped at the end of the two seconds
  press();  // 2.3 s into the beat: the first take starts at the beat, the rest caught up as silence
  run(200000);
  EXPECT_EQ(fx->isRecording, 1);
  EXPECT_LE(fx->captureIndex, 88200u);
}

TEST_F(HostTimeLine, TransportLockJumpsOnlyWhenMoreThanTwoHundredthsOfABeatOut) {
  struct Case {
    uint32_t start;  // loopCursor before the locked block
    double ppqPos;
    uint32_t locked;  // loopCursor after the lock
  };
  const Case cases[] = {
      {0, 4.01, 0},           // 0.01 beats out
      {0, 3.99, 0},           // a whole loop apart, less 0.01 beats
      {0, 0.03, 661},         // 0.03 beats: trunc(22050 × 0.03)
      {0, 1.5, 33075},        //
      {44100, 2.015, 44100},  // 0.015 beats out
      {44100, 5.0, 22050},    // behind by 1 beat: 3 beats on, round the loop
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ppqPos);
    fx = freshEngine();
    host.hostTime.reset();
    configure(120.0, 4);
    run(c.start);
    set(kRecordMode, 0.75f);
    host.hostTime = EngineRecorder::timeAt(120.0, c.ppqPos, true);
    run(1);
    EXPECT_EQ(fx->loopCursor, c.locked + 1);
  }
}

TEST_F(HostTimeLine, TransportLockFollowsTheHostTransport) {
  configure(120.0, 4);
  set(kUnpauseIsPlay, 1.0f);
  set(kRecordMode, 1.0f);
  host.hostTime = EngineRecorder::timeAt(120.0, 1.0, false);
  run(512);
  EXPECT_EQ(fx->param(kPause), 1.0f);
  const uint32_t standing = fx->loopCursor;
  run(512);
  EXPECT_EQ(fx->loopCursor, standing);  // paused: the heads stand
  for (const auto& a : host.automation) EXPECT_NE(a.index, kPause) << "the host is not told";

  host.hostTime = EngineRecorder::timeAt(120.0, 2.5, true);
  run(512);
  EXPECT_EQ(fx->param(kPause), 0.0f);
  // The release pressed Play, which ties the loop's first beat to the next host beat.
  EXPECT_EQ(fx->beatOffset, 3);
}

}  // namespace
