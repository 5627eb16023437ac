// Makes tapirbeat.wav, the metronome's click: a short wooden tick of two sine partials with a
// soft attack and a quick exponential decay, 16-bit at 44.1 kHz (the same on both channels), about 45 ms long.
// Usage: tapirbeat-generator <output.wav>
#include <cmath>
#include <cstdio>
#include <vector>

#include "files/WavWriter.h"

namespace {

constexpr double kRate = 44100.0;
constexpr double kPi = 3.14159265358979323846;
constexpr double kLengthSeconds = 0.045;
constexpr double kAttackSeconds = 0.0015;   // a raised-cosine rise: no step, so no hard snap
constexpr double kDecaySeconds = 0.009;     // time constant of the exponential decay
constexpr double kEndFadeSeconds = 0.006;   // the tail is brought to exactly zero
constexpr double kPeak = 0.8;

double clickAt(double t) {
  // A body partial and a brighter, faster-dying one above it: a tick rather than a beep.
  const double body = std::sin(2.0 * kPi * 1250.0 * t);
  const double bright = 0.45 * std::sin(2.0 * kPi * 3150.0 * t) * std::exp(-t / 0.004);
  double envelope = std::exp(-t / kDecaySeconds);
  if (t < kAttackSeconds) envelope *= 0.5 - 0.5 * std::cos(kPi * t / kAttackSeconds);
  const double fromEnd = kLengthSeconds - t;
  if (fromEnd < kEndFadeSeconds) envelope *= fromEnd / kEndFadeSeconds;
  return kPeak * envelope * (body + bright) / 1.45;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output.wav>\n", argv[0]);
    return 2;
  }
  const auto frames = static_cast<uint32_t>(kLengthSeconds * kRate);
  std::vector<float> samples(frames);
  for (uint32_t i = 0; i < frames; ++i) samples[i] = static_cast<float>(clickAt(i / kRate));
  if (!writeWav16(argv[1], samples.data(), samples.data(), frames, kRate)) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
