#include <gtest/gtest.h>

#include "engine/LoopTempo.h"

TEST(LoopTempo, FitsBeatsSoTheTempoLiesBetween50And250) {
  struct Case {
    uint32_t frames, startBeats;
    double rate;
    uint32_t beats;
    double bpm;
  } const cases[] = {
      {88200, 8, 44100.0, 8, 240.0},       // two seconds of eight beats
      {441000, 8, 44100.0, 16, 96.0},      // ten seconds: 48 bpm is too slow, so 16 beats
      {2646000, 1, 44100.0, 64, 64.0},     // a minute of one beat doubles up to 64
      {88200, 128, 44100.0, 8, 240.0},     // 3840 bpm halves down
      {96000, 8, 48000.0, 8, 240.0},       // the same at 48 kHz
      {10584, 8, 44100.0, 1, 250.0},       // exactly one beat at 250 bpm
      // Shorter than a 250 bpm beat: one beat, and the faster tempo it gives.
      {10583, 8, 44100.0, 1, 2646000.0 / 10583},
      {1, 8, 44100.0, 1, 2646000.0},
      {88200, 0, 44100.0, 2, 60.0},        // no beats to start from counts as one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " frames from " << c.startBeats << " beats");
    LoopTempo t = fitLoopTempo(c.frames, c.startBeats, c.rate);
    EXPECT_EQ(t.beats, c.beats);
    EXPECT_DOUBLE_EQ(t.bpm, c.bpm);
  }
  EXPECT_EQ(fitLoopTempo(0, 8, 44100.0).beats, 1u);  // no loop: one beat, no tempo
  EXPECT_EQ(fitLoopTempo(0, 8, 44100.0).bpm, 0.0);
}

// Following the host, a loaded loop keeps its length: at 120 bpm a two-second file is 4 beats and
// an eight-second one 16, whatever "Bars" says; a length between beats goes to the nearer.
TEST(LoopTempo, AtTheHostsTempoTheBeatsFitTheLoop) {
  struct Case {
    uint32_t frames;
    double bpm, rate;
    uint32_t beats;
  } const cases[] = {
      {88200, 120.0, 44100.0, 4},   {352800, 120.0, 44100.0, 16}, {96000, 120.0, 48000.0, 4},
      {94000, 120.0, 44100.0, 4},   {99300, 120.0, 44100.0, 5},   {2000, 120.0, 44100.0, 1},
      {88200, 0.0, 44100.0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " frames at " << c.bpm);
    const LoopTempo t = fitLoopToTempo(c.frames, c.bpm, c.rate);
    EXPECT_EQ(t.beats, c.beats);
    EXPECT_EQ(t.bpm, c.bpm);
  }
}
