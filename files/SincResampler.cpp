#include "files/SincResampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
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
// Kernel values per zero crossing in the table of the general case; between them, linear
// interpolation.
constexpr int kTableSteps = 1024;
// The most weights worked out in advance (see PhaseWeights): 4 MB. Far more than common rates need
// (44.1 to 48 kHz: 160 phases of 101 weights), and a file with a strange rate cannot make the
// converter ask for much more memory than the loop itself.
constexpr uint64_t kMostWeights = 1u << 20;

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

// sinc(x) times the Kaiser window, at a distance x in zero crossings (0 beyond the window).
double windowedSinc(double x) {
  x = std::fabs(x);
  const double r = x / kZeroCrossings;
  if (r >= 1.0) return 0.0;
  const double sinc = x == 0.0 ? 1.0 : std::sin(kPi * x) / (kPi * x);
  return sinc * besselI0(kKaiserBeta * std::sqrt(1.0 - r * r)) / besselI0(kKaiserBeta);
}

// The kernel from 0 to kZeroCrossings (it is even), with one zero beyond the end so that
// interpolation never reads past it.
const std::vector<float>& kernelTable() {
  static const std::vector<float> table = [] {
    std::vector<float> values(kZeroCrossings * kTableSteps + 2, 0.0f);
    for (size_t i = 0; i + 1 < values.size(); ++i) {
      values[i] = static_cast<float>(windowedSinc(static_cast<double>(i) / kTableSteps));
    }
    return values;
  }();
  return table;
}

// How the output frames lie on the input: output frame j at input time j x step; the kernel,
// cut off at `cutoff` (cycles per input frame, times 2), reaches halfWidth input frames each way.
struct Geometry {
  double step, cutoff, halfWidth;
  Geometry(double fromRate, double toRate)
      : step(fromRate / toRate),
        cutoff(kCutoff * std::min(1.0, toRate / fromRate)),
        halfWidth(kZeroCrossings / cutoff) {}
};

// Input frame k, or silence beyond the input's ends.
inline float at(const float* samples, int64_t k, int64_t frames) {
  return k >= 0 && k < frames ? samples[k] : 0.0f;
}

// Between two whole rates the output frames fall on the input in a pattern that repeats every
// `phases` output frames (to / gcd(from, to)): output frame j lies `phase` / phases of a frame
// past input frame j x from div to. Each phase's weights are worked out once, exactly, and every
// output frame is a sum of products.
class PhaseWeights {
 public:
  static bool fits(double fromRate, double toRate, const Geometry& g) {
    if (fromRate != std::floor(fromRate) || toRate != std::floor(toRate) || fromRate > 1e9 || toRate > 1e9) {
      return false;
    }
    const auto from = static_cast<uint64_t>(fromRate), to = static_cast<uint64_t>(toRate);
    return to / std::gcd(from, to) * tapsFor(g) <= kMostWeights;
  }

  PhaseWeights(double fromRate, double toRate, const Geometry& g) {
    const auto from = static_cast<uint64_t>(fromRate), to = static_cast<uint64_t>(toRate);
    const uint64_t divisor = std::gcd(from, to);
    inputStep = from / divisor;
    phases = to / divisor;
    reach = reachOf(g);
    taps = tapsFor(g);
    weights.resize(phases * taps);
    for (uint64_t phase = 0; phase < phases; ++phase) {
      const double offset = static_cast<double>(phase) / static_cast<double>(phases);
      for (size_t i = 0; i < taps; ++i) {
        const double distance = offset - static_cast<double>(static_cast<int64_t>(i) - reach);
        weights[phase * taps + i] = static_cast<float>(g.cutoff * windowedSinc(distance * g.cutoff));
      }
    }
  }

  void run(const float* inLeft, const float* inRight, int64_t inFrames, float* outLeft, float* outRight,
           size_t outFrames, size_t firstOutFrame) const {
    for (size_t j = firstOutFrame; j < firstOutFrame + outFrames; ++j) {
      const uint64_t position = j * inputStep;  // in input frames, times `phases`
      const auto base = static_cast<int64_t>(position / phases);
      const float* w = &weights[(position % phases) * taps];
      const int64_t first = base - reach;
      float left = 0.0f, right = 0.0f;
      if (first >= 0 && first + static_cast<int64_t>(taps) <= inFrames) {
        const float* l = inLeft + first;
        const float* r = inRight + first;
        for (size_t i = 0; i < taps; ++i) {
          left += w[i] * l[i];
          right += w[i] * r[i];
        }
      } else {  // near an end of the input
        for (size_t i = 0; i < taps; ++i) {
          left += w[i] * at(inLeft, first + static_cast<int64_t>(i), inFrames);
          right += w[i] * at(inRight, first + static_cast<int64_t>(i), inFrames);
        }
      }
      outLeft[j - firstOutFrame] = left;
      outRight[j - firstOutFrame] = right;
    }
  }

 private:
  // Input frames the kernel reaches each way from the frame at or before the output frame's place,
  // and the weights of one phase.
  static int64_t reachOf(const Geometry& g) { return static_cast<int64_t>(std::ceil(g.halfWidth)); }
  static size_t tapsFor(const Geometry& g) { return static_cast<size_t>(2 * reachOf(g) + 1); }

  uint64_t inputStep = 1, phases = 1;
  int64_t reach = 0;
  size_t taps = 1;
  std::vector<float> weights;
};

// Any other pair of rates: each weight taken from the kernel's table at the frame's own distance.
void runByTable(const Geometry& g, const float* inLeft, const float* inRight, int64_t inFrames, float* outLeft,
                float* outRight, size_t outFrames, size_t firstOutFrame) {
  const std::vector<float>& table = kernelTable();
  const double tableScale = g.cutoff * kTableSteps;
  for (size_t j = firstOutFrame; j < firstOutFrame + outFrames; ++j) {
    const double t = static_cast<double>(j) * g.step;
    const int64_t first = std::max<int64_t>(0, static_cast<int64_t>(std::ceil(t - g.halfWidth)));
    const int64_t last = std::min(inFrames - 1, static_cast<int64_t>(std::floor(t + g.halfWidth)));
    double left = 0.0, right = 0.0;
    for (int64_t k = first; k <= last; ++k) {
      const double distance = std::fabs(t - static_cast<double>(k)) * tableScale;
      const auto index = static_cast<size_t>(distance);
      if (index + 1 >= table.size()) continue;  // at the kernel's very edge
      const double fraction = distance - static_cast<double>(index);
      const double weight = table[index] + fraction * (table[index + 1] - table[index]);
      left += weight * inLeft[k];
      right += weight * inRight[k];
    }
    outLeft[j - firstOutFrame] = static_cast<float>(left * g.cutoff);
    outRight[j - firstOutFrame] = static_cast<float>(right * g.cutoff);
  }
}

}  // namespace

void resampleWindowedSinc(const float* inLeft, const float* inRight, size_t inFrames, double fromRate,
                          double toRate, float* outLeft, float* outRight, size_t outFrames,
                          size_t firstOutFrame) {
  const Geometry geometry(fromRate, toRate);
  const auto frames = static_cast<int64_t>(inFrames);
  if (PhaseWeights::fits(fromRate, toRate, geometry)) {
    PhaseWeights(fromRate, toRate, geometry).run(inLeft, inRight, frames, outLeft, outRight, outFrames,
                                                        firstOutFrame);
  } else {
    runByTable(geometry, inLeft, inRight, frames, outLeft, outRight, outFrames, firstOutFrame);
  }
}
