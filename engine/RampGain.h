// The straight-line fades of the audio pass, as one small pure function.
#pragma once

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
