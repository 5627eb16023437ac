#include "files/RateConversion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "files/SincResampler.h"

#ifdef TAPIR_HAVE_SOXR
#include <soxr.h>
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

// How far `padding` input frames lie from a whole number of frames at the new rate.
double missedFrame(double padding, double fromRate, double toRate) {
  const double converted = padding * toRate / fromRate;
  return std::fabs(converted - std::round(converted));
}

// Frames of input put before and after the audio, so that the filter sees across the seam. They
// must become a whole number of frames at the new rate, or the audio would come out shifted by a
// fraction of a frame. The candidates are the denominators k of the continued fraction of
// to / from (k input frames lie closest to whole output frames), taken as often as the filter
// needs; between whole rates (and rates such as 44100.5 and 44099.5) one of them is exact
// (k = from / gcd(from, to)); for any other pair the closest is taken, a shift of far less than a
// thousandth of a frame.
size_t seamPadding(double fromRate, double toRate) {
  constexpr double kEnoughForTheFilter = 4096.0;
  constexpr double kLongest = 1u << 20;
  constexpr double kExact = 1e-7;  // frames; no inexact candidate comes this close below kLongest
  double best = kEnoughForTheFilter;
  double bestMiss = std::numeric_limits<double>::infinity();
  double numerator = toRate, denominator = fromRate;
  double before = 0.0, k = 1.0;  // the last two denominators
  for (int term = 0; term < 64 && k <= kLongest; ++term) {
    const double padding = std::ceil(kEnoughForTheFilter / k) * k;
    const double miss = missedFrame(padding, fromRate, toRate);
    if (padding <= kLongest && miss < bestMiss) {
      best = padding;
      bestMiss = miss;
    }
    // Euclid's step on the two rates gives the next term of the fraction.
    const double remainder = numerator - std::floor(numerator / denominator) * denominator;
    if (bestMiss <= kExact || remainder <= 0.0) break;
    numerator = denominator;
    denominator = remainder;
    const double next = std::floor(numerator / denominator) * k + before;
    before = k;
    k = next;
  }
  return static_cast<size_t>(best);
}

// The audio as the converter reads it: `padding` frames before and after it. A loop has its own
// end before it and its own start after it (repeated as often as a short one needs). Other audio
// (a take cut short while it goes on being recorded) has each end reflected through its last
// frame, carrying on its value and slope, so that the filter meets no step into silence and does
// not ring. Read a stretch at a time: no padded copy of the whole audio is made.
class PaddedSource {
 public:
  PaddedSource(const RateConversionJob& audio, size_t paddingFrames) : job(audio), padding(paddingFrames) {}

  size_t frames() const { return job.frames + 2 * padding; }

  // Frames [first, first + count) of one channel.
  void read(int channel, size_t first, size_t count, float* into) const {
    const float* samples = job.from[channel];
    const size_t n = job.frames;
    if (job.isLoop) {
      size_t at = (first + n * (padding / n + 1) - padding) % n;
      for (size_t i = 0; i < count; ++i) {
        into[i] = samples[at];
        if (++at == n) at = 0;
      }
      return;
    }
    for (size_t i = 0; i < count; ++i) {
      const size_t place = first + i;
      if (place < padding) {
        into[i] = 2.0f * samples[0] - samples[std::min(padding - place, n - 1)];
      } else if (place - padding < n) {
        into[i] = samples[place - padding];
      } else {
        const size_t beyond = std::min(place - padding - (n - 1), n - 1);
        into[i] = 2.0f * samples[n - 1] - samples[n - 1 - beyond];
      }
    }
  }

 private:
  const RateConversionJob& job;
  size_t padding;
};

// Where the converted frames go: frames [skip, skip + count) of the converter's output are the
// caller's; the padding before them is dropped.
struct Destination {
  float* const* into;
  size_t skip, count;

  // Takes made frames of the output, the first of them being output frame `at`.
  void take(const float* const* made, size_t at, size_t frames) const {
    for (size_t i = 0; i < frames; ++i) {
      if (at + i >= skip && at + i - skip < count) {
        for (int c = 0; c < 2; ++c) into[c][at + i - skip] = made[c][i];
      }
    }
  }
  // A converter that drained a frame short of the length asked for: the last frame it made is
  // held (at worst silence). The length asked for is always the length given.
  void completeFrom(size_t delivered) const {
    for (int c = 0; c < 2; ++c) {
      const float last = delivered > 0 ? into[c][delivered - 1] : 0.0f;
      std::fill(into[c] + delivered, into[c] + count, last);
    }
  }
};

#ifdef TAPIR_HAVE_SOXR

// The converter is fed a slice at a time, each giving about kOutputSlice frames. Given the whole
// loop at once (soxr_oneshot), libsoxr grows its inner queues by a small step per realloc; where
// realloc copies (the sanitizers' allocators) that costs time in the square of the loop's length:
// more than a minute for one loop of 48 s at 44.1 kHz. By slices the queues stay small, the time
// follows the length (with glibc too the conversion is several times faster), and the samples are
// the same, bit for bit.
constexpr size_t kOutputSlice = 16384;

