// The metronome's beat sample, played by the audio pass one frame per sample after a click.
#pragma once

#include "engine/LoopState.h"

// [audio thread] Plays the next beat-sample frame, if one is playing: adds it to the main outputs
// when `inMains`, and answers the metronome output (the left channel alone, or 0).
inline float beatSampleStep(LoopState& state, float gain, bool inMains, float& outL, float& outR) {
  if (state.metPos >= state.metsize || !state.beatSample[0] || !state.beatSample[1]) return 0.0f;
  const float left = state.beatSample[0][state.metPos] * gain;
  if (inMains) {
    outL += left;
    outR += state.beatSample[1][state.metPos] * gain;
  }
  ++state.metPos;
  return left;
}
