// Asks the user for a file to load or save. Through the host's own selector when the host says
// it can open and close one; else the system's dialog: the common dialogs on Windows, zenity or
// kdialog on Linux (run with an argument vector, never a shell). With neither, nothing is chosen.
#pragma once

#include <cstdint>
#include <functional>

#include "vst/VstAbi.h"

class AudioEffectX;

class CFileSelector {
 public:
  explicit CFileSelector(AudioEffectX* effect);

  // [UI thread] Runs the selector for `vfs` (command, file types, title, initial path; the path
  // chosen goes into `returnPath`, which the caller provides with `sizeReturnPath` bytes, or
  // which is allocated here with new[] when null). Returns the number of paths chosen: 0 when
  // cancelled, and then `returnPath` is empty.
  int32_t run(VstFileSelect* vfs);

  // Tests (and hosts of our own) can answer in place of any dialog; null restores the normal
  // behaviour. The function fills vfs->returnPath and returns the number of paths.
  using Chooser = std::function<int32_t(VstFileSelect* vfs)>;
  static void setTestChooser(Chooser chooser);

 private:
  int32_t runHostSelector(VstFileSelect* vfs);
  int32_t runSystemSelector(VstFileSelect* vfs);

  AudioEffectX* effect;
};
