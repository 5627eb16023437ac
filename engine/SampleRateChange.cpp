// A change of sample rate: new buffers, and the looper either started empty or carried over with
// its audio converted by the caller (the engine converts nothing itself).
#include <algorithm>
#include <cmath>

#include "engine/LooperEngine.h"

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

bool LooperEngine::setSampleRate(double rate, const CarriedAudio* carried) {
  const LoopState before = *this;  // its buffer pointers are freed below: only its counts are read
  if (!allocateBuffers(rate)) return false;  // keep working at the old rate rather than without buffers
  sampleRate = rate;
  timeInfo.sampleRate = rate;
  fadeLength = 1 + static_cast<uint32_t>(std::clamp(static_cast<double>(param(kFadeTime)), 0.0, 1.0) *
                                         rate / 8.0);
  catchUpFade = fadeLength;
  if (carried != nullptr) {
    carryAcrossRates(before, *carried);
    return true;
  }
  recomputeLoopSize();
  resetLoop(1);
  loopCursor = cursor = preCursor = 0;  // the old positions are meaningless in new buffers
  captureIndex = 0;
  return true;
}

namespace {

// Copies a region into buffers of `room` frames that hold silence; answers the frames put there.
uint32_t putRegion(float* const* into, uint32_t room, const LooperEngine::AudioRegion& region) {
  if (!region.channel[0] || !region.channel[1] || !into[0] || !into[1]) return 0;
  const uint32_t frames = std::min(region.frames, room);
  for (int c = 0; c < 2; ++c) std::copy_n(region.channel[c], frames, into[c]);
  return frames;
}

}  // namespace

// Everything but the buffers, the rate and the fade length stays as it was: the flags of the take,
// the press and the loop, the directions, the beats and the tempo. What counts frames is moved to
// the same moment at the new rate.
void LooperEngine::carryAcrossRates(const LoopState& before, const CarriedAudio& carried) {
  const double ratio = sampleRate / before.sampleRate;
  const auto at = [ratio](uint32_t frames) {
    const double moved = std::round(static_cast<double>(frames) * ratio);
    return moved >= 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(moved);
  };
  const uint32_t loopFrames = putRegion(buffer, bufferLength, carried.loop);
  const uint32_t takeFrames = putRegion(prebuffer, bufferLength, carried.take);
  putRegion(captureBuffer, captureLength, carried.capture);
  writtenExtent = std::max(loopFrames, takeFrames);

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
