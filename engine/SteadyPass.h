// The audio pass over a steady stretch of frames: no beat boundary and no loop wrap in it, no head
// or noise position wrapping, no fade or late-start catch-up in motion, and the click either silent
// or playing all through. Most blocks are such a stretch. Their frames depend on each other only
// through the two low-pass filters and the level meter, so those run a frame at a time in frame
// order and everything else runs four frames at a time (SSE2, which the 32-bit build requires
// anyway). Each sample is formed by the same float operations, in the same order, as in the
// frame-by-frame pass: the two passes give the same bits, and the renders stay the same.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/LowPassFilter.h"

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

// [audio thread] Runs `frames` frames of the stretch.
void runSteadyStretch(const SteadyStretch& s, uint32_t frames);
