// What a parameter write keeps: the same rule wherever parameter values are stored (the engine's
// own copy and the store that other threads read).
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/ParameterIds.h"

struct KeptWrite {
  bool stored = false;  // false: the write leaves the stored value as it was
  float value = 0.0f;   // the value stored
};

// The value that a write of `v` to parameter `index` stores, in record mode `mode`:
// "Bars" keeps only positive values, "Length of a beat" only positive values in "Tap Tempo" (a
// value above 1 is a tempo, stored as its parameter value), "Record" and "Speed" keep nothing,
// every other parameter keeps what is written. Indexes outside the parameters keep nothing.
KeptWrite keptWrite(int32_t index, float v, int32_t mode);

// trunc(n·v) of a choice parameter, limited to 0..last before the conversion. Inline, as these run
// in every block.
inline int32_t choiceOf(float v, int32_t n, int32_t last) {
  const double scaled = std::clamp(static_cast<double>(v) * n, 0.0, static_cast<double>(last));
  return static_cast<int32_t>(scaled);
}

// The record mode of a "Record Mode" value: trunc(4·v), limited to 0..3.
inline int32_t recordModeOf(float recordModeValue) { return choiceOf(recordModeValue, 4, kModeTransportLock); }
// The MIDI channel of a "MIDI Channel" value: trunc(15·v), 0..15.
inline int32_t midiChannelOf(float channelValue) { return choiceOf(channelValue, 15, 15); }
// The note or controller number of a note/controller parameter: trunc(127·v + 1), 0..128.
inline int32_t midiNumberOf(float numberValue) {
  const double number = std::clamp(127.0 * static_cast<double>(numberValue) + 1.0, 0.0, 128.0);
  return static_cast<int32_t>(number);
}
// The fade in samples of a "Fade Time" value at `rate`: an eighth of a second at full travel, at
// least one sample.
inline uint32_t fadeLengthOf(float fadeValue, double rate) {
  return 1 + static_cast<uint32_t>(std::clamp(static_cast<double>(fadeValue), 0.0, 1.0) * rate / 8.0);
}
