/*
 * Tests encodeWav16 and writeWav16: the exact header bytes, how the summed sources of each side
 * are rounded and limited to 16 bits, a save read back through readWavFile, and false for paths
 * that cannot be created.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "WavImage.h"
#include "files/WavReader.h"
#include "files/WavWriter.h"

namespace {

// The 44-byte header of 16-bit stereo at 44100 Hz: the byte rate is 176400 = 44100 x 4, and block
// align is 4.
std::vector<uint8_t> header(uint32_t riffSize, uint32_t dataSize) {
  return WavImage{}
      .tag("RIFF").u32(riffSize).tag("WAVE")
      .tag("fmt ").u32(16).u16(1).u16(2).u32(44100).u32(176400).u16(4).u16(16)
      .tag("data").u32(dataSize)
      .bytes;
}

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(WavWriter, HeaderBytesForAnEmptyAndAHalfMinuteLoop) {
  std::vector<uint8_t> empty = encodeWav16({}, {}, 0, 44100.0);
  EXPECT_EQ(empty, header(36, 0));

  std::vector<float> silence(88200, 0.0f);
  // 88200 frames x 4 bytes = 352800 data bytes, which makes 352844 with the header and 352836 in
  // the RIFF size. The rate 44100.9 is written as 44100, with its fractional part dropped.
  std::vector<uint8_t> image = encodeWav16({silence.data()}, {silence.data()}, 88200, 44100.9);
  ASSERT_EQ(image.size(), 352844u);
  EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.begin() + 44), header(352836, 352800));
}

// The saved value is (loop + take) x 32768 summed in double, rounded, limited to 16 bits.
TEST(WavWriter, SamplesAreRoundedAndLimitedNotWrapped) {
  struct Case {
    float loop, take;
    int16_t expected;
  } const cases[] = {
      {0.5f, 0.0f, 16384},    {-0.5f, 0.0f, -16384},  {0.99999f, 0.0f, 32767},
      {1.0f, 0.0f, 32767},    {-1.0f, 0.0f, -32768},  {0.75f, 0.75f, 32767},
      {-1.0f, -1.0f, -32768}, {0.25f, 0.25f, 16384},  {1e-5f, 0.0f, 0},
      {-1e-5f, 0.0f, 0},      {std::nanf(""), 0.0f, 0},
      // A 16-bit value with the engine's tiny denormal guard on top stays the same value.
      {-100.0f / 32768, 1e-20f, -100}, {100.0f / 32768, -1e-20f, 100},
      {1.6f / 32768, 0.0f, 2},         {-1.5f / 32768, 0.0f, -2},  // halves away from zero
      // In float this sum rounds up to half a step and would give 1; in double it stays below.
      {0x1.fffffep-17f, 0x1.0p-41f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.loop << " + " << c.take);
    // Left sums loop then take and right sums take then loop, so both sides must give the same
    // value. For example, 1.0 x 32768 is limited to 32767, and 0.75 + 0.75 gives 49152, which is
    // limited too.
    std::vector<uint8_t> image =
        encodeWav16({&c.loop, &c.take}, {&c.take, &c.loop}, 1, 44100.0);
    // A 44-byte header plus one stereo frame of two 2-byte samples, read back little-endian at
    // offsets 44 and 46.
    ASSERT_EQ(image.size(), 48u);
    EXPECT_EQ(static_cast<int16_t>(image[44] | image[45] << 8), c.expected);
    EXPECT_EQ(static_cast<int16_t>(image[46] | image[47] << 8), c.expected);  // the same sum
  }
}

TEST(WavWriter, SavedFileReadsBackSampleForSample) {
  std::vector<float> left, right;
  for (int i = 0; i < 1000; ++i) {
    left.push_back(std::sin(i * 0.01f) * 0.9f);
    right.push_back(static_cast<float>(i % 7 - 3) / 4.0f);
  }
  const std::string path = testing::TempDir() + "roundtrip.wav";
  ASSERT_TRUE(writeWav16(path.c_str(), left.data(), right.data(), 1000, 48000.0));
  WavReadResult r = readWavFile(path.c_str(), 1u << 20);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.audio.sampleRate, 48000u);
  ASSERT_EQ(r.audio.frames(), 1000u);
  for (int i = 0; i < 1000; ++i) {
    // The reader's value must be exactly the written 16-bit value over 32768.
    EXPECT_EQ(r.audio.left[i], toPcm16(left[i]) / 32768.0f);
    EXPECT_EQ(r.audio.right[i], toPcm16(right[i]) / 32768.0f);
  }
  // 1000 frames x 4 bytes after the 44-byte header.
  EXPECT_EQ(readFile(path).size(), 44u + 4000u);
  std::remove(path.c_str());
}

TEST(WavWriter, ReportsAFileThatCannotBeCreated) {
  float s = 0.0f;
  EXPECT_FALSE(writeWav16("/nonexistent-folder/loop.wav", &s, &s, 1, 44100.0));
  EXPECT_FALSE(writeWav16("", &s, &s, 1, 44100.0));
  EXPECT_FALSE(writeWav16(nullptr, &s, &s, 1, 44100.0));
}
