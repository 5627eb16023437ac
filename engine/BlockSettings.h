// What the audio pass reads from the parameters and the tempo once per block. Every value is
// constant for the block: changes from other threads arrive between blocks, and the few the pass
// makes itself (the transport follow) happen in the block prologue, before these are read.
#pragma once

#include <cstdint>

struct BlockSettings {
  int32_t mode = 0;         // trunc(4·"Record Mode"), 0..3
  bool endpoints = false;   // mode "Endpoints"
  bool beatsSeen = true;    // false in "Endpoints" while no loop runs: no beat boundaries then
  uint32_t beatLength = 1;  // samples per beat as the pass counts them, at least 1

  float inVolume = 1.0f;
  float loopVolume = 1.0f;
  float dryVolume = 1.0f;
  float feedBack = 1.0f;
  float slope = 0.0f;  // "Low Pass EQ Slope"
  float playbackDirection = 1.0f;
  bool reverseImmediate = true;  // "Reverse Mode" below 0.5
  bool seamFade = false;         // reverse playback in "Immediate" mode: fade the input at the seam
  bool oneLoopRecord = false;

  // Metronome.
  int32_t midiChannel = 0;
  int32_t clickNote = 1;      // 0..127 (a note of 128 is sent as 127)
  int32_t clickVelocity = 0;  // 0..127
  float clickGain = 0.0f;     // "Metronome Volume" as the gain of the beat sample
  bool clickInMains = false;
  int32_t minimumTaps = 2;
};
