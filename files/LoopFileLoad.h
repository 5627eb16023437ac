// A loop file made ready for the engine: read, converted to the session's rate where it was made
// at another, and cut to what the loop buffers hold. All of it off the audio thread.
#pragma once

#include <cstdint>

#include "files/RateConversion.h"

struct LoadedLoop {
  const char* refusal = nullptr;  // null when the loop is ready; else a short reason for the user
  StereoFrames audio;             // at the session's rate, 1 .. capacity frames
  uint32_t fileRate = 0;          // the rate the file was made at (0: its header gives none)

  bool ok() const { return refusal == nullptr; }
  uint32_t frames() const { return static_cast<uint32_t>(audio.left.size()); }
};

// [not audio] Reads the loop file at path for a session at sessionRate whose
// buffers hold capacity frames. A file at the session's rate (or one whose header names no rate)
// is taken sample for sample, bit-exact; another rate is converted (the first capacity frames'
// worth of it). Refused with a reason: whatever the reader refuses, a file without frames, and a
// rate this build cannot convert.
LoadedLoop loadLoopFile(const char* path, double sessionRate, uint32_t capacity);
