// The audio pass: once per block the host time line is published or followed, then the input is
// either passed through (paused, or "Endpoints" with nothing to loop) or run through the looper
// sample by sample. The looper path below reads like the ordered list of its steps; the rare
// transitions (beat boundary, loop wrap) live in their own functions.
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "engine/BlockSettings.h"
#include "engine/Metronome.h"
#include "engine/NoiseTables.h"
#include "engine/RampGain.h"
#include "engine/LooperEngine.h"
#include "engine/SteadyPass.h"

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

// One step of a head through the loop, forward or backward, wrapping at the loop's ends. A head
// that a shorter loop has left beyond its end wraps at this step too, in either direction: forward
// to the loop's start, backward to its end (a reverse head must not walk down through frames that
// are no longer part of the loop).
inline uint32_t stepHead(uint32_t head, int32_t direction, uint32_t loopSize) {
  if (direction >= 0) return head >= loopSize - 1 ? 0 : head + 1;
  return head == 0 || head >= loopSize ? loopSize - 1 : head - 1;
}

float unit(float v) { return std::clamp(v, 0.0f, 1.0f); }

// The seam fade's countdown for the sample at loopCursor, in reverse "Immediate" only: the record
// gain fades out towards the loop's end and in again from its start.
inline uint32_t seamFadeAt(bool seamFade, uint32_t loopCursor, uint32_t loopSize, uint32_t fadeLength) {
  if (!seamFade) return 0;
  const uint32_t remaining = loopSize - loopCursor;
  if (remaining < fadeLength) return remaining;
  if (loopCursor + 2 < fadeLength) return loopCursor + 3;
  return 0;
}

// How many frames a head inside the loop runs before it wraps.
inline uint32_t headRoom(uint32_t head, int32_t direction, uint32_t loopSize) {
  return direction >= 0 ? loopSize - head : head + 1;
}

// Where a head that stays inside the loop stands after `frames` frames.
inline uint32_t headAfter(uint32_t head, int32_t direction, uint32_t loopSize, uint32_t frames) {
  const uint32_t last = direction >= 0 ? head + (frames - 1) : head - (frames - 1);
  return stepHead(last, direction, loopSize);
}

}  // namespace

void LooperEngine::processReplacing(float** inputs, float** outputs, int32_t sampleFrames) {
  runBlock<ReplaceOutput>(inputs, outputs, sampleFrames);
}

// The accumulating entry: the same pass, added to what the outputs hold.
void LooperEngine::process(float** inputs, float** outputs, int32_t sampleFrames) {
  runBlock<AddToOutput>(inputs, outputs, sampleFrames);
}

template <class Output>
void LooperEngine::runBlock(float** inputs, float** outputs, int32_t sampleFrames) {
  if (!buffer[0]) return;
  keepHeadsInsideBuffers();

  const int32_t mode = recordMode();
  if (mode <= kModeEndpoints) publishMasterTimeLine(mode);
  else followHostTimeLine(mode);

  // Taken after the time line, which may have written parameters or moved the tempo.
  const BlockSettings& s = settingsForBlock();
  metronomeNoteOffIfDue();

  if (sampleFrames > 0) {
    const bool passThrough = param(kPause) > 0.5f || (s.endpoints && !isRecording && !loopRunning);
    const bool everyChannel = inputs && outputs && inputs[0] && inputs[1] && outputs[0] && outputs[1] && outputs[2];
    if (everyChannel) runPath<Output>(passThrough, s, inputs, outputs, sampleFrames);
    else runWithMissingChannels<Output>(passThrough, s, inputs, outputs, sampleFrames);
  }
}

template <class Output>
void LooperEngine::runPath(bool passThrough, const BlockSettings& s, float** inputs, float** outputs,
                           int32_t frames) {
  if (passThrough) runPassThrough<Output>(s, inputs, outputs, frames);
  else runLooper<Output>(s, inputs, outputs, frames);
}

