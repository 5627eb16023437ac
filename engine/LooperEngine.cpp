// Construction and buffers, and what a parameter write means for the loop.
#include <cmath>
#include "engine/LooperEngine.h"

#include <algorithm>
#include <new>

#include "engine/DefaultParameters.h"
#include "engine/NoiseTables.h"
#include "engine/ParameterRules.h"
#include "memory/SampleBuffers.h"

namespace {

// Keeps a value within 0..1, so a "Bars" write of 2 counts as 1 and gives 128 beats.
float limitUnit(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

LooperEngine::LooperEngine(EngineHost& engineHost, double rate) : host(engineHost) {
  lowPassLeft.setCutoff(1.0f);
  lowPassRight.setCutoff(1.0f);
  sampleRate = rate;
  bpm = 100.0;
  loopSize = 88200;
  // At 44100 Hz this is trunc(689.06) = 689 frames, the same as LoopState's default.
  fadeLength = static_cast<uint32_t>(sampleRate / 64.0);
  catchUpFade = fadeLength;
  timeInfo.sampleRate = sampleRate;
  timeInfo.timeSigNumerator = 4;
  timeInfo.timeSigDenominator = 4;

  const NoiseTables& tables = sharedNoiseTables();
  denormalTable = tables.denormal;
  noiseTable = tables.noise;
  // On failure the default program is never applied and buffer[0] stays null, which isComplete()
  // reports.
  if (!allocateBuffers(sampleRate)) return;  // incomplete: see isComplete()

  applyProgram(kDefaultParameterValues);
  isRecording = 0;
  resetLoop(1);
}

LooperEngine::~LooperEngine() {
  freeBuffers();
  delete[] beatSample[0];
  delete[] beatSample[1];
}

// All six buffers are had before any old one is freed, so a failure leaves the old buffers and
// lengths as they were. At 44100 Hz each loop buffer holds 2,646,000 frames and each capture
// buffer 88,200.
bool LooperEngine::allocateBuffers(double rate) {
  auto length = static_cast<uint32_t>(rate * 60.0);
  auto capture = static_cast<uint32_t>(rate * 2.0);
  float* fresh[6] = {};
  const uint32_t lengths[6] = {length, length, length, length, capture, capture};
  for (int i = 0; i < 6; ++i) {
    fresh[i] = newZeroedSamples(lengths[i]);
    if (!fresh[i]) {
      for (float* p : fresh) delete[] p;
      return false;
    }
  }
  freeBuffers();
  buffer[0] = fresh[0];
  prebuffer[0] = fresh[1];
  buffer[1] = fresh[2];
  prebuffer[1] = fresh[3];
  captureBuffer[0] = fresh[4];
  captureBuffer[1] = fresh[5];
  bufferLength = length;
  captureLength = capture;
  writtenExtent = 0;
  return true;
}

void LooperEngine::freeBuffers() {
  for (float** p : {&buffer[0], &buffer[1], &prebuffer[0], &prebuffer[1], &captureBuffer[0],
                    &captureBuffer[1]}) {
    delete[] *p;
    *p = nullptr;
  }
  // The lengths go to 0 with the pointers, so nothing bounded by them reaches a freed buffer.
  bufferLength = captureLength = 0;
}

// Marking the settings stale makes the next block read the new value.
void LooperEngine::storeParam(int32_t index, float value) {
  values[index] = value;
  settingsStale = true;
  host.parameterStored(index, value);
}

void LooperEngine::applyProgram(const float (&record)[kNumParameters]) {
  // The whole record first (it holds values as they were stored), so that no write below is
  // decided by a value of the program before.
  for (int32_t index = 0; index < kNumParameters; ++index) {
    // A non-finite value keeps the previous program's value, since setParameter ignores it as
    // well.
    if (std::isfinite(record[index])) values[index] = record[index];
  }
  settingsStale = true;
  for (int32_t index : kParameterApplyOrder) setParameter(index, record[index]);
}

void LooperEngine::writeParameter(int32_t index, float value, bool automate) {
  setParameter(index, value);
  host.parameterWritten(index, value);
  if (automate) host.automate(index, value);
}

void LooperEngine::setParameter(int32_t index, float v) {
  if (!std::isfinite(v)) return;
  // A write that keptWrite does not store still reaches the switch below; only "Bars" and "Length
  // of a beat" act only on stored values.
  const KeptWrite kept = keptWrite(index, v, recordMode());
  if (kept.stored) {
    values[index] = kept.value;
    settingsStale = true;
  }
  switch (index) {
    case kBars:
      // In "Endpoints" before the loop runs, the value is kept but the beats and loop length stay
      // as they are.
      if (!kept.stored || (recordMode() == kModeEndpoints && !loopRunning)) return;
      beats = 1 + static_cast<uint32_t>(127.0 * static_cast<double>(limitUnit(v)));
      recomputeLoopSize();
      return;
    case kLengthOfBeat:
      if (!kept.stored) return;
      // Values in 0..1 map to 50..300 bpm (the default 0.21 gives 102.5); a value above 1 is read
      // as bpm itself, capped at 300.
      bpm = v > 1.0f ? std::min(static_cast<double>(v), 300.0) : static_cast<double>(v) * 250.0 + 50.0;
      recomputeLoopSize();
      return;
    case kRecord: recordPress(v); return;
    case kReset:
      // A debounce of 1/8 s (5512.5 samples at 44100 Hz); the unsigned difference stays right when
      // TIME wraps.
      if (v > 0.0f && static_cast<double>(TIME - lastResetPress) > sampleRate / 8.0) resetCommand();
      return;
    case kPlay:
      if (v > 0.0f) playCommand();
      return;
    case kPause:
      // Releasing pause plays the loop from its start when the player asked for that; the host
      // records this press.
      if (v == 0.0f && param(kUnpauseIsPlay) == 1.0f) writeParameter(kPlay, 1.0f, true);
      return;
    case kFadeTime:
      fadeLength = fadeLengthOf(v, sampleRate);
      catchUpFade = fadeLength;
      return;
    case kLowPassFreq:
      // Above 1 the filter would amplify its own output without bound.
      lowPassLeft.setCutoff(limitUnit(v));
      lowPassRight.setCutoff(limitUnit(v));
      return;
    case kRecordMode:
      // Any change of record mode ends a take. "Endpoints" also resets the loop fully and stamps a
      // reset press, so a reset within the next 1/8 s is ignored.
      isRecording = 0;
      if (recordMode() == kModeEndpoints) {
        resetLoop(1);
        lastResetPress = TIME;
      }
      return;
    case kTapCommand: tap(v); return;
    default: return;
  }
}
