#include "plugin/EffectEditor.h"

#include <memory>
#include <new>
#include <utility>

#include "editor/LooperEditor.h"
#include "plugin/EffectControls.h"
#include "plugin/LooperEffect.h"

bool attachEditor(LooperEffect& effect) {
  std::unique_ptr<LooperControls> controls(new (std::nothrow) EffectControls(effect));
  if (!controls) return false;
  return new (std::nothrow) LooperEditor(std::move(controls), &effect) != nullptr;  // the effect keeps it
}
