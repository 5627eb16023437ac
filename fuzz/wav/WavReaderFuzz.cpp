// libFuzzer target: any byte string as a WAV file. The reader must never crash, read or write out
// of bounds, or overflow; what it accepts must be self-consistent.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "files/WavReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A small limit keeps each run fast; a few inputs also try the unlimited path.
  const uint32_t maxFrames = size % 2 ? 4096u : 1u << 24;
  WavReadResult result = readWavBytes(data, size, maxFrames);
  if (!result.ok()) {
    if (!result.audio.left.empty() || !result.audio.right.empty()) std::abort();
    return 0;
  }
  const WavAudio& audio = result.audio;
  if (audio.left.size() != audio.right.size() || audio.frames() > maxFrames ||
      audio.frames() > size) {
    std::abort();
  }
  // Integer samples lie within full scale; float samples are kept as they are (louder than full
  // scale too) but always finite and within the reader's limit.
  const float limit = audio.isFloat ? 32768.0f : 1.0f;
  for (uint32_t i = 0; i < audio.frames(); ++i) {
    if (!(std::fabs(audio.left[i]) <= limit) || !(std::fabs(audio.right[i]) <= limit)) std::abort();
  }
  return 0;
}
