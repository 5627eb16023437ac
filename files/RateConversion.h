// Converting a loop to another sample rate: a loop file made at 48 kHz played in a 44.1 kHz session,
// or the loop kept across a host's change of rate. High quality (libsoxr, 20-bit precision, linear
// phase; where libsoxr is not built in, our own windowed sinc: files/SincResampler.h), stereo, and
// only ever off the audio thread: it allocates and takes its time.
//
// The audio is treated as a loop: the filter that interpolates the start sees the end of the loop
// before it, and the end sees the start after it, so the seam stays as clean as it was. Every
// conversion gives exactly the length asked for, whatever the rates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum class RateConversionStatus {
  ok,
  badRate,      // a rate that is not a positive finite number, or a ratio beyond 1:256
  outOfMemory,
  failed,       // the converter refused
};

// A short reason for the user.
const char* describeRateConversionStatus(RateConversionStatus status);

// [any thread] The length a loop of frames frames has at the new rate: frames x to / from,
// rounded to the nearest frame (at least 1 for a loop that had any).
size_t convertedLength(size_t frames, double fromRate, double toRate);

struct StereoFrames {
  std::vector<float> left;
  std::vector<float> right;
};

// [not audio] Converts a loop of frames frames (left and right) from fromRate
// to toRate into out (convertedLength frames each). Equal rates copy the samples unchanged, bit
// for bit. On any failure out is left empty.
RateConversionStatus convertLoopRate(const float* left, const float* right, size_t frames,
                                     double fromRate, double toRate, StereoFrames& out);

// [not audio] As convertLoopRate, for audio that is not a loop (a take still
// being recorded): the filter sees each end carried on by its own reflection, not the other end.
RateConversionStatus convertAudioRate(const float* left, const float* right, size_t frames,
                                      double fromRate, double toRate, StereoFrames& out);

// The converter behind a conversion: libsoxr where the build has it (Linux), else our own
// windowed sinc (Windows). Tests name the sinc to check it on every build.
enum class RateConverter { standard, windowedSinc };

// One conversion straight into memory of the caller's (a looper's new buffers): no copy of the
// loop is made on the way, so a rate change needs no more memory than its buffers.
struct RateConversionJob {
  const float* from[2] = {nullptr, nullptr};  // left and right, `frames` frames each
  size_t frames = 0;
  double fromRate = 0.0, toRate = 0.0;
  bool isLoop = true;  // a loop (its ends meet) or audio that goes on beyond its ends
  float* into[2] = {nullptr, nullptr};  // left and right, `intoFrames` frames each
  size_t intoFrames = 0;  // usually convertedLength(frames, fromRate, toRate)
};

// [not audio] Fills exactly job.intoFrames frames of each channel of
// job.into with the audio at the new rate: frame j is the audio at time j / toRate. Asked for a
// frame or so more than the audio's own length (a length kept from another rate), it goes on round
// the loop (other audio: on beyond its end); asked for less, it stops short. On a failure what
// was written is not to be used.
RateConversionStatus convertRateInto(const RateConversionJob& job,
                                     RateConverter converter = RateConverter::standard);
