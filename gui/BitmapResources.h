// The editor's pictures, embedded in the library by the resources build step: each one is a run-
// length list of packed pixels (pairs: count, 0xAARRGGBB), numbered like the Windows resources.
#pragma once

#include <cstdint>

struct EmbeddedBitmap {
  int32_t id;
  int32_t width;
  int32_t height;
  const uint32_t* runs;  // pairs of (count, pixel), covering width x height pixels row by row
  uint32_t runCount;     // number of pairs
};

// [any thread] The embedded picture with this number, or null.
const EmbeddedBitmap* findEmbeddedBitmap(int32_t id);
