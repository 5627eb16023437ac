// Controls that show one of several stacked images: the switches (clickable) and the movie
// bitmap (display only). [UI thread] for input and painting; setValue from any thread.
#pragma once

#include "gui/CView.h"

// A switch with iMaxPositions positions laid out along the control; a click (or drag) picks the
// position under the pointer, and the value is position / (positions - 1). It shows image
// round(value x (subPixmaps - 1)), each heightOfOneImage high.
class CSwitchBase : public CControl {
 public:
  CSwitchBase(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
              int32_t heightOfOneImage, int32_t iMaxPositions, CBitmap* background,
              const CPoint& offset, bool vertical);
  void draw(CDrawContext* context) override;
  bool onMouseDown(CPoint where, int32_t buttons) override;
  void onMouseMoved(CPoint where, int32_t buttons) override;
  int32_t getPosition() const;

 private:
  int32_t subPixmaps, heightOfOneImage, maxPositions;
  CPoint offset;
  bool vertical;
};

class CVerticalSwitch : public CSwitchBase {
 public:
  CVerticalSwitch(const CRect& r, CControlListener* l, int32_t t, int32_t images, int32_t imageHeight,
                  int32_t positions, CBitmap* bitmap, const CPoint& off = CPoint())
      : CSwitchBase(r, l, t, images, imageHeight, positions, bitmap, off, true) {}
};

class CHorizontalSwitch : public CSwitchBase {
 public:
  CHorizontalSwitch(const CRect& r, CControlListener* l, int32_t t, int32_t images, int32_t imageHeight,
                    int32_t positions, CBitmap* bitmap, const CPoint& off = CPoint())
      : CSwitchBase(r, l, t, images, imageHeight, positions, bitmap, off, false) {}
};

// Shows image round(value x (subPixmaps - 1)); takes no mouse input.
class CMovieBitmap : public CControl {
 public:
  CMovieBitmap(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
               int32_t heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint());
  void draw(CDrawContext* context) override;

 private:
  int32_t subPixmaps, heightOfOneImage;
  CPoint offset;
};

// Which image of `count` a value shows.
int32_t imageForValue(float value, int32_t count);
