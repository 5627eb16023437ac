#include "gui/CView.h"

#include "gui/CFrame.h"

CView::CView(const CRect& r) : size(r) {}

void CView::draw(CDrawContext*) {}
bool CView::onMouseDown(CPoint, int32_t) { return false; }
void CView::onMouseMoved(CPoint, int32_t) {}
void CView::onMouseUp(CPoint, int32_t) {}
bool CView::onKeyDown(CKeyCode&) { return false; }
bool CView::onDrop(void**, int32_t, int32_t, CPoint) { return false; }

void CView::redraw() {
  // The mark goes first: a change from another thread while this paints is painted next idle.
  setDirty(false);
  if (frame) frame->drawRect(getDrawRect());
}

void CView::update(CDrawContext*) {
  if (isDirty()) redraw();
}

void CView::setViewSize(const CRect& newSize) {
  CRect old = getDrawRect();
  size = newSize;
  if (frame) frame->invalidate(old.united(getDrawRect()));
  setDirty(true);
}

CControl::CControl(const CRect& r, CControlListener* l, int32_t t, CBitmap* bitmap)
    : CView(r), listener(l), tag(t) {
  setBackground(bitmap);
}

CControl::~CControl() {
  if (background) background->forget();
}

void CControl::setBackground(CBitmap* bitmap) {
  if (bitmap) bitmap->remember();
  if (background) background->forget();
  background = bitmap;
  setDirty(true);
}

void CControl::setValue(float newValue) {
  if (!(newValue >= 0.0f)) newValue = 0.0f;  // NaN falls here too
  if (newValue > 1.0f) newValue = 1.0f;
  if (value.exchange(newValue) != newValue) setDirty(true);
}

void CControl::reportChange() {
  if (listener) listener->valueChanged(frame ? frame->getContext() : nullptr, this);
}

void CControl::userChange(float newValue) {
  setValue(newValue);
  CFrame* owner = frame;
  reportChange();
  // The listener may have taken the control out of the frame; show it only while it is in.
  if (owner && owner->isChild(this) && isDirty()) redraw();
}
