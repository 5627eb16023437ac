#include "files/RateConversion.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>

#ifdef TAPIR_HAVE_SOXR
#include <soxr.h>
#else
#include "files/SincResampler.h"
#endif

namespace {

constexpr double kWidestRatio = 256.0;

bool usableRates(double fromRate, double toRate) {
  if (!std::isfinite(fromRate) || !std::isfinite(toRate) || fromRate <= 0.0 || toRate <= 0.0) {
    return false;
  }
  const double ratio = toRate / fromRate;
  return ratio <= kWidestRatio && ratio >= 1.0 / kWidestRatio;
}

bool isWholeNumber(double value) { return value == std::floor(value) && value < 1e9; }

// Frames of the loop put before and after it, so that the filter sees across the seam. Padding must
// become a whole number of frames at the new rate, or the result would be shifted by a fraction of
// a frame: a multiple of fromRate / gcd(fromRate, toRate). Rates that are not whole numbers, or
// whose smallest whole step is very long, get none (the seam then sees silence beyond the ends).
size_t seamPadding(double fromRate, double toRate) {
  constexpr size_t kEnoughForTheFilter = 4096;
  constexpr size_t kLongestStep = 1u << 20;
  if (!isWholeNumber(fromRate) || !isWholeNumber(toRate)) return 0;
  const auto from = static_cast<uint64_t>(fromRate);
  const auto to = static_cast<uint64_t>(toRate);
  const uint64_t step = from / std::gcd(from, to);
  if (step > kLongestStep) return 0;
  return static_cast<size_t>((kEnoughForTheFilter + step - 1) / step * step);
}

// The loop with padding frames of its own end before it and of its own start after it (the loop
// repeated as often as a short one needs).
std::vector<float> wrappedAround(const float* samples, size_t frames, size_t padding) {
  std::vector<float> padded(frames + 2 * padding);
  for (size_t i = 0; i < padded.size(); ++i) {
    const size_t distance = (i + frames * (padding / frames + 1) - padding) % frames;
    padded[i] = samples[distance];
  }
  return padded;
}

// Audio with padding frames before and after it that carry on its value and slope: each end
// reflected through its last frame. A stretch cut short (a take that goes on being recorded after
// its end) then meets no step into silence, which the filter would answer with ringing.
std::vector<float> continuedBeyondEnds(const float* samples, size_t frames, size_t padding) {
  std::vector<float> padded(frames + 2 * padding);
  std::copy_n(samples, frames, padded.begin() + static_cast<std::ptrdiff_t>(padding));
  const float first = samples[0];
  const float last = samples[frames - 1];
  for (size_t k = 1; k <= padding; ++k) {
    const size_t inside = std::min(k, frames - 1);
    padded[padding - k] = 2.0f * first - samples[inside];
    padded[padding + frames - 1 + k] = 2.0f * last - samples[frames - 1 - inside];
  }
  return padded;
}

#ifdef TAPIR_HAVE_SOXR

// The converter is fed a slice at a time, each giving about kOutputSlice frames. Given the whole
// loop at once (soxr_oneshot), libsoxr grows its inner queues by a small step per realloc; where
// realloc copies (the sanitizers' allocators) that costs time in the square of the loop's length:
// more than a minute for one loop of 48 s at 44.1 kHz. By slices the queues stay small, the time
// follows the length (with glibc too the conversion is several times faster), and the samples are
// the same, bit for bit.
constexpr double kOutputSlice = 16384.0;

RateConversionStatus resample(const std::vector<float>& left, const std::vector<float>& right,
                              double fromRate, double toRate, StereoFrames& out) {
  const size_t outFrames = convertedLength(left.size(), fromRate, toRate);
  out.left.assign(outFrames, 0.0f);
  out.right.assign(outFrames, 0.0f);
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_S, SOXR_FLOAT32_S);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);  // no threads of its own
  soxr_error_t error = nullptr;
  const soxr_t converter = soxr_create(fromRate, toRate, 2, &error, &io, &quality, &runtime);
  if (error != nullptr) return RateConversionStatus::failed;
  const auto slice = static_cast<size_t>(std::max(1.0, kOutputSlice * fromRate / toRate));
  size_t taken = 0;
  size_t made = 0;
  while (error == nullptr && made < outFrames) {
    // Once all the input is in, a null input drains what the filter still holds.
    const size_t count = std::min(slice, left.size() - taken);
    const float* inputs[2] = {left.data() + taken, right.data() + taken};
    float* outputs[2] = {out.left.data() + made, out.right.data() + made};
    size_t takenNow = 0;
    size_t madeNow = 0;
    error = soxr_process(converter, count > 0 ? inputs : nullptr, count, &takenNow, outputs,
                         outFrames - made, &madeNow);
    taken += takenNow;
    made += madeNow;
    if (takenNow == 0 && madeNow == 0) break;  // no progress: drained short of the length
  }
  soxr_delete(converter);
  return error == nullptr && made == outFrames ? RateConversionStatus::ok
                                               : RateConversionStatus::failed;
}

