// The looper's state: heads, sizes, flags, countdowns and buffers. Owned by the thread that owns the
// engine (see engine/LooperEngine.h); other threads read it only through what the processor
// publishes.
#pragma once

#include <cstdint>

#include "engine/TimeLine.h"

struct LoopState {
  // Time line and positions (samples at sampleRate).
  uint32_t TIME = 0;
  double sampleRate = 44100.0;
  double bpm = 100.0;
  uint32_t beats = 8;
  uint32_t loopSize = 88200;
  uint32_t loopCursor = 0;
  uint32_t cursor = 0;
  uint32_t preCursor = 0;
  int32_t bufferDirection = 1;
  int32_t preBufferDirection = 1;
  int32_t beatOffset = 0;

  // Recording state.
  int32_t isRecording = 0;
  int32_t loopRunning = 0;
  int32_t firstPass = 1;
  int32_t useBuffer = 0;
  int32_t usePreBuffer = 0;
  int32_t recordWaiting = 0;
  int32_t resetWaiting = 0;
  int32_t skipThisPass = 0;
  int32_t recordNextToo = 0;
  uint32_t lastRecordPress = 0;
  uint32_t lastResetPress = 0;

  // Fades and the late-start capture.
  uint32_t fadeLength = 689;
  uint32_t recordFadeIn = 0;
  uint32_t recordFadeOut = 0;
  uint32_t fadeLoop = 0;
  uint32_t captureIndex = 0;
  uint32_t catchUpCount = 0;
  uint32_t catchUpIndex = 0;
  uint32_t catchUpFade = 689;

  // Metering and metronome.
  float peakLevel = 0.0f;
  uint32_t lastMetTime = 0;
  int32_t metBlink = 0;
  uint32_t metsize = 0;
  uint32_t metPos = 0;
  // Channel and note of the sounding click, so that its note-off reaches the same key.
  int32_t metNoteChannel = 0;
  int32_t metNoteNumber = 0;
  int32_t metNoteSounding = 0;  // a click's note-on was sent and its note-off is still to come

  // Tap tempo: tapTimes[1..tapCount] hold the taps of the running sequence.
  static constexpr int32_t kTapTimesSize = 11;
  int32_t tapCount = 0;
  uint32_t tapTimes[kTapTimesSize] = {};

  // Noise.
  uint32_t noisePos = 0;

  // Buffers (per channel: 0 left, 1 right). Lengths follow sampleRate.
  uint32_t bufferLength = 0;   // trunc(sampleRate · 60)
  uint32_t captureLength = 0;  // trunc(sampleRate · 2)
  float* buffer[2] = {nullptr, nullptr};
  float* prebuffer[2] = {nullptr, nullptr};
  float* captureBuffer[2] = {nullptr, nullptr};
  float* beatSample[2] = {nullptr, nullptr};
  // From this frame on, buffer and prebuffer hold nothing but 0.0f. The pass only ever widens it
  // (to the loop's length and the heads it runs with), so it may be larger than what was really
  // written but never smaller; a load that reuses old buffers clears only the frames below it.
  uint32_t writtenExtent = 0;
  const float* denormalTable = nullptr;  // shared by every instance of the process
  const float* noiseTable = nullptr;

  // The looper's own time line, sent to the host in the modes where the looper is tempo master.
  TimeLine timeInfo{};
};
