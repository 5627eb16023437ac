// A program: the 36 parameter values, in a slot order of their own, and a name.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/ParameterIds.h"

struct LooperProgram {
  // Any thread may read or store a value (relaxed atomics: each value stands alone).
  std::atomic<float> values[kNumParameters];
  char name[24];  // [UI thread] at most 23 characters and the terminator

  LooperProgram();  // the default program, "8 Bar Looper"

  static int32_t slotOf(int32_t parameterIndex);
  float get(int32_t parameterIndex) const {
    return values[slotOf(parameterIndex)].load(std::memory_order_relaxed);
  }
  void set(int32_t parameterIndex, float value) {
    values[slotOf(parameterIndex)].store(value, std::memory_order_relaxed);
  }
  void setName(const char* text);
};

// Builds the five factory programs into programs[0..4].
void makeFactoryPrograms(LooperProgram* programs);
