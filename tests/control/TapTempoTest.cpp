// Tap tempo: collecting taps, the tempo from their spacing, the reset that follows, the clicks,
// the time-out, and what a tap means in the other record modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/LooperEngine.h"
#include "engine/TapTempo.h"
#include "tests/engine/EngineRecorder.h"
#include "support/FakeHost.h"

namespace {

// "Minimum taps to average" for a window of n taps.
float windowValue(int n) { return (static_cast<float>(n) - 2.0f + 0.5f) / 8.0f; }

struct TapTempo : ::testing::Test {
  FakeHost host;
  std::unique_ptr<LooperEffect> fx = std::make_unique<LooperEffect>(FakeHost::callback);

  void tapAt(uint32_t time) {
    fx->processor().engineState().TIME = time;
    fx->tap(1.0f);
  }
  // Taps `count` times `spacing` samples apart from `start`; answers the time of the last tap.
  uint32_t tapRow(uint32_t start, uint32_t spacing, int count) {
    for (int i = 0; i < count; ++i) tapAt(start + spacing * static_cast<uint32_t>(i));
    return start + spacing * static_cast<uint32_t>(count - 1);
  }
  std::vector<FakeHost::Automation> tempoWrites() const {
    std::vector<FakeHost::Automation> writes;
    for (const auto& a : host.automation)
      if (a.index == kLengthOfBeat) writes.push_back(a);
    return writes;
  }
  std::vector<FakeHost::Midi> noteOns() const {
    std::vector<FakeHost::Midi> ons;
    for (const auto& m : host.midi)
      if ((m.status & 0xF0) == 0x90 && m.data2 > 0) ons.push_back(m);
    return ons;
  }
};

TEST_F(TapTempo, WindowOfFourCollectsThreeTapsAndTheFourthSetsTheTempo) {
  fx->processor().engineState().storeParam(kMinimumTaps, windowValue(4));
  const double startBpm = fx->processor().engineState().bpm;
  for (int i = 0; i < 3; ++i) {
    tapAt(100000 + 22050u * static_cast<uint32_t>(i));
    EXPECT_EQ(fx->processor().engineState().tapCount, i + 1);
  }
  EXPECT_EQ(fx->processor().engineState().bpm, startBpm);
  EXPECT_TRUE(tempoWrites().empty());

  tapAt(100000 + 3 * 22050);
  EXPECT_NEAR(fx->processor().engineState().bpm, 120.0, 1e-4);
  ASSERT_EQ(tempoWrites().size(), 1u);
  EXPECT_EQ(tempoWrites()[0].value, 0.28f);  // (120 - 50) / 250, told to the host
  EXPECT_NEAR(fx->processor().engineState().loopSize, 8 * 22050, 1);   // 8 beats at the new tempo
}

TEST_F(TapTempo, SpacingGivesTheTempoFoldedIntoFiftyToTwoHundredFifty) {
  struct Row {
    double rate;
    uint32_t spacing;
    double bpm;
  };
  const Row rows[] = {
      {44100, 22050, 120}, {44100, 8820, 150},  // 300 halved
      {44100, 88200, 60},                       // 30 doubled
      {44100, 52920, 50}, {44100, 10584, 250},  // the edges stay
      {48000, 24000, 120}, {96000, 192000, 60},  // at the host's rate
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.rate << " Hz, " << r.spacing << " apart");
    host.automation.clear();
    fx = std::make_unique<LooperEffect>(FakeHost::callback);
    fx->setSampleRate(static_cast<float>(r.rate));
    fx->resume();
    fx->processEvents(nullptr);  // taps arrive on the audio thread
    fx->processor().engineState().storeParam(kMinimumTaps, 0.0f);  // N = 2

    tapAt(5000);
    EXPECT_EQ(fx->processor().engineState().tapCount, 1);
    EXPECT_TRUE(tempoWrites().empty());
    tapAt(5000 + r.spacing);
    EXPECT_NEAR(fx->processor().engineState().bpm, r.bpm, 1e-4);
    ASSERT_EQ(tempoWrites().size(), 1u);
    EXPECT_EQ(tempoWrites()[0].value, static_cast<float>((r.bpm - 50.0) / 250.0));
    EXPECT_NEAR(fx->processor().engineState().loopSize, 8.0 * r.rate * 60.0 / r.bpm, 1.0);
    fx->suspend();
  }
}

