/*
 * Decides whether a parameter write is stored, and converts a tempo written to the beat length
 * into its 0..1 value.
 */
#include "engine/ParameterRules.h"

#include <algorithm>

#include "engine/ParameterIds.h"

KeptWrite keptWrite(int32_t index, float v, int32_t mode) {
  switch (index) {
    case kBars: return {v > 0.0f, v};
    case kLengthOfBeat:
      if (mode != kModeTapTempo || v <= 0.0f) return {};
      // A tempo of 175 stores (175 − 50) / 250 = 0.5; tempos above 300 are limited to 300 and
      // store 1.
      return {true, v > 1.0f ? (std::min(v, 300.0f) - 50.0f) / 250.0f : v};
    case kRecord:
    case kSpeed: return {};
    default: return {index >= 0 && index < kNumParameters, v};
  }
}
