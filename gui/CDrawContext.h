// A software raster that draws into a PixelBuffer: filled and framed rectangles, lines, bitmaps
// with transparency, and text. Everything is clipped to the clip rectangle and to the buffer, and
// everything is integer pixel arithmetic, so a picture is the same bytes on every platform.
// [any thread] A context is used by one thread at a time (the frame's under its paint lock).
#pragma once

#include <cstdint>

#include "gui/CColor.h"
#include "gui/CRect.h"
#include "gui/FontRaster.h"
#include "gui/PixelBuffer.h"

// The fonts of the toolkit; all are Arial-metric sans. Pixel sizes in fontPixelSize.
enum CFont {
  kSystemFont = 0,
  kNormalFontVeryBig,   // 18 px
  kNormalFontBig,       // 14 px
  kNormalFont,          // 12 px
  kNormalFontSmall,     // 11 px
  kNormalFontSmaller,   // 10 px
  kNormalFontVerySmall, // 9 px
  kSymbolFont,
  kNumStandardFonts
};
int32_t fontPixelSize(CFont font);

enum CHoriTxtAlign { kLeftText = 0, kCenterText, kRightText };

class CDrawContext {
 public:
  explicit CDrawContext(PixelBuffer& target);

  PixelBuffer& buffer() { return target; }
  CRect bounds() const { return CRect(0, 0, target.width, target.height); }

  void setFillColor(const CColor& c) { fillColor = c; }
  void setFrameColor(const CColor& c) { frameColor = c; }
  void setFontColor(const CColor& c) { fontColor = c; }
  CColor getFillColor() const { return fillColor; }
  CColor getFrameColor() const { return frameColor; }
  CColor getFontColor() const { return fontColor; }

  // A standard font, or any pixel size when `size` is given (> 0).
  void setFont(CFont font, int32_t size = 0, int32_t style = kNormalFace);
  int32_t getFontSize() const { return fontSize; }
  CTxtFace getFontFace() const { return fontFace; }

  // Drawing is limited to the clip rectangle (always within the buffer).
  void setClipRect(const CRect& clip);
  void resetClipRect() { clipRect = bounds(); }
  CRect getClipRect() const { return clipRect; }

  void fillRect(const CRect& r);                   // fill colour, blended by its alpha
  void drawRect(const CRect& r);                   // 1-pixel outline inside r, frame colour
  void drawLine(CPoint from, CPoint to);           // frame colour, both ends included
  void drawPoint(CPoint p, const CColor& color);
  // Copies `area` of `source`, placed at `dest`'s top left, blending by the source's alpha.
  void blit(const PixelBuffer& source, const CRect& dest, CPoint sourceOffset);
  // Text on one line inside `r`, centred vertically, aligned as asked; the background is left
  // as it is unless `opaque`, which fills `r` with the fill colour first.
  void drawString(const char* text, const CRect& r, bool opaque = false,
                  CHoriTxtAlign align = kCenterText);
  int32_t getStringWidth(const char* text) const;

 private:
  void blendSpan(int32_t y, int32_t x0, int32_t x1, uint32_t color);

  PixelBuffer& target;
  CRect clipRect;
  CColor fillColor = kWhiteCColor;
  CColor frameColor = kBlackCColor;
  CColor fontColor = kBlackCColor;
  int32_t fontSize = 12;
  CTxtFace fontFace = kNormalFace;
};