TEST_F(TapTempo, EveryLaterTapResetsTheLoopAndSetsTheTempoAgain) {
  fx->processor().engineState().storeParam(kMinimumTaps, 0.0f);
  const uint32_t last = tapRow(1000, 22050, 2);
  fx->processor().engineState().loopRunning = 1;
  fx->processor().engineState().isRecording = 1;
  fx->processor().engineState().firstPass = 0;
  tapAt(last + 22050);
  EXPECT_EQ(fx->processor().engineState().loopRunning, 0);
  EXPECT_EQ(fx->processor().engineState().isRecording, 0);
  EXPECT_EQ(fx->processor().engineState().firstPass, 1);
  EXPECT_EQ(tempoWrites().size(), 2u);  // the same tempo, told again
  EXPECT_EQ(fx->processor().engineState().tapCount, 2);
}

TEST_F(TapTempo, AFullWindowFollowsTheNewestTaps) {
  fx->processor().engineState().storeParam(kMinimumTaps, windowValue(4));
  const uint32_t last = tapRow(1000, 22050, 4);  // 120 bpm
  tapAt(last + 11025);  // the window now spans 22050 + 22050 + 11025 over three intervals
  EXPECT_NEAR(fx->processor().engineState().bpm, 44100.0 * 60.0 / (55125.0 / 3.0), 1e-4);  // 144
  EXPECT_EQ(fx->processor().engineState().tapCount, 4);
}

TEST_F(TapTempo, TheLargestWindowHasRoomForAllItsTaps) {
  fx->processor().engineState().storeParam(kMinimumTaps, 1.0f);  // N = 10
  const uint32_t last = tapRow(1000, 22050, 9);
  EXPECT_TRUE(tempoWrites().empty());
  tapRow(last + 22050, 22050, 3);  // taps 10, 11, 12: the window rolls
  EXPECT_EQ(fx->processor().engineState().tapCount, 10);
  EXPECT_EQ(fx->processor().engineState().tapTimes[1], 1000u + 2 * 22050);
  EXPECT_EQ(fx->processor().engineState().tapTimes[10], 1000u + 11 * 22050);
  EXPECT_NEAR(fx->processor().engineState().bpm, 120.0, 1e-4);
  EXPECT_EQ(tempoWrites().size(), 3u);
}

// Taps faster than the sample clock advances (two in one event list, or while no audio runs)
// would give an interval of 0: such a tap is the same tap as the one before and changes nothing.
TEST_F(TapTempo, TapsInTheSameSampleAreOneTap) {
  fx->processor().engineState().storeParam(kMinimumTaps, 0.0f);
  const double bpm = fx->processor().engineState().bpm;
  tapAt(7000);
  tapAt(7000);
  EXPECT_EQ(fx->processor().engineState().tapCount, 1);
  EXPECT_EQ(fx->processor().engineState().bpm, bpm);
  EXPECT_TRUE(tempoWrites().empty());

  tapAt(7000 + 22050);  // a real second tap
  fx->processor().engineState().loopRunning = 1;
  tapAt(7000 + 22050);
  EXPECT_EQ(fx->processor().engineState().loopRunning, 1);  // no reset
  EXPECT_EQ(tempoWrites().size(), 1u);
  EXPECT_NEAR(fx->processor().engineState().bpm, 120.0, 1e-4);
}

TEST_F(TapTempo, ExactlyFiftyBpmStillSetsTheLoopLength) {
  fx->processor().engineState().storeParam(kMinimumTaps, 0.0f);
  tapRow(1000, 52920, 2);
  EXPECT_EQ(fx->processor().engineState().bpm, 50.0);
  EXPECT_EQ(fx->processor().engineState().loopSize, 8u * 52920u);
  EXPECT_EQ(fx->processor().engineState().param(kLengthOfBeat), 0.0f);
  ASSERT_EQ(tempoWrites().size(), 1u);
  EXPECT_EQ(tempoWrites()[0].value, 0.0f);
}