#else

// Without libsoxr, our own converter: slower and a little less exact, but a loop or a take at
// another rate is kept rather than lost.
RateConversionStatus resample(const std::vector<float>& left, const std::vector<float>& right,
                              double fromRate, double toRate, StereoFrames& out) {
  const size_t outFrames = convertedLength(left.size(), fromRate, toRate);
  out.left.assign(outFrames, 0.0f);
  out.right.assign(outFrames, 0.0f);
  resampleWindowedSinc(left.data(), right.data(), left.size(), fromRate, toRate, out.left.data(),
                       out.right.data(), outFrames);
  return RateConversionStatus::ok;
}

#endif

}  // namespace

const char* describeRateConversionStatus(RateConversionStatus status) {
  switch (status) {
    case RateConversionStatus::ok: return "ok";
    case RateConversionStatus::badRate: return "unusable sample rate";
    case RateConversionStatus::outOfMemory: return "out of memory";
    case RateConversionStatus::failed: return "rate conversion failed";
  }
  return "unknown";
}

size_t convertedLength(size_t frames, double fromRate, double toRate) {
  if (frames == 0 || !usableRates(fromRate, toRate)) return 0;
  const double length = std::round(static_cast<double>(frames) * toRate / fromRate);
  return std::max<size_t>(1, static_cast<size_t>(length));
}

namespace {

// A loop (aroundTheSeam: the filter sees across the seam) or a stretch of audio carried on beyond
// its ends.
RateConversionStatus convertRate(const float* left, const float* right, size_t frames, double fromRate,
                                 double toRate, bool aroundTheSeam, StereoFrames& out) {
  out = StereoFrames{};
  if (!usableRates(fromRate, toRate)) return RateConversionStatus::badRate;
  if (frames == 0) return RateConversionStatus::ok;
  try {
    if (fromRate == toRate) {
      out.left.assign(left, left + frames);
      out.right.assign(right, right + frames);
      return RateConversionStatus::ok;
    }
    const size_t padding = seamPadding(fromRate, toRate);
    const auto padded = aroundTheSeam ? wrappedAround : continuedBeyondEnds;
    StereoFrames wide;
    const RateConversionStatus status =
        resample(padded(left, frames, padding), padded(right, frames, padding), fromRate, toRate, wide);
    if (status != RateConversionStatus::ok) return status;
    // The padding became a whole number of frames at the new rate; what lies between is the loop.
    const auto skip = static_cast<std::ptrdiff_t>(convertedLength(padding, fromRate, toRate));
    const size_t length = convertedLength(frames, fromRate, toRate);
    out.left.assign(wide.left.begin() + skip, wide.left.begin() + skip + length);
    out.right.assign(wide.right.begin() + skip, wide.right.begin() + skip + length);
  } catch (const std::bad_alloc&) {
    out = StereoFrames{};
    return RateConversionStatus::outOfMemory;
  }
  return RateConversionStatus::ok;
}

}  // namespace

RateConversionStatus convertLoopRate(const float* left, const float* right, size_t frames,
                                     double fromRate, double toRate, StereoFrames& out) {
  return convertRate(left, right, frames, fromRate, toRate, true, out);
}

RateConversionStatus convertAudioRate(const float* left, const float* right, size_t frames,
                                      double fromRate, double toRate, StereoFrames& out) {
  return convertRate(left, right, frames, fromRate, toRate, false, out);
}
