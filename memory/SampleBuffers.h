// The looper's large sample buffers (a minute of audio per channel). A page of such a buffer that
// is first touched on the audio thread would stop it in the kernel, so every buffer comes back with
// all of its pages present; and since tens of megabytes are involved, they are made present in bulk
// instead of one page fault at a time.
//
// The buffers are ordinary `new float[]` arrays (nothrow): release them with delete[].
#pragma once

#include <cstdint>

// [not audio] `count` samples of 0.0f, every page present; null when the
// memory cannot be had.
float* newZeroedSamples(uint32_t count);

// [not audio] `count` samples that begin with the `filled` samples at
// `source` (filled <= count) and are 0.0f after them, every page present; null when the memory
// cannot be had. The part the source fills is written once, not zeroed first.
float* newSamplesFrom(const float* source, uint32_t filled, uint32_t count);

// [not audio] `count` samples of no particular value, for a caller that
// writes each of them before anything reads it; every page present, nothing cleared. Null when the
// memory cannot be had.
float* newUnsetSamples(uint32_t count);

// [not audio] Makes an array whose samples are 0.0f from index `dirtyEnd`
// on begin with the `filled` samples at `source` and hold 0.0f after them. Only what can differ
// is written: the source's samples, and zeros over [filled, dirtyEnd).
void refillSamples(float* samples, const float* source, uint32_t filled, uint32_t dirtyEnd);
