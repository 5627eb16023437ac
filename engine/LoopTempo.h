// The tempo of a loop whose length is given (a loaded file): a whole number of beats that puts the
// tempo between 50 and 250 bpm, found by halving or doubling the current number of beats.
#pragma once

#include <cstdint>

struct LoopTempo {
  uint32_t beats = 1;
  double bpm = 0.0;
};

constexpr double kSlowestFittedBpm = 50.0;
constexpr double kFastestFittedBpm = 250.0;

// [any thread] Starting from startBeats (0 counts as 1), bpm = beats x sampleRate x 60 / frames;
// while above 250 the beats are halved, while below 50 doubled. A loop shorter than one beat at
// 250 bpm cannot reach the range: it keeps one beat and the faster tempo that one beat gives.
// frames must be at least 1 and sampleRate positive; otherwise the result is 1 beat at 0 bpm.
LoopTempo fitLoopTempo(uint32_t frames, uint32_t startBeats, double sampleRate);

// [any thread] The beats of a loaded loop in the modes that follow the host's tempo: the loop keeps
// its length and the tempo stays the host's; the beats are the whole number (at least 1) nearest to
// what the loop holds at that tempo. A tempo or rate that is not positive gives 1 beat at bpm.
LoopTempo fitLoopToTempo(uint32_t frames, double bpm, double sampleRate);
