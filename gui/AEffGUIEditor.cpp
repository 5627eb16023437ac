/*
 * Runs the editor base's life cycle: the constructor registers the editor with the effect, open()
 * only flags an update, idle() runs that update before the frame's own idle, and close() or
 * destruction deletes the frame. Offscreen painting draws under the frame's paint lock and copies
 * its pixels out, which writePng then saves.
 */
#include "gui/AEffGUIEditor.h"

#include "gui/platform/offscreen/PngWriter.h"
#include "vst/AudioEffect.h"

AEffGUIEditor::AEffGUIEditor(AudioEffect* owner) : AEffEditor(owner) {
  if (owner) owner->setEditor(this);
}

AEffGUIEditor::~AEffGUIEditor() {
  delete frame;
  frame = nullptr;
}

bool AEffGUIEditor::getRect(ERect** out) {
  if (!out) return false;
  *out = &rect;
  return true;
}

bool AEffGUIEditor::open(void* parentWindow) {
  AEffEditor::open(parentWindow);
  updatePending = true;
  return true;
}

void AEffGUIEditor::close() {
  delete frame;
  frame = nullptr;
  AEffEditor::close();
}

void AEffGUIEditor::idle() {
  if (updatePending) {
    // Cleared before update() runs, so a postUpdate made during update() is kept for the next idle
    // rather than lost.
    updatePending = false;
    update();
  }
  if (frame) frame->idle();
}

void AEffGUIEditor::update() {}

bool AEffGUIEditor::onKeyDown(VstKeyCode& key) { return frame && frame->keyDown(key); }

bool AEffGUIEditor::paintOffscreen(PixelBuffer& out) {
  if (!frame) return false;
  std::lock_guard<std::recursive_mutex> guard(frame->paintLock());
  frame->draw();
  out = frame->getPixels();
  return true;
}

bool AEffGUIEditor::writePng(const std::string& path) {
  PixelBuffer picture;
  return paintOffscreen(picture) && png::write(path, picture);
}
