/*
 * Keeps one process-wide handle in an atomic, so any thread reads what was stored.
 */
#include "vst/ModuleHandle.h"

#include <atomic>

namespace {
std::atomic<void*> moduleHandle{nullptr};
}

void setPluginModuleHandle(void* handle) { moduleHandle.store(handle); }
void* pluginModuleHandle() { return moduleHandle.load(); }
