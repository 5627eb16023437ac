/*
 * Default editor: it has no size and makes no window, and it uses no keys. open and close only set
 * or clear the parent window that isOpen tests.
 */
#include "vst/AEffEditor.h"

AEffEditor::AEffEditor(AudioEffect* owner) : effect(owner) {}

bool AEffEditor::getRect(ERect** rect) {
  if (rect) *rect = nullptr;
  return false;
}

bool AEffEditor::open(void* parentWindow) {
  systemWindow = parentWindow;
  return false;
}

void AEffEditor::close() { systemWindow = nullptr; }

bool AEffEditor::onKeyDown(VstKeyCode&) { return false; }
bool AEffEditor::onKeyUp(VstKeyCode&) { return false; }
void AEffEditor::setParameter(int32_t, float) {}
