// The looper's control logic: what a record press does in each situation, the reset and play
// commands, and the reset itself. The audio pass carries out the timed half of the state machine
// (engine/AudioPass.cpp: beat boundaries and loop wraps).
#include <algorithm>
#include <cmath>

#include "engine/LoopTempo.h"
#include "engine/LooperEngine.h"

namespace {

// trunc(x) as a 32-bit integer; a value that is not a number counts as 0.
int32_t truncToInt(double x) {
  if (!std::isfinite(x)) return 0;
  return static_cast<int32_t>(std::clamp(std::trunc(x), -2147483648.0, 2147483647.0));
}

// trunc(x) of a non-negative sample count.
uint32_t truncToCount(double x) {
  if (!(x > 0.0)) return 0;
  return x >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(x);
}

}  // namespace

// mode 2: a deferred reset, carried out at the next beat boundary; any other mode:
// a full reset to idle. The buffers are not cleared: with no loop running the audio pass erases
// the old loop under the heads before it could be heard.
void LooperEngine::resetLoop(int32_t mode) {
  if (mode == 2) {
    resetWaiting = 1;
    skipThisPass = 0;
    usePreBuffer = 0;
    useBuffer = 0;
    return;
  }
  beatOffset = 0;
  recordFadeOut = 0;
  recordFadeIn = 0;
  fadeLoop = 0;
  skipThisPass = 0;
  usePreBuffer = 0;
  useBuffer = 0;
  recordWaiting = 0;
  resetWaiting = 0;
  // In "Transport Lock" the heads keep their places, so the loop stays in step with the host.
  if (recordMode() != kModeTransportLock) {
    captureIndex = 0;
    loopCursor = cursor = preCursor = 0;
  }
  loopRunning = 0;
  preBufferDirection = bufferDirection = 1;
  firstPass = 1;
  isRecording = 0;
  metBlink = 0;
  storeParam(kPause, 0.0f);  // directly: no one is told
}

// A press of the record button. A press that fails the value test or comes within
// an eighth of a second of the last accepted one changes nothing.
void LooperEngine::recordPress(float value) {
  const bool settingEndpoints = recordMode() == kModeEndpoints && !loopRunning;
  // In "Endpoints" before the loop runs a value of exactly 0.5 counts as a press too.
  const bool pressed = settingEndpoints ? value >= 0.5f : value > 0.5f;
  if (!pressed) return;
  if (!(static_cast<double>(TIME - lastRecordPress) > sampleRate / 8.0)) return;

  if (settingEndpoints) setEndpoint();
  else if (isRecording) closeOrStopTake();
  else if (!loopRunning) startFirstTake();
  else startOverdub();

  lastRecordPress = TIME;
}

// "Endpoints" before the loop runs: the first press starts the take at position 0, the second
// makes the recorded length the loop and derives the tempo from it.
void LooperEngine::setEndpoint() {
  if (recordWaiting == 0) {
    resetLoop(1);
    recordWaiting = 1;
    isRecording = 1;
    recordFadeIn = fadeLength;
    useBuffer = 0;
    loopRunning = 0;
    metBlink = 0;
    loopSize = limitLoopSize(std::trunc(sampleRate * 59.0));
    return;
  }

  loopSize = limitLoopSize(static_cast<double>(cursor));
  // Halving or doubling the beats brings the tempo into 50..250 bpm; a loop shorter than one beat
  // at 250 bpm keeps one beat and the faster tempo it gives.
  const LoopTempo fitted = fitLoopTempo(loopSize, beats, sampleRate);
  beats = std::max<uint32_t>(fitted.beats, 1);
  bpm = fitted.bpm;
  announceBeats();
  writeParameter(kLengthOfBeat, static_cast<float>((bpm - 50.0) / 250.0), true);
  useBuffer = usePreBuffer = loopRunning = 1;
  if (recordWaiting == 3) isRecording = 0;  // the play command: play, do not overdub
  resetWaiting = 0;
  recordWaiting = 0;
}

