// Loops converted to the session's rate keep their length in seconds and their pitch, right up to
// the seam; at the session's own rate they stay bit for bit as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "files/RateConversion.h"
#include "files/WavReader.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The largest difference between a channel and amplitude x sin(2 pi f n / rate), over every frame.
double worstError(const std::vector<float>& samples, double amplitude, double frequency, double rate) {
  double worst = 0.0;
  for (size_t n = 0; n < samples.size(); ++n) {
    const double ideal = amplitude * std::sin(2.0 * kPi * frequency * static_cast<double>(n) / rate);
    worst = std::max(worst, std::abs(samples[n] - ideal));
  }
  return worst;
}

std::vector<float> sine(size_t frames, double amplitude, double frequency, double rate) {
  std::vector<float> out(frames);
  for (size_t n = 0; n < frames; ++n) {
    out[n] = static_cast<float>(amplitude * std::sin(2.0 * kPi * frequency * n / rate));
  }
  return out;
}

}  // namespace

#ifndef _WIN32

// Files made by sox, one second of a sine on each side, whole cycles so that each is a seamless
// loop. Converted, every frame (the first and last ones too, which the filter sees across the
// seam) is the same sine at the session's rate: the length and the pitch are right.
TEST(RateConversion, SoxFilesAt48And96KilohertzKeepLengthAndPitch) {
  ASSERT_TRUE(rateConversionAvailable()) << "the Linux library converts rates";
  for (int rate : {48000, 96000}) {
    SCOPED_TRACE(rate);
    const std::string wav = testing::TempDir() + "rate-" + std::to_string(rate) + ".wav";
    const std::string make = "sox -q -D -r " + std::to_string(rate) + " -n -b 16 -c 2 '" + wav +
                             "' synth 1 sine 1000 sine 1500 vol 0.5";
    ASSERT_EQ(std::system(make.c_str()), 0) << "is sox installed? scripts/install-deps.sh";
    const WavReadResult file = readWavFile(wav.c_str(), 1u << 20);
    ASSERT_TRUE(file.ok()) << describeWavReadStatus(file.status);
    ASSERT_EQ(file.audio.sampleRate, static_cast<uint32_t>(rate));

    StereoFrames converted;
    ASSERT_EQ(convertLoopRate(file.audio.left.data(), file.audio.right.data(), file.audio.frames(),
                              rate, 44100.0, converted),
              RateConversionStatus::ok);
    ASSERT_EQ(converted.left.size(), 44100u);
    ASSERT_EQ(converted.right.size(), 44100u);
    EXPECT_LT(worstError(converted.left, 0.5, 1000.0, 44100.0), 2e-4);
    EXPECT_LT(worstError(converted.right, 0.5, 1500.0, 44100.0), 2e-4);
    std::remove(wav.c_str());
  }
}

#endif

TEST(RateConversion, ShortLoopsUpAndDownKeepTheirShape) {
  if (!rateConversionAvailable()) return;  // the Windows library: see the refusal test below
  struct Case {
    double from, to;
    size_t frames, expected;
    double frequency;  // one or more whole cycles in the loop
  } const cases[] = {
      {48000, 44100, 160, 147, 300},    // shorter than the filter: the loop is repeated around it
      {44100, 96000, 4410, 9600, 500},
      {44100, 48000, 44100, 48000, 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
    const std::vector<float> left = sine(c.frames, 0.8, c.frequency, c.from);
    const std::vector<float> right = sine(c.frames, -0.3, c.frequency, c.from);
    StereoFrames out;
    ASSERT_EQ(convertLoopRate(left.data(), right.data(), c.frames, c.from, c.to, out),
              RateConversionStatus::ok);
    ASSERT_EQ(out.left.size(), c.expected);
    EXPECT_LT(worstError(out.left, 0.8, c.frequency, c.to), 2e-4);
    EXPECT_LT(worstError(out.right, -0.3, c.frequency, c.to), 2e-4);
  }
}

TEST(RateConversion, TheSessionsOwnRateIsCopiedBitForBit) {
  std::vector<float> left = {0.1f, -1.0f, 0.99997f, 1e-30f, 0.0f};
  std::vector<float> right = {-0.1f, 1.0f, 0.5f, -1e-30f, 0.25f};
  StereoFrames out;
  ASSERT_EQ(convertLoopRate(left.data(), right.data(), left.size(), 44100, 44100, out),
            RateConversionStatus::ok);
  EXPECT_EQ(out.left, left);
  EXPECT_EQ(out.right, right);
}

TEST(RateConversion, RatesThatMakeNoSenseAreRefusedAndGiveNothing) {
  const float sample = 0.5f;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double cases[][2] = {{0, 44100}, {44100, -1}, {nan, 44100}, {44100, 1e300 * 1e300},
                             {1000, 1000000}};
  for (const auto& rates : cases) {
    SCOPED_TRACE(testing::Message() << rates[0] << " to " << rates[1]);
    StereoFrames out;
    out.left = {1.0f};
    EXPECT_EQ(convertLoopRate(&sample, &sample, 1, rates[0], rates[1], out),
              RateConversionStatus::badRate);
    EXPECT_TRUE(out.left.empty());
  }
  // Where no converter is built in (the Windows library), another rate is refused with that reason.
  if (!rateConversionAvailable()) {
    StereoFrames out;
    EXPECT_EQ(convertLoopRate(&sample, &sample, 1, 48000, 44100, out),
              RateConversionStatus::unavailable);
  }
}
