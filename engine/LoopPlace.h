// Where the loop stands, as the read-outs show it: its cursor and length, and how the position is
// shown. The audio thread hands these over as they are, and whoever reads the loop position (41)
// or the beat number (40) works them out: the audio thread does no division for a display every
// block, and a reader gets cursor and length from one word, so they always belong together.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

struct LoopPlace {
  uint32_t cursor = 0;
  uint32_t size = 1;
  bool atStart = false;     // "Endpoints" before the loop runs: the position shows 0
  bool countsDown = false;  // a running loop played in reverse: the position counts down
  bool backward = false;    // the play head runs backwards

  // Read-out 41: the loop position 0..1.
  float position() const {
    float f = static_cast<float>(cursor) / static_cast<float>(std::max<uint32_t>(size, 1));
    if (atStart) f = 0.0f;
    return countsDown ? 1.0f - f : f;
  }

  // Read-out 40: the current beat, 1 .. beats, at the loop position `at` (read-out 41).
  float beatNumberAt(float at, uint32_t beats) const {
    const auto b = static_cast<float>(beats);
    const double offset = backward ? -0.1 : 0.1;  // leans a position on a beat into that beat
    auto c = static_cast<float>(std::trunc(static_cast<double>(b * at) + offset) + 1.0);
    if (c > b) c -= b;
    if (c < 1.0f) c += b;
    return c;
  }

  // How it travels between threads: cursor and length in one word, the rest in another.
  uint64_t packedHeads() const { return uint64_t{cursor} | uint64_t{size} << 32; }
  uint32_t packedFlags() const { return (atStart ? 1u : 0u) | (countsDown ? 2u : 0u) | (backward ? 4u : 0u); }
  static LoopPlace unpack(uint64_t heads, uint32_t flags) {
    return {static_cast<uint32_t>(heads), static_cast<uint32_t>(heads >> 32), (flags & 1u) != 0,
            (flags & 2u) != 0, (flags & 4u) != 0};
  }
};
