// Loading a VST 2 library and calling its entry point: the only platform-specific part of the host.
#pragma once

#include <string>

#include "vst/VstAbi.h"

namespace host {

class PluginLibrary {
 public:
  PluginLibrary() = default;
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;
  ~PluginLibrary();

  // Opens the library and finds its entry point ("VSTPluginMain", else "main"). On failure returns
  // false and says why in `error` in words a person can act on.
  bool load(const std::string& path, std::string& error);

  // Calls the entry point with the host's callback and checks the record it returns. Returns null
  // (with the reason in `error`) when the entry point gives no record or one without the magic.
  AEffect* createEffect(audioMasterCallback callback, std::string& error);

  const std::string& entryName() const { return entry; }

 private:
  void* handle = nullptr;
  VstPluginMainProc mainProc = nullptr;
  std::string entry;
};

}  // namespace host