RateConversionStatus resampleWithSoxr(const PaddedSource& source, double fromRate, double toRate,
                                      const Destination& to) {
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_S, SOXR_FLOAT32_S);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);  // no threads of its own
  soxr_error_t error = nullptr;
  const soxr_t converter = soxr_create(fromRate, toRate, 2, &error, &io, &quality, &runtime);
  if (error != nullptr) return RateConversionStatus::failed;
  const auto inputSlice = static_cast<size_t>(std::max(1.0, kOutputSlice * fromRate / toRate));
  std::vector<float> in[2], out[2];
  try {
    for (int c = 0; c < 2; ++c) {
      in[c].resize(inputSlice);
      out[c].resize(kOutputSlice);
    }
  } catch (const std::bad_alloc&) {
    soxr_delete(converter);
    throw;
  }
  const size_t wanted = to.skip + to.count;
  size_t taken = 0;
  size_t made = 0;
  while (error == nullptr && made < wanted) {
    // Once all the input is in, a null input drains what the filter still holds.
    const size_t count = std::min(inputSlice, source.frames() - taken);
    for (int c = 0; c < 2; ++c) source.read(c, taken, count, in[c].data());
    const float* inputs[2] = {in[0].data(), in[1].data()};
    float* outputs[2] = {out[0].data(), out[1].data()};
    size_t takenNow = 0;
    size_t madeNow = 0;
    error = soxr_process(converter, count > 0 ? inputs : nullptr, count, &takenNow, outputs,
                         std::min(kOutputSlice, wanted - made), &madeNow);
    to.take(outputs, made, madeNow);
    taken += takenNow;
    made += madeNow;
    if (takenNow == 0 && madeNow == 0) break;  // drained
  }
  soxr_delete(converter);
  if (error != nullptr) return RateConversionStatus::failed;
  to.completeFrom(made > to.skip ? std::min(made - to.skip, to.count) : 0);
  return RateConversionStatus::ok;
}

#endif

// Our own converter, on the padded audio as a whole (it reads the input where it likes).
RateConversionStatus resampleWithSinc(const PaddedSource& source, double fromRate, double toRate,
                                      const Destination& to) {
  std::vector<float> padded[2];
  for (int c = 0; c < 2; ++c) {
    padded[c].resize(source.frames());
    source.read(c, 0, source.frames(), padded[c].data());
  }
  resampleWindowedSinc(padded[0].data(), padded[1].data(), source.frames(), fromRate, toRate,
                       to.into[0], to.into[1], to.count, to.skip);
  return RateConversionStatus::ok;
}

RateConversionStatus resample(const PaddedSource& source, double fromRate, double toRate,
                              const Destination& to, RateConverter converter) {
#ifdef TAPIR_HAVE_SOXR
  if (converter == RateConverter::standard) return resampleWithSoxr(source, fromRate, toRate, to);
#else
  (void)converter;
#endif
  return resampleWithSinc(source, fromRate, toRate, to);
}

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

RateConversionStatus convertRateInto(const RateConversionJob& job, RateConverter converter) {
  if (!usableRates(job.fromRate, job.toRate)) return RateConversionStatus::badRate;
  if (job.intoFrames == 0) return RateConversionStatus::ok;
  const Destination destination{job.into, 0, job.intoFrames};
  if (job.frames == 0) {
    destination.completeFrom(0);  // silence
    return RateConversionStatus::ok;
  }
  try {
    if (job.fromRate == job.toRate) {  // sample for sample (going on past the end if asked)
      const PaddedSource source(job, 0);
      for (int c = 0; c < 2; ++c) source.read(c, 0, job.intoFrames, job.into[c]);
      return RateConversionStatus::ok;
    }
    const size_t padding = seamPadding(job.fromRate, job.toRate);
    // The padding became a whole number of frames at the new rate; what follows is the audio.
    const size_t skip = convertedLength(padding, job.fromRate, job.toRate);
    return resample(PaddedSource(job, padding), job.fromRate, job.toRate,
                    Destination{job.into, skip, job.intoFrames}, converter);
  } catch (const std::bad_alloc&) {
    return RateConversionStatus::outOfMemory;
  }
}

namespace {

RateConversionStatus convertRate(const float* left, const float* right, size_t frames, double fromRate,
                                 double toRate, bool isLoop, StereoFrames& out) {
  out = StereoFrames{};
  if (!usableRates(fromRate, toRate)) return RateConversionStatus::badRate;
  if (frames == 0) return RateConversionStatus::ok;
  RateConversionJob job;
  job.from[0] = left;
  job.from[1] = right;
  job.frames = frames;
  job.fromRate = fromRate;
  job.toRate = toRate;
  job.isLoop = isLoop;
  job.intoFrames = convertedLength(frames, fromRate, toRate);
  try {
    out.left.resize(job.intoFrames);
    out.right.resize(job.intoFrames);
  } catch (const std::bad_alloc&) {
    out = StereoFrames{};
    return RateConversionStatus::outOfMemory;
  }
  job.into[0] = out.left.data();
  job.into[1] = out.right.data();
  const RateConversionStatus status = convertRateInto(job);
  if (status != RateConversionStatus::ok) out = StereoFrames{};
  return status;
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
