#include "engine/NoiseTables.h"

#include <bit>
#include <memory>

#include "memory/SampleBuffers.h"

namespace {
constexpr uint32_t kMultiplier = 1234567u, kIncrement = 890123u;  // the generator's step
}  // namespace

float tableRandom(uint32_t& seed, int form) {
  seed = seed * kMultiplier + kIncrement;
  // form 0: random sign, exponent 2^-67, seven random top mantissa bits.
  // form 1: random sign, exponent 2^-2, all mantissa bits random.
  const uint32_t bits = form == 0 ? ((seed & 0x9E7F0000u) | 0x1E000000u)
                                  : ((seed & 0xBEFFFFFFu) | 0x3E800000u);
  return std::bit_cast<float>(bits);
}

namespace {

// The generator taken `steps` steps at once: seed -> multiplier * seed + increment.
struct GeneratorJump {
  uint32_t multiplier = 1, increment = 0;
  constexpr explicit GeneratorJump(uint32_t steps) {
    for (uint32_t i = 0; i < steps; ++i) {
      multiplier *= kMultiplier;
      increment = increment * kMultiplier + kIncrement;
    }
  }
  uint32_t from(uint32_t seed) const { return seed * multiplier + increment; }
};

// A table's room, its pages made present in bulk: twenty megabytes faulted in page by page cost
// more than filling them. The tables are not optional: where the bulk way fails, plain new, which
// throws as any failed allocation does.
float* newTable() {
  float* table = newUnsetSamples(NoiseTables::kSize);
  return table ? table : new float[NoiseTables::kSize];
}

// Owns the storage; the two tables take alternate steps of one generator sequence from seed 1:
// entry i of each comes from steps 2i + 1 and 2i + 2.
struct NoiseTableStorage {
  std::unique_ptr<float[]> denormal{newTable()};
  std::unique_ptr<float[]> noise{newTable()};
  NoiseTables view;

  NoiseTableStorage() {
    // One sequence is one long chain of multiplications; it is cut into kLanes chains, lane j
    // making entries j, j + kLanes, ..., each lane jumping over the others' steps, so that the
    // processor works on all of them at once. The entries are the same bits as step by step.
    constexpr uint32_t kLanes = 8;
    constexpr GeneratorJump kRound(2 * kLanes);
    uint32_t lane[kLanes];
    uint32_t seed = 1;
    for (uint32_t j = 0; j < kLanes; ++j, seed = GeneratorJump(2).from(seed)) lane[j] = seed;
    const uint32_t whole = NoiseTables::kSize / kLanes * kLanes;
    for (uint32_t i = 0; i < whole; i += kLanes) {
      for (uint32_t j = 0; j < kLanes; ++j) {
        uint32_t step = lane[j];
        denormal[i + j] = tableRandom(step, 0);
        noise[i + j] = tableRandom(step, 1);
        lane[j] = kRound.from(lane[j]);
      }
    }
    seed = lane[0];  // the seed before entry `whole`
    for (uint32_t i = whole; i < NoiseTables::kSize; ++i) {
      denormal[i] = tableRandom(seed, 0);
      noise[i] = tableRandom(seed, 1);
    }
    view.denormal = denormal.get();
    view.noise = noise.get();
  }
};

}  // namespace

const NoiseTables& sharedNoiseTables() {
  // A function-local static is initialised exactly once, even when several instances are
  // constructed on different threads at the same time.
  static const NoiseTableStorage storage;
  return storage.view;
}
