// Text raster: Liberation Sans (metrically compatible with Arial), embedded in the library, drawn
// with stb_truetype. Glyphs are rasterised once per face, size and character and cached; the cache
// is shared by every thread and guarded.
#pragma once

#include <cstdint>

enum CTxtFace { kNormalFace = 0, kBoldFace = 1 };

// One rasterised glyph: an 8-bit coverage map and where it sits relative to the pen.
struct GlyphImage {
  int32_t width = 0, height = 0;
  int32_t xOffset = 0, yOffset = 0;  // from the pen position on the baseline to the top left
  float advance = 0.0f;              // pen movement in pixels
  const uint8_t* coverage = nullptr;
};

struct FontMetrics {
  int32_t ascent = 0;   // pixels above the baseline (rounded)
  int32_t descent = 0;  // pixels below the baseline (rounded, positive)
};

namespace fontraster {
// [not audio] Pixel size is the em height, as "Arial 14" means on the common platforms.
FontMetrics metrics(CTxtFace face, int32_t pixelSize);
// `subpixel` (0..3) shifts the glyph right by that many quarter pixels before rasterising, so that
// letters keep their true spacing while every glyph still starts on a whole pixel.
constexpr int32_t kSubpixelSteps = 4;
GlyphImage glyph(CTxtFace face, int32_t pixelSize, uint32_t codepoint, int32_t subpixel = 0);
float kerning(CTxtFace face, int32_t pixelSize, uint32_t left, uint32_t right);
// Width of a whole text in pixels, as drawString lays it out.
int32_t textWidth(CTxtFace face, int32_t pixelSize, const char* text);
// Reads one UTF-8 character and moves past it (stray bytes stand for themselves, as Latin-1).
uint32_t nextCodepoint(const unsigned char*& p);
}  // namespace fontraster
