// A picture in memory: width x height packed 0xAARRGGBB pixels, rows top to bottom.
#pragma once

#include <cstdint>
#include <vector>

struct PixelBuffer {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;

  PixelBuffer() = default;
  PixelBuffer(int32_t w, int32_t h, uint32_t fill = 0)
      : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}
  uint32_t* row(int32_t y) { return pixels.data() + size_t(y) * size_t(width); }
  const uint32_t* row(int32_t y) const { return pixels.data() + size_t(y) * size_t(width); }
  uint32_t at(int32_t x, int32_t y) const { return row(y)[x]; }
};
