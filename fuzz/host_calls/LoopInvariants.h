// The bounds the loop state keeps whatever a host does: checked by the host-call fuzzer and the
// stress test after every block.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/NoiseTables.h"
#include "engine/LooperEngine.h"

// [audio] What is wrong with the loop state, or "" when nothing is. `headsMoved`: the last
// block ran the looper over at least one sample, so every head has stepped inside the loop.
inline std::string loopStateFault(const LooperEngine& fx, bool headsMoved) {
  auto fault = [](const char* what, double value) {
    return std::string(what) + " (" + std::to_string(value) + ")";
  };
  if (fx.loopSize < 1 || fx.loopSize > fx.bufferLength) return fault("loopSize outside 1..bufferLength", fx.loopSize);
  if (fx.cursor >= fx.bufferLength) return fault("cursor outside the buffer", fx.cursor);
  if (fx.preCursor >= fx.bufferLength) return fault("preCursor outside the buffer", fx.preCursor);
  if (headsMoved) {
    if (fx.loopCursor >= fx.loopSize) return fault("loopCursor not below loopSize", fx.loopCursor);
    if (fx.cursor >= fx.loopSize) return fault("cursor not below loopSize", fx.cursor);
    if (fx.preCursor >= fx.loopSize) return fault("preCursor not below loopSize", fx.preCursor);
  }
  if (fx.beats < 1) return fault("beats below 1", fx.beats);
  if (fx.fadeLength < 1) return fault("fadeLength below 1", fx.fadeLength);
  if (fx.recordWaiting < 0 || fx.recordWaiting > 4) return fault("recordWaiting outside 0..4", fx.recordWaiting);
  if (fx.resetWaiting < 0 || fx.resetWaiting > 1) return fault("resetWaiting not a flag", fx.resetWaiting);
  if (fx.noisePos >= NoiseTables::kSize) return fault("noisePos outside the tables", fx.noisePos);
  if (fx.captureIndex > fx.captureLength) return fault("captureIndex past the capture", fx.captureIndex);
  if (fx.tapCount < 0 || fx.tapCount >= LoopState::kTapTimesSize) return fault("tapCount outside the list", fx.tapCount);
  if (!std::isfinite(fx.bpm) || fx.bpm <= 0.0) return fault("bpm not a tempo", fx.bpm);
  return "";
}

// Whether the next block runs the looper rather than passing the input through.
inline bool looperRuns(const LooperEngine& fx) {
  return fx.param(kPause) <= 0.5f &&
         !(fx.recordMode() == kModeEndpoints && !fx.isRecording && !fx.loopRunning);
}
