// Tap tempo: collecting taps, the tempo from their spacing, the reset that follows, the clicks,
// the time-out, and what a tap means in the other record modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "control/TapTempo.h"
#include "support/FakeHost.h"

namespace {

// "Minimum taps to average" for a window of n taps.
float windowValue(int n) { return (static_cast<float>(n) - 2.0f + 0.5f) / 8.0f; }

struct TapTempo : ::testing::Test {
  FakeHost host;
  std::unique_ptr<LooperEffect> fx = std::make_unique<LooperEffect>(FakeHost::callback);

  void tapAt(uint32_t time) {
    fx->TIME = time;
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
  fx->storeParam(kMinimumTaps, windowValue(4));
  const double startBpm = fx->bpm;
  for (int i = 0; i < 3; ++i) {
    tapAt(100000 + 22050u * static_cast<uint32_t>(i));
    EXPECT_EQ(fx->tapCount, i + 1);
  }
  EXPECT_EQ(fx->bpm, startBpm);
  EXPECT_TRUE(tempoWrites().empty());

  tapAt(100000 + 3 * 22050);
  EXPECT_NEAR(fx->bpm, 120.0, 1e-4);
  ASSERT_EQ(tempoWrites().size(), 1u);
  EXPECT_EQ(tempoWrites()[0].value, 0.28f);  // (120 - 50) / 250, told to the host
  EXPECT_NEAR(fx->loopSize, 8 * 22050, 1);   // 8 beats at the new tempo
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
    fx->enterAudioThread();  // taps arrive on the audio thread
    fx->storeParam(kMinimumTaps, 0.0f);  // N = 2

    tapAt(5000);
    EXPECT_EQ(fx->tapCount, 1);
    EXPECT_TRUE(tempoWrites().empty());
    tapAt(5000 + r.spacing);
    EXPECT_NEAR(fx->bpm, r.bpm, 1e-4);
    ASSERT_EQ(tempoWrites().size(), 1u);
    EXPECT_EQ(tempoWrites()[0].value, static_cast<float>((r.bpm - 50.0) / 250.0));
    EXPECT_NEAR(fx->loopSize, 8.0 * r.rate * 60.0 / r.bpm, 1.0);
    fx->suspend();
  }
}

TEST_F(TapTempo, EveryLaterTapResetsTheLoopAndSetsTheTempoAgain) {
  fx->storeParam(kMinimumTaps, 0.0f);
  const uint32_t last = tapRow(1000, 22050, 2);
  fx->loopRunning = 1;
  fx->isRecording = 1;
  fx->firstPass = 0;
  tapAt(last + 22050);
  EXPECT_EQ(fx->loopRunning, 0);
  EXPECT_EQ(fx->isRecording, 0);
  EXPECT_EQ(fx->firstPass, 1);
  EXPECT_EQ(tempoWrites().size(), 2u);  // the same tempo, told again
  EXPECT_EQ(fx->tapCount, 2);
}

TEST_F(TapTempo, AFullWindowFollowsTheNewestTaps) {
  fx->storeParam(kMinimumTaps, windowValue(4));
  const uint32_t last = tapRow(1000, 22050, 4);  // 120 bpm
  tapAt(last + 11025);  // the window now spans 22050 + 22050 + 11025 over three intervals
  EXPECT_NEAR(fx->bpm, 44100.0 * 60.0 / (55125.0 / 3.0), 1e-4);  // 144
  EXPECT_EQ(fx->tapCount, 4);
}

TEST_F(TapTempo, TheLargestWindowHasRoomForAllItsTaps) {
  fx->storeParam(kMinimumTaps, 1.0f);  // N = 10
  const uint32_t last = tapRow(1000, 22050, 9);
  EXPECT_TRUE(tempoWrites().empty());
  tapRow(last + 22050, 22050, 3);  // taps 10, 11, 12: the window rolls
  EXPECT_EQ(fx->tapCount, 10);
  EXPECT_EQ(fx->tapTimes[1], 1000u + 2 * 22050);
  EXPECT_EQ(fx->tapTimes[10], 1000u + 11 * 22050);
  EXPECT_NEAR(fx->bpm, 120.0, 1e-4);
  EXPECT_EQ(tempoWrites().size(), 3u);
}

// Taps faster than the sample clock advances (two in one event list, or while no audio runs)
// would give an interval of 0: such a tap is the same tap as the one before and changes nothing.
TEST_F(TapTempo, TapsInTheSameSampleAreOneTap) {
  fx->storeParam(kMinimumTaps, 0.0f);
  const double bpm = fx->bpm;
  tapAt(7000);
  tapAt(7000);
  EXPECT_EQ(fx->tapCount, 1);
  EXPECT_EQ(fx->bpm, bpm);
  EXPECT_TRUE(tempoWrites().empty());

  tapAt(7000 + 22050);  // a real second tap
  fx->loopRunning = 1;
  tapAt(7000 + 22050);
  EXPECT_EQ(fx->loopRunning, 1);  // no reset
  EXPECT_EQ(tempoWrites().size(), 1u);
  EXPECT_NEAR(fx->bpm, 120.0, 1e-4);
}

TEST_F(TapTempo, ExactlyFiftyBpmStillSetsTheLoopLength) {
  fx->storeParam(kMinimumTaps, 0.0f);
  tapRow(1000, 52920, 2);
  EXPECT_EQ(fx->bpm, 50.0);
  EXPECT_EQ(fx->loopSize, 8u * 52920u);
  EXPECT_EQ(fx->param(kLengthOfBeat), 0.0f);
  ASSERT_EQ(tempoWrites().size(), 1u);
  EXPECT_EQ(tempoWrites()[0].value, 0.0f);
}

TEST_F(TapTempo, ATapClicksAtMostEverySixthOfASecondButAlwaysCounts) {
  fx->storeParam(kMinimumTaps, windowValue(10));
  fx->metPos = 500;
  tapAt(100000);
  EXPECT_EQ(fx->metPos, 0u);  // the beat sample starts again
  fx->metPos = 77;
  tapAt(100000 + 7350);  // exactly a sixth of a second: too soon
  EXPECT_EQ(fx->metPos, 77u);
  tapAt(100000 + 7350 + 7351);
  EXPECT_EQ(fx->tapCount, 3);
  ASSERT_EQ(noteOns().size(), 2u);
  for (const auto& m : noteOns()) {
    EXPECT_EQ(m.status, 0x90);  // channel 1
    EXPECT_EQ(m.data1, 84);     // trunc(127 · 0.65625 + 1)
    EXPECT_EQ(m.data2, 83);     // trunc(127 · 0.65625)
  }
}

// An effect that logs record presses instead of carrying them out.
struct PressLoggingEffect : LooperEffect {
  using LooperEffect::LooperEffect;
  int presses = 0;
  void recordPress(float value) override {
    EXPECT_EQ(value, 1.0f);
    ++presses;
  }
};

TEST_F(TapTempo, InEndpointsATapIsARecordPressAndInTheSynchronisedModesNothing) {
  PressLoggingEffect logging(FakeHost::callback);
  const struct {
    float mode;
    int presses;
  } rows[] = {{0.25f, 1}, {0.5f, 0}, {0.75f, 0}, {1.0f, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.mode);
    logging.storeParam(kRecordMode, r.mode);
    logging.presses = 0;
    logging.TIME = 200000;
    logging.tap(1.0f);
    EXPECT_EQ(logging.presses, r.presses);
    EXPECT_EQ(logging.tapCount, 0);
    EXPECT_EQ(logging.lastMetTime, 0u);
  }
  EXPECT_TRUE(host.midi.empty());
  EXPECT_TRUE(host.automation.empty());
}

// While a sequence is collected the beats make no click; 2.5 s after the newest tap the sequence
// is dropped at the next beat, and the clicks come back at the beat after that.
TEST_F(TapTempo, AnAbandonedSequenceEndsAtTheNextBeatAfterTwoAndAHalfSeconds) {
  BlockRunner audio(*fx, host);
  fx->setParameter(kLengthOfBeat, 120.0f);  // beats of 22050 samples, a loop of 176400
  auto runUntil = [&](uint32_t time) {
    while (fx->TIME < time) audio.run(static_cast<int32_t>(std::min<uint32_t>(time - fx->TIME, 512)));
  };
  runUntil(55725);  // between the third and the fourth beat
  const size_t beatClicks = noteOns().size();
  EXPECT_GE(beatClicks, 2u);
  fx->tap(1.0f);
  const size_t clicks = noteOns().size();
  EXPECT_EQ(clicks, beatClicks + 1);
  EXPECT_EQ(fx->tapCount, 1);

  runUntil(176400 - 1000);  // more than 2.5 s later, but between beats
  EXPECT_EQ(fx->tapCount, 1);
  EXPECT_EQ(noteOns().size(), clicks);  // the beats of the sequence were silent

  runUntil(176400 + 1000);  // past the next beat
  EXPECT_EQ(fx->tapCount, 0);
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
