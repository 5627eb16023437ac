// The straight-line fades of the audio pass, as one small pure function.
#pragma once

#include <cstdint>

// [any thread] A countdown `remaining` running from `length` down to 0 moves the result in a
// straight line from b to a: a when nothing remains (or there is no length), b at or above the
// full length, in between a·(1 − t) + t·b with t = remaining / length. Single precision throughout,
// each operation rounded in this order, so that every platform produces the same samples.
inline float rampGain(float a, float b, float length, float remaining) {
  if (remaining <= 0.0f || length <= 0.0f) return a;
  if (remaining >= length) return b;
  const float t = remaining / length;
  return a * (1.0f - t) + t * b;
}

// [any thread] The record gain G: fade-in, then the record gate (with its fade-out), then the seam
// fade, multiplied in that order: G = fadeIn · (gate · seam). With every countdown at rest the
// ramps are 1, `isRecording` and 1, so G is `isRecording` itself.
inline float recordGain(uint32_t fadeLength, int32_t isRecording, uint32_t fadeInLeft,
                        uint32_t fadeOutLeft, uint32_t seamLeft) {
  if ((fadeInLeft | fadeOutLeft | seamLeft) == 0) return static_cast<float>(isRecording);
  const auto length = static_cast<float>(fadeLength);
  const float seam = rampGain(0.0f, 1.0f, length, static_cast<float>(seamLeft != 0 ? seamLeft : fadeLength));
  const float gate = rampGain(static_cast<float>(isRecording), 1.0f, length, static_cast<float>(fadeOutLeft));
  const float fadeIn = rampGain(1.0f, 0.0f, length, static_cast<float>(fadeInLeft));
  return fadeIn * (gate * seam);
}
