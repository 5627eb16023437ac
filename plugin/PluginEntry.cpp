// The library's entry points. Filled in with the effect.
#include "vst/VstAbi.h"
extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback) { return nullptr; }
