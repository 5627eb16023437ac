/*
 * Returns the handle given to tapirSetModuleHandle. Otherwise it looks up the module that contains
 * tapirModuleHandle's own address and stores the result; a failed lookup stores null, so the next
 * call tries again.
 */
#include "gui/platform/win32/ModuleHandle.h"

#include <windows.h>

#include <atomic>

namespace {
std::atomic<void*> recorded{nullptr};
}

void tapirSetModuleHandle(void* instance) { recorded.store(instance); }

void* tapirModuleHandle() {
  if (void* h = recorded.load()) return h;
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&tapirModuleHandle), &module);
  recorded.store(module);
  return module;
}
