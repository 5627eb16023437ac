// Continuous controls: the vertical slider and the knob.
// [UI thread] for input and painting; setValue from any thread.
#pragma once

#include "gui/CView.h"

// A handle bitmap moving over a track bitmap. iMinPos and iMaxPos are the window rows between
// which the handle's top edge moves; with kBottom the value is 0 at iMaxPos (bottom) and 1 at
// iMinPos, with kTop the other way round. A click on the track puts the handle's middle under the
// pointer; a drag then moves it with the pointer (grabbing the handle keeps the grip point).
class CVerticalSlider : public CControl {
 public:
  CVerticalSlider(const CRect& size, CControlListener* listener, int32_t tag, int32_t iMinPos,
                  int32_t iMaxPos, CBitmap* handle, CBitmap* background,
                  const CPoint& offset = CPoint(), int32_t style = kBottom);
  ~CVerticalSlider() override;

  // The handle's offset from the control's left edge (h) and from the handle row (v).
  void setOffsetHandle(const CPoint& handleOffset) { offsetHandle = handleOffset; setDirty(true); }
  CPoint getOffsetHandle() const { return offsetHandle; }
  // The window row of the handle's top edge for a value.
  int32_t handleTop(float value) const;

  void draw(CDrawContext* context) override;
  bool onMouseDown(CPoint where, int32_t buttons) override;
  void onMouseMoved(CPoint where, int32_t buttons) override;

 private:
  float valueForHandleTop(int32_t top) const;

  int32_t minPos, maxPos;
  CBitmap* handle;
  CPoint offset;
  int32_t style;
  CPoint offsetHandle;
  int32_t grip = 0;  // pointer row less handle top while dragging
};

// A body bitmap with a handle dot turning on a 270-degree arc from bottom left (0) over the top
// to bottom right (1), `inset` pixels inside the body's edge. A vertical drag turns it: up
// increases, 100 pixels for the whole range (1000 with Shift held).
class CKnob : public CControl {
 public:
  CKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
        CBitmap* handle, const CPoint& offset = CPoint());
  ~CKnob() override;

  void setInsetValue(int32_t inset) { insetValue = inset; setDirty(true); }
  int32_t getInsetValue() const { return insetValue; }
  // Where the handle's top left goes for a value (window pixels).
  CPoint handlePosition(float value) const;

  void draw(CDrawContext* context) override;
  bool onMouseDown(CPoint where, int32_t buttons) override;
  void onMouseMoved(CPoint where, int32_t buttons) override;

 private:
  CBitmap* handle;
  CPoint offset;
  int32_t insetValue = 0;
  CPoint dragStart;
  float dragStartValue = 0.0f;
};
