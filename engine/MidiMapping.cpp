#include "engine/MidiMapping.h"

#include "engine/LooperEngine.h"

float programChangeBarsValue(int32_t programNumber) {
  const int32_t beats = programNumber < 1 ? 1 : (programNumber > 127 ? 127 : programNumber);
  // The middle of the value range that "Bars" reads as `beats`: 1 + trunc(127·v) == beats.
  return (static_cast<float>(beats) - 0.5f) / 127.0f;
}

namespace {

// What the mapping asks of the engine.
struct EngineAsMidiTarget {
  LooperEngine& engine;
  void tap() { engine.tap(1.0f); }
  void recordPress() { engine.recordPress(1.0f); }
  void write(int32_t index, float value, bool automate) { engine.writeParameter(index, value, automate); }
  void resetAtNextBeat() { engine.resetWaiting = 1; }
  float param(int32_t index) const { return engine.param(index); }
};

}  // namespace

void LooperEngine::receiveMidi(const MidiMessage& message) {
  EngineAsMidiTarget target{*this};
  handleMidiMessage(target, message);
}
