// The editor base for toolkit editors: attaches itself to the effect, owns the CFrame while the
// window is open, and runs the frame from the host's idle calls. A derived editor builds its frame
// and views in open() after calling the base, and calls the base close() to tear them down.
//
// Painting without a host window: open(nullptr) builds the frame in memory; paintOffscreen()
// then paints everything and hands out the pixels (tests, pictures).
#pragma once

#include <string>

#include "gui/CFrame.h"
#include "gui/PixelBuffer.h"
#include "vst/AEffEditor.h"

class AEffGUIEditor : public AEffEditor {
 public:
  // [UI thread] Attaches the editor to the effect (which owns it from now on).
  explicit AEffGUIEditor(AudioEffect* effect);
  ~AEffGUIEditor() override;

  // [UI thread] Gives `rect`, which a derived editor sets in its constructor.
  bool getRect(ERect** rect) override;
  // [UI thread] Records the host window (null: memory only) and marks an update as pending.
  bool open(void* parentWindow) override;
  // [UI thread] Deletes the frame and with it every view.
  void close() override;
  // [UI thread] Runs a pending update, then lets the frame handle events and paint changes.
  void idle() override;
  // [UI thread] A key goes to the view being edited first; true when it took it.
  bool onKeyDown(VstKeyCode& key) override;

  // [any thread] Asks for update() at the next idle.
  void postUpdate() { updatePending = true; }
  // [UI thread] What a pending update does (the base: nothing; changed views paint at idle).
  virtual void update();

  CFrame* getFrame() const { return frame; }
  bool hasFrame() const { return frame != nullptr; }
  // [UI thread] Paints the whole frame now and copies its pixels; false while closed.
  bool paintOffscreen(PixelBuffer& out);
  // [UI thread] The same, written as a PNG file.
  bool writePng(const std::string& path);

 protected:
  ERect rect{0, 0, 0, 0};
  CFrame* frame = nullptr;
  bool updatePending = false;
};
