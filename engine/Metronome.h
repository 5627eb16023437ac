// The metronome's beat sample, played by the audio pass one frame per sample after a click.
#pragma once

#include <cstdint>

// [audio thread] Plays the next beat-sample frame, if one is playing (`position` below `length`,
// which is 0 while no sample is loaded): adds it to the main outputs when `inMains`, and answers
// the metronome output (the left channel alone, or 0).
inline float beatSampleStep(const float* const sample[2], uint32_t length, uint32_t& position,
                            float gain, bool inMains, float& outL, float& outR) {
  if (position >= length) return 0.0f;
  const float left = sample[0][position] * gain;
  if (inMains) {
    outL += left;
    outR += sample[1][position] * gain;
  }
  ++position;
  return left;
}