// A host may hand over no array, or a null channel, for any of the buffers. A missing input is
// heard as silence and a missing output is written into scratch, so that every output that exists
// gets every sample of the block and the loop runs on as with whole buffers. The block goes through
// in pieces as long as the scratch; the pieces sound exactly as the whole block would.
template <class Output>
void LooperEngine::runWithMissingChannels(bool passThrough, const BlockSettings& s, float** inputs,
                                          float** outputs, int32_t frames) {
  for (int32_t done = 0; done < frames;) {
    const int32_t n = std::min(frames - done, kScratchFrames);
    float* in[2];
    float* out[3];
    for (int c = 0; c < 2; ++c) in[c] = inputs && inputs[c] ? inputs[c] + done : silentInput;
    for (int c = 0; c < 3; ++c) out[c] = outputs && outputs[c] ? outputs[c] + done : discardedOutput;
    runPath<Output>(passThrough, s, in, out, n);
    done += n;
  }
}

// The parameters' part is worked out again only after a value changed (settingsStale), and the
// beat length only after the tempo or the rate moved: most blocks only look at what they need.
const BlockSettings& LooperEngine::settingsForBlock() {
  if (settingsStale) {
    readParameterSettings(settings);
    settingsStale = false;
  }
  if (bpm != settingsBpm || sampleRate != settingsRate) {
    halfBeatLength = beatLengthInSamples() / 2.0;
    const double length = std::trunc(beatLengthInSamples());
    tempoBeatLength = length >= 1.0 ? (length < 4294967295.0 ? static_cast<uint32_t>(length) : 0xFFFFFFFFu) : 1u;
    settingsBpm = bpm;
    settingsRate = sampleRate;
  }
  settings.beatsSeen = !(settings.endpoints && !loopRunning);
  settings.beatLength = settings.beatsSeen ? tempoBeatLength : std::max<uint32_t>(loopSize, 1);
  return settings;
}

void LooperEngine::readParameterSettings(BlockSettings& s) const {
  s.mode = recordMode();
  s.endpoints = s.mode == kModeEndpoints;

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
  s.clickVelocity = clickVelocity(s.clickGain);
  s.clickInMains = param(kMetronomeInMains) > 0.5f;
  s.minimumTaps = 2 + static_cast<int32_t>(8.0f * unit(param(kMinimumTaps)));
}

// Every head indexes the buffers directly in the per-sample path, so before it runs each one is
// brought back inside the buffers should a change between blocks have left it outside.
void LooperEngine::keepHeadsInsideBuffers() {
  loopSize = std::clamp<uint32_t>(loopSize, 1, std::max<uint32_t>(bufferLength, 1));
  if (cursor >= bufferLength) cursor = 0;
  if (preCursor >= bufferLength) preCursor = 0;
  if (catchUpIndex >= bufferLength || catchUpCount > bufferLength - catchUpIndex) catchUpCount = 0;
  if (captureIndex > captureLength) captureIndex = captureLength;
  if (noisePos >= NoiseTables::kSize) noisePos = 0;
}

namespace {

// One past the highest frame a head writes in its next `frames` steps (stepHead's way, one write
// per frame, the first where it stands): forward it climbs until the loop's end, or stands beyond
// it and wraps to the start; backward it falls, and only on wrapping reaches the loop's end.
inline uint32_t headReach(uint32_t head, int32_t direction, uint32_t loopSize, uint32_t frames) {
  if (direction >= 0) return std::max(head + 1, std::min(head + frames, loopSize));
  const bool wraps = frames > 1 && (head >= loopSize || frames > head + 1);
  return wraps ? std::max(head + 1, loopSize) : head + 1;
}

}  // namespace

// The pass writes the loop and the take only under the heads and over the late start's catch-up,
// one frame per frame. Until a transition changes the loop's length or moves the heads, every
// frame written in the next `frames` frames lies below the bound taken here.
void LooperEngine::widenWrittenExtent(uint32_t frames) {
  const uint32_t reach = std::max({headReach(cursor, bufferDirection, loopSize, frames),
                                   headReach(preCursor, preBufferDirection, loopSize, frames),
                                   catchUpIndex + std::min(catchUpCount, frames)});
  writtenExtent = std::min(std::max(writtenExtent, reach), bufferLength);
}

