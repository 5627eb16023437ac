// Where our own library lies, so that files shipped beside it (the click sound) are found whatever
// the library is called and wherever the host loaded it from.
#pragma once

#include <string>

// [not audio] The folder of the library (or program) this code is linked
// into, ending in its path separator; empty when the system does not tell. On Windows the library
// is the module whose handle DllMain kept (gui/platform/ModuleHandle.h), else the one holding this code;
// elsewhere the system maps an address inside the library back to its file.
std::string pluginModuleDirectory();

// The click sound's file name, looked for in pluginModuleDirectory().
inline constexpr const char* kBeatSampleFileName = "tapirbeat.wav";
