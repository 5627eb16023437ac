// Loops converted to the session's rate keep their length in seconds and their pitch, right up to
// the seam; at the session's own rate they stay bit for bit as they were. Loop files made at another
// rate load converted, and those that cannot load say why.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "files/LoopFileLoad.h"
#include "files/RateConversion.h"
#include "files/SincResampler.h"
#include "files/WavReader.h"
#include "files/WavWriter.h"
#include "support/Emulation.h"

#ifndef _WIN32
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#endif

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

std::string soxFile(const std::string& name, const std::string& arguments) {
  const std::string path = testing::TempDir() + "loop-" + name + ".wav";
  const std::string make = "sox -q -D " + arguments.substr(0, arguments.find(" synth")) + " '" +
                           path + "'" + arguments.substr(arguments.find(" synth"));
  EXPECT_EQ(std::system(make.c_str()), 0) << make << " (is sox installed? scripts/install-deps.sh)";
  return path;
}

// Files made by sox, a sine on each side in whole cycles so that each is a seamless loop, loaded
// into a session at 44.1 kHz. Converted, every frame (the first and last ones too, which the
// filter sees across the seam) is the same sine at the session's rate: length and pitch are right.
// A file longer than the buffers is cut to what they hold, after conversion.
TEST(LoopFileLoad, FilesAt48And96KilohertzKeepLengthAndPitch) {
  struct Case {
    int rate;
    double seconds;
    uint32_t capacity, expectedFrames;
  } const cases[] = {
      {48000, 1.0, 441000, 44100},
      {96000, 1.0, 441000, 44100},
      {96000, 2.0, 44100, 44100},  // two seconds into buffers of one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.seconds << " s");
    const std::string wav =
        soxFile(std::to_string(c.rate), "-r " + std::to_string(c.rate) + " -n -b 16 -c 2 synth " +
                                            std::to_string(c.seconds) + " sine 1000 sine 1500 vol 0.5");
    const LoadedLoop loop = loadLoopFile(wav.c_str(), 44100.0, c.capacity);
    ASSERT_TRUE(loop.ok()) << loop.refusal;
    EXPECT_EQ(loop.fileRate, static_cast<uint32_t>(c.rate));
    ASSERT_EQ(loop.frames(), c.expectedFrames);
    // Cut short, the loop no longer wraps seamlessly: its ends are checked only when it does.
    const size_t margin = c.expectedFrames < c.seconds * 44100 ? 200 : 0;
    const auto inner = [&](const std::vector<float>& v) {
      return std::vector<float>(v.begin(), v.end() - static_cast<std::ptrdiff_t>(margin));
    };
    EXPECT_LT(worstError(inner(loop.audio.left), 0.5, 1000.0, 44100.0), 2e-4);
    EXPECT_LT(worstError(inner(loop.audio.right), 0.5, 1500.0, 44100.0), 2e-4);
    std::remove(wav.c_str());
  }
}

TEST(LoopFileLoad, AFileAtTheSessionsRateIsTakenBitForBit) {
  for (int rate : {44100, 48000}) {
    SCOPED_TRACE(rate);
    const std::string wav = soxFile("same", "-r " + std::to_string(rate) +
                                                " -n -b 16 -c 2 synth 0.5 pinknoise brownnoise vol 0.8");
    const WavReadResult file = readWavFile(wav.c_str(), 1u << 20);
    ASSERT_TRUE(file.ok());
    const LoadedLoop loop = loadLoopFile(wav.c_str(), rate, 1u << 20);
    ASSERT_TRUE(loop.ok()) << loop.refusal;
    EXPECT_EQ(loop.audio.left, file.audio.left);
    EXPECT_EQ(loop.audio.right, file.audio.right);
    std::remove(wav.c_str());
  }
}

