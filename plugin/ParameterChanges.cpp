// setParameter: where every parameter write arrives, whoever makes it. The value is stored at
// once (any thread may store); what the write means for the engine is handed to the audio thread.
#include <algorithm>
#include <cmath>

#include "plugin/FileSelection.h"
#include "plugin/LooperEffect.h"
#include "vst/AEffEditor.h"

namespace {

float limitUnit(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

// Stores v where the parameter keeps its writes. Returns whether the write has an engine side.
static bool storeWrite(LooperEffect& fx, int32_t index, float v) {
  switch (index) {
    case kBars:
      if (v <= 0.0f) return false;
      fx.storeParam(index, v);
      return true;
    case kLengthOfBeat:
      if (fx.recordMode() != kModeTapTempo || v <= 0.0f) return false;
      fx.storeParam(index, v > 1.0f ? (std::min(v, 300.0f) - 50.0f) / 250.0f : v);
      return true;
    case kRecord: return true;  // never stored
    case kSpeed: return false;  // has no effect and keeps its program value
    case kReset:
    case kPlay:
      fx.storeParam(index, v);
      return v > 0.0f;
    case kFadeTime:
    case kLowPassFreq:
    case kRecordMode:
      fx.storeParam(index, v);
      return true;
    case kTapCommand: return true;
    default:
      if (index >= 0 && index < kNumParameters) fx.storeParam(index, v);
      return false;
  }
}

void LooperEffect::setParameter(int32_t index, float value) {
  if (!std::isfinite(value) || !programs) return;
  if (storeWrite(*this, index, value)) submit({EngineCommand::Kind::parameter, index, value, nullptr});
  if ((index == kLoadCommand || index == kSaveCommand) && value > 0.5f) chooseFileAndRun(index);
  if (index == kPause && value == 0.0f && param(kUnpauseIsPlay) == 1.0f) {
    setParameterAutomated(kPlay, 1.0f);
  }
  if (editor) editor->setParameter(index, value);
}

void LooperEffect::applyParameterChange(int32_t index, float v) {
  switch (index) {
    case kBars:
      if (recordMode() == kModeEndpoints && !loopRunning) return;
      beats = 1 + static_cast<uint32_t>(127.0 * static_cast<double>(limitUnit(v)));
      recomputeLoopSize();
      return;
    case kLengthOfBeat:
      if (recordMode() != kModeTapTempo) return;
      bpm = v > 1.0f ? std::min(static_cast<double>(v), 300.0) : static_cast<double>(v) * 250.0 + 50.0;
      recomputeLoopSize();
      return;
    case kRecord: recordPress(v); return;
    case kReset:
      if (static_cast<double>(TIME - lastResetPress) > sampleRate / 8.0) resetCommand();
      return;
    case kPlay: playCommand(); return;
    case kFadeTime:
      fadeLength = 1 + static_cast<uint32_t>(static_cast<double>(limitUnit(v)) * sampleRate / 8.0);
      catchUpFade = fadeLength;
      return;
    case kLowPassFreq:
      // Above 1 the filter would amplify its own output without bound.
      lowPassLeft.setCutoff(limitUnit(v));
      lowPassRight.setCutoff(limitUnit(v));
      return;
    case kRecordMode:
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

bool LooperEffect::mayTouchEngine() const {
  return !audioRunning.load() || audioThreadToken.load() == currentThreadToken();
}

void LooperEffect::enterAudioThread() {
  audioThreadToken.store(currentThreadToken());
  audioRunning.store(true);
  applyQueuedCommands();
  fileTransfers.continueSnapshot(*this, getBlockSize());  // a loop copy for saving, slice by slice
}

bool LooperEffect::submit(const EngineCommand& command) {
  if (mayTouchEngine()) {
    if (command.kind == EngineCommand::Kind::parameter) applyParameterChange(command.index, command.value);
    else applyPayloadCommand(command);
    if (!audioRunning.load()) publishStatus();
    return true;
  }
  // A full queue means a thousand changes within one block: the newest is dropped.
  return commands.push(command);
}

void LooperEffect::applyQueuedCommands() {
  EngineCommand command;
  while (commands.pop(command)) {
    if (command.kind == EngineCommand::Kind::parameter) applyParameterChange(command.index, command.value);
    else applyPayloadCommand(command);
  }
}

void LooperEffect::publishStatus() {
  EngineStatus& s = published;
  s.isRecording.store(isRecording, std::memory_order_relaxed);
  s.skipThisPass.store(skipThisPass, std::memory_order_relaxed);
  s.recordNextToo.store(recordNextToo, std::memory_order_relaxed);
  s.loopRunning.store(loopRunning, std::memory_order_relaxed);
  s.firstPass.store(firstPass, std::memory_order_relaxed);
  s.metBlink.store(metBlink, std::memory_order_relaxed);
  s.beats.store(beats, std::memory_order_relaxed);
  s.bpm.store(bpm, std::memory_order_relaxed);
  s.fadeLength.store(fadeLength, std::memory_order_relaxed);
  s.loopSize.store(loopSize, std::memory_order_relaxed);
  s.loopPosition.store(loopPositionNow(), std::memory_order_relaxed);
  s.beatNumber.store(beatNumberNow(), std::memory_order_relaxed);
  s.tapCount.store(tapCount, std::memory_order_relaxed);
  if (s.peakWasRead.exchange(false)) peakLevel = 0.0f;
  s.peakLevel.store(peakLevel, std::memory_order_relaxed);
}

// [GUI thread] The load and save commands: the user chooses a file, then it is read or written.
void LooperEffect::chooseFileAndRun(int32_t command) {
  bool load = command == kLoadCommand;
  char path[1024] = {};
  if (!runFileSelector(this, load, path, sizeof(path))) return;
  if (load) loadWav(path);
  else writeWav(path);
}
