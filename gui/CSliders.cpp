/*
 * Maps a control value in 0..1 to a handle position and back for the vertical slider and the knob,
 * and turns mouse drags into userChange calls. The slider moves the handle's top edge between the
 * rows minPos and maxPos. The knob places its handle on a circle inside its body.
 */
#include "gui/CSliders.h"

#include <cmath>

#include "gui/DeterministicMath.h"

namespace {
float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
}  // namespace

CVerticalSlider::CVerticalSlider(const CRect& r, CControlListener* l, int32_t t, int32_t iMinPos,
                                 int32_t iMaxPos, CBitmap* handleBitmap, CBitmap* bitmap,
                                 const CPoint& off, int32_t s)
    : CControl(r, l, t, bitmap),
      minPos(iMinPos),
      maxPos(iMaxPos > iMinPos ? iMaxPos : iMinPos),
      handle(handleBitmap),
      offset(off),
      style(s) {
  if (handle) handle->remember();
}

CVerticalSlider::~CVerticalSlider() {
  if (handle) handle->forget();
}

int32_t CVerticalSlider::handleTop(float v) const {
  // Example: minPos 10, maxPos 110, value 0.25 gives a travel of 25; with kTop the top goes to 35,
  // otherwise to 85.
  int32_t travel = int32_t(std::floor(clamp01(v) * float(maxPos - minPos) + 0.5f));
  return (style & kTop) ? minPos + travel : maxPos - travel;
}

float CVerticalSlider::valueForHandleTop(int32_t top) const {
  if (maxPos == minPos) return 0.0f;
  // Inverse of handleTop: with the same positions, top 85 gives 0.75, and without kTop that
  // becomes 0.25; clamping stops drags past either end at 0 or 1.
  float v = float(top - minPos) / float(maxPos - minPos);
  return clamp01((style & kTop) ? v : 1.0f - v);
}

void CVerticalSlider::draw(CDrawContext* context) {
  if (background) background->draw(context, size, offset);
  if (!handle) return;
  int32_t x = size.left + offsetHandle.h;
  int32_t y = handleTop(getValue()) + offsetHandle.v;
  handle->draw(context, CRect(x, y, x + handle->getWidth(), y + handle->getHeight()));
}

bool CVerticalSlider::onMouseDown(CPoint where, int32_t buttons) {
  if (!(buttons & kLButton)) return false;
  int32_t top = handleTop(getValue()) + offsetHandle.v;
  int32_t height = handle ? handle->getHeight() : 1;
  // Without a handle bitmap the height counts as 1, so grip is always 0.
  grip = (where.v >= top && where.v < top + height) ? where.v - top : height / 2;
  onMouseMoved(where, buttons);
  return true;
}

void CVerticalSlider::onMouseMoved(CPoint where, int32_t) {
  // The pointer row less the grip and handle offset is the handle top the drag asks for; an
  // unchanged value skips userChange and its listener call.
  float v = valueForHandleTop(where.v - grip - offsetHandle.v);
  if (v != getValue()) userChange(v);
}

CKnob::CKnob(const CRect& r, CControlListener* l, int32_t t, CBitmap* bitmap, CBitmap* handleBitmap,
             const CPoint& off)
    : CControl(r, l, t, bitmap), handle(handleBitmap), offset(off) {
  if (handle) handle->remember();
}

CKnob::~CKnob() {
  if (handle) handle->forget();
}

CPoint CKnob::handlePosition(float v) const {
  const double pi = 3.14159265358979323846;
  // Value 0 gives 225 degrees, 0.5 gives 90 (top) and 1 gives -45, measured counterclockwise from
  // the right.
  double angle = (225.0 - 270.0 * double(clamp01(v))) * pi / 180.0;
  // The radius comes from the width alone; a body 40 pixels wide with inset 4 gives 16.
  double radius = double(size.width()) / 2.0 - double(insetValue);
  double cx = double(size.left) + double(size.width()) / 2.0;
  double cy = double(size.top) + double(size.height()) / 2.0;
  double hw = handle ? double(handle->getWidth()) / 2.0 : 0.0;
  double hh = handle ? double(handle->getHeight()) / 2.0 : 0.0;
  // The handle is centred on the arc point; y is subtracted because window rows grow downward, and
  // adding 0.5 before floor rounds to the nearest pixel.
  return CPoint(int32_t(std::floor(cx + radius * tapirCos(angle) - hw + 0.5)),
                int32_t(std::floor(cy - radius * tapirSin(angle) - hh + 0.5)));
}

void CKnob::draw(CDrawContext* context) {
  if (background) background->draw(context, size, offset);
  if (!handle) return;
  CPoint p = handlePosition(getValue());
  handle->draw(context, CRect(p.h, p.v, p.h + handle->getWidth(), p.v + handle->getHeight()));
}

bool CKnob::onMouseDown(CPoint where, int32_t buttons) {
  if (!(buttons & kLButton)) return false;
  dragStart = where;
  dragStartValue = getValue();
  return true;
}

void CKnob::onMouseMoved(CPoint where, int32_t buttons) {
  // Measured from the press point and the value at the press, not from the last move, so no
  // rounding accumulates; 30 rows up from 0.2 gives 0.5, or 0.23 with Shift held.
  float range = (buttons & kShift) ? 1000.0f : 100.0f;
  float v = clamp01(dragStartValue + float(dragStart.v - where.v) / range);
  if (v != getValue()) userChange(v);
}
