#include "editor/LooperEditor.h"

#include "plugin/LooperEffect.h"

LooperEditor::LooperEditor(LooperEffect* owner) : AEffEditor(owner) {}

bool LooperEditor::getRect(ERect** out) {
  if (!out) return false;
  *out = &rect;
  return true;
}