// What cannot become a loop says why, in words a musician can act on.
TEST(LoopFileLoad, RefusalsSayWhy) {
  const std::string folder = testing::TempDir();
  const std::string text = folder + "loop-text.wav";
  std::ofstream(text) << "these are not the samples you are looking for";
  const std::string fifo = folder + "loop-fifo.wav";
  std::remove(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string adpcm = soxFile("adpcm", "-r 44100 -n -e ms-adpcm -c 2 synth 0.1 sine 440");
  const std::string empty = folder + "loop-empty.wav";
  ASSERT_TRUE(writeWav16(empty.c_str(), nullptr, nullptr, 0, 44100.0));
  struct Case {
    std::string path;
    const char* reason;
  } const cases[] = {
      {text, "not a WAV file"},
      {fifo, "not a regular file"},
      {adpcm, "compressed WAV"},
      {empty, "empty WAV file"},
      {folder + "no-such-loop.wav", "cannot open the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const LoadedLoop loop = loadLoopFile(c.path.c_str(), 44100.0, 1u << 20);
    ASSERT_FALSE(loop.ok());
    EXPECT_STREQ(loop.refusal, c.reason);
    EXPECT_EQ(loop.frames(), 0u);
  }
  for (const std::string& made : {text, fifo, adpcm, empty}) std::remove(made.c_str());
}

#endif

TEST(RateConversion, ShortLoopsUpAndDownKeepTheirShape) {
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
}

// The converter of builds without libsoxr (the Windows library), checked here on every build: a
// tone well inside the pass band comes out as the same tone at the new rate, and a tone above the
// new rate's Nyquist frequency, which would fold back as a false tone, comes out as near silence.
TEST(RateConversion, OurOwnConverterKeepsTonesAndFoldsNothingBack) {
  struct Case {
    double from, to, frequency, amplitude, worst;
  } const cases[] = {
      {48000, 44100, 2000, 0.8, 2e-4},   // down
      {44100, 96000, 15000, 0.8, 2e-4},  // up, near the top of the pass band
      {8000, 44100, 440, 0.5, 2e-4},     // far up
      {96000, 8000, 1000, 0.5, 2e-4},    // far down
      {44100.5, 48000, 3000, 0.5, 2e-4}, // rates that are not whole numbers
      {48000, 44100, 23000, 0.8, 1e-4},  // above 22.05 kHz: removed (about -80 dB)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to << ", " << c.frequency << " Hz");
    const size_t frames = static_cast<size_t>(c.from / 2);  // half a second
    const std::vector<float> left = sine(frames, c.amplitude, c.frequency, c.from);
    const std::vector<float> right = sine(frames, -c.amplitude, c.frequency, c.from);
    const size_t outFrames = convertedLength(frames, c.from, c.to);
    std::vector<float> outLeft(outFrames), outRight(outFrames);
    resampleWindowedSinc(left.data(), right.data(), frames, c.from, c.to, outLeft.data(), outRight.data(),
                         outFrames);
    // Away from the ends, where the input stops short.
    const bool passes = c.frequency < 0.45 * std::min(c.from, c.to);
    const double amplitude = passes ? c.amplitude : 0.0;
    double worst = 0.0;
    for (size_t n = outFrames / 4; n < outFrames * 3 / 4; ++n) {
      const double ideal = amplitude * std::sin(2.0 * kPi * c.frequency * static_cast<double>(n) / c.to);
      worst = std::max({worst, std::abs(outLeft[n] - ideal), std::abs(outRight[n] + ideal)});
    }
    EXPECT_LT(worst, c.worst);
  }
}

// Every length comes out at exactly its rounded length at the new rate, by either converter, for
// lengths that cover every residue of the pattern in which output frames fall on input frames (160
// input frames from 48 to 44.1 kHz; one length in 160 there has an exact length that ends in half
// a frame). A steady level is still that level at the last frame: nothing was padded with silence.
TEST(RateConversion, EveryLengthComesOutAtExactlyItsRoundedLength) {
  struct Case {
    double from, to;
    size_t lengths, step;  // lengths 2000, 2000 + step, ... below 2000 + lengths
    RateConverter converter;
  } const cases[] = {
      {48000, 44100, 160, 1, RateConverter::standard},  // every residue of the 160-frame pattern
      {44100, 48000, 147, 1, RateConverter::standard},
      {384000, 22050, 2560, 7, RateConverter::standard},  // a pattern of 2560 frames
      {44100.5, 44099.5, 200, 9, RateConverter::standard},  // rates that are not whole numbers
      {48000, 44100, 160, 1, RateConverter::windowedSinc},
      {44100.5, 44099.5, 200, 9, RateConverter::windowedSinc},
  };
  for (const Case& c : cases) {
    const bool sinc = c.converter == RateConverter::windowedSinc;
    for (size_t frames = 2000; frames < 2000 + c.lengths; frames += c.step * residueStep()) {
      SCOPED_TRACE(testing::Message() << c.from << " to " << c.to << (sinc ? " (sinc)" : "") << ", "
                                      << frames << " frames");
      const std::vector<float> level(frames, 0.5f);
      for (bool isLoop : {true, false}) {
        RateConversionJob job;
        job.from[0] = job.from[1] = level.data();
        job.frames = frames;
        job.fromRate = c.from;
        job.toRate = c.to;
        job.isLoop = isLoop;
        job.intoFrames = convertedLength(frames, c.from, c.to);
        std::vector<float> left(job.intoFrames + 1, -9.0f), right(job.intoFrames + 1, -9.0f);
        job.into[0] = left.data();
        job.into[1] = right.data();
        ASSERT_EQ(convertRateInto(job, c.converter), RateConversionStatus::ok);
        EXPECT_EQ(left.back(), -9.0f);  // nothing written past the length asked for
        left.pop_back();
        double worst = 0.0;
        for (size_t n = 0; n < job.intoFrames; ++n) {
          worst = std::max({worst, std::abs(left[n] - 0.5), std::abs(right[n] - 0.5)});
        }
        EXPECT_LT(worst, 1e-3);
        if (!isLoop || sinc) continue;
        StereoFrames out;
        ASSERT_EQ(convertLoopRate(level.data(), level.data(), frames, c.from, c.to, out),
                  RateConversionStatus::ok);
        EXPECT_EQ(out.left.size(), job.intoFrames);
      }
    }
  }
}

// A loop file at 48 kHz loads into a 44.1 kHz session whatever its length: a one-bar loop at 128
// BPM (90,000 frames, 82,687.5 at 44.1 kHz) and lengths of every residue of the 160-frame pattern.
TEST(LoopFileLoad, AFileOfAnyLengthLoadsAtTheSessionsRate) {
  const std::string path = testing::TempDir() + "loop-any-length.wav";
  std::vector<size_t> lengths = {90000};
  for (size_t frames = 48000; frames < 48160; frames += residueStep()) lengths.push_back(frames);
  for (size_t frames : lengths) {
    SCOPED_TRACE(testing::Message() << frames << " frames");
    const std::vector<float> tone = sine(frames, 0.5, 1000.0, 48000.0);
    ASSERT_TRUE(writeWav16(path.c_str(), tone.data(), tone.data(), static_cast<uint32_t>(frames), 48000.0));
    const LoadedLoop loop = loadLoopFile(path.c_str(), 44100.0, 441000);
    ASSERT_TRUE(loop.ok()) << loop.refusal;
    EXPECT_EQ(loop.frames(), convertedLength(frames, 48000.0, 44100.0));
  }
  std::remove(path.c_str());
}
