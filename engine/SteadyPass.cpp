#include "engine/SteadyPass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/NoiseTables.h"
#include "engine/RampGain.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Where a head runs through a buffer: from `at`, one frame further per frame (step +1) or one
// frame back (step -1).
struct HeadRun {
  float* at;
  ptrdiff_t step;
};

// The pointers first and the small fields last: with no padding between the fields, the stretch
// is built field by field, without clearing it first.
struct SteadyStretch {
  const float* input[2];
  float* output[3];
  HeadRun loop[2];    // under the play head
  HeadRun take[2];    // under the record head
  float* capture[2];  // where the late-start capture goes on (null: nothing captured)
  const float* noise[2];  // left runs forward through the noise table, right backwards
  const float* denormalGuard;
  const float* click[2];  // the beat sample at the first frame, or null while the click is silent
  LowPassFilter* filter[2];
  float* peak;
  // The block's gains; takeIn is 1 where the take is merged into the loop, keep 1 where the loop
  // is kept, recordGain the record gate (no fade runs in a steady stretch).
  float feedBack, takeIn, keep, recordGain, slope, inVolume, loopVolume, dryVolume, clickGain;
  float meterLoop;    // the level meter's weight of the loop (the take's is takeIn)
  uint32_t captured;  // frames captured from the first frame on (the capture buffer's room)
  bool addToOutputs;  // the accumulating entry: add to what the outputs hold
  bool clickInMains;
};

// The stages below are written once for a single frame (float) and, where SSE2 is there, for four
// frames (Four). Both spell out every float operation of the frame-by-frame pass in its order:
// (a·b)·c is not a·(b·c) in floating point, so no expression is regrouped. They are forced inline
// into the one loop, where the block's gains and pointers stay in registers.

template <class T>
struct Frames;

// One frame of a run from frame i on.
template <>
struct Frames<float> {
  static float load(const float* at, ptrdiff_t step, uint32_t i) { return at[static_cast<ptrdiff_t>(i) * step]; }
  static void store(float* at, ptrdiff_t step, uint32_t i, float v) { at[static_cast<ptrdiff_t>(i) * step] = v; }
  // The frame to `at` when count is above 0.
  static void storeFirst(float* at, float v, uint32_t count) {
    if (count > 0) *at = v;
  }
  static float finiteOrSilence(float x) { return std::isfinite(x) ? x : 0.0f; }
};

#if defined(__SSE2__)
struct Four {
  __m128 v;
};
Four operator+(Four a, Four b) { return {_mm_add_ps(a.v, b.v)}; }
Four operator*(Four a, float b) { return {_mm_mul_ps(a.v, _mm_set1_ps(b))}; }
Four operator*(float a, Four b) { return {_mm_mul_ps(_mm_set1_ps(a), b.v)}; }

// Four frames of a run from frame i on, in frame order: a backward run holds them in memory the
// other way round.
template <>
struct Frames<Four> {
  static Four load(const float* at, ptrdiff_t step, uint32_t i) {
    if (step > 0) return {_mm_loadu_ps(at + i)};
    const __m128 memory = _mm_loadu_ps(at - i - 3);
    return {_mm_shuffle_ps(memory, memory, _MM_SHUFFLE(0, 1, 2, 3))};
  }
  static void store(float* at, ptrdiff_t step, uint32_t i, Four v) {
    if (step > 0) return _mm_storeu_ps(at + i, v.v);
    _mm_storeu_ps(at - i - 3, _mm_shuffle_ps(v.v, v.v, _MM_SHUFFLE(0, 1, 2, 3)));
  }
  // The first min(count, 4) frames to `at`.
  static void storeFirst(float* at, Four v, uint32_t count) {
    if (count >= 4) return _mm_storeu_ps(at, v.v);
    float lanes[4];
    _mm_storeu_ps(lanes, v.v);
    std::copy_n(lanes, count, at);
  }
  // Not a number or infinite: silence (a magnitude below infinity keeps the sample).
  static Four finiteOrSilence(Four x) {
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), x.v);
    return {_mm_and_ps(x.v, _mm_cmplt_ps(magnitude, _mm_set1_ps(INFINITY)))};
  }
};
#endif

