/*
 * Binds a C++ effect object to the AEffect record a host calls. Each trampoline finds the object
 * through AEffect::object and forwards to a virtual method. No exception is let through: a failure
 * becomes 0, or does nothing. dispatcher maps the opcodes to the virtual life-cycle, parameter,
 * program and editor methods. effClose is the only call that ends the object's life.
 */
#include "vst/AudioEffect.h"

#include <cstring>

#include "vst/AEffEditor.h"
#include "vst/VstStrings.h"

namespace {

// A null record, or a record whose object was never set, gives null, and each trampoline then does
// nothing.
AudioEffect* effectOf(AEffect* e) { return e ? static_cast<AudioEffect*>(e->object) : nullptr; }

// The trampolines the host calls through. No exception may cross into the host.
intptr_t VSTCALLBACK dispatchTrampoline(AEffect* e, int32_t opcode, int32_t index, intptr_t value,
                                        void* ptr, float opt) {
  AudioEffect* effect = effectOf(e);
  if (!effect) return 0;
  try {
    // The object is deleted only after its own close handling has run. The record lives inside the
    // object, so the host may make no further call through it.
    if (opcode == effClose) {
      effect->dispatcher(opcode, index, value, ptr, opt);
      delete effect;
      return 1;
    }
    return effect->dispatcher(opcode, index, value, ptr, opt);
  } catch (...) {
    return 0;
  }
}

void VSTCALLBACK processTrampoline(AEffect* e, float** in, float** out, int32_t frames) {
  // A throwing process leaves the output buffers as the throw left them.
  if (AudioEffect* effect = effectOf(e)) try {
      effect->process(in, out, frames);
    } catch (...) {
    }
}

void VSTCALLBACK processReplacingTrampoline(AEffect* e, float** in, float** out, int32_t frames) {
  if (AudioEffect* effect = effectOf(e)) try {
      effect->processReplacing(in, out, frames);
    } catch (...) {
    }
}

void VSTCALLBACK setParameterTrampoline(AEffect* e, int32_t index, float value) {
  if (AudioEffect* effect = effectOf(e)) try {
      effect->setParameter(index, value);
    } catch (...) {
    }
}

float VSTCALLBACK getParameterTrampoline(AEffect* e, int32_t index) {
  if (AudioEffect* effect = effectOf(e)) try {
      return effect->getParameter(index);
    } catch (...) {
    }
  // Reached when there is no object or getParameter threw.
  return 0.0f;
}

}  // namespace

AudioEffect::AudioEffect(audioMasterCallback master, int32_t programs, int32_t params)
    : audioMaster(master), numPrograms(programs), numParams(params) {
  // Defaults: one input, two outputs and no flags. The processReplacing pointer is set, but
  // effFlagsCanReplacing stays clear until canProcessReplacing is called.
  cEffect.magic = kEffectMagic;
  cEffect.dispatcher = dispatchTrampoline;
  cEffect.process = processTrampoline;
  cEffect.setParameter = setParameterTrampoline;
  cEffect.getParameter = getParameterTrampoline;
  cEffect.numPrograms = programs;
  cEffect.numParams = params;
  cEffect.numInputs = 1;
  cEffect.numOutputs = 2;
  cEffect.ioRatio = 1.0f;
  // This is how the trampolines find this object again.
  cEffect.object = this;
  cEffect.uniqueID = vstFourCC('N', 'o', 'E', 'f');
  cEffect.version = 1;
  cEffect.processReplacing = processReplacingTrampoline;
}

AudioEffect::~AudioEffect() { delete editor; }

void AudioEffect::setEditor(AEffEditor* newEditor) {
  editor = newEditor;
  // The has-editor flag follows whether an editor is attached, and is cleared for null.
  setFlag(effFlagsHasEditor, editor != nullptr);
}

intptr_t AudioEffect::callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  // With no host callback every host query answers 0, which callers read as "no" or "none".
  if (!audioMaster) return 0;
  return audioMaster(&cEffect, opcode, index, value, ptr, opt);
}

void AudioEffect::setParameterAutomated(int32_t index, float value) {
  // The new value is stored before the host hears of it, so a host that reads it back in its
  // automate handler sees the new value.
  setParameter(index, value);
  callHost(audioMasterAutomate, index, 0, nullptr, value);
}

void AudioEffect::process(float**, float**, int32_t) {}
void AudioEffect::processReplacing(float**, float**, int32_t) {}

intptr_t AudioEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  switch (opcode) {
    case effOpen: open(); return 0;
    case effClose: close(); return 0;
    case effSetProgram:
      // Program numbers outside 0..numPrograms-1 are ignored, and the current program stays.
      if (value >= 0 && value < numPrograms) setProgram(static_cast<int32_t>(value));
      return 0;
    case effGetProgram: return getProgram();
    case effSetProgramName:
      if (ptr) setProgramName(static_cast<char*>(ptr));
      return 0;
    case effGetProgramName:
      // Each text query passes its own length bound and fills the host's buffer through the
      // matching virtual getter.
      copyTextToHost(ptr, kTapirMaxProgramNameLength, [&](char* t) { getProgramName(t); return true; });
      return 0;
    case effGetParamLabel:
      copyTextToHost(ptr, kTapirMaxParamTextLength, [&](char* t) { getParameterLabel(index, t); return true; });
      return 0;
    case effGetParamDisplay:
      copyTextToHost(ptr, kTapirMaxParamTextLength, [&](char* t) { getParameterDisplay(index, t); return true; });
      return 0;
    case effGetParamName:
      copyTextToHost(ptr, kTapirMaxParamTextLength, [&](char* t) { getParameterName(index, t); return true; });
      return 0;
    case effSetSampleRate: setSampleRate(opt); return 0;
    case effSetBlockSize: setBlockSize(static_cast<int32_t>(value)); return 0;
    case effMainsChanged:
      // Any nonzero value resumes; 0 suspends.
      if (value) resume();
      else suspend();
      return 0;
    case effEditGetRect:
      // Both an editor and a place for the rectangle pointer are needed; otherwise the answer is
      // 0.
      if (editor && ptr) return editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
      return 0;
    case effEditOpen: return editor && editor->open(ptr) ? 1 : 0;
    case effEditClose:
      if (editor) editor->close();
      return 0;
    case effEditIdle:
      if (editor) editor->idle();
      return 0;
    // Answers a fixed four-character code; unknown opcodes answer 0.
    case effIdentify: return vstFourCC('N', 'v', 'E', 'f');
    default: return 0;
  }
}
