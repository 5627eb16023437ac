// The root view: owns a pixel buffer the size of the editor, paints the background and its views
// into it in the order they were added (later ones over earlier ones), and shows it in a child
// window of the host's window. With no host window it lives in memory alone (tests, pictures).
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "gui/CView.h"
#include "gui/PixelBuffer.h"
#include "gui/platform/PlatformWindow.h"

class FrameEditor;

class CFrame : public CView {
 public:
  // [UI thread] `systemWindow` is the host's window (X11 Window id, HWND) or null for memory only.
  CFrame(const CRect& size, void* systemWindow, FrameEditor* editor);
  ~CFrame() override;  // deletes every view it owns, added or removed

  // [UI thread] Views: the frame owns what it is given. removeView with `withForget` false keeps
  // the view alive (owned by the frame still) so that it can be added again.
  bool addView(CView* view);
  bool removeView(CView* view, bool withForget = true);
  bool isChild(CView* view) const;
  int32_t getNbViews() const { return int32_t(views.size()); }
  CView* getView(int32_t index) const;

  void setBackground(CBitmap* bitmap);
  CBitmap* getBackground() const { return background; }

  // [any thread] true: everything is painted again at the next idle.
  void setDirty(bool state = true) override;
  // [UI thread] Handles window events, paints what changed and shows it.
  void idle();
  // [UI thread], or [not audio] under paintLock. Paints everything now.
  void draw(CDrawContext* context = nullptr) override;
  // [UI thread], or [not audio] under paintLock. Paints the area now: background, then each view over it.
  void drawRect(const CRect& area);
  // [any thread] The area is painted at the next idle.
  void invalidate(const CRect& area);

  CDrawContext* getContext() { return &context; }
  const PixelBuffer& getPixels() const { return pixels; }
  FrameEditor* getEditor() const { return editor; }
  void* getSystemWindow() const { return systemWindow; }
  PlatformWindow* getPlatformWindow() const { return window.get(); }
  // Painting and input hold this lock; another thread that paints (a timer) takes it too.
  std::recursive_mutex& paintLock() { return lock; }

  // A modal view is painted over everything and takes every click (the splash screen).
  void setModalView(CView* view);
  CView* getModalView() const { return modalView; }
  // The view that gets the keys (a text field being edited).
  void setFocusView(CView* view);
  CView* getFocusView() const { return focusView; }

  // [UI thread] Input from the window system (and from tests).
  void mouseDown(CPoint where, int32_t buttons);
  void mouseMoved(CPoint where, int32_t buttons);
  void mouseUp(CPoint where, int32_t buttons);
  bool keyDown(CKeyCode& key);        // the focus view's turn
  bool windowKeyDown(CKeyCode& key);  // a key typed into our window: the editor's turn first
  void focusLost();
  bool drop(void** items, int32_t count, int32_t type, CPoint where);

 private:
  CView* viewAt(CPoint where) const;
  void paintArea(const CRect& area);

  FrameEditor* editor;
  void* systemWindow;
  PixelBuffer pixels;
  CDrawContext context;
  CBitmap* background = nullptr;
  std::vector<CView*> views;
  std::vector<CView*> detached;
  CView* modalView = nullptr;
  CView* focusView = nullptr;
  CView* mouseView = nullptr;
  std::recursive_mutex lock;
  std::mutex pendingLock;
  CRect pendingArea;
  std::unique_ptr<PlatformWindow> window;
};
