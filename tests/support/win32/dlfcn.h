// dlopen, dlsym, dlclose and dlerror on Windows' LoadLibrary, so that the tests that load the
// plug-in library as a host does run unchanged in the Windows builds. Only what those tests use;
// this folder is on the include path of the Windows test programs alone.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <cstring>

#define RTLD_LAZY 0x1
#define RTLD_NOW 0x2
#define RTLD_LOCAL 0x0
#define RTLD_GLOBAL 0x100

namespace tapir_dlfcn {
inline char lastError[128] = {0};
inline void remember(const char* what) {
  std::snprintf(lastError, sizeof(lastError), "%s failed (Windows error %lu)", what,
                static_cast<unsigned long>(GetLastError()));
}
}  // namespace tapir_dlfcn

inline void* dlopen(const char* path, int /*mode*/) {
  HMODULE module = LoadLibraryA(path);
  if (!module) tapir_dlfcn::remember("LoadLibrary");
  return reinterpret_cast<void*>(module);
}

inline void* dlsym(void* handle, const char* name) {
  FARPROC procedure = GetProcAddress(static_cast<HMODULE>(handle), name);
  if (!procedure) tapir_dlfcn::remember("GetProcAddress");
  void* address = nullptr;
  static_assert(sizeof(address) == sizeof(procedure));
  std::memcpy(&address, &procedure, sizeof(address));
  return address;
}

inline int dlclose(void* handle) { return FreeLibrary(static_cast<HMODULE>(handle)) ? 0 : -1; }

// The last failure, once, as dlerror does; null when there was none.
inline char* dlerror() {
  static char reported[sizeof(tapir_dlfcn::lastError)];
  if (!tapir_dlfcn::lastError[0]) return nullptr;
  std::memcpy(reported, tapir_dlfcn::lastError, sizeof(reported));
  tapir_dlfcn::lastError[0] = 0;
  return reported;
}
