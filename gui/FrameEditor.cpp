/*
 * Holds the frame between open() and close() and drives it from idle(). Both close() and the
 * destructor delete the frame; close() also nulls the pointer, so the destructor's later delete
 * sees null. paintOffscreen() draws and copies the pixels under the frame's paint lock, the same
 * lock a window holds while it reads them.
 */
#include "gui/FrameEditor.h"

#include "gui/platform/offscreen/PngWriter.h"

FrameEditor::~FrameEditor() {
  delete frame;
  frame = nullptr;
}

bool FrameEditor::open(void* parentWindow) {
  systemWindow = parentWindow;
  updatePending = true;
  return true;
}

void FrameEditor::close() {
  delete frame;
  frame = nullptr;
  systemWindow = nullptr;
}

void FrameEditor::idle() {
  if (updatePending) {
    // The flag is cleared before update() runs, so a postUpdate() made during update() schedules
    // one more update.
    updatePending = false;
    update();
  }
  if (frame) frame->idle();
}

void FrameEditor::update() {}

void FrameEditor::setParameter(int32_t, float) {}

bool FrameEditor::onKeyDown(CKeyCode& key) { return frame && frame->keyDown(key); }

bool FrameEditor::paintOffscreen(PixelBuffer& out) {
  if (!frame) return false;
  std::lock_guard<std::recursive_mutex> guard(frame->paintLock());
  frame->draw();
  out = frame->getPixels();
  return true;
}

bool FrameEditor::writePng(const std::string& path) {
  PixelBuffer picture;
  return paintOffscreen(picture) && png::write(path, picture);
}