// A press while recording: close the open first loop on a whole beat, or let a one-loop take run
// through the next wrap, or stop now.
void LooperEngine::closeOrStopTake() {
  if (param(kFirstLoopSetsBeats) > 0.5f && firstPass) {
    const double beatLength = beatLengthInSamples();
    // The length recorded so far, in beats (single precision).
    const float recorded = static_cast<float>(loopCursor) / static_cast<float>(loopSize) *
                           static_cast<float>(beats);
    beats = truncToCount(recorded);
    const TimeLine* hostLine = host.hostTimeLine();

    // Round up, and close at the next beat boundary. A loop closed less than half a beat in
    // is one beat long.
    if (recorded - static_cast<float>(beats) > 0.5f || beats == 0) {
      beats += 1;
      recordWaiting = recordWaiting == 3 ? 4 : 3;
      if (hostLine) beatOffset = beatOffsetFromHost(hostLine, 1);
    } else {
      // Round down and close now: the heads count the samples played past the new loop end,
      // and those samples, kept in the capture since the last beat, are added at full gain to
      // the start of the take. A head never wraps below 0.
      if (hostLine) beatOffset = beatOffsetFromHost(hostLine, 0);
      const uint32_t shift = truncToCount(static_cast<double>(beats) * beatLength);
      loopCursor -= std::min(shift, loopCursor);
      cursor -= std::min(shift, cursor);
      preCursor -= std::min(shift, preCursor);
      catchUpCount = cursor;
      catchUpIndex = 0;
      captureIndex = 0;
      catchUpFade = 0;
      skipThisPass = 0;
      loopRunning = usePreBuffer = useBuffer = 1;
      firstPass = 0;
      resetWaiting = 0;
      recordNextToo = 0;
      if (recordWaiting == 3) isRecording = 0;  // the play command: play, do not overdub
      recordWaiting = 0;
    }
    loopSize = limitLoopSize(std::trunc(static_cast<double>(beats) * beatLength));
    announceBeats();
    return;
  }

  if (param(kOneLoopRecord) > 0.5f) {
    recordNextToo = 1;
    return;
  }

  recordWaiting = 0;
  recordFadeOut = fadeLength;
  isRecording = 0;
  storeParam(kRecord, 0.0f);
  writeParameter(kRecord, 0.0f, true);  // comes back as a release and is ignored
}

// "Bars" shows the new number of beats and the host records it. The write also recomputes the loop
// length from the tempo; beats beyond what "Bars" can hold (128) stand as the engine has them.
void LooperEngine::announceBeats() {
  const uint32_t engineBeats = beats;
  const uint32_t engineLoopSize = loopSize;
  const double shown = std::min<double>(static_cast<double>(static_cast<float>(engineBeats)), 128.0);
  writeParameter(kBars, static_cast<float>((shown - 0.5) / 127.0), true);
  if (engineBeats > 128) {
    beats = engineBeats;
    loopSize = engineLoopSize;
  }
}

