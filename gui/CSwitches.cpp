/*
 * Picks which of a bitmap's stacked images to show for a control's value. For switches it also
 * turns a pointer position along the control into one of a fixed number of evenly spaced values.
 */
#include "gui/CSwitches.h"

#include <cmath>

int32_t imageForValue(float value, int32_t count) {
  if (count <= 1) return 0;
  float v = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
  // Rounds the clamped value onto the images; for example, 0.5 over 5 images gives image 2, and a
  // count of 1 or less gives 0.
  return int32_t(std::floor(v * float(count - 1) + 0.5f));
}

CSwitchBase::CSwitchBase(const CRect& r, CControlListener* l, int32_t t, int32_t images,
                         int32_t imageHeight, int32_t positions, CBitmap* bitmap, const CPoint& off,
                         bool isVertical)
    : CControl(r, l, t, bitmap),
      subPixmaps(images),
      heightOfOneImage(imageHeight),
      maxPositions(positions < 1 ? 1 : positions),
      offset(off),
      vertical(isVertical) {}

int32_t CSwitchBase::getPosition() const { return imageForValue(getValue(), maxPositions); }

void CSwitchBase::draw(CDrawContext* context) {
  if (!background) return;
  int32_t image = imageForValue(getValue(), subPixmaps);
  // The source offset moves down by whole images within the bitmap to reach the chosen one.
  background->draw(context, size, CPoint(offset.h, offset.v + image * heightOfOneImage));
}

bool CSwitchBase::onMouseDown(CPoint where, int32_t buttons) {
  if (!(buttons & kLButton)) return false;
  onMouseMoved(where, buttons);
  return true;
}

void CSwitchBase::onMouseMoved(CPoint where, int32_t) {
  int32_t along = vertical ? where.v - size.top : where.h - size.left;
  int32_t length = vertical ? size.height() : size.width();
  if (length <= 0) return;
  // The length is split into equal cells: width 100 with 4 positions puts offset 60 in position 2,
  // giving the value 2/3. Points past either end go to the first or last position.
  int32_t position = along < 0 ? 0 : along * maxPositions / length;
  if (position >= maxPositions) position = maxPositions - 1;
  float v = maxPositions > 1 ? float(position) / float(maxPositions - 1) : 0.0f;
  if (v != getValue()) userChange(v);
}

CMovieBitmap::CMovieBitmap(const CRect& r, CControlListener* l, int32_t t, int32_t images,
                           int32_t imageHeight, CBitmap* bitmap, const CPoint& off)
    : CControl(r, l, t, bitmap), subPixmaps(images), heightOfOneImage(imageHeight), offset(off) {
  // viewAt skips views with the mouse disabled, so clicks reach the views beneath.
  mouseEnabled = false;
}

void CMovieBitmap::draw(CDrawContext* context) {
  if (!background) return;
  int32_t image = imageForValue(getValue(), subPixmaps);
  background->draw(context, size, CPoint(offset.h, offset.v + image * heightOfOneImage));
}
