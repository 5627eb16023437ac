// The engine's state as other threads see it (editor, host displays).
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/LoopPlace.h"

// Values the audio thread publishes for other threads (editor, host displays) after every block and
// after every change applied while no audio runs (see LooperProcessor::publishStatus). Relaxed atomics: each value stands alone.
struct EngineStatus {
  std::atomic<int32_t> isRecording{0};
  std::atomic<int32_t> skipThisPass{0};
  std::atomic<int32_t> recordNextToo{0};
  std::atomic<int32_t> loopRunning{0};
  std::atomic<int32_t> firstPass{1};
  std::atomic<int32_t> metBlink{0};
  std::atomic<uint32_t> beats{1};
  std::atomic<double> bpm{100.0};
  std::atomic<uint32_t> fadeLength{1};
  std::atomic<uint32_t> loopSize{1};
  // The loop's place as the engine left it (LoopPlace): readers work out read-outs 40 and 41.
  std::atomic<uint64_t> loopPlaceHeads{LoopPlace{}.packedHeads()};
  std::atomic<uint32_t> loopPlaceFlags{0};
  std::atomic<float> peakLevel{0.0f};     // read-out 42; a read exchanges it with 0
  std::atomic<bool> peakWasRead{false};   // tells the audio thread to start a new peak
  std::atomic<int32_t> tapCount{0};

  LoopPlace place() const {
    return LoopPlace::unpack(loopPlaceHeads.load(std::memory_order_relaxed),
                             loopPlaceFlags.load(std::memory_order_relaxed));
  }
  float loopPosition() const { return place().position(); }  // read-out 41
  float beatNumber() const {                                  // read-out 40
    const LoopPlace at = place();
    return at.beatNumberAt(at.position(), beats.load(std::memory_order_relaxed));
  }
};

