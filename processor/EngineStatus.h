// The engine's state as other threads see it (editor, host displays).
#pragma once

#include <atomic>
#include <cstdint>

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
  std::atomic<float> loopPosition{0.0f};  // read-out 41
  std::atomic<float> beatNumber{1.0f};    // read-out 40
  std::atomic<float> peakLevel{0.0f};     // read-out 42; a read exchanges it with 0
  std::atomic<bool> peakWasRead{false};   // tells the audio thread to start a new peak
  std::atomic<int32_t> tapCount{0};
};

