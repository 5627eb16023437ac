// The two random tables of the engine: tiny offsets that keep the recirculating loop and its filters
// out of denormal numbers, and the noise that "Low Pass EQ Slope" adds to the recorded input. They are
// the same bit for bit in every instance, so one copy per process serves them all.
#pragma once

#include <cstdint>

struct NoiseTables {
  static constexpr uint32_t kSize = 2565547;

  const float* denormal = nullptr;  // magnitude 2^-67 .. 2^-66, either sign
  const float* noise = nullptr;     // magnitude 0.25 .. 0.5 (exclusive), either sign
};

// [any thread] The process's tables, generated on the first call (thread-safe) and kept until the
// process ends.
const NoiseTables& sharedNoiseTables();

// One step of the table generator: advances `seed` and turns it into the bits of a float.
// form 0 gives a denormal-guard value, form 1 a noise value.
float tableRandom(uint32_t& seed, int form);
