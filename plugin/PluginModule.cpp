#include "plugin/PluginModule.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#endif

#include "gui/platform/ModuleHandle.h"

namespace {

#ifndef _WIN32
// An object inside this library: the system maps its address back to the file it was loaded from.
const char moduleMarker = 0;
#endif

std::string folderOf(const std::string& path, const char* separators) {
  const size_t cut = path.find_last_of(separators);
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

#ifdef _WIN32
std::string moduleFileName(HMODULE module) {
  std::string name(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = GetModuleFileNameA(module, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return {};
    if (length < name.size()) return name.substr(0, length);
    name.resize(name.size() * 2);  // the name was cut: try a larger buffer
  }
}
#endif

}  // namespace

#ifdef _WIN32
std::string pluginModuleDirectory() {
  HMODULE module = static_cast<HMODULE>(pluginModuleHandle());
  if (module == nullptr) return {};
  return folderOf(moduleFileName(module), "\\/");
}
#else
std::string pluginModuleDirectory() {
  Dl_info info{};
  if (dladdr(&moduleMarker, &info) != 0 && info.dli_fname != nullptr &&
      info.dli_fname[0] == '/') {
    return folderOf(info.dli_fname, "/");
  }
  // Linked into a program, or loaded by a relative name: ask the system for a full path.
  std::string path;
  if (dladdr(&moduleMarker, &info) != 0 && info.dli_fname != nullptr && info.dli_fname[0] != '\0') {
    char resolved[PATH_MAX];
    if (realpath(info.dli_fname, resolved) != nullptr) path = resolved;
  }
  if (path.empty()) {
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) path.assign(self, static_cast<size_t>(length));
  }
  return folderOf(path, "/");
}
#endif
