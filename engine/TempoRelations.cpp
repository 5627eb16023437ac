// How tempo, beats and loop length are tied together, and the position read-outs derived from them.
#include <algorithm>
#include <cmath>

#include "engine/LooperEngine.h"

// A loop length in samples, truncated, and kept within 1 .. the buffer length: no tempo, bar count
// or press may make the loop longer than the buffers or empty.
uint32_t LooperEngine::limitLoopSize(double length) const {
  const uint32_t longest = std::max<uint32_t>(bufferLength, 1);
  if (!(length >= 1.0)) return 1;  // also catches NaN
  if (length >= static_cast<double>(longest)) return longest;
  return static_cast<uint32_t>(length);
}

// loopSize = trunc(beats·sampleRate·60 / bpm), computed in double in this order.
void LooperEngine::recomputeLoopSize() {
  if (beats < 1) beats = 1;
  loopSize = limitLoopSize(static_cast<double>(beats) * sampleRate * 60.0 / bpm);
}

// Read-out 41: the loop position 0..1, counting down while a running loop plays in reverse, and 0
// in "Endpoints" until the loop runs.
float LooperEngine::loopPositionNow() const {
  float f = static_cast<float>(loopCursor) / static_cast<float>(std::max<uint32_t>(loopSize, 1));
  if (recordMode() == kModeEndpoints && !loopRunning) f = 0.0f;
  return (bufferDirection < 0 && !firstPass) ? 1.0f - f : f;
}

// Read-out 40: the current beat, 1 .. beats, at the loop position `position` (read-out 41).
float LooperEngine::beatNumberAt(float position) const {
  const auto b = static_cast<float>(beats);
  const double offset = 0.1 * bufferDirection;  // leans a position on a beat into that beat
  auto c = static_cast<float>(std::trunc(static_cast<double>(b * position) + offset) + 1.0);
  if (c > b) c -= b;
  if (c < 1.0f) c += b;
  return c;
}
