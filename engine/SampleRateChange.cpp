// A change of sample rate: new buffers, and the looper either started empty or carried over with
// its audio converted by the caller (the engine converts nothing itself).
#include <algorithm>
#include <cmath>

#include "engine/LooperEngine.h"
#include "memory/SampleBuffers.h"

LooperEngine::HeldAudio LooperEngine::heldAudio() const {
  HeldAudio held;
  held.held = loopRunning || isRecording || recordWaiting != 0;
  if (!held.held) return held;
  held.loopClosed = loopRunning && !firstPass;
  if (held.loopClosed) {
    // The loop and the take it is still to receive, both as long as the loop.
    held.loopFrames = held.takeFrames = std::min(loopSize, bufferLength);
  } else if (isRecording || loopRunning) {
    // The first take, open: it lies before the record head (the late start's catch-up included);
    // the loop buffer is silent under it and what lies ahead is erased as the head comes.
    held.takeFrames = std::min(preCursor, bufferLength);
  }
  // A press waiting for its beat holds no audio yet, but the late start may still need the input
  // kept since the last beat, and a take in its catch-up the part it has not yet copied.
  if (recordMode() != kModeEndpoints) held.captureFrames = std::min(captureLength, captureIndex + catchUpCount);
  return held;
}

bool LooperEngine::setSampleRate(double rate, AudioCarrier* carrier) {
  const LoopState before = *this;  // its buffer pointers are freed below: only its counts are read
  const HeldAudio held = carrier != nullptr ? heldAudio() : HeldAudio{};
  if (!held.held) carrier = nullptr;
  const auto length = static_cast<uint32_t>(rate * 60.0);
  const auto capture = static_cast<uint32_t>(rate * 2.0);
  uint32_t loopFrames = 0, takeFrames = 0, captureFrames = 0;
  // The first pair: failing, nothing has changed. Keep working at the old rate rather than
  // without buffers.
  if (!replacePair(buffer, length, held.loopFrames, true, carrier, loopFrames)) return false;
  const bool complete = replacePair(prebuffer, length, held.takeFrames, held.loopClosed, carrier, takeFrames) &&
                        replacePair(captureBuffer, capture, held.captureFrames, false, carrier, captureFrames);
  bufferLength = length;
  captureLength = capture;
  if (!complete) {  // out of memory with the old buffers gone: incomplete, see isComplete()
    freeBuffers();
    return false;
  }
  sampleRate = rate;
  timeInfo.sampleRate = rate;
  fadeLength = fadeLengthOf(param(kFadeTime), rate);
  catchUpFade = fadeLength;
  writtenExtent = std::max(loopFrames, takeFrames);
  if (carrier != nullptr) {
    carryAcrossRates(before, loopFrames);
    return true;
  }
  recomputeLoopSize();
  resetLoop(1);
  loopCursor = cursor = preCursor = 0;  // the old positions are meaningless in new buffers
  captureIndex = 0;
  return true;
}

namespace {

// Both channels of `frames` samples of 0.0f, or none.
bool newZeroedPair(float* (&pair)[2], uint32_t frames) {
  pair[0] = newZeroedSamples(frames);
  pair[1] = pair[0] ? newZeroedSamples(frames) : nullptr;
  if (pair[1]) return true;
  delete[] pair[0];
  pair[0] = nullptr;
  return false;
}

}  // namespace

bool LooperEngine::replacePair(float** pair, uint32_t length, uint32_t frames, bool isLoop,
                               AudioCarrier* carrier, uint32_t& carried) {
  float* fresh[2] = {nullptr, nullptr};
  carried = 0;
  if (!newZeroedPair(fresh, length)) {
    // Only a later pair gets a second chance, without its audio: its old pair is freed first.
    if (pair == buffer) return false;
    for (int c = 0; c < 2; ++c) {
      delete[] pair[c];
      pair[c] = nullptr;
    }
    if (!newZeroedPair(fresh, length)) return false;
  }
  if (carrier != nullptr && frames > 0 && pair[0] && pair[1]) {
    carried = std::min(carrier->carry(pair, frames, isLoop, fresh, length), length);
    if (carried == 0 && pair == buffer) {
      // Not convertible: the loop as it was, sample for sample, rather than no loop.
      carried = std::min(frames, length);
      for (int c = 0; c < 2; ++c) std::copy_n(pair[c], carried, fresh[c]);
    } else if (carried == 0) {
      for (int c = 0; c < 2; ++c) std::fill_n(fresh[c], length, 0.0f);  // dropped: silent
    }
  }
  for (int c = 0; c < 2; ++c) {
    delete[] pair[c];
    pair[c] = fresh[c];
  }
  return true;
}

// Everything but the buffers, the rate and the fade length stays as it was: the flags of the take,
// the press and the loop, the directions, the beats and the tempo. What counts frames is moved to
// the same moment at the new rate.
void LooperEngine::carryAcrossRates(const LoopState& before, uint32_t loopFrames) {
  const double ratio = sampleRate / before.sampleRate;
  const auto at = [ratio](uint32_t frames) {
    const double moved = std::round(static_cast<double>(frames) * ratio);
    return moved >= 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(moved);
  };
  if (loopRunning && !firstPass) {
    // A closed loop keeps its converted length: its beats and tempo stand, the length they give at
    // the new rate being within a frame of it.
    loopSize = loopFrames > 0 ? loopFrames : limitLoopSize(at(before.loopSize));
  } else if (recordMode() == kModeEndpoints && !loopRunning) {
    loopSize = limitLoopSize(std::trunc(sampleRate * 59.0));  // the take's room, as its press set it
  } else {
    recomputeLoopSize();  // the beats the open take or the waiting press has, at the new rate
  }
  loopCursor = at(before.loopCursor) % loopSize;
  cursor = at(before.cursor) % loopSize;
  preCursor = at(before.preCursor) % loopSize;

  recordFadeIn = std::min(at(before.recordFadeIn), fadeLength);
  recordFadeOut = std::min(at(before.recordFadeOut), fadeLength);
  fadeLoop = std::min(at(before.fadeLoop), fadeLength);
  captureIndex = std::min(at(before.captureIndex), captureLength);
  catchUpIndex = at(before.catchUpIndex);
  catchUpCount = at(before.catchUpCount);
  catchUpFade = std::min(at(before.catchUpFade), fadeLength);
}
