/*
 * Gives the VST 2 effect its editor window. attachEditor installs the toolkit's file dialog for
 * hosts without a selector, wraps the effect in EffectControls, and hands those controls to a
 * LooperEditor panel. That panel then goes into a PanelEditor, which registers itself with the
 * effect. askThroughToolkit translates a VST file-select request into the toolkit's request and
 * copies the chosen path back.
 */
#include "plugin/EffectEditor.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "editor/LooperEditor.h"
#include "gui/CFileSelector.h"
#include "plugin/EffectControls.h"
#include "plugin/FileSelection.h"
#include "plugin/LooperEffect.h"
#include "plugin/PanelEditor.h"
#include "vst/VstStrings.h"

namespace {

// The toolkit's selector; asked only when the host has none, it opens the system's dialog.
int32_t askThroughToolkit(AudioEffectX*, VstFileSelect* request) {
  CFileRequest asked;
  asked.save = request->command == kVstFileSave;
  // The title is a fixed char array that may lack a terminator, so its length is bounded by the
  // array's size.
  asked.title.assign(request->title, strnlen(request->title, sizeof request->title));
  // A null fileTypes ends the loop at once, even when nbFileTypes is above zero.
  for (int32_t i = 0; i < request->nbFileTypes && request->fileTypes; ++i) {
    const VstFileType& type = request->fileTypes[i];
    asked.types.push_back({std::string(type.name, strnlen(type.name, sizeof type.name)),
                           std::string(type.dosType, strnlen(type.dosType, sizeof type.dosType))});
  }
  if (request->initialPath) asked.initialPath = request->initialPath;
  const std::string chosen = CFileSelector::run(asked);
  // Cancel, or a request with no usable return buffer, answers 0, which runFileSelector reads as
  // nothing chosen.
  if (chosen.empty() || !request->returnPath || request->sizeReturnPath <= 0) return 0;
  vstStringCopy(request->returnPath, chosen.c_str(), size_t(request->sizeReturnPath) - 1);
  return 1;
}

}  // namespace

bool attachEditor(LooperEffect& effect) {
  // Installed before the panel exists, so every later load or save command can fall back on the
  // toolkit's dialog.
  setSystemFileDialog(askThroughToolkit);
  std::unique_ptr<LooperControls> controls(new (std::nothrow) EffectControls(effect));
  if (!controls) return false;
  std::unique_ptr<FrameEditor> panel(new (std::nothrow) LooperEditor(std::move(controls)));
  if (!panel) return false;
  // The PanelEditor is not deleted here: its constructor hands it to the effect through setEditor.
  return new (std::nothrow) PanelEditor(&effect, std::move(panel)) != nullptr;  // the effect keeps it
}
