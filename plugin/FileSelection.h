// The file choice of the load and save commands.
#pragma once

#include <cstddef>
#include <cstdint>

class AudioEffectX;
struct VstFileSelect;

// [UI thread] Asks the user for a WAV file to load (or to save to). Returns false on cancel;
// otherwise path holds the chosen full path. Waits on the calling thread while the user chooses.
// The host's own selector asks where the host offers one; elsewhere (most Linux hosts) the system
// dialog set below asks, and without one nothing is chosen.
bool runFileSelector(AudioEffectX* effect, bool load, char* path, size_t pathSize);

// The system's open and save dialogs, asked when the host has no selector: fills the request's
// returnPath and returns the number of paths chosen (0 on cancel). The effect links no GUI
// toolkit; the code that gives it its window (plugin/EffectEditor.cpp) sets the toolkit's dialog.
using SystemFileDialog = int32_t (*)(AudioEffectX* effect, VstFileSelect* request);
// [any thread] null: no system dialog.
void setSystemFileDialog(SystemFileDialog dialog);