// The recursions, a frame at a time in frame order: the filtered loop under the play head for the
// frames from i on (one or four of them). Left and right go side by side, so that each waits on
// its own previous sample while the other computes.
void filterLoop(const SteadyStretch& s, LowPassFilter& left, LowPassFilter& right, uint32_t i, float& filteredLeft,
                float& filteredRight) {
  filteredLeft = left.next(Frames<float>::load(s.loop[0].at, s.loop[0].step, i));
  filteredRight = right.next(Frames<float>::load(s.loop[1].at, s.loop[1].step, i));
}

#if defined(__SSE2__)
// The four results are gathered in registers: going through memory, four single stores read back
// as one load would wait for the stores to drain.
void filterLoop(const SteadyStretch& s, LowPassFilter& left, LowPassFilter& right, uint32_t i, Four& filteredLeft,
                Four& filteredRight) {
  float l[4], r[4];
  // Unrolled at every optimisation level: GCC unrolls it by itself only at -O3, and at -O2 (the
  // default build and the Windows libraries) the pass ran 1.4 times slower.
#pragma GCC unroll 4
  for (uint32_t k = 0; k < 4; ++k) filterLoop(s, left, right, i + k, l[k], r[k]);
  filteredLeft = {_mm_setr_ps(l[0], l[1], l[2], l[3])};
  filteredRight = {_mm_setr_ps(r[0], r[1], r[2], r[3])};
}
#endif

// Everything but the recursions, for one channel and the frames from i on (one or four of them):
// the loop rewritten, the input `in` recorded and captured, the main output. Answers the beat
// sample's frames as played (0 while it is silent); `loop` and `take` get what was written under
// the heads, for the level meter.
template <class T>
[[gnu::always_inline]] inline T mixChannel(const SteadyStretch& s, int c, uint32_t i, T in, T filtered, T& loop,
                                           T& take) {
  using F = Frames<T>;
  loop = (filtered * s.feedBack + s.takeIn * F::load(s.take[c].at, s.take[c].step, i)) * s.keep;
  F::store(s.loop[c].at, s.loop[c].step, i, loop);
  const T record = F::load(s.noise[c], c == 0 ? 1 : -1, i) * s.slope * 0.0125f + in * s.inVolume;
  if (i < s.captured) F::storeFirst(s.capture[c] + i, record, s.captured - i);
  take = F::load(s.denormalGuard, 1, i) + s.recordGain * record;
  F::store(s.take[c].at, s.take[c].step, i, take);
  T out = loop * s.loopVolume + in * s.dryVolume;
  T beat{};
  if (s.click[c]) {
    beat = F::load(s.click[c], 1, i) * s.clickGain;
    if (s.clickInMains) out = out + beat;
  }
  if (s.addToOutputs) out = F::load(s.output[c], 1, i) + out;
  F::store(s.output[c], 1, i, out);
  return beat;
}

// The level meter, left channel: where loop + take exceeds the peak it takes the weighted sum.
void meter(float loop, float take, const SteadyStretch& s, float& peak) {
  if (loop + take > peak) peak = s.meterLoop * loop + s.takeIn * take;
}

#if defined(__SSE2__)
// Four frames in their order; mostly none of them exceeds the peak, which one comparison shows.
void meter(Four loop, Four take, const SteadyStretch& s, float& peak) {
  if (_mm_movemask_ps(_mm_cmpgt_ps(_mm_add_ps(loop.v, take.v), _mm_set1_ps(peak))) == 0) return;
  float loops[4], takes[4];
  _mm_storeu_ps(loops, loop.v);
  _mm_storeu_ps(takes, take.v);
  for (int k = 0; k < 4; ++k) meter(loops[k], takes[k], s, peak);
}
#endif

