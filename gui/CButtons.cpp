/*
 * Implements the two bitmap buttons: each picks its top or bottom image by whether its value
 * exceeds 0.5, and turns left-button presses into reported value changes through userChange.
 */
#include "gui/CButtons.h"

#include "gui/CFrame.h"

CKickButton::CKickButton(const CRect& r, CControlListener* l, int32_t t, int32_t imageHeight,
                         CBitmap* bitmap, const CPoint& off)
    : CControl(r, l, t, bitmap), heightOfOneImage(imageHeight), offset(off) {}

void CKickButton::draw(CDrawContext* context) {
  if (!background) return;
  int32_t image = getValue() > 0.5f ? 1 : 0;
  // Steps down by one image height from the offset: heightOfOneImage 20, offset (0, 40) and value
  // 1 draw from source row 60.
  background->draw(context, size, CPoint(offset.h, offset.v + image * heightOfOneImage));
}

bool CKickButton::onMouseDown(CPoint, int32_t buttons) {
  if (!(buttons & kLButton)) return false;
  userChange(1.0f);
  return true;
}

void CKickButton::onMouseUp(CPoint, int32_t) { userChange(0.0f); }

COnOffButton::COnOffButton(const CRect& r, CControlListener* l, int32_t t, CBitmap* bitmap, int32_t s)
    : CControl(r, l, t, bitmap), style(s) {}

void COnOffButton::draw(CDrawContext* context) {
  if (!background) return;
  int32_t image = getValue() > 0.5f ? 1 : 0;
  // The pressed image starts at half the bitmap's height, rounded down.
  background->draw(context, size, CPoint(0, image * (background->getHeight() / 2)));
}

bool COnOffButton::onMouseDown(CPoint, int32_t buttons) {
  if (!(buttons & kLButton)) return false;
  userChange(getValue() > 0.5f ? 0.0f : 1.0f);
  return false;
}