// The first take, in every mode but "Endpoints": it starts at the beat the time line is in when
// the press comes in the first half of that beat (the samples since the beat come from the
// capture), and at the next beat otherwise.
void LooperEngine::startFirstTake() {
  const double beatLength = beatLengthInSamples();
  firstPass = 1;
  if (param(kFirstLoopSetsBeats) > 0.5f) {
    // An open loop as long as the whole beats in one minute, until a second press closes it.
    beats = std::max<uint32_t>(truncToCount(sampleRate * 60.0 / beatLength), 1);
    loopSize = limitLoopSize(std::trunc(static_cast<double>(beats) * beatLength));
  }
  const TimeLine* hostLine = recordMode() == kModeTransportLock ? host.hostTimeLine() : nullptr;
  const uint32_t into = truncToCount(std::fmod(static_cast<double>(loopCursor), beatLength));

  if (static_cast<double>(into) > beatLength / 2.0) {
    // Wait for the next beat: the time line is moved so that it wraps there.
    const uint32_t wrapsAtNextBeat =
        truncToCount(static_cast<double>(beats - 1) * beatLength) + into;
    loopCursor = std::min(wrapsAtNextBeat, loopSize - 1);
    recordWaiting = 2;
    // The take starts at that wrap, so "One Loop Record" must let it run through it to the next
    // one, as for an overdub that starts at the wrap.
    if (param(kOneLoopRecord) > 0.5f) recordNextToo = 1;
    if (hostLine) beatOffset = beatOffsetFromHost(hostLine, 1);
  } else {
    // Start now, at the beat that just passed: the loop begins there.
    loopCursor = std::min(into, loopSize - 1);
    firstPass = 1;
    usePreBuffer = 1;
    loopRunning = 1;
    isRecording = 1;
    resetWaiting = 0;
    recordWaiting = 0;
    skipThisPass = 0;
    catchUpFade = fadeLength;
    catchUpCount = loopCursor;
    catchUpIndex = 0;
    captureIndex = 0;
    // The live input continues the fade-in that the caught-up samples began.
    if (into < fadeLength) recordFadeIn = fadeLength - into;
    if (hostLine) beatOffset = beatOffsetFromHost(hostLine, 0);
  }
  cursor = preCursor = loopCursor;
}

// An overdub on a running loop, started by "Start Recording At".
void LooperEngine::startOverdub() {
  const double startAt = 3.0 * static_cast<double>(param(kStartRecordingAt));
  if (startAt < 1.0) {  // "Next Sample": at once, with a fade-in
    loopRunning = 1;
    isRecording = 1;
    recordFadeIn = fadeLength;
  } else if (startAt < 2.0) {  // "Next Beat"
    recordWaiting = 1;
  } else {  // "Next Loop"
    recordWaiting = 2;
  }
  // One whole loop: the take runs through the next wrap and ends at the one after.
  if (param(kOneLoopRecord) > 0.5f) recordNextToo = 1;
}

// The host beat within the loop's length in beats, plus `add`: where the loop's first beat is tied.
int32_t LooperEngine::beatOffsetFromHost(const TimeLine* line, int32_t add) const {
  return truncToInt(std::fmod(line->beatPosition, static_cast<double>(std::max<uint32_t>(beats, 1)))) + add;
}

// The reset command, after its debounce (see setParameter): drop the pass
// being overdubbed, or reset at the next beat, or reset now.
void LooperEngine::resetCommand() {
  if (isRecording && !skipThisPass) {
    if (!loopRunning || firstPass) resetLoop(1);  // the first loop is being recorded
    else if (!resetWaiting) skipThisPass = 1;     // drop this pass, keep recording
    else resetLoop(1);
  } else if (recordMode() == kModeEndpoints || param(kPause) >= 0.5f || resetWaiting) {
    resetLoop(1);
  } else {
    resetLoop(2);
  }
  lastResetPress = TIME;
}

// The play command: closes an open first loop and plays it; in "Transport Lock"
// ties the loop's first beat to the next host beat; otherwise restarts the loop from its beginning.
void LooperEngine::playCommand() {
  if (isRecording && firstPass) {
    recordWaiting = 3;  // tells the record press that this is a play press
    recordPress(1.0f);
    return;
  }
  if (recordMode() == kModeTransportLock) {
    if (const TimeLine* hostLine = host.hostTimeLine()) beatOffset = beatOffsetFromHost(hostLine, 1);
    return;
  }
  // The heads move back by the distance the time line has run in this pass, in their direction.
  moveHeads(-static_cast<int64_t>(bufferDirection) * loopCursor);
  loopCursor = 0;
  if (param(kPause) >= 0.5f) writeParameter(kPause, 0.0f, true);
}
