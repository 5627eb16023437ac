/*
 * Adapts a toolkit FrameEditor to the VST 2 AEffEditor interface. The constructor registers the
 * editor with its effect, and each host call forwards to the panel. getRect and onKeyDown
 * translate the VST 2 rectangle and key records into the toolkit's own.
 */
#include "plugin/PanelEditor.h"

#include <utility>

#include "vst/AudioEffect.h"

// The toolkit numbers its keys as VST 2 does, so a key record is copied field by field.
constexpr bool sameNumber(int toolkit, int vst2) { return toolkit == vst2; }
// The build fails if any key or modifier number differs, because onKeyDown copies virt and
// modifier without mapping them.
static_assert(sameNumber(kKeyBack, VKEY_BACK) && sameNumber(kKeyTab, VKEY_TAB) &&
              sameNumber(kKeyReturn, VKEY_RETURN) && sameNumber(kKeyEscape, VKEY_ESCAPE) &&
              sameNumber(kKeySpace, VKEY_SPACE) && sameNumber(kKeyHome, VKEY_HOME) &&
              sameNumber(kKeyLeft, VKEY_LEFT) && sameNumber(kKeyUp, VKEY_UP) &&
              sameNumber(kKeyRight, VKEY_RIGHT) && sameNumber(kKeyDown, VKEY_DOWN) &&
              sameNumber(kKeyEnter, VKEY_ENTER) && sameNumber(kKeyDelete, VKEY_DELETE));
static_assert(sameNumber(kModifierShift, MODIFIER_SHIFT) && sameNumber(kModifierAlternate, MODIFIER_ALTERNATE) &&
              sameNumber(kModifierCommand, MODIFIER_COMMAND) && sameNumber(kModifierControl, MODIFIER_CONTROL));

PanelEditor::PanelEditor(AudioEffect* owner, std::unique_ptr<FrameEditor> shown)
    : AEffEditor(owner), panel(std::move(shown)) {
  // With a null owner, nothing takes ownership of this editor.
  if (owner) owner->setEditor(this);
}

// The host receives a pointer to the member rect, so it outlives the call; each call overwrites
// it.
bool PanelEditor::getRect(ERect** out) {
  if (!out) return false;
  const CRect& size = panel->getSize();
  // The toolkit's coordinates are narrowed to int16_t, in ERect's top, left, bottom, right order.
  rect = ERect{int16_t(size.top), int16_t(size.left), int16_t(size.bottom), int16_t(size.right)};
  *out = &rect;
  return true;
}

bool PanelEditor::open(void* parentWindow) {
  // The base opens first and closes last, so the panel lives inside the base editor's open span.
  AEffEditor::open(parentWindow);
  return panel->open(parentWindow);
}

void PanelEditor::close() {
  panel->close();
  AEffEditor::close();
}

void PanelEditor::idle() { panel->idle(); }

bool PanelEditor::onKeyDown(VstKeyCode& key) {
  CKeyCode toolkitKey{key.character, key.virt, key.modifier};
  return panel->onKeyDown(toolkitKey);
}

void PanelEditor::setParameter(int32_t index, float value) { panel->setParameter(index, value); }
