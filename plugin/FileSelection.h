// The file choice of the load and save commands.
#pragma once

#include <cstddef>

class AudioEffectX;

// [GUI thread] Asks the user for a WAV file to load (or to save to). Returns false on cancel;
// otherwise path holds the chosen full path. Waits on the calling thread while the user chooses.
bool runFileSelector(AudioEffectX* effect, bool load, char* path, size_t pathSize);
