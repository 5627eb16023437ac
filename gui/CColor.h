// Colours: 8-bit red, green, blue and alpha (255 = opaque), and their packed form 0xAARRGGBB,
// which is the pixel format of every buffer and bitmap of the toolkit.
#pragma once

#include <cstdint>

struct CColor {
  uint8_t red = 0, green = 0, blue = 0, alpha = 255;

  constexpr bool operator==(const CColor&) const = default;
  constexpr uint32_t packed() const {
    return (uint32_t(alpha) << 24) | (uint32_t(red) << 16) | (uint32_t(green) << 8) | blue;
  }
  static constexpr CColor fromPacked(uint32_t p) {
    return CColor{uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)};
  }
};

constexpr CColor kWhiteCColor{255, 255, 255, 255};
constexpr CColor kBlackCColor{0, 0, 0, 255};
constexpr CColor kGreyCColor{127, 127, 127, 255};
constexpr CColor kRedCColor{255, 0, 0, 255};
constexpr CColor kGreenCColor{0, 255, 0, 255};
constexpr CColor kBlueCColor{0, 0, 255, 255};
constexpr CColor kTransparentCColor{0, 0, 0, 0};

// Source-over blend of one packed pixel onto another with exact integer rounding, so that every
// platform gets the same bytes. `coverage` (0..255) scales the source's own alpha.
inline uint32_t blendPixel(uint32_t dst, uint32_t src, uint32_t coverage = 255) {
  uint32_t sa = ((src >> 24) * coverage + 127) / 255;
  if (sa == 0) return dst;
  uint32_t da = dst >> 24;
  if (sa == 255 || da == 0) return (src & 0x00ffffffu) | (sa << 24);
  // Result alpha and colour of "source over destination", non-premultiplied.
  uint32_t oa = sa + (da * (255 - sa) + 127) / 255;
  uint32_t out = oa << 24;
  for (int shift = 0; shift <= 16; shift += 8) {
    uint32_t s = (src >> shift) & 0xff, d = (dst >> shift) & 0xff;
    uint32_t num = s * sa * 255 + d * da * (255 - sa);
    uint32_t c = (num + oa * 255 / 2) / (oa * 255);
    out |= (c > 255 ? 255 : c) << shift;
  }
  return out;
}
