/*
 * Widens the base dispatcher with the later opcodes: events, automation, indexed program names,
 * names and versions, capabilities and key presses. Any other opcode falls through to AudioEffect.
 * It also wraps the host queries for time, event output and capabilities in callHost.
 */
#include "vst/AudioEffectX.h"

#include <cstring>

#include "vst/AEffEditor.h"
#include "vst/VstStrings.h"

AudioEffectX::AudioEffectX(audioMasterCallback master, int32_t programs, int32_t params)
    : AudioEffect(master, programs, params) {}


intptr_t AudioEffectX::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  switch (opcode) {
    case effProcessEvents: return processEvents(static_cast<VstEvents*>(ptr));
    // Every parameter index in range may be automated.
    case effCanBeAutomated: return (index >= 0 && index < numParams) ? 1 : 0;
    case effGetProgramNameIndexed:
      return copyTextToHost(ptr, kTapirMaxProgramNameLength, [&](char* t) {
        return getProgramNameIndexed(static_cast<int32_t>(value), index, t);
      });
    case effGetPlugCategory: return getPlugCategory();
    case effGetEffectName:
      // The host's name buffers are one byte shorter than the text bound passed here, which leaves
      // room for the terminator.
      return copyTextToHost(ptr, kVstMaxEffectNameLen - 1, [&](char* t) { return getEffectName(t); });
    case effGetVendorString:
      return copyTextToHost(ptr, kVstMaxVendorStrLen - 1, [&](char* t) { return getVendorString(t); });
    case effGetProductString:
      return copyTextToHost(ptr, kVstMaxProductStrLen - 1, [&](char* t) { return getProductString(t); });
    case effGetVendorVersion: return getVendorVersion();
    case effCanDo: return ptr ? canDo(static_cast<char*>(ptr)) : 0;
    case effGetVstVersion: return kVstVersion;
    case effEditKeyDown:
    case effEditKeyUp: {
      if (!editor) return 0;
      // The modifier comes as a float; one that is no byte (NaN, negative, huge) means none.
      const bool modifierIsByte = opt >= 0.0f && opt < 256.0f;
      // Example: opt 2.0 gives modifier 2, while opt 300 or NaN gives 0. The key code is index and
      // the character is value's low byte.
      VstKeyCode key{index, static_cast<unsigned char>(value),
                     static_cast<unsigned char>(modifierIsByte ? opt : 0.0f)};
      return (opcode == effEditKeyDown ? editor->onKeyDown(key) : editor->onKeyUp(key)) ? 1 : 0;
    }
    default: return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
  }
}

VstTimeInfo* AudioEffectX::getTimeInfo(int32_t filter) {
  // The host's answer is read as an address; it is null when the host has no time to give, or when
  // there is no host callback.
  return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

bool AudioEffectX::sendVstEventsToHost(VstEvents* events) {
  // Only an answer of exactly 1 counts as success, here and in canHostDo.
  return callHost(audioMasterProcessEvents, 0, 0, events) == 1;
}

bool AudioEffectX::canHostDo(const char* text) {
  return callHost(audioMasterCanDo, 0, 0, const_cast<char*>(text)) == 1;
}
