// Views and controls. A view is a rectangle of the frame that paints itself and may take mouse,
// key and drop input; a control adds a value (0..1), a tag and a listener that hears of every
// change the user makes. Views change from any thread only through setValue/setDirty (atomic);
// painting and input run on the GUI thread, or under the frame's paint lock.
#pragma once

#include <atomic>
#include <cstdint>

#include "gui/CBitmap.h"
#include "gui/CDrawContext.h"
#include "gui/CRect.h"
#include "gui/CKeyCode.h"

class CFrame;
class CControl;

// Mouse buttons and modifier keys held during a mouse event.
enum CButton : int32_t {
  kLButton = 1 << 0,
  kMButton = 1 << 1,
  kRButton = 1 << 2,
  kShift = 1 << 3,
  kControl = 1 << 4,
  kAlt = 1 << 5,
  kDoubleClick = 1 << 6,
};

// Control styles (bit flags).
enum CControlStyle : int32_t {
  kHorizontal = 1 << 0,
  kVertical = 1 << 1,
  kLeft = 1 << 2,
  kRight = 1 << 3,
  kTop = 1 << 4,
  kBottom = 1 << 5,
  k3DIn = 1 << 6,
  k3DOut = 1 << 7,
  kNoTextStyle = 1 << 8,
  kNoDrawStyle = 1 << 9,
  kNoFrame = 1 << 10,
  kShadowText = 1 << 11,
};

// What was dropped on a view.
enum CDropType : int32_t { kDropError = -1, kDropFiles = 1, kDropText = 2 };

class CControlListener {
 public:
  virtual ~CControlListener() = default;
  // [UI thread] The user changed `control`; `context` draws into the frame (for update()).
  virtual void valueChanged(CDrawContext* context, CControl* control) = 0;
};

class CView {
 public:
  explicit CView(const CRect& size);
  virtual ~CView() = default;
  CView(const CView&) = delete;
  CView& operator=(const CView&) = delete;

  // [UI thread] Paints the view into the context (already clipped to the area being painted).
  virtual void draw(CDrawContext* context);

  // [UI thread] Mouse input in window coordinates. A view that returns true from onMouseDown
  // gets every move and the release until the button goes up, wherever the pointer is.
  virtual bool onMouseDown(CPoint where, int32_t buttons);
  virtual void onMouseMoved(CPoint where, int32_t buttons);
  virtual void onMouseUp(CPoint where, int32_t buttons);
  // [UI thread] A key while the view has the focus; true when used.
  virtual bool onKeyDown(CKeyCode& key);
  // [UI thread] The focus goes elsewhere (a click on another view, the window lost the focus).
  virtual void looseFocus() {}
  // [UI thread] Something was dropped on the view; true when taken. Files come as paths.
  virtual bool onDrop(void** items, int32_t count, int32_t type, CPoint where);

  // [any thread] Marks the view for painting at the frame's next idle.
  virtual void setDirty(bool state = true) { dirty.store(state); }
  bool isDirty() const { return dirty.load(); }
  // [UI thread], or [not audio] under the frame's paint lock. Paints the view now (with what lies beneath).
  void redraw();
  // [UI thread] Paints the view now if it is dirty.
  virtual void update(CDrawContext* context);

  const CRect& getViewSize() const { return size; }
  void getViewSize(CRect& out) const { out = size; }
  virtual void setViewSize(const CRect& newSize);
  // The area the view paints: its size, except for views that show more (a splash screen).
  virtual CRect getDrawRect() const { return size; }
  void setMouseEnabled(bool state) { mouseEnabled = state; }
  bool getMouseEnabled() const { return mouseEnabled; }

  CFrame* getFrame() const { return frame; }
  void setFrame(CFrame* owner) { frame = owner; }

 protected:
  CRect size;
  CFrame* frame = nullptr;
  bool mouseEnabled = true;
  std::atomic<bool> dirty{true};
};

class CControl : public CView {
 public:
  CControl(const CRect& size, CControlListener* listener = nullptr, int32_t tag = 0,
           CBitmap* background = nullptr);
  ~CControl() override;

  // [any thread] The value, limited to 0..1; a change marks the control dirty.
  virtual void setValue(float newValue);
  float getValue() const { return value.load(); }
  int32_t getTag() const { return tag; }
  void setTag(int32_t newTag) { tag = newTag; }
  CControlListener* getListener() const { return listener; }
  void setListener(CControlListener* l) { listener = l; }
  void setBackground(CBitmap* bitmap);
  CBitmap* getBackground() const { return background; }

 protected:
  // [UI thread] Tells the listener about a change the user made.
  void reportChange();
  // [UI thread] Sets a value the user chose, tells the listener, and shows the control at once.
  void userChange(float newValue);

  CControlListener* listener;
  int32_t tag;
  CBitmap* background = nullptr;
  std::atomic<float> value{0.0f};
};
