#include "files/SincResampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Half the kernel's width in zero crossings, and the window's shape: together they set the
// stop band (about -90 dB) and the transition band (about 6 % of the Nyquist frequency).
constexpr int kZeroCrossings = 48;
constexpr double kKaiserBeta = 9.0;
// The pass band ends a little below the lower rate's Nyquist frequency, so that the transition
// band lies below it and nothing folds back.
constexpr double kCutoff = 0.96;
// Kernel values per zero crossing in the table; between them, linear interpolation.
constexpr int kTableSteps = 1024;

// The zeroth modified Bessel function of the first kind, by its power series.
double besselI0(double x) {
  double sum = 1.0, term = 1.0;
  for (int k = 1; k < 64 && term > 1e-17 * sum; ++k) {
    const double factor = x / (2.0 * k);
    term *= factor * factor;
    sum += term;
  }
  return sum;
}

// sinc(x) times the Kaiser window, for x from 0 to kZeroCrossings (the kernel is even), with one
// zero beyond the end so that interpolation never reads past it.
const std::vector<float>& kernelTable() {
  static const std::vector<float> table = [] {
    std::vector<float> values(kZeroCrossings * kTableSteps + 2, 0.0f);
    const double norm = besselI0(kKaiserBeta);
    for (size_t i = 0; i + 1 < values.size(); ++i) {
      const double x = static_cast<double>(i) / kTableSteps;
      const double sinc = x == 0.0 ? 1.0 : std::sin(kPi * x) / (kPi * x);
      const double r = x / kZeroCrossings;
      const double window = r >= 1.0 ? 0.0 : besselI0(kKaiserBeta * std::sqrt(1.0 - r * r)) / norm;
      values[i] = static_cast<float>(sinc * window);
    }
    return values;
  }();
  return table;
}

}  // namespace

void resampleWindowedSinc(const float* inLeft, const float* inRight, size_t inFrames, double fromRate,
                          double toRate, float* outLeft, float* outRight, size_t outFrames) {
  const std::vector<float>& table = kernelTable();
  const double step = fromRate / toRate;  // input frames per output frame
  // The kernel's cut-off in cycles per input frame (times 2): the lower of the two Nyquist
  // frequencies, narrowed a little; the kernel widens as it narrows.
  const double cutoff = kCutoff * std::min(1.0, toRate / fromRate);
  const double halfWidth = kZeroCrossings / cutoff;
  const double tableScale = cutoff * kTableSteps;
  const auto lastInput = static_cast<int64_t>(inFrames) - 1;
  for (size_t j = 0; j < outFrames; ++j) {
    const double t = static_cast<double>(j) * step;
    const int64_t first = std::max<int64_t>(0, static_cast<int64_t>(std::ceil(t - halfWidth)));
    const int64_t last = std::min(lastInput, static_cast<int64_t>(std::floor(t + halfWidth)));
    double left = 0.0, right = 0.0;
    for (int64_t k = first; k <= last; ++k) {
      const double at = std::fabs(t - static_cast<double>(k)) * tableScale;
      const auto index = static_cast<size_t>(at);
      if (index + 1 >= table.size()) continue;  // at the kernel's very edge
      const double fraction = at - static_cast<double>(index);
      const double weight = table[index] + fraction * (table[index + 1] - table[index]);
      left += weight * inLeft[k];
      right += weight * inRight[k];
    }
    outLeft[j] = static_cast<float>(left * cutoff);
    outRight[j] = static_cast<float>(right * cutoff);
  }
}