template <class T>
[[gnu::always_inline]] inline void runFrames(const SteadyStretch& s, uint32_t i, LowPassFilter& left, LowPassFilter& right, float& peak) {
  T filteredLeft, filteredRight, loop, take, rightLoop, rightTake;
  filterLoop(s, left, right, i, filteredLeft, filteredRight);
  // Both inputs before any output: a host may hand an input's memory over as an output, crosswise
  // too (processing in place).
  const T inLeft = Frames<T>::finiteOrSilence(Frames<T>::load(s.input[0], 1, i));
  const T inRight = Frames<T>::finiteOrSilence(Frames<T>::load(s.input[1], 1, i));
  T click = mixChannel(s, 0, i, inLeft, filteredLeft, loop, take);
  meter(loop, take, s, peak);
  mixChannel(s, 1, i, inRight, filteredRight, rightLoop, rightTake);
  if (s.addToOutputs) click = Frames<T>::load(s.output[2], 1, i) + click;
  Frames<T>::store(s.output[2], 1, i, click);
}

// The stretch from where it starts, as the frame-by-frame pass would see it.
SteadyStretch describe(const StretchStart& start) {
  const LoopState& e = start.state;
  const BlockSettings& s = start.settings;
  const int32_t i = start.first;
  const bool clicking = e.metPos < start.clickLength;
  const bool captured = start.captured > 0;
  const ptrdiff_t loopStep = e.bufferDirection >= 0 ? 1 : -1, takeStep = e.preBufferDirection >= 0 ? 1 : -1;
  return {
      .input = {start.inputs[0] + i, start.inputs[1] + i},
      .output = {start.outputs[0] + i, start.outputs[1] + i, start.outputs[2] + i},
      .loop = {{e.buffer[0] + e.cursor, loopStep}, {e.buffer[1] + e.cursor, loopStep}},
      .take = {{e.prebuffer[0] + e.preCursor, takeStep}, {e.prebuffer[1] + e.preCursor, takeStep}},
      .capture = {captured ? e.captureBuffer[0] + e.captureIndex : nullptr,
                  captured ? e.captureBuffer[1] + e.captureIndex : nullptr},
      .noise = {e.noiseTable + e.noisePos, e.noiseTable + (NoiseTables::kSize - 1 - e.noisePos)},
      .denormalGuard = e.denormalTable + e.noisePos,
      .click = {clicking ? e.beatSample[0] + e.metPos : nullptr, clicking ? e.beatSample[1] + e.metPos : nullptr},
      .filter = {start.filter[0], start.filter[1]},
      .peak = &start.state.peakLevel,
      .feedBack = s.feedBack,
      .takeIn = static_cast<float>(e.usePreBuffer),
      .keep = (e.loopRunning && !e.firstPass) ? 1.0f : 0.0f,
      .recordGain = recordGain(e.fadeLength, e.isRecording, 0, 0, 0),
      .slope = s.slope,
      .inVolume = s.inVolume,
      .loopVolume = s.loopVolume,
      .dryVolume = s.dryVolume,
      .clickGain = s.clickGain,
      .meterLoop = static_cast<float>(e.useBuffer),
      .captured = start.captured,
      .addToOutputs = start.addToOutputs,
      .clickInMains = s.clickInMains,
  };
}

}  // namespace

void runSteadyStretch(const StretchStart& start, uint32_t frames) {
  // A description of its own, which no store into a sample buffer can touch: the gains stay in
  // registers.
  const SteadyStretch s = describe(start);
  LowPassFilter left = *s.filter[0], right = *s.filter[1];
  float peak = *s.peak;
  uint32_t i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= frames; i += 4) runFrames<Four>(s, i, left, right, peak);
#endif
  for (; i < frames; ++i) runFrames<float>(s, i, left, right, peak);
  *s.filter[0] = left;
  *s.filter[1] = right;
  *s.peak = peak;
}
