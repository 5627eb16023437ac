/*
 * Asks the user for a WAV path to load or to save. The host's selector is used when the host says
 * it can both open and close one; otherwise the dialog stored by setSystemFileDialog is used. The
 * request offers the single wave type and a 1024-byte answer buffer, and the answer is copied into
 * the caller's path.
 */
#include "plugin/FileSelection.h"

#include <atomic>
#include <memory>

#include "vst/AudioEffectX.h"
#include "vst/VstStrings.h"

namespace {

// Atomic, so the setter on any thread and the reader on the UI thread never race; null means no
// system dialog.
std::atomic<SystemFileDialog> systemDialog{nullptr};

void describeWaveType(VstFileType& type) {
  vstStringCopy(type.name, "Wave File", sizeof(type.name) - 1);
  vstStringCopy(type.macType, ".WAV", sizeof(type.macType) - 1);
  vstStringCopy(type.dosType, "wav", sizeof(type.dosType) - 1);
  vstStringCopy(type.unixType, "wav", sizeof(type.unixType) - 1);
  vstStringCopy(type.mimeType1, "audio/wav", sizeof(type.mimeType1) - 1);
  vstStringCopy(type.mimeType2, "audio/x-wav", sizeof(type.mimeType2) - 1);
}

}  // namespace

bool runFileSelector(AudioEffectX* effect, bool load, char* path, size_t pathSize) {
  if (!effect || !path || pathSize == 0) return false;
  // From here on, every false return leaves path empty.
  path[0] = '\0';
  VstFileType waveType{};
  describeWaveType(waveType);
  constexpr int32_t kReturnPathSize = 1024;
  auto returnPath = std::make_unique<char[]>(kReturnPathSize);
  VstFileSelect request{};
  request.command = load ? kVstFileLoad : kVstFileSave;
  request.type = kVstFileType;
  request.nbFileTypes = 1;
  request.fileTypes = &waveType;
  vstStringCopy(request.title, load ? "Load a loop from a .wav file" : "Save this loop to a .wav file",
                sizeof(request.title) - 1);
  request.returnPath = returnPath.get();
  request.sizeReturnPath = kReturnPathSize;

  // Both are required, because the close call at the end is made only when hostSelects is true.
  const bool hostSelects =
      effect->canHostDo("openFileSelector") && effect->canHostDo("closeFileSelector");
  const SystemFileDialog dialog = systemDialog.load();
  bool chosen = false;
  if (hostSelects) chosen = effect->callHost(audioMasterOpenFileSelector, 0, 0, &request) != 0;
  else if (dialog) chosen = dialog(effect, &request) > 0;
  // Terminated in case the answerer filled the whole buffer.
  returnPath[kReturnPathSize - 1] = '\0';
  // A host may answer in a buffer of its own, valid until its selector closes.
  const char* answer = request.returnPath ? request.returnPath : returnPath.get();
  chosen = chosen && answer[0] != '\0';
  // Copied before the close call, since a host's own buffer is valid only until its selector
  // closes.
  if (chosen) vstStringCopy(path, answer, pathSize - 1);
  // Closed even on cancel, so each open is paired with a close.
  if (hostSelects) effect->callHost(audioMasterCloseFileSelector, 0, 0, &request);
  return chosen;
}

void setSystemFileDialog(SystemFileDialog dialog) { systemDialog.store(dialog); }
