// The metronome's beat sample, played by the audio pass one frame per sample after a click.
#pragma once

#include <algorithm>
#include <cstdint>

// The click's MIDI velocity for a "Metronome Volume" value: trunc(127·v), formed in double like
// every other conversion of a parameter to a number (in single precision the product rounds up to
// the next whole number for many values, CC 20 among them).
inline int32_t clickVelocity(float volume) {
  return static_cast<int32_t>(127.0 * static_cast<double>(std::clamp(volume, 0.0f, 1.0f)));
}

// [audio] Plays the next beat-sample frame, if one is playing (`position` below `length`,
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
