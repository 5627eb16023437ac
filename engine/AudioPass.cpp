// The audio pass: once per block the host time line is published or followed, then the input is
// either passed through (paused, or "Endpoints" with nothing to loop) or run through the looper
// sample by sample. The looper path below reads like the ordered list of its steps; the rare
// transitions (beat boundary, loop wrap) live in their own functions.
#include <algorithm>
#include <cmath>

#include "engine/BlockSettings.h"
#include "engine/Metronome.h"
#include "engine/NoiseTables.h"
#include "engine/RampGain.h"
#include "plugin/LooperEffect.h"

namespace {

struct ReplaceOutput {
  static void put(float& out, float value) { out = value; }
};
struct AddToOutput {
  static void put(float& out, float value) { out += value; }
};

// A host may hand us anything; a sample that is not a number or infinite is heard as silence
// instead of poisoning the loop for good.
inline float finiteOrSilence(float x) { return std::isfinite(x) ? x : 0.0f; }

// One step of a head through the loop, forward or backward, wrapping at the loop's ends.
inline uint32_t stepHead(uint32_t head, int32_t direction, uint32_t loopSize) {
  if (direction >= 0) return head >= loopSize - 1 ? 0 : head + 1;
  return head == 0 ? loopSize - 1 : head - 1;
}

float unit(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

// [audio thread]
void LooperEffect::processReplacing(float** inputs, float** outputs, int32_t sampleFrames) {
  runBlock<ReplaceOutput>(inputs, outputs, sampleFrames);
}

// [audio thread] The accumulating entry: the same pass, added to what the outputs hold.
void LooperEffect::process(float** inputs, float** outputs, int32_t sampleFrames) {
  runBlock<AddToOutput>(inputs, outputs, sampleFrames);
}

template <class Output>
void LooperEffect::runBlock(float** inputs, float** outputs, int32_t sampleFrames) {
  enterAudioThread();
  if (!programs || !buffer[0]) return;
  keepHeadsInsideBuffers();
  // A read of the level meter starts a new peak, measured from this block on.
  if (published.peakWasRead.exchange(false)) peakLevel = 0.0f;

  const int32_t mode = recordMode();
  if (mode <= kModeEndpoints) publishMasterTimeLine();
  else followHostTimeLine(mode);

  const BlockSettings s = readBlockSettings(mode);
  metronomeNoteOffIfDue();

  const bool haveAudio = sampleFrames > 0 && inputs && outputs && inputs[0] && inputs[1] &&
                         outputs[0] && outputs[1] && outputs[2];
  if (haveAudio) {
    const bool passThrough = param(kPause) > 0.5f || (s.endpoints && !isRecording && !loopRunning);
    if (passThrough) runPassThrough<Output>(s, inputs, outputs, sampleFrames);
    else runLooper<Output>(s, inputs, outputs, sampleFrames);
  }
  publishStatus();
}

BlockSettings LooperEffect::readBlockSettings(int32_t mode) const {
  BlockSettings s;
  s.mode = mode;
  s.endpoints = mode == kModeEndpoints;
  s.beatsSeen = !(s.endpoints && !loopRunning);
  if (s.beatsSeen) {
    const double length = std::trunc(beatLengthInSamples());
    s.beatLength = length >= 1.0 ? (length < 4294967295.0 ? static_cast<uint32_t>(length) : 0xFFFFFFFFu)
                                 : 1u;
  } else {
    s.beatLength = std::max<uint32_t>(loopSize, 1);
  }

  // A host may write any finite value: gains above 1 would let the loop grow without bound.
  s.inVolume = unit(param(kInVolume));
  s.loopVolume = unit(param(kLoopVolume));
  s.dryVolume = unit(param(kDryVolume));
  s.feedBack = unit(param(kFeedBack));
  s.slope = unit(param(kLowPassSlope));
  s.playbackDirection = param(kPlaybackDirection);
  s.reverseImmediate = param(kReverseMode) < 0.5f;
  s.seamFade = s.playbackDirection < 0.5f && s.reverseImmediate;
  s.oneLoopRecord = param(kOneLoopRecord) > 0.5f;

  s.midiChannel = midiChannel();
  s.clickNote = std::min(midiNumber(kMetronomeNote), 127);
  s.clickGain = unit(param(kMetronomeVolume));
  s.clickVelocity = static_cast<int32_t>(127.0f * unit(s.clickGain));
  s.clickInMains = param(kMetronomeInMains) > 0.5f;
  s.minimumTaps = 2 + static_cast<int32_t>(8.0f * unit(param(kMinimumTaps)));
  return s;
}

// Every head indexes the buffers directly in the per-sample path, so before it runs each one is
// brought back inside the buffers should a change between blocks have left it outside.
void LooperEffect::keepHeadsInsideBuffers() {
  loopSize = std::clamp<uint32_t>(loopSize, 1, std::max<uint32_t>(bufferLength, 1));
  if (cursor >= bufferLength) cursor = 0;
  if (preCursor >= bufferLength) preCursor = 0;
  if (catchUpIndex >= bufferLength || catchUpCount > bufferLength - catchUpIndex) catchUpCount = 0;
  if (captureIndex > captureLength) captureIndex = captureLength;
  if (noisePos >= NoiseTables::kSize) noisePos = 0;
}

template <class Output>
void LooperEffect::runPassThrough(const BlockSettings& s, float** inputs, float** outputs,
                                  int32_t frames) {
  for (int32_t i = 0; i < frames; ++i) {
    const float inL = finiteOrSilence(inputs[0][i]);
    const float inR = finiteOrSilence(inputs[1][i]);
    Output::put(outputs[0][i], inL * s.dryVolume);
    Output::put(outputs[1][i], inR * s.dryVolume);
    Output::put(outputs[2][i], 0.0f);
    ++TIME;
  }
}

template <class Output>
void LooperEffect::runLooper(const BlockSettings& s, float** inputs, float** outputs, int32_t frames) {
  float* const loopL = buffer[0];
  float* const loopR = buffer[1];
  float* const preL = prebuffer[0];
  float* const preR = prebuffer[1];
  float* const captureL = captureBuffer[0];
  float* const captureR = captureBuffer[1];
  constexpr uint32_t kLastNoise = NoiseTables::kSize - 1;

  for (int32_t i = 0; i < frames; ++i) {
    const float inL = finiteOrSilence(inputs[0][i]);
    const float inR = finiteOrSilence(inputs[1][i]);

    // 1. The sample clock.
    ++TIME;

    // 2. Recirculation: the loop under its head is filtered, scaled by the feedback, receives the
    //    take recorded one pass earlier and is written back; kept only once a loop runs.
    const float keep = (loopRunning && !firstPass) ? 1.0f : 0.0f;
    const auto usePre = static_cast<float>(usePreBuffer);
    loopL[cursor] = (lowPassLeft.next(loopL[cursor]) * s.feedBack + usePre * preL[preCursor]) * keep;
    loopR[cursor] = (lowPassRight.next(loopR[cursor]) * s.feedBack + usePre * preR[preCursor]) * keep;

    // 3. The record gain: fade-in, then the record gate with its fade-out, then the seam fade.
    const auto fade = static_cast<float>(fadeLength);
    const float seamGain = rampGain(0.0f, 1.0f, fade, static_cast<float>(fadeLoop != 0 ? fadeLoop : fadeLength));
    const float gateGain =
        rampGain(static_cast<float>(isRecording), 1.0f, fade, static_cast<float>(recordFadeOut));
    const float fadeInGain = rampGain(1.0f, 0.0f, fade, static_cast<float>(recordFadeIn));
    const float recordGain = fadeInGain * (gateGain * seamGain);

    // The input as it is recorded and captured: gained, with the slope's noise added.
    const float recordL = noiseTable[noisePos] * s.slope * 0.0125f + inL * s.inVolume;
    const float recordR = noiseTable[kLastNoise - noisePos] * s.slope * 0.0125f + inR * s.inVolume;

    // 4. Late-start capture: either copy captured samples into the start of the take, or keep
    //    the input since the last beat. The capture stops at the end of its buffer.
    bool captured = false;
    if (!s.endpoints) {
      if (catchUpCount > 0) {
        const float k = rampGain(1.0f, 0.0f, fade, static_cast<float>(catchUpFade));
        if (captureIndex < captureLength) {
          preL[catchUpIndex] += k * captureL[captureIndex];
          preR[catchUpIndex] += k * captureR[captureIndex];
          ++captureIndex;
        }
        ++catchUpIndex;
        if (catchUpFade > 0) --catchUpFade;
        --catchUpCount;
      } else if (captureIndex < captureLength) {
        captureL[captureIndex] = recordL;
        captureR[captureIndex] = recordR;
        ++captureIndex;
        captured = true;
      }
    }

    // 5. Recording, on every sample: with a gain of 0 only the tiny offset is written, which also
    //    erases old takes as the record head passes.
    const float guard = denormalTable[noisePos];
    preL[preCursor] = guard + recordGain * recordL;
    preR[preCursor] = guard + recordGain * recordR;

    // 6. Main outputs: the rewritten loop and the dry input.
    float outL = loopL[cursor] * s.loopVolume + inL * s.dryVolume;
    float outR = loopR[cursor] * s.loopVolume + inR * s.dryVolume;

    // 7. The beat sample.
    const float click = beatSampleStep(*this, s.clickGain, s.clickInMains, outL, outR);
    Output::put(outputs[0][i], outL);
    Output::put(outputs[1][i], outR);
    Output::put(outputs[2][i], click);

    // 8. Beat boundary (unsigned arithmetic: position 0 always counts).
    if (s.beatsSeen && (loopCursor - 1u) / s.beatLength != loopCursor / s.beatLength) {
      beatBoundary(s, captured);
    }

    // 9. Loop wrap (a loop that shrank below the cursor wraps here too).
    if (++loopCursor >= loopSize) loopWrap(s);

    // 10. Level meter, left channel, signed values.
    const float m = loopL[cursor];
    const float p = preL[preCursor];
    if (m + p > peakLevel) peakLevel = static_cast<float>(useBuffer) * m + static_cast<float>(usePreBuffer) * p;

    // 11. Heads.
    cursor = stepHead(cursor, bufferDirection, loopSize);
    preCursor = stepHead(preCursor, preBufferDirection, loopSize);

    // 12. Fade countdowns.
    if (recordFadeIn > 0) --recordFadeIn;
    if (recordFadeOut > 0) --recordFadeOut;

    // 13. Seam fade for the next sample, in reverse "Immediate" only.
    if (s.seamFade) {
      const uint32_t remaining = loopSize - loopCursor;
      if (remaining < fadeLength) fadeLoop = remaining;
      else if (loopCursor + 2 < fadeLength) fadeLoop = loopCursor + 3;
      else fadeLoop = 0;
    } else {
      fadeLoop = 0;
    }

    // 14. Noise position.
    if (++noisePos >= NoiseTables::kSize) noisePos = 0;
  }
}

// [audio thread] The timed transitions at a beat boundary, in order.
void LooperEffect::beatBoundary(const BlockSettings& s, bool capturedThisSample) {
  if (resetWaiting) resetLoop(1);  // clears recordWaiting too: no record action follows

  switch (recordWaiting) {
    case 1:  // start recording at this beat
      if (!isRecording) recordFadeIn = fadeLength;
      loopRunning = 1;
      isRecording = 1;
      recordWaiting = 0;
      break;
    case 3:  // close the first loop here and keep recording
      resetWaiting = 0;
      recordWaiting = 0;
      loopRunning = 1;
      firstPass = 0;
      break;
    case 4:  // close the first loop here and stop recording
      isRecording = 0;
      firstPass = 0;
      loopRunning = 1;
      recordWaiting = 0;
      recordFadeOut = fadeLength;
      break;
    default: break;
  }

  metronomeClick(s);

  if (tapCount > 0 && tapCount < kTapTimesSize &&
      static_cast<double>(TIME - tapTimes[tapCount]) > sampleRate * 2.5) {
    tapCount = 0;  // the tap sequence was abandoned
  }

  peakLevel = 0.0f;
  // The capture starts again with the beat's own first sample, captured a moment ago, so that
  // captured position k is k samples after the beat, as the late start expects.
  if (capturedThisSample && captureIndex > 0) {  // a reset above has emptied the capture
    captureBuffer[0][0] = captureBuffer[0][captureIndex - 1];
    captureBuffer[1][0] = captureBuffer[1][captureIndex - 1];
    captureIndex = 1;
  } else {
    captureIndex = 0;
  }
}

// [audio thread] The timed transitions at the loop wrap, in order.
void LooperEffect::loopWrap(const BlockSettings& s) {
  loopCursor = 0;
  const int32_t dropThisPass = skipThisPass;

  if (dropThisPass) {
    usePreBuffer = 0;
  } else {
    usePreBuffer = 1;
    if (loopRunning && recordWaiting == 0) {
      firstPass = 0;
      useBuffer = 1;
    }
  }

  if (recordWaiting == 2) {  // start recording at this wrap
    if (!isRecording) recordFadeIn = fadeLength;
    loopRunning = 1;
    isRecording = 1;
    recordWaiting = 0;
  }

  if (static_cast<float>(useBuffer) * 0.5f > s.playbackDirection) {
    bufferDirection = -1;
    if (s.reverseImmediate) preBufferDirection = -preBufferDirection;
  } else {
    bufferDirection = 1;
    preBufferDirection = 1;
  }

  if (s.oneLoopRecord && !dropThisPass && !recordNextToo && isRecording) {
    isRecording = 0;
    recordFadeOut = fadeLength;
  }

  recordNextToo = 0;
  skipThisPass = 0;
}
