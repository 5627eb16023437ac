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
