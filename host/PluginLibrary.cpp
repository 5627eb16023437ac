/*
 * Opens a shared library through the platform loader (LoadLibraryW and GetProcAddress on Windows,
 * dlopen and dlsym elsewhere), looks up its VST 2 entry point, and calls that entry point to get
 * the plug-in's AEffect record. load has to succeed before createEffect can do anything: until
 * then mainProc is null and createEffect answers "no plug-in loaded". The library handle lives as
 * long as the PluginLibrary and is closed by its destructor. Every failure is returned as a
 * sentence in `error`, never thrown.
 */
#include "host/PluginLibrary.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace host {
namespace {

#if defined(_WIN32)
// Builds the text from GetLastError, so it has to be called right after the failing Windows call.
// Trailing newlines, carriage returns and spaces are cut off, and when FormatMessage finds no text
// the numeric code is given instead.
std::string lastSystemError() {
  DWORD code = GetLastError();
  char text[512] = {};
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                           text, sizeof text - 1, nullptr);
  while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == ' ')) text[--n] = '\0';
  return n ? std::string(text) : "system error " + std::to_string(code);
}

void* openLibrary(const std::filesystem::path& path) {
  return reinterpret_cast<void*>(LoadLibraryW(path.wstring().c_str()));
}
void* findSymbol(void* handle, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void closeLibrary(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
#else
std::string lastSystemError() {
  // dlerror reports the most recent dl failure and then clears it, so it is read straight after
  // the failing dlopen.
  const char* text = dlerror();
  return text ? text : "unknown error";
}

// Kept mapped after close (as for LV2 plug-ins): what the library's own dependencies allocate
// once per process then stays reachable instead of being reported as leaked at exit.
void* openLibrary(const std::filesystem::path& path) {
  // RTLD_NOW resolves every undefined symbol at open time, so a library with a missing dependency
  // fails here with a message. RTLD_LOCAL keeps its symbols from satisfying libraries loaded after
  // it.
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
}
void* findSymbol(void* handle, const char* name) { return dlsym(handle, name); }
void closeLibrary(void* handle) { dlclose(handle); }
#endif

}  // namespace

PluginLibrary::~PluginLibrary() {
  if (handle) closeLibrary(handle);
}

bool PluginLibrary::load(const std::string& path, std::string& error) {
  std::error_code ec;
  std::filesystem::path file(path);
  // Because ec is passed, a filesystem error makes exists return false instead of throwing, and it
  // is reported as "no such file".
  if (!std::filesystem::exists(file, ec)) {
    error = path + ": no such file";
    return false;
  }
  if (std::filesystem::is_directory(file, ec)) {
    error = path + ": is a folder, not a plug-in library";
    return false;
  }
  // An absolute path keeps the loader from searching its library path for a bare file name.
  handle = openLibrary(std::filesystem::absolute(file, ec));
  if (!handle) {
    error = path + ": not a loadable library (" + lastSystemError() + ")";
    return false;
  }
  // VSTPluginMain is tried first and "main" only when it is absent. entry keeps the name that
  // matched, for entryName and for createEffect's messages.
  for (const char* name : {"VSTPluginMain", "main"}) {
    if (void* symbol = findSymbol(handle, name)) {
      mainProc = reinterpret_cast<VstPluginMainProc>(symbol);
      entry = name;
      return true;
    }
  }
  error = path + ": a library, but not a VST 2 plug-in (no VSTPluginMain or main entry point)";
  return false;
}

AEffect* PluginLibrary::createEffect(audioMasterCallback callback, std::string& error) {
  if (!mainProc) {
    error = "no plug-in loaded";
    return nullptr;
  }
  AEffect* effect = mainProc(callback);
  if (!effect) {
    error = "the plug-in's entry point " + entry + " returned no effect (it refused to start)";
    return nullptr;
  }
  // The magic is checked before any other field of the record is trusted, dispatcher included.
  if (effect->magic != kEffectMagic) {
    char text[96];
    std::snprintf(text, sizeof text, "the plug-in's entry point returned a record with a bad magic (0x%08x)",
                  static_cast<unsigned>(effect->magic));
    error = text;
    return nullptr;
  }
  if (!effect->dispatcher) {
    error = "the plug-in's effect record has no dispatcher";
    return nullptr;
  }
  return effect;
}

}  // namespace host
