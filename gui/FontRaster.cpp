/*
 * Rasterises text with stb_truetype from a regular and a bold font embedded in the library. One
 * process-wide cache is created on first use and holds the parsed faces and every glyph bitmap
 * made so far, keyed by face, subpixel step, pixel size and codepoint. A single mutex guards the
 * cache, and metrics, glyph and kerning each hold it for their whole call. textWidth reads a UTF-8
 * string with nextCodepoint and adds kerning and advances as floats, taking and releasing the lock
 * once per call it makes.
 */
#include "gui/FontRaster.h"

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

// The font files, embedded at build time (generated sources).
extern const unsigned char tapirFontSansRegular[];
extern const unsigned char tapirFontSansBold[];

namespace fontraster {
namespace {

// The coverage bytes live in `pixels`, and image.coverage points into them. The cache owns each
// CachedGlyph through a unique_ptr and nothing here removes entries, so that pointer stays valid
// for the rest of the process.
struct CachedGlyph {
  GlyphImage image;
  std::vector<uint8_t> pixels;
};

struct FontCache {
  std::mutex lock;
  stbtt_fontinfo faces[2];
  bool ready = false;
  // The key's first element packs the face and the subpixel step together; see glyph().
  std::map<std::tuple<int, int, uint32_t>, std::unique_ptr<CachedGlyph>> glyphs;

  // Both fonts are parsed on the first call. Every caller already holds `lock`, so the check and
  // the setting of `ready` happen under the lock.
  stbtt_fontinfo& face(CTxtFace f) {
    if (!ready) {
      stbtt_InitFont(&faces[0], tapirFontSansRegular, stbtt_GetFontOffsetForIndex(tapirFontSansRegular, 0));
      stbtt_InitFont(&faces[1], tapirFontSansBold, stbtt_GetFontOffsetForIndex(tapirFontSansBold, 0));
      ready = true;
    }
    return faces[f == kBoldFace ? 1 : 0];
  }
};

FontCache& cache() {
  static FontCache instance;
  return instance;
}

// The scale makes the em square pixelSize pixels tall; it is not based on ascent minus descent.
float scaleFor(stbtt_fontinfo& info, int32_t pixelSize) {
  return stbtt_ScaleForMappingEmToPixels(&info, float(pixelSize));
}

}  // namespace

// Decodes one UTF-8 character (invalid bytes stand for themselves, as Latin-1).
uint32_t nextCodepoint(const unsigned char*& p) {
  uint32_t c = *p++;
  if (c < 0x80) return c;
  // The lead byte sets the number of continuation bytes: 0xC0..0xDF takes 1, 0xE0..0xEF takes 2,
  // 0xF0 and above take 3. A stray 0x80..0xBF byte gets 0 and returns itself. For example, 0xC3
  // 0xA9 gives (0x03 << 6) | 0x29 = 0xE9.
  int extra = (c >= 0xf0) ? 3 : (c >= 0xe0) ? 2 : (c >= 0xc0) ? 1 : 0;
  uint32_t cp = c & (0x3f >> extra);
  for (int i = 0; i < extra; ++i) {
    if ((*p & 0xc0) != 0x80) return c;
    cp = (cp << 6) | (*p++ & 0x3f);
  }
  return extra ? cp : c;
}

FontMetrics metrics(CTxtFace face, int32_t pixelSize) {
  FontCache& c = cache();
  std::lock_guard<std::mutex> guard(c.lock);
  stbtt_fontinfo& info = c.face(face);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  float s = scaleFor(info, pixelSize);
  // stb_truetype reports the descent as a negative number, so it is negated here. At a scale of
  // 1/128, a descent of -434 units becomes lround(3.39) = 3 pixels.
  return FontMetrics{int32_t(std::lround(ascent * s)), int32_t(std::lround(-descent * s))};
}

GlyphImage glyph(CTxtFace face, int32_t pixelSize, uint32_t codepoint, int32_t subpixel) {
  // A subpixel value outside 0..3 falls back to 0, so it cannot spill into another face's part of
  // the key.
  if (subpixel < 0 || subpixel >= kSubpixelSteps) subpixel = 0;
  FontCache& c = cache();
  std::lock_guard<std::mutex> guard(c.lock);
  // face * 16 + subpixel keeps the faces' steps apart: bold at step 2 gives 18, while regular at
  // step 2 gives 2.
  auto key = std::make_tuple(int(face) * 16 + int(subpixel), int(pixelSize), codepoint);
  auto found = c.glyphs.find(key);
  if (found != c.glyphs.end()) return found->second->image;

  stbtt_fontinfo& info = c.face(face);
  float s = scaleFor(info, pixelSize);
  auto g = std::make_unique<CachedGlyph>();
  int advance = 0, bearing = 0;
  stbtt_GetCodepointHMetrics(&info, int(codepoint), &advance, &bearing);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // The shift is a fraction of a pixel; for example, step 3 shifts the glyph by 0.75 px.
  float shift = float(subpixel) / float(kSubpixelSteps);
  stbtt_GetCodepointBitmapBoxSubpixel(&info, int(codepoint), s, s, shift, 0.0f, &x0, &y0, &x1, &y1);
  g->image.width = x1 - x0;
  g->image.height = y1 - y0;
  g->image.xOffset = x0;
  g->image.yOffset = y0;
  g->image.advance = float(advance) * s;
  if (g->image.width > 0 && g->image.height > 0) {
    g->pixels.assign(size_t(g->image.width) * size_t(g->image.height), 0);
    stbtt_MakeCodepointBitmapSubpixel(&info, g->pixels.data(), g->image.width, g->image.height,
                                      g->image.width, s, s, shift, 0.0f, int(codepoint));
    g->image.coverage = g->pixels.data();
  } else {
    // Glyphs with no visible pixels, such as a space, keep their advance but get no bitmap. Their
    // coverage stays null, and width and height become 0 even if the box was negative.
    g->image.width = g->image.height = 0;
  }
  // The image is copied out before `g` is moved into the map.
  GlyphImage result = g->image;
  c.glyphs.emplace(key, std::move(g));
  return result;
}

float kerning(CTxtFace face, int32_t pixelSize, uint32_t left, uint32_t right) {
  FontCache& c = cache();
  std::lock_guard<std::mutex> guard(c.lock);
  stbtt_fontinfo& info = c.face(face);
  return float(stbtt_GetCodepointKernAdvance(&info, int(left), int(right))) * scaleFor(info, pixelSize);
}

int32_t textWidth(CTxtFace face, int32_t pixelSize, const char* text) {
  if (!text) return 0;
  // The pen is kept as a float and rounded once at the end. Three advances of 7.4 give 22.2, which
  // rounds to 22; rounding each advance first would give 21.
  float pen = 0.0f;
  uint32_t previous = 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    uint32_t cp = nextCodepoint(p);
    if (previous) pen += kerning(face, pixelSize, previous, cp);
    pen += glyph(face, pixelSize, cp).advance;
    previous = cp;
  }
  return int32_t(std::lround(pen));
}

}  // namespace fontraster
