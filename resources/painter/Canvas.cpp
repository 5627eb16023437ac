/*
 * Shapes are closures that answer whether a real-valued point lies inside. fillShape clips a pixel
 * box to the image, tests sixteen points in each pixel and blends the colour by the share that
 * hit. The fill helpers turn a shape's real bounds into that box, while fillRect and glow write
 * pixels directly, at full coverage or with a radial alpha, and text draws through a CDrawContext
 * over the same PixelBuffer.
 */
#include "resources/painter/Canvas.h"

#include <algorithm>
#include <cmath>

namespace paint {

// The alpha is clamped to 255 and replaces the top byte: withAlpha(0xffffffff, 90) gives
// 0x5affffff.
uint32_t withAlpha(uint32_t color, uint32_t alpha) { return (color & 0x00ffffffu) | (std::min(alpha, 255u) << 24); }

// Each of the four bytes, alpha included, is interpolated on its own and rounded: mix(0xff0d0c0b,
// kGreen, 0.22) has red 13 + (111 − 13)·0.22 = 34.56, stored as 35.
uint32_t mix(uint32_t a, uint32_t b, double t) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 24; shift += 8) {
    double ca = double((a >> shift) & 0xff), cb = double((b >> shift) & 0xff);
    out |= uint32_t(std::lround(ca + (cb - ca) * t)) << shift;
  }
  return out;
}

void fillShape(PixelBuffer& img, int x0, int y0, int x1, int y1, const Inside& inside, uint32_t color) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, img.width);
  y1 = std::min(y1, img.height);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) hits += inside(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0) ? 1 : 0;
      // Hits become a 0..255 weight for blendPixel: 16 hits give (16·255 + 8)/16 = 255, one hit
      // gives 16, and a pixel with no hit is left untouched.
      if (hits) img.row(y)[x] = blendPixel(img.row(y)[x], color, uint32_t(hits * 255 + 8) / 16);
    }
  }
}

Inside circle(double cx, double cy, double r) {
  return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

Inside ring(double cx, double cy, double r0, double r1) {
  return [=](double x, double y) {
    double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    return d >= r0 * r0 && d <= r1 * r1;
  };
}

// A point is inside when its distance to the nearest point of the rectangle shrunk by radius on
// every side is at most radius.
Inside roundRect(double l, double t, double r, double b, double radius) {
  return [=](double x, double y) {
    if (x < l || x > r || y < t || y > b) return false;
    double cx = std::clamp(x, l + radius, r - radius), cy = std::clamp(y, t + radius, b - radius);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
  };
}

Inside roundFrame(double l, double t, double r, double b, double radius, double width) {
  Inside outer = roundRect(l, t, r, b, radius);
  Inside inner = roundRect(l + width, t + width, r - width, b - width, std::max(0.0, radius - width));
  return [=](double x, double y) { return outer(x, y) && !inner(x, y); };
}

Inside segment(double x0, double y0, double x1, double y1, double width) {
  return [=](double x, double y) {
    double dx = x1 - x0, dy = y1 - y0;
    double len2 = dx * dx + dy * dy;
    // t projects the point onto the segment, clamped to its ends, so the shape is a capsule with
    // round caps; a zero-length segment gives a disc round (x0, y0).
    double t = len2 > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / len2, 0.0, 1.0) : 0.0;
    double px = x0 + t * dx - x, py = y0 + t * dy - y;
    return px * px + py * py <= width * width / 4.0;
  };
}

Inside triangle(double x0, double y0, double x1, double y1, double x2, double y2) {
  return [=](double x, double y) {
    double d1 = (x - x1) * (y0 - y1) - (x0 - x1) * (y - y1);
    double d2 = (x - x2) * (y1 - y2) - (x1 - x2) * (y - y2);
    double d3 = (x - x0) * (y2 - y0) - (x2 - x0) * (y - y0);
    // Inside when the three edge cross products do not have mixed signs, so either winding works
    // and points on an edge count as inside.
    bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
  };
}

void fillRect(PixelBuffer& img, int l, int t, int r, int b, uint32_t color) {
  for (int y = std::max(t, 0); y < std::min(b, img.height); ++y)
    for (int x = std::max(l, 0); x < std::min(r, img.width); ++x) img.row(y)[x] = blendPixel(img.row(y)[x], color);
}

void fillRoundRect(PixelBuffer& img, double l, double t, double r, double b, double radius, uint32_t color) {
  // The box truncates the left and top and rounds the right and bottom up, so partly covered edge
  // pixels are sampled too.
  fillShape(img, int(l), int(t), int(std::ceil(r)), int(std::ceil(b)), roundRect(l, t, r, b, radius), color);
}

void frameRoundRect(PixelBuffer& img, double l, double t, double r, double b, double radius, double width,
                    uint32_t color) {
  fillShape(img, int(l), int(t), int(std::ceil(r)), int(std::ceil(b)), roundFrame(l, t, r, b, radius, width), color);
}

void fillCircle(PixelBuffer& img, double cx, double cy, double r, uint32_t color) {
  fillShape(img, int(cx - r) - 1, int(cy - r) - 1, int(cx + r) + 2, int(cy + r) + 2, circle(cx, cy, r), color);
}

void glow(PixelBuffer& img, double cx, double cy, double r0, double r1, uint32_t color, double alpha) {
  for (int y = std::max(0, int(cy - r1) - 1); y < std::min(img.height, int(cy + r1) + 2); ++y) {
    for (int x = std::max(0, int(cx - r1) - 1); x < std::min(img.width, int(cx + r1) + 2); ++x) {
      double d = std::sqrt((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy));
      if (d >= r1) continue;
      // One sample at the pixel centre: full strength within r0, falling linearly to 0 at r1, then
      // squared; halfway between them with alpha 110 gives 27.5, rounded to 28.
      double t = d <= r0 ? 1.0 : 1.0 - (d - r0) / (r1 - r0);
      uint32_t a = uint32_t(std::lround(alpha * t * t));
      if (a) img.row(y)[x] = blendPixel(img.row(y)[x], withAlpha(color, a));
    }
  }
}

int text(PixelBuffer& img, const char* s, CRect box, uint32_t color, int size, bool bold, CHoriTxtAlign align) {
  CDrawContext context(img);
  context.setFont(kNormalFont, size, bold ? kBoldFace : kNormalFace);
  context.setFontColor(CColor::fromPacked(color));
  context.drawString(s, box, false, align);
  // Returns the context's measured width of the whole string, whatever the box.
  return context.getStringWidth(s);
}

int textWidth(const char* s, int size, bool bold) {
  return fontraster::textWidth(bold ? kBoldFace : kNormalFace, size, s);
}

void groupBox(PixelBuffer& img, int l, int t, int r, int b, const char* title, int titleCentre) {
  frameRoundRect(img, l + 0.5 - 0.5, t, r, b, 4.0, 1.0, kLine);
  if (!title || !*title) return;
  int w = textWidth(title, 9, true);
  int x = titleCentre >= 0 ? titleCentre - w / 2 : l + 8;
  // Panel colour painted over the outline, 3 pixels beyond the title on each side, breaks the line
  // where the title sits.
  fillRect(img, x - 3, t - 1, x + w + 3, t + 2, kPanel);
  text(img, title, CRect(x, t - 5, x + w, t + 5), kCaption, 9, true, kLeftText);
}

}  // namespace paint
