/*
 * Implements the software raster: every drawing call ends in pixel writes clipped to clipRect,
 * which setClipRect keeps inside the buffer; opaque pixels are stored as they are and translucent
 * ones go through blendPixel. Text is placed by the font rasterizer's widths, kerning and subpixel
 * glyphs, then blended by each glyph's coverage.
 */
#include "gui/CDrawContext.h"

#include <cmath>
#include <cstdlib>

int32_t fontPixelSize(CFont font) {
  switch (font) {
    case kNormalFontVeryBig: return 18;
    case kNormalFontBig: return 14;
    case kNormalFontSmall: return 11;
    case kNormalFontSmaller: return 10;
    case kNormalFontVerySmall: return 9;
    default: return 12;
  }
}

CDrawContext::CDrawContext(PixelBuffer& buffer) : target(buffer), clipRect(bounds()) {}

void CDrawContext::setFont(CFont font, int32_t size, int32_t style) {
  // A positive size overrides the font's standard pixel size; every face other than bold becomes
  // normal.
  fontSize = size > 0 ? size : fontPixelSize(font);
  fontFace = (style & kBoldFace) ? kBoldFace : kNormalFace;
}

// Keeping the clip inside the buffer lets each drawing loop index rows after checking only against
// the clip.
void CDrawContext::setClipRect(const CRect& clip) { clipRect = clip.intersected(bounds()); }

void CDrawContext::blendSpan(int32_t y, int32_t x0, int32_t x1, uint32_t color) {
  if (y < clipRect.top || y >= clipRect.bottom) return;
  x0 = std::max(x0, clipRect.left);
  x1 = std::min(x1, clipRect.right);
  uint32_t* row = target.row(y);
  if ((color >> 24) == 255) {
    for (int32_t x = x0; x < x1; ++x) row[x] = color;
  } else {
    for (int32_t x = x0; x < x1; ++x) row[x] = blendPixel(row[x], color);
  }
}

void CDrawContext::fillRect(const CRect& r) {
  CRect area = r.intersected(clipRect);
  for (int32_t y = area.top; y < area.bottom; ++y) blendSpan(y, area.left, area.right, fillColor.packed());
}

void CDrawContext::drawRect(const CRect& r) {
  if (r.isEmpty()) return;
  uint32_t c = frameColor.packed();
  // Top and bottom rows span the full width and the sides fill only the rows between, so no corner
  // is blended twice; a 1-pixel-high rect draws its top row only.
  blendSpan(r.top, r.left, r.right, c);
  if (r.height() > 1) blendSpan(r.bottom - 1, r.left, r.right, c);
  for (int32_t y = r.top + 1; y < r.bottom - 1; ++y) {
    blendSpan(y, r.left, r.left + 1, c);
    if (r.width() > 1) blendSpan(y, r.right - 1, r.right, c);
  }
}

void CDrawContext::drawPoint(CPoint p, const CColor& color) {
  blendSpan(p.v, p.h, p.h + 1, color.packed());
}

void CDrawContext::drawLine(CPoint from, CPoint to) {
  // Bresenham: exact integer steps, both end points drawn.
  int32_t dx = std::abs(to.h - from.h), sx = from.h < to.h ? 1 : -1;
  int32_t dy = -std::abs(to.v - from.v), sy = from.v < to.v ? 1 : -1;
  // err tracks the distance from the ideal line and e2 picks a horizontal, vertical or diagonal
  // step: (0,0) to (3,1) draws (0,0), (1,0), (2,1), (3,1).
  int32_t err = dx + dy;
  CPoint p = from;
  uint32_t c = frameColor.packed();
  for (;;) {
    blendSpan(p.v, p.h, p.h + 1, c);
    if (p == to) break;
    int32_t e2 = 2 * err;
    if (e2 >= dy) { err += dy; p.h += sx; }
    if (e2 <= dx) { err += dx; p.v += sy; }
  }
}

void CDrawContext::blit(const PixelBuffer& source, const CRect& dest, CPoint sourceOffset) {
  CRect area = dest.intersected(clipRect);
  for (int32_t y = area.top; y < area.bottom; ++y) {
    // Maps back to the source: dest top 50 with offset row 40 reads source row 40 at y 50; pixels
    // outside the picture leave the destination untouched.
    int32_t sy = y - dest.top + sourceOffset.v;
    if (sy < 0 || sy >= source.height) continue;
    const uint32_t* src = source.row(sy);
    uint32_t* dst = target.row(y);
    for (int32_t x = area.left; x < area.right; ++x) {
      int32_t sx = x - dest.left + sourceOffset.h;
      if (sx < 0 || sx >= source.width) continue;
      uint32_t s = src[sx];
      dst[x] = (s >> 24) == 255 ? s : blendPixel(dst[x], s);
    }
  }
}

int32_t CDrawContext::getStringWidth(const char* text) const {
  return fontraster::textWidth(fontFace, fontSize, text);
}

void CDrawContext::drawString(const char* text, const CRect& r, bool opaque, CHoriTxtAlign align) {
  if (opaque) fillRect(r);
  if (!text || !*text) return;
  CRect savedClip = clipRect;
  setClipRect(r.intersected(savedClip));

  int32_t width = getStringWidth(text);
  int32_t x = r.left;
  if (align == kCenterText) x = r.left + (r.width() - width) / 2;
  if (align == kRightText) x = r.right - width;
  // Centre the font's cap-to-descender box: ascent less the internal leading looks best for
  // capitals and digits, which is what the editor shows.
  FontMetrics m = fontraster::metrics(fontFace, fontSize);
  // Rounded to whole pixels: size 12 gives (8592 + 500) / 1000 = 9.
  int32_t capHeight = (fontSize * 716 + 500) / 1000;  // Arial's cap height is 0.716 em
  // A 20-pixel rect at top 0 with cap height 9 gives baseline 0 + 5 + 9 = 14; if the descent would
  // then cross the bottom and the rect can hold cap plus descent, the baseline rises to fit.
  int32_t baseline = r.top + (r.height() - capHeight) / 2 + capHeight;
  if (baseline + m.descent > r.bottom && r.height() >= capHeight + m.descent) baseline = r.bottom - m.descent;

  uint32_t color = fontColor.packed();
  float pen = float(x);
  uint32_t previous = 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    uint32_t cp = fontraster::nextCodepoint(p);
    if (previous) pen += fontraster::kerning(fontFace, fontSize, previous, cp);
    float whole = std::floor(pen);
    // The pen keeps fractional advances and kerning; its fraction selects one of kSubpixelSteps
    // shifted glyph images, its whole part places the glyph.
    auto subpixel = int32_t((pen - whole) * float(fontraster::kSubpixelSteps));
    GlyphImage g = fontraster::glyph(fontFace, fontSize, cp, subpixel);
    int32_t gx = int32_t(whole) + g.xOffset;
    int32_t gy = baseline + g.yOffset;
    for (int32_t row = 0; row < g.height; ++row) {
      int32_t y = gy + row;
      if (y < clipRect.top || y >= clipRect.bottom) continue;
      uint32_t* dst = target.row(y);
      const uint8_t* cov = g.coverage + size_t(row) * size_t(g.width);
      for (int32_t col = 0; col < g.width; ++col) {
        int32_t px = gx + col;
        if (px < clipRect.left || px >= clipRect.right || cov[col] == 0) continue;
        dst[px] = blendPixel(dst[px], color, cov[col]);
      }
    }
    pen += g.advance;
    previous = cp;
  }
  clipRect = savedClip;
}
