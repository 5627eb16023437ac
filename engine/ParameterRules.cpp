#include "engine/ParameterRules.h"

#include <algorithm>

#include "engine/ParameterIds.h"

KeptWrite keptWrite(int32_t index, float v, int32_t mode) {
  switch (index) {
    case kBars: return {v > 0.0f, v};
    case kLengthOfBeat:
      if (mode != kModeTapTempo || v <= 0.0f) return {};
      return {true, v > 1.0f ? (std::min(v, 300.0f) - 50.0f) / 250.0f : v};
    case kRecord:
    case kSpeed: return {};
    default: return {index >= 0 && index < kNumParameters, v};
  }
}

int32_t choiceOf(float v, int32_t n, int32_t last) {
  const double scaled = std::clamp(static_cast<double>(v) * n, 0.0, static_cast<double>(last));
  return static_cast<int32_t>(scaled);
}

int32_t recordModeOf(float recordModeValue) { return choiceOf(recordModeValue, 4, kModeTransportLock); }

int32_t midiChannelOf(float channelValue) { return choiceOf(channelValue, 15, 15); }

int32_t midiNumberOf(float numberValue) {
  const double number = std::clamp(127.0 * static_cast<double>(numberValue) + 1.0, 0.0, 128.0);
  return static_cast<int32_t>(number);
}
