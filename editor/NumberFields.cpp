#include "editor/NumberFields.h"

#include <algorithm>

#include "engine/ParameterIds.h"

namespace {

// Steps of a field and the number shown for the value 0: "MIDI Channel" has 16 channels counted
// from 1, "Minimum taps to average" 2 to 10, the rest 128 note or controller numbers from 1.
constexpr double kNoteSteps = 127.0;
constexpr double kChannelSteps = 15.0;
constexpr double kTapSteps = 8.0;

// Values from outside (automation may store anything) are limited before they become integers.
int32_t truncated(double x) { return static_cast<int32_t>(std::clamp(x, -1.0e6, 1.0e6)); }

}  // namespace

bool isCountField(int32_t tag) { return tag == kBars || (tag >= kMidiChannel && tag <= kMetronomeNote); }

int32_t countShown(int32_t tag, float storedValue) {
  const double v = storedValue;
  if (tag == kMidiChannel) return truncated(kChannelSteps * v + 1.0);
  if (tag == kMinimumTaps) return 2 - truncated(-kTapSteps * v);
  return truncated(kNoteSteps * v + 1.0);
}

float valueForTyped(int32_t tag, double x) {
  // The half steps as the single-precision constants they are stored as.
  constexpr double kHalfNoteStep = static_cast<double>(0.5f / 127.0f);
  constexpr double kHalfChannelStep = static_cast<double>(0.5f / 15.0f);
  constexpr double kHalfTapStep = 0.0625;
  x = std::clamp(x, -1.0e9, 1.0e9);  // a typed 1e999 stays a finite value (the looper limits it)
  if (tag == kLengthOfBeat) return static_cast<float>((x - 50.0) / 250.0);
  if (tag == kMidiChannel) return static_cast<float>((x - 1.0) / kChannelSteps + kHalfChannelStep);
  if (tag == kMinimumTaps) return static_cast<float>((x - 2.0) / kTapSteps + kHalfTapStep);
  return static_cast<float>((x - 1.0) / kNoteSteps + kHalfNoteStep);
}
