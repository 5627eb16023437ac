/*
 * Keeps child views in a vector and paints a black fill, the background and the views into its own
 * pixel buffer, then passes the painted area to the platform window when there is one. Areas to
 * repaint collect in pendingArea under a small separate mutex, so any thread can add to them.
 * idle() takes and clears that area, paints it, then repaints on its own each view that is still
 * marked dirty. Mouse, key and drop input run under the recursive paint lock, and a view that
 * accepts a press keeps the mouse until it is released.
 */
#include "gui/CFrame.h"

#include <algorithm>

#include "gui/FrameEditor.h"

CFrame::CFrame(const CRect& r, void* parentWindow, FrameEditor* owner)
    : CView(r),
      editor(owner),
      systemWindow(parentWindow),
      pixels(r.width(), r.height(), 0xff000000u),
      context(pixels) {
  // The inherited frame pointer points at the frame itself, and the whole buffer starts pending so
  // that the first idle paints everything.
  frame = this;
  pendingArea = CRect(0, 0, r.width(), r.height());
  if (parentWindow) window = createPlatformWindow(*this, parentWindow, r);
}

CFrame::~CFrame() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  // The window is destroyed first, so it cannot present pixels or deliver events while the views
  // are being deleted.
  window.reset();
  for (CView* v : views) delete v;
  for (CView* v : detached) delete v;
  if (background) background->forget();
}

bool CFrame::addView(CView* view) {
  // Rejects null and a view already present; a view held in detached is moved back into views
  // rather than kept in both lists.
  if (!view || isChild(view)) return false;
  std::lock_guard<std::recursive_mutex> guard(lock);
  detached.erase(std::remove(detached.begin(), detached.end(), view), detached.end());
  views.push_back(view);
  view->setFrame(this);
  view->setDirty(true);
  return true;
}

bool CFrame::removeView(CView* view, bool withForget) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  auto it = std::find(views.begin(), views.end(), view);
  if (it == views.end()) return false;
  views.erase(it);
  // Clearing these pointers keeps later events from reaching a view that may be deleted just
  // below.
  if (mouseView == view) mouseView = nullptr;
  if (focusView == view) focusView = nullptr;
  if (modalView == view) modalView = nullptr;
  invalidate(view->getDrawRect());
  if (withForget) {
    delete view;
  } else {
    detached.push_back(view);
  }
  return true;
}

bool CFrame::isChild(CView* view) const {
  return std::find(views.begin(), views.end(), view) != views.end();
}

CView* CFrame::getView(int32_t index) const {
  return index >= 0 && index < int32_t(views.size()) ? views[size_t(index)] : nullptr;
}

void CFrame::setBackground(CBitmap* bitmap) {
  if (bitmap) bitmap->remember();
  if (background) background->forget();
  background = bitmap;
  setDirty(true);
}

void CFrame::setDirty(bool state) {
  if (state) invalidate(CRect(0, 0, size.width(), size.height()));
}

void CFrame::invalidate(const CRect& area) {
  std::lock_guard<std::mutex> guard(pendingLock);
  // Areas are clipped to the frame and merged into one bounding rectangle; for example, pending
  // (0,0,10,10) plus (20,20,30,30) becomes (0,0,30,30).
  pendingArea = pendingArea.united(area.intersected(CRect(0, 0, size.width(), size.height())));
}

void CFrame::paintArea(const CRect& area) {
  CRect clip = area.intersected(context.bounds());
  if (clip.isEmpty()) return;
  context.setClipRect(clip);
  context.setFillColor(kBlackCColor);
  context.fillRect(clip);
  if (background) background->draw(&context, CRect(0, 0, size.width(), size.height()));
  for (CView* v : views) {
    if (v == modalView || !v->getDrawRect().rectOverlap(clip)) continue;
    // The mark goes before the paint: a change that lands while the view paints marks it again.
    if (clip.contains(v->getDrawRect())) v->setDirty(false);
    v->draw(&context);
  }
  if (modalView && modalView->getDrawRect().rectOverlap(clip)) modalView->draw(&context);
  context.resetClipRect();
  if (window) window->present(clip);
}

void CFrame::drawRect(const CRect& area) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  paintArea(area);
}

void CFrame::draw(CDrawContext*) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  {
    std::lock_guard<std::mutex> pending(pendingLock);
    pendingArea = CRect();
  }
  for (CView* v : views) v->setDirty(false);  // before painting, as in paintArea
  paintArea(CRect(0, 0, size.width(), size.height()));
}

void CFrame::idle() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  if (window) window->pumpEvents();
  CRect area;
  {
    std::lock_guard<std::mutex> pending(pendingLock);
    // Taken and cleared under pendingLock, so an invalidate from another thread during the
    // painting below is kept for the next idle.
    area = pendingArea;
    pendingArea = CRect();
  }
  if (!area.isEmpty()) paintArea(area);
  // Views changed since: paint each in its own area (so a small change costs little).
  for (CView* v : views) {
    if (!v->isDirty()) continue;
    v->setDirty(false);  // before painting, as in paintArea
    paintArea(v->getDrawRect());
  }
  if (window) window->pumpEvents();
}

void CFrame::setModalView(CView* view) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  modalView = view;
  setDirty(true);
}

void CFrame::setFocusView(CView* view) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  if (focusView == view) return;
  CView* old = focusView;
  focusView = view;
  // focusView changes before looseFocus runs, so a setFocusView(nullptr) made from inside
  // looseFocus returns early instead of calling it again.
  if (old) old->looseFocus();
}

CView* CFrame::viewAt(CPoint where) const {
  if (modalView) return modalView;
  for (auto it = views.rbegin(); it != views.rend(); ++it) {
    if ((*it)->getMouseEnabled() && (*it)->getDrawRect().pointInside(where)) return *it;
  }
  return nullptr;
}

void CFrame::mouseDown(CPoint where, int32_t buttons) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  CView* hit = viewAt(where);
  if (focusView && focusView != hit) {
    setFocusView(nullptr);  // finishes an edit, whose listener may change the views
    // Looked up again because the view under the point may have been removed or replaced.
    hit = viewAt(where);
  }
  mouseView = nullptr;
  // The press is captured only if the view accepted it and, after its own handler ran, is still a
  // child or the modal view.
  if (hit && hit->onMouseDown(where, buttons) && (isChild(hit) || hit == modalView)) mouseView = hit;
}

void CFrame::mouseMoved(CPoint where, int32_t buttons) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  if (mouseView) mouseView->onMouseMoved(where, buttons);
}

void CFrame::mouseUp(CPoint where, int32_t buttons) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  CView* v = mouseView;
  mouseView = nullptr;
  if (v) v->onMouseUp(where, buttons);
}

bool CFrame::keyDown(CKeyCode& key) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  return focusView && focusView->onKeyDown(key);
}

bool CFrame::windowKeyDown(CKeyCode& key) {
  if (editor) return editor->onKeyDown(key);  // which offers it to the focus view first
  return keyDown(key);
}

void CFrame::focusLost() { setFocusView(nullptr); }

bool CFrame::drop(void** items, int32_t count, int32_t type, CPoint where) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  // The topmost view under the point that accepts the drop takes it; later views are asked first.
  for (auto it = views.rbegin(); it != views.rend(); ++it) {
    if ((*it)->getDrawRect().pointInside(where) && (*it)->onDrop(items, count, type, where)) return true;
  }
  return false;
}