TEST_F(TapTempo, ATapClicksAtMostEverySixthOfASecondButAlwaysCounts) {
  fx->processor().engineState().storeParam(kMinimumTaps, windowValue(10));
  fx->processor().engineState().metPos = 500;
  tapAt(100000);
  EXPECT_EQ(fx->processor().engineState().metPos, 0u);  // the beat sample starts again
  fx->processor().engineState().metPos = 77;
  tapAt(100000 + 7350);  // exactly a sixth of a second: too soon
  EXPECT_EQ(fx->processor().engineState().metPos, 77u);
  tapAt(100000 + 7350 + 7351);
  EXPECT_EQ(fx->processor().engineState().tapCount, 3);
  ASSERT_EQ(noteOns().size(), 2u);
  for (const auto& m : noteOns()) {
    EXPECT_EQ(m.status, 0x90);  // channel 1
    EXPECT_EQ(m.data1, 84);     // trunc(127 · 0.65625 + 1)
    EXPECT_EQ(m.data2, 83);     // trunc(127 · 0.65625)
  }
}

TEST(TapTempoEngine, InEndpointsATapIsARecordPressAndInTheSynchronisedModesNothing) {
  const struct {
    float mode;
    int32_t pressed;  // a record press starts the take in "Endpoints"
  } rows[] = {{0.25f, 1}, {0.5f, 0}, {0.75f, 0}, {1.0f, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.mode);
    EngineRecorder recorder;
    LooperEngine engine(recorder, 44100.0);
    engine.setParameter(kRecordMode, r.mode);
    engine.TIME = 200000;
    engine.tap(1.0f);
    EXPECT_EQ(engine.isRecording, r.pressed);
    EXPECT_EQ(engine.recordWaiting, r.pressed);
    EXPECT_EQ(engine.tapCount, 0);
    EXPECT_EQ(engine.lastMetTime, 0u);
    EXPECT_TRUE(recorder.midi.empty());
    EXPECT_TRUE(recorder.automation.empty());
  }
}

// While a sequence is collected the beats make no click; 2.5 s after the newest tap the sequence
// is dropped at the next beat, and the clicks come back at the beat after that.
TEST_F(TapTempo, AnAbandonedSequenceEndsAtTheNextBeatAfterTwoAndAHalfSeconds) {
  BlockRunner audio(*fx, host);
  fx->setParameter(kLengthOfBeat, 120.0f);  // beats of 22050 samples, a loop of 176400
  auto runUntil = [&](uint32_t time) {
    while (fx->processor().engineState().TIME < time) audio.run(static_cast<int32_t>(std::min<uint32_t>(time - fx->processor().engineState().TIME, 512)));
  };
  runUntil(55725);  // between the third and the fourth beat
  const size_t beatClicks = noteOns().size();
  EXPECT_GE(beatClicks, 2u);
  fx->tap(1.0f);
  const size_t clicks = noteOns().size();
  EXPECT_EQ(clicks, beatClicks + 1);
  EXPECT_EQ(fx->processor().engineState().tapCount, 1);

  runUntil(176400 - 1000);  // more than 2.5 s later, but between beats
  EXPECT_EQ(fx->processor().engineState().tapCount, 1);
  EXPECT_EQ(noteOns().size(), clicks);  // the beats of the sequence were silent

  runUntil(176400 + 1000);  // past the next beat
  EXPECT_EQ(fx->processor().engineState().tapCount, 0);
  runUntil(176400 + 22050 + 1000);
  EXPECT_EQ(noteOns().size(), clicks + 1);  // the beat after clicks again
}

TEST(TapTempoArithmetic, WindowSizeAndFolding) {
  EXPECT_EQ(tapWindowSize(0.0f), 2);
  EXPECT_EQ(tapWindowSize(0.36f), 4);
  EXPECT_EQ(tapWindowSize(1.0f), 10);
  EXPECT_EQ(tapWindowSize(-3.0f), 2);  // out-of-range values are limited first
  EXPECT_EQ(tapWindowSize(7.0f), 10);
  EXPECT_EQ(tempoFromTapInterval(44100, 1.0), 44100.0 * 60.0 / 16384.0);  // 2646000 halved 14 times
  EXPECT_EQ(tempoFromTapInterval(44100, 0.0), 0.0);  // no tempo, and no endless folding
}

}  // namespace
