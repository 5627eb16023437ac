// The audio pass over a steady stretch of frames: no beat boundary and no loop wrap in it, no head
// or noise position wrapping, no fade or late-start catch-up in motion, and the click either silent
// or playing all through. Most blocks are such a stretch. Their frames depend on each other only
// through the two low-pass filters and the level meter, so those run a frame at a time in frame
// order and everything else runs four frames at a time (SSE2, which the 32-bit build requires
// anyway). Each sample is formed by the same float operations, in the same order, as in the
// frame-by-frame pass: the two passes give the same bits, and the renders stay the same.
#pragma once

#include <cstdint>

#include "engine/BlockSettings.h"
#include "engine/LoopState.h"
#include "engine/LowPassFilter.h"

// Where a steady stretch of the looper starts: its state, the block's settings and buffers, the
// stretch's first frame in them, and the filters of the feedback path.
struct StretchStart {
  LoopState& state;
  const BlockSettings& settings;
  float** inputs;
  float** outputs;
  int32_t first;
  uint32_t captured;     // frames captured from the first frame on
  uint32_t clickLength;  // the beat sample's length, 0 without one
  bool addToOutputs;
  LowPassFilter* filter[2];
};

// [audio] Runs `frames` frames of the stretch that starts at `start`. The stretch is
// described here, from the state itself, rather than by the caller: thirty values built into a
// record and copied out of it again cost a block of 32 frames more than the description itself.
void runSteadyStretch(const StretchStart& start, uint32_t frames);
