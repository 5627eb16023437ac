#include "plugin/EffectEditor.h"

#include <memory>
#include <new>
#include <utility>

#include "editor/LooperEditor.h"
#include "gui/CFileSelector.h"
#include "plugin/EffectControls.h"
#include "plugin/FileSelection.h"
#include "plugin/LooperEffect.h"

namespace {

// The toolkit's selector; asked only when the host has none, it opens the system's dialog.
int32_t askThroughToolkit(AudioEffectX* effect, VstFileSelect* request) {
  return CFileSelector(effect).run(request);
}

}  // namespace

bool attachEditor(LooperEffect& effect) {
  setSystemFileDialog(askThroughToolkit);
  std::unique_ptr<LooperControls> controls(new (std::nothrow) EffectControls(effect));
  if (!controls) return false;
  return new (std::nothrow) LooperEditor(std::move(controls), &effect) != nullptr;  // the effect keeps it
}
