#include "engine/NoiseTables.h"

#include <bit>
#include <memory>

float tableRandom(uint32_t& seed, int form) {
  seed = seed * 1234567u + 890123u;
  // form 0: random sign, exponent 2^-67, seven random top mantissa bits.
  // form 1: random sign, exponent 2^-2, all mantissa bits random.
  const uint32_t bits = form == 0 ? ((seed & 0x9E7F0000u) | 0x1E000000u)
                                  : ((seed & 0xBEFFFFFFu) | 0x3E800000u);
  return std::bit_cast<float>(bits);
}

namespace {

// Owns the storage; the two tables take alternate steps of one generator sequence from seed 1.
struct NoiseTableStorage {
  std::unique_ptr<float[]> denormal{new float[NoiseTables::kSize]};
  std::unique_ptr<float[]> noise{new float[NoiseTables::kSize]};
  NoiseTables view;

  NoiseTableStorage() {
    uint32_t seed = 1;
    for (uint32_t i = 0; i < NoiseTables::kSize; ++i) {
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
