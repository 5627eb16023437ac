// Points and rectangles in window pixels. A rectangle covers the pixels left <= x < right and
// top <= y < bottom, so its width is right - left.
#pragma once

#include <algorithm>
#include <cstdint>

struct CPoint {
  int32_t h = 0;  // x
  int32_t v = 0;  // y
  constexpr CPoint() = default;
  constexpr CPoint(int32_t x, int32_t y) : h(x), v(y) {}
  constexpr bool operator==(const CPoint&) const = default;
  constexpr CPoint& offset(int32_t dx, int32_t dy) { h += dx; v += dy; return *this; }
};

struct CRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;

  constexpr CRect() = default;
  constexpr CRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}
  constexpr bool operator==(const CRect&) const = default;

  constexpr int32_t width() const { return right - left; }
  constexpr int32_t height() const { return bottom - top; }
  constexpr bool isEmpty() const { return right <= left || bottom <= top; }
  constexpr CRect& offset(int32_t dx, int32_t dy) {
    left += dx; right += dx; top += dy; bottom += dy;
    return *this;
  }
  constexpr CRect& moveTo(int32_t x, int32_t y) { return offset(x - left, y - top); }
  constexpr CRect& inset(int32_t dx, int32_t dy) {
    left += dx; right -= dx; top += dy; bottom -= dy;
    return *this;
  }
  constexpr bool pointInside(const CPoint& p) const {
    return p.h >= left && p.h < right && p.v >= top && p.v < bottom;
  }
  constexpr bool rectOverlap(const CRect& r) const {
    return r.left < right && r.right > left && r.top < bottom && r.bottom > top;
  }
  constexpr bool contains(const CRect& r) const {
    return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
  }
  // The overlap of both rectangles (empty when they do not meet).
  constexpr CRect intersected(const CRect& r) const {
    CRect out(std::max(left, r.left), std::max(top, r.top), std::min(right, r.right),
              std::min(bottom, r.bottom));
    if (out.isEmpty()) out = CRect();
    return out;
  }
  // The smallest rectangle holding both (an empty one counts as nothing).
  constexpr CRect united(const CRect& r) const {
    if (isEmpty()) return r;
    if (r.isEmpty()) return *this;
    return CRect(std::min(left, r.left), std::min(top, r.top), std::max(right, r.right),
                 std::max(bottom, r.bottom));
  }
};
