#include "gui/CFileSelector.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "vst/AudioEffectX.h"

namespace {
std::mutex chooserLock;
CFileSelector::Chooser testChooser;

void clearResult(VstFileSelect* vfs) {
  if (vfs->returnPath && vfs->sizeReturnPath > 0) vfs->returnPath[0] = '\0';
  vfs->nbReturnPath = 0;
}
}  // namespace

// The system's dialog, one per platform (platform/*/SystemFileDialog.cpp): the chosen path into
// `path`, false when cancelled or when there is no dialog.
bool runSystemFileDialog(const VstFileSelect& vfs, std::string& path);

CFileSelector::CFileSelector(AudioEffectX* owner) : effect(owner) {}

void CFileSelector::setTestChooser(Chooser chooser) {
  std::lock_guard<std::mutex> guard(chooserLock);
  testChooser = std::move(chooser);
}

int32_t CFileSelector::run(VstFileSelect* vfs) {
  if (!vfs) return 0;
  if (!vfs->returnPath) {
    vfs->sizeReturnPath = 1024;
    vfs->returnPath = new char[1024];
  }
  clearResult(vfs);
  if (vfs->sizeReturnPath <= 0) return 0;
  Chooser chooser;
  {
    std::lock_guard<std::mutex> guard(chooserLock);
    chooser = testChooser;
  }
  int32_t count = 0;
  if (chooser) {
    count = chooser(vfs);
  } else if (effect && effect->canHostDo("openFileSelector") && effect->canHostDo("closeFileSelector")) {
    count = runHostSelector(vfs);
  } else {
    count = runSystemSelector(vfs);
  }
  vfs->returnPath[vfs->sizeReturnPath - 1] = '\0';
  if (count <= 0 || vfs->returnPath[0] == '\0') {
    clearResult(vfs);
    return 0;
  }
  vfs->nbReturnPath = count;
  return count;
}

int32_t CFileSelector::runHostSelector(VstFileSelect* vfs) {
  // The host writes into our buffer (or into one of its own, freed when we close the selector).
  char* ours = vfs->returnPath;
  int32_t ourSize = vfs->sizeReturnPath;
  int32_t count = 0;
  if (effect->callHost(audioMasterOpenFileSelector, 0, 0, vfs) != 0) {
    const char* chosen = vfs->returnPath;
    if (vfs->command == kVstMultipleFilesLoad && vfs->nbReturnPath > 0 && vfs->returnMultiplePaths) {
      chosen = vfs->returnMultiplePaths[0];
    }
    if (chosen && chosen[0]) {
      if (chosen != ours) {
        std::strncpy(ours, chosen, size_t(ourSize) - 1);
        ours[ourSize - 1] = '\0';
      }
      count = vfs->nbReturnPath > 0 ? vfs->nbReturnPath : 1;
    }
  }
  effect->callHost(audioMasterCloseFileSelector, 0, 0, vfs);
  vfs->returnPath = ours;
  vfs->sizeReturnPath = ourSize;
  return count;
}

int32_t CFileSelector::runSystemSelector(VstFileSelect* vfs) {
  std::string path;
  if (!runSystemFileDialog(*vfs, path) || path.empty()) return 0;
  std::strncpy(vfs->returnPath, path.c_str(), size_t(vfs->sizeReturnPath) - 1);
  vfs->returnPath[vfs->sizeReturnPath - 1] = '\0';
  return 1;
}
