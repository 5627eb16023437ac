#include "gui/platform/ModuleHandle.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <atomic>

namespace {
std::atomic<void*> moduleHandle{nullptr};

#ifdef _WIN32
// The module that this code is linked into: the DLL in a host, the program in a test.
void* moduleHoldingThisCode() {
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCSTR>(&moduleHoldingThisCode), &module)) {
    return nullptr;
  }
  return module;
}
#endif
}  // namespace

void setPluginModuleHandle(void* handle) { moduleHandle.store(handle); }

void* pluginModuleHandle() {
  if (void* handle = moduleHandle.load()) return handle;
#ifdef _WIN32
  void* found = moduleHoldingThisCode();
  // A handle that DllMain recorded meanwhile stays; otherwise the found one is kept for next time.
  void* expected = nullptr;
  return moduleHandle.compare_exchange_strong(expected, found) ? found : expected;
#else
  return nullptr;
#endif
}
