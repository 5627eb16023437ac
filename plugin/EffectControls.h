// The VST 2 effect as the editor's controls see it: every call forwards to the effect, and writes
// go through setParameterAutomated so that the host records them.
#pragma once

#include "editor/LooperControls.h"

class LooperEffect;

class EffectControls : public LooperControls {
 public:
  explicit EffectControls(LooperEffect& boundEffect) : effect(boundEffect) {}

  float value(int32_t index) override;                                       // [any thread]
  void displayText(int32_t index, char* text, size_t size) override;         // [any thread]
  void labelText(int32_t index, char* text, size_t size) override;           // [any thread]
  void write(int32_t index, float value) override;                           // [UI thread]
  void command(int32_t index, float value) override;                         // [UI thread]
  int32_t key(int32_t character) override;                                   // [UI thread]
  float status(int32_t readOut) override;                                    // [any thread]
  double sampleRate() override;                                              // [any thread]
  const char* fileRefusal() override;                                        // [any thread]

 private:
  LooperEffect& effect;
};

