// The library's entry points: the host calls VSTPluginMain (or, in older hosts, main) once per
// instance and drives the returned effect record from then on.
#include <new>

#include "plugin/EffectEditor.h"
#include "plugin/LooperEffect.h"
#include "gui/platform/ModuleHandle.h"

#if defined(_WIN32)
#include <windows.h>
#define TAPIR_EXPORT extern "C" __declspec(dllexport)
#else
#define TAPIR_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// [life cycle]
TAPIR_EXPORT AEffect* VSTPluginMain(audioMasterCallback audioMaster) {
  if (!audioMaster || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
  try {
    auto* effect = new (std::nothrow) LooperEffect(audioMaster);
    if (!effect) return nullptr;
    if (!effect->isComplete()) {  // the buffers could not be allocated
      delete effect;
      return nullptr;
    }
    attachEditor(*effect);  // without memory for it, the effect runs without a window
    return effect->getAeffect();
  } catch (...) {
    return nullptr;
  }
}

#if defined(_WIN32)
// "main" is an alias of VSTPluginMain in the module definition file.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD, LPVOID) {
  setPluginModuleHandle(instance);
  return TRUE;
}
#else
// The old entry-point name, under which hosts still look first; a C++ function cannot be called
// main and return a pointer, so the symbol gets the name through the assembler.
TAPIR_EXPORT AEffect* tapirLegacyMain(audioMasterCallback audioMaster) __asm__("main");
AEffect* tapirLegacyMain(audioMasterCallback audioMaster) { return VSTPluginMain(audioMaster); }
#endif
