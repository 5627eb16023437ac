// Buttons drawn from a bitmap of two images stacked top to bottom: released (top), pressed or
// on (bottom). [UI thread] for input and painting; setValue from any thread.
#pragma once

#include "gui/CView.h"

// Pressed: value 1, reported; released: value 0, reported again. Gets the release wherever the
// pointer is by then.
class CKickButton : public CControl {
 public:
  CKickButton(const CRect& size, CControlListener* listener, int32_t tag, int32_t heightOfOneImage,
              CBitmap* background, const CPoint& offset = CPoint());
  void draw(CDrawContext* context) override;
  bool onMouseDown(CPoint where, int32_t buttons) override;
  void onMouseUp(CPoint where, int32_t buttons) override;

 private:
  int32_t heightOfOneImage;
  CPoint offset;
};

// A click toggles between 0 and 1 and reports the new value.
class COnOffButton : public CControl {
 public:
  COnOffButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
               int32_t style = 0);
  void draw(CDrawContext* context) override;
  bool onMouseDown(CPoint where, int32_t buttons) override;

 private:
  int32_t style;
};