// Whether every frame the heads and the catch-up can write before a transition already lies below
// the extent (a head reaches at most its own frame or the loop's end, see headReach): true in most
// blocks, once the loop has been written whole.
bool LooperEngine::writtenExtentCovers() const {
  return loopSize <= writtenExtent && cursor < writtenExtent && preCursor < writtenExtent &&
         catchUpIndex + catchUpCount <= writtenExtent;
}

template <class Output>
void LooperEngine::runPassThrough(const BlockSettings& s, float** inputs, float** outputs,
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

namespace {

// The fields the per-sample steps read or move, copied into locals for the frame-by-frame pass so
// that they stay in registers: as members they would be reloaded and stored on every sample, because the rare
// transitions are calls. The transitions work on the members, so the copies are written back
// before each of them and read again after.
struct LoopHeads {
  uint32_t time, cursor, preCursor, loopCursor, noisePos;
  uint32_t captureIndex, catchUpCount, catchUpIndex, catchUpFade;
  uint32_t recordFadeIn, recordFadeOut, fadeLoop, metPos;
  // Changed only by the transitions:
  uint32_t loopSize, fadeLength;
  int32_t isRecording, usePreBuffer, useBuffer, bufferDirection, preBufferDirection;
  float keep;  // 1 while a loop runs past its first pass: the loop buffer is kept

  explicit LoopHeads(const LoopState& s) { load(s); }
  void load(const LoopState& s) {
    time = s.TIME;
    cursor = s.cursor;
    preCursor = s.preCursor;
    loopCursor = s.loopCursor;
    noisePos = s.noisePos;
    captureIndex = s.captureIndex;
    catchUpCount = s.catchUpCount;
    catchUpIndex = s.catchUpIndex;
    catchUpFade = s.catchUpFade;
    recordFadeIn = s.recordFadeIn;
    recordFadeOut = s.recordFadeOut;
    fadeLoop = s.fadeLoop;
    metPos = s.metPos;
    loopSize = s.loopSize;
    fadeLength = s.fadeLength;
    isRecording = s.isRecording;
    usePreBuffer = s.usePreBuffer;
    useBuffer = s.useBuffer;
    bufferDirection = s.bufferDirection;
    preBufferDirection = s.preBufferDirection;
    keep = (s.loopRunning && !s.firstPass) ? 1.0f : 0.0f;
  }
  void store(LoopState& s) const {
    s.TIME = time;
    s.cursor = cursor;
    s.preCursor = preCursor;
    s.loopCursor = loopCursor;
    s.noisePos = noisePos;
    s.captureIndex = captureIndex;
    s.catchUpCount = catchUpCount;
    s.catchUpIndex = catchUpIndex;
    s.catchUpFade = catchUpFade;
    s.recordFadeIn = recordFadeIn;
    s.recordFadeOut = recordFadeOut;
    s.fadeLoop = fadeLoop;
    s.metPos = metPos;
  }
};

// How many of the next `frames` frames make a steady stretch (see SteadyPass.h): up to the next
// beat boundary, loop wrap, head wrap or end of the noise table, while no fade or catch-up is in
// motion and the click plays all through or not at all. 0 where that is fewer than four frames.
// `h` is the engine's state itself or the frame-by-frame pass's copy of it (LoopHeads).
template <class Heads>
uint32_t steadyFramesFrom(const Heads& h, uint32_t beatPhase, const BlockSettings& s, bool capturing,
                          uint32_t clickLength, uint32_t frames) {
  if ((h.recordFadeIn | h.recordFadeOut | h.fadeLoop) != 0 || (capturing && h.catchUpCount > 0)) return 0;
  if (h.loopCursor + 1 >= h.loopSize || h.cursor >= h.loopSize || h.preCursor >= h.loopSize) return 0;
  uint32_t n = std::min(frames, h.loopSize - 1 - h.loopCursor);  // the wrap's frame is not steady
  if (s.beatsSeen) n = beatPhase == 0 ? 0 : std::min(n, s.beatLength - beatPhase);
  n = std::min({n, headRoom(h.cursor, h.bufferDirection, h.loopSize),
                headRoom(h.preCursor, h.preBufferDirection, h.loopSize), NoiseTables::kSize - h.noisePos});
  if (h.metPos < clickLength) n = std::min(n, clickLength - h.metPos);
  if (s.seamFade) {
    // The seam countdown, set after every frame but the last, must stay 0: it is, from three
    // frames short of the fade's length into the loop until the fade's length before its end.
    if (h.loopCursor + 3 < h.fadeLength || h.loopSize - h.loopCursor < h.fadeLength) return 0;
    n = std::min(n, h.loopSize - h.fadeLength - h.loopCursor + 1);
  }
  return n >= 4 ? n : 0;
}

}  // namespace

// The looper path. Where nothing timed happens for a while, those frames go four at a time,
// straight on the engine's state; the frames around a beat, a wrap or a fade go one by one.
template <class Output>
void LooperEngine::runLooper(const BlockSettings& s, float** inputs, float** outputs, int32_t frames) {
  const uint32_t clickLength = (beatSample[0] && beatSample[1]) ? metsize : 0;
  const bool capturing = !s.endpoints;
  // Over the frames the heads write in this block, from where the changes between blocks left them.
  if (!writtenExtentCovers()) widenWrittenExtent(static_cast<uint32_t>(frames));
  // How far loopCursor is past a multiple of beatLength, kept alongside it to spare a division per
  // sample; taken afresh whenever a transition may have moved the time line, and kept from the
  // last block while the time line stayed where that block left it.
  uint32_t beatPhase = loopCursor == phaseLeft.loopCursor && s.beatLength == phaseLeft.beatLength
                           ? phaseLeft.beatPhase
                           : loopCursor % s.beatLength;
  for (int32_t i = 0; i < frames;) {
    const auto left = static_cast<uint32_t>(frames - i);
    if (const uint32_t stretch = steadyFramesFrom(*this, beatPhase, s, capturing, clickLength, left)) {
      runSteadily<Output>(s, inputs, outputs, i, stretch, clickLength);
      beatPhase += stretch;
      if (beatPhase >= s.beatLength) beatPhase %= s.beatLength;
      i += static_cast<int32_t>(stretch);
    } else {
      i = runFrameByFrame<Output>(s, inputs, outputs, i, frames, beatPhase);
    }
  }
  phaseLeft = {loopCursor, s.beatLength, beatPhase};
}

// A steady stretch of `frames` from frame i on (see steadyFramesFrom), then the heads and counters
// where the frame-by-frame pass would leave them.
template <class Output>
void LooperEngine::runSteadily(const BlockSettings& s, float** inputs, float** outputs, int32_t i, uint32_t frames,
                               uint32_t clickLength) {
  const uint32_t captured =
      !s.endpoints && captureIndex < captureLength ? std::min(frames, captureLength - captureIndex) : 0;
  const bool clicking = metPos < clickLength;
  runSteadyStretch({*this, s, inputs, outputs, i, captured, clickLength, std::is_same_v<Output, AddToOutput>,
                    {&lowPassLeft, &lowPassRight}},
                   frames);
  TIME += frames;
  loopCursor += frames;
  cursor = headAfter(cursor, bufferDirection, loopSize, frames);
  preCursor = headAfter(preCursor, preBufferDirection, loopSize, frames);
  captureIndex += captured;
  if (clicking) metPos += frames;
  fadeLoop = seamFadeAt(s.seamFade, loopCursor, loopSize, fadeLength);
  noisePos = noisePos + frames >= NoiseTables::kSize ? 0 : noisePos + frames;
}

// Frames one by one from frame `first` on, until a steady stretch could start or the block ends;
// answers the frame it stopped at. The per-sample steps below read like the ordered list they are.
// A call of its own: inlined, its many locals made every block's steady path save and restore
// registers for them.
template <class Output>
[[gnu::noinline]] int32_t LooperEngine::runFrameByFrame(const BlockSettings& s, float** inputs, float** outputs,
                                                        int32_t first, int32_t frames, uint32_t& beatPhase) {
  float* const loopL = buffer[0];
  float* const loopR = buffer[1];
  float* const preL = prebuffer[0];
  float* const preR = prebuffer[1];
  float* const captureL = captureBuffer[0];
  float* const captureR = captureBuffer[1];
  const float* const noise = noiseTable;
  const float* const denormalGuard = denormalTable;
  const uint32_t captureEnd = captureLength;
  constexpr uint32_t kLastNoise = NoiseTables::kSize - 1;
  const float* const inputL = inputs[0];
  const float* const inputR = inputs[1];
  float* const outputL = outputs[0];
  float* const outputR = outputs[1];
  float* const outputClick = outputs[2];
  const float* const clickSample[2] = {beatSample[0], beatSample[1]};
  const uint32_t clickLength = (beatSample[0] && beatSample[1]) ? metsize : 0;
  // The block's settings as plain locals: read through a reference they would be reloaded after
  // every store into a float buffer.
  const float feedBack = s.feedBack, inVolume = s.inVolume, loopVolume = s.loopVolume;
  const float dryVolume = s.dryVolume, slope = s.slope, clickGain = s.clickGain;
  const bool clickInMains = s.clickInMains, capturing = !s.endpoints, beatsSeen = s.beatsSeen;
  const bool seamFade = s.seamFade;
  const uint32_t beatLength = s.beatLength;
  LowPassFilter filterL = lowPassLeft;
  LowPassFilter filterR = lowPassRight;
  float peak = peakLevel;
  LoopHeads h(*this);

  int32_t i = first;
  for (; i < frames; ++i) {
    const auto left = static_cast<uint32_t>(frames - i);
    if (i > first && steadyFramesFrom(h, beatPhase, s, capturing, clickLength, left)) break;

    const float inL = finiteOrSilence(inputL[i]);
    const float inR = finiteOrSilence(inputR[i]);

    // 1. The sample clock.
    ++h.time;

    // 2. Recirculation: the loop under its head is filtered, scaled by the feedback, receives the
    //    take recorded one pass earlier and is written back; kept only once a loop runs.
    const auto usePre = static_cast<float>(h.usePreBuffer);
    loopL[h.cursor] = (filterL.next(loopL[h.cursor]) * feedBack + usePre * preL[h.preCursor]) * h.keep;
    loopR[h.cursor] = (filterR.next(loopR[h.cursor]) * feedBack + usePre * preR[h.preCursor]) * h.keep;

    // 3. The record gain.
    const float gain = recordGain(h.fadeLength, h.isRecording, h.recordFadeIn, h.recordFadeOut, h.fadeLoop);

    // The input as it is recorded and captured: gained, with the slope's noise added.
    const float recordL = noise[h.noisePos] * slope * 0.0125f + inL * inVolume;
    const float recordR = noise[kLastNoise - h.noisePos] * slope * 0.0125f + inR * inVolume;

    // 4. Late-start capture: either copy captured samples into the start of the take, or keep
    //    the input since the last beat. The capture stops at the end of its buffer.
    bool captured = false;
    if (capturing) {
      if (h.catchUpCount > 0) {
        const float k = rampGain(1.0f, 0.0f, static_cast<float>(h.fadeLength), static_cast<float>(h.catchUpFade));
        if (h.captureIndex < captureEnd) {
          preL[h.catchUpIndex] += k * captureL[h.captureIndex];
          preR[h.catchUpIndex] += k * captureR[h.captureIndex];
          ++h.captureIndex;
        }
        ++h.catchUpIndex;
        if (h.catchUpFade > 0) --h.catchUpFade;
        --h.catchUpCount;
      } else if (h.captureIndex < captureEnd) {
        captureL[h.captureIndex] = recordL;
        captureR[h.captureIndex] = recordR;
        ++h.captureIndex;
        captured = true;
      }
    }

    // 5. Recording, on every sample: with a gain of 0 only the tiny offset is written, which also
    //    erases old takes as the record head passes.
    const float guard = denormalGuard[h.noisePos];
    preL[h.preCursor] = guard + gain * recordL;
    preR[h.preCursor] = guard + gain * recordR;

    // 6. Main outputs: the rewritten loop and the dry input.
    float outL = loopL[h.cursor] * loopVolume + inL * dryVolume;
    float outR = loopR[h.cursor] * loopVolume + inR * dryVolume;

    // 7. The beat sample.
    const float click = beatSampleStep(clickSample, clickLength, h.metPos, clickGain, clickInMains, outL, outR);
    Output::put(outputL[i], outL);
    Output::put(outputR[i], outR);
    Output::put(outputClick[i], click);

    // 8. Beat boundary: where (loopCursor − 1) div beatLength differs from loopCursor div
    //    beatLength in unsigned arithmetic, that is wherever beatLength divides loopCursor
    //    (position 0 included).
    // 9. Loop wrap, when loopCursor + 1 reaches loopSize (a loop that shrank below the cursor
    //    wraps here too).
    const bool boundary = beatsSeen && beatPhase == 0;
    if (boundary || h.loopCursor + 1 >= h.loopSize) {
      h.store(*this);
      peakLevel = peak;
      if (boundary) beatBoundary(s, captured);
      if (++loopCursor >= loopSize) loopWrap(s);
      widenWrittenExtent(static_cast<uint32_t>(frames - i));  // the block's rest, from the heads as they now stand
      h.load(*this);
      peak = peakLevel;
      beatPhase = h.loopCursor % beatLength;
    } else {
      ++h.loopCursor;
      if (++beatPhase == beatLength) beatPhase = 0;
    }

    // 10. Level meter, left channel, signed values.
    const float m = loopL[h.cursor];
    const float p = preL[h.preCursor];
    if (m + p > peak) peak = static_cast<float>(h.useBuffer) * m + static_cast<float>(h.usePreBuffer) * p;

    // 11. Heads.
    h.cursor = stepHead(h.cursor, h.bufferDirection, h.loopSize);
    h.preCursor = stepHead(h.preCursor, h.preBufferDirection, h.loopSize);

    // 12. Fade countdowns.
    if (h.recordFadeIn > 0) --h.recordFadeIn;
    if (h.recordFadeOut > 0) --h.recordFadeOut;

    // 13. Seam fade for the next sample, in reverse "Immediate" only.
    h.fadeLoop = seamFadeAt(seamFade, h.loopCursor, h.loopSize, h.fadeLength);

    // 14. Noise position.
    if (++h.noisePos >= NoiseTables::kSize) h.noisePos = 0;
  }

  h.store(*this);
  lowPassLeft = filterL;
  lowPassRight = filterR;
  peakLevel = peak;
  return i;
}

// A recording that waited for a beat or the wrap starts, fading in unless it runs.
void LooperEngine::startWaitingRecording() {
  if (!isRecording) recordFadeIn = fadeLength;
  loopRunning = 1;
  isRecording = 1;
  recordWaiting = 0;
}

// The timed transitions at a beat boundary, in order.
void LooperEngine::beatBoundary(const BlockSettings& s, bool capturedThisSample) {
  if (resetWaiting) resetLoop(1);  // clears recordWaiting too: no record action follows

  switch (recordWaiting) {
    case 1:  // start recording at this beat
      startWaitingRecording();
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

// The timed transitions at the loop wrap, in order.
void LooperEngine::loopWrap(const BlockSettings& s) {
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
    startWaitingRecording();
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
