// Writing a loop as a stereo WAV file with the canonical 44-byte header: 16-bit PCM, the format a
// person's saved loops have, or 32-bit float, which keeps every sample as the looper holds it (a
// host's session: bit for bit, and louder than full scale where overdubs piled up).
#pragma once

#include <cstdint>
#include <vector>

#include "files/FileAccess.h"

// One channel of what is saved: the loop and, where given, the pending take added to it sample by
// sample (the sum is taken in double precision, not rounded to float first).
struct SavedChannel {
  const float* loop = nullptr;
  const float* take = nullptr;  // may be null: nothing is added
};

// [any thread] value x 32768, rounded to the nearest integer (halves away from zero) and limited
// to -32768..32767, so that a loud loop saturates instead of wrapping round into full-scale noise.
// NaN becomes 0.
int16_t toPcm16(double value);

// [not audio] The whole file image: the 44-byte header, then each frame as
// the left sample and the right sample. The header carries trunc(sampleRate).
// Empty when frames is too large for the header's 32-bit sizes or memory cannot be had.
std::vector<uint8_t> encodeWav16(SavedChannel left, SavedChannel right, uint32_t frames,
                                 double sampleRate);

// [not audio] The same image with 32-bit IEEE float samples (format tag 3):
// each the sum rounded to float once, nothing limited (a NaN stays NaN).
std::vector<uint8_t> encodeWavFloat(SavedChannel left, SavedChannel right, uint32_t frames,
                                    double sampleRate);

enum class WavWriteStatus {
  ok,
  tooLong,     // more frames than the header's 32-bit sizes can describe
  outOfMemory,
  file,        // the file could not be put in place: see fileStatus
};

struct WavWriteResult {
  WavWriteStatus status = WavWriteStatus::ok;
  FileAccessStatus fileStatus = FileAccessStatus::ok;

  bool ok() const { return status == WavWriteStatus::ok; }
  explicit operator bool() const { return ok(); }
  // A short reason for the user ("disk full", "not a regular file", ...).
  const char* reason() const;
};

// [not audio] Puts the image at path as a complete file (see
// replaceFileSafely): on any failure whatever was at path before is left as it was, and no partly
// written file stays behind to be loaded as a damaged loop.
WavWriteResult writeWav16(const char* path, SavedChannel left, SavedChannel right, uint32_t frames,
                          double sampleRate);
WavWriteResult writeWavFloat(const char* path, SavedChannel left, SavedChannel right, uint32_t frames,
                             double sampleRate);
WavWriteResult writeWav16(const char* path, const float* left, const float* right, uint32_t frames,
                          double sampleRate);
