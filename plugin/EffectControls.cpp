#include "plugin/EffectControls.h"

#include "editor/KeyboardCommands.h"
#include "engine/ParameterIds.h"
#include "plugin/LooperEffect.h"
#include "vst/VstStrings.h"

namespace {

// The effect's text getters write into a buffer of their own size; the caller's may be smaller.
template <typename Getter>
void copyText(char* text, size_t size, Getter getter) {
  if (!text || size == 0) return;
  char scratch[256] = {};
  getter(scratch);
  scratch[sizeof scratch - 1] = '\0';
  vstStringCopy(text, scratch, size - 1);
}

}  // namespace

float EffectControls::value(int32_t index) { return effect.getParameter(index); }

void EffectControls::displayText(int32_t index, char* text, size_t size) {
  copyText(text, size, [&](char* scratch) { effect.getParameterDisplay(index, scratch); });
}

void EffectControls::labelText(int32_t index, char* text, size_t size) {
  copyText(text, size, [&](char* scratch) { effect.getParameterLabel(index, scratch); });
}

void EffectControls::write(int32_t index, float value) { effect.setParameterAutomated(index, value); }

// The commands are parameter indexes to a VST 2 effect: written like parameters, and the host is
// told of them too.
void EffectControls::command(int32_t index, float value) { effect.setParameterAutomated(index, value); }

// A key's command goes through the effect's own setParameter: the host is not told of it.
int32_t EffectControls::key(int32_t character) {
  KeyCommand command = keyCommandFor(character);
  if (command.index < 0) return -1;
  float value = command.togglesPause ? 1.0f - effect.getParameter(kPause) : command.value;
  effect.setParameter(command.index, value);
  return command.index;
}

float EffectControls::status(int32_t readOut) { return effect.getParameter(readOut); }

double EffectControls::sampleRate() { return static_cast<double>(effect.getSampleRate()); }

const char* EffectControls::fileRefusal() { return effect.processor().lastFileRefusal(); }
