// The editor base for toolkit editors, in no plug-in format: owns the CFrame while the window is
// open and runs the frame from the host's idle calls. A derived editor sets `size` in its
// constructor, builds its frame and views in open() after calling the base, and calls the base
// close() to tear them down. Each plug-in format wraps one in a thin shell of its own (the VST 2
// editor, the LV2 UI) that forwards the host's calls.
//
// Painting without a host window: open(nullptr) builds the frame in memory; paintOffscreen()
// then paints everything and hands out the pixels (tests, pictures).
#pragma once

#include <cstdint>
#include <string>

#include "gui/CFrame.h"
#include "gui/CKeyCode.h"
#include "gui/CRect.h"
#include "gui/PixelBuffer.h"

class FrameEditor {
 public:
  FrameEditor() = default;
  virtual ~FrameEditor();
  FrameEditor(const FrameEditor&) = delete;
  FrameEditor& operator=(const FrameEditor&) = delete;

  // [UI thread] The editor's size, set by a derived editor in its constructor.
  const CRect& getSize() const { return size; }
  // [UI thread] Records the host window (HWND on Windows, X11 Window on Linux; null: memory only)
  // and marks an update as pending.
  virtual bool open(void* parentWindow);
  // [UI thread] Deletes the frame and with it every view.
  virtual void close();
  // [UI thread] Runs a pending update, then lets the frame handle events and paint changes.
  virtual void idle();
  // [UI thread] A key goes to the view being edited first; true when it took it.
  virtual bool onKeyDown(CKeyCode& key);
  // [any thread] A parameter of the looper changed; an editor that shows it does so at its next idle.
  virtual void setParameter(int32_t index, float value);

  // [any thread] Asks for update() at the next idle.
  void postUpdate() { updatePending = true; }
  // [UI thread] What a pending update does (the base: nothing; changed views paint at idle).
  virtual void update();

  bool isOpen() const { return systemWindow != nullptr; }
  CFrame* getFrame() const { return frame; }
  bool hasFrame() const { return frame != nullptr; }
  // [UI thread] Paints the whole frame now and copies its pixels; false while closed.
  bool paintOffscreen(PixelBuffer& out);
  // [UI thread] The same, written as a PNG file.
  bool writePng(const std::string& path);

 protected:
  CRect size;
  CFrame* frame = nullptr;
  void* systemWindow = nullptr;
  bool updatePending = false;
};
