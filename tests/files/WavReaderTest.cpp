/*
 * Tests readWavBytes and readWavFile on WAV images assembled byte by byte with WavImage, so each
 * test holds exactly the layout it needs. The tests check the scaling of each sample format, the
 * mapping of channels to left and right, and the walk over chunks in any order. They also cover
 * truncated data, the frame limit and the status returned for each refused file. read() passes an
 * image through readWavBytes with a limit that no image here reaches.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "WavImage.h"
#include "files/WavReader.h"

namespace {

// 1 << 24 is 16,777,216 frames, more than any image in these tests holds.
constexpr uint32_t kNoLimit = 1u << 24;

WavReadResult read(const std::vector<uint8_t>& image, uint32_t maxFrames = kNoLimit) {
  return readWavBytes(image.data(), image.size(), maxFrames);
}

// Block align 4 is two channels of two bytes, and the samples go in as left, right, left, right.
std::vector<uint8_t> stereo16(const std::vector<int16_t>& interleaved) {
  return WavImage::riff()
      .chunk("fmt ", formatBody(1, 2, 44100, 4, 16))
      .chunk("data", int16Bytes(interleaved))
      .done();
}

}  // namespace

TEST(WavReader, SixteenBitStereoIsSampleOver32768) {
  // Six values make three frames: left gets 0, 16384 and -1, and right gets -32768, 32767 and 1.
  // Dividing by 32768 puts -32768 exactly at -1 while 32767 stays just under 1. Every quotient
  // here is exact in float, so exact equality holds.
  WavReadResult r = read(stereo16({0, -32768, 16384, 32767, -1, 1}));
  ASSERT_TRUE(r.ok()) << describeWavReadStatus(r.status);
  EXPECT_EQ(r.audio.frames(), 3u);
  EXPECT_EQ(r.audio.channels, 2);
  EXPECT_EQ(r.audio.sampleRate, 44100u);
  EXPECT_EQ(r.audio.left, (std::vector<float>{0.0f, 0.5f, -1.0f / 32768}));
  EXPECT_EQ(r.audio.right, (std::vector<float>{-1.0f, 32767.0f / 32768, 1.0f / 32768}));
}

// Each sample format, with the values that show its scaling and its sign.
TEST(WavReader, ConvertsEverySupportedSampleFormat) {
  struct Case {
    const char* name;
    uint16_t tag, bits, bytesPerSample;
    std::vector<uint8_t> data;
    std::vector<float> expected;
  };
  // Copies the values' host representation, which is the little-endian form the file needs on a
  // little-endian host.
  auto f32 = [](std::vector<float> v) {
    std::vector<uint8_t> out(v.size() * 4);
    std::memcpy(out.data(), v.data(), out.size());
    return out;
  };
  auto f64 = [](std::vector<double> v) {
    std::vector<uint8_t> out(v.size() * 8);
    std::memcpy(out.data(), v.data(), out.size());
    return out;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // Worked values: 8-bit is offset by 128, so 192 is 64 / 128 = 0.5. In 24-bit, 00 00 40 is
  // 0x400000 = 0.5 and FF FF FF is -1. In 32-bit, 0xC0000000 is -2^30 = -0.5, and 0x7FFFFFFF over
  // 2^31 rounds to 1.0f. The floats 1e6 and 1e300 are held at 32768.
  const Case cases[] = {
      {"8-bit unsigned", 1, 8, 1, {128, 0, 255, 192}, {0.0f, -1.0f, 127.0f / 128, 0.5f}},
      {"24-bit", 1, 24, 3, {0x00, 0x00, 0x40, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF},
       {0.5f, -1.0f, -1.0f / 8388608}},
      {"32-bit integer", 1, 32, 4, {0, 0, 0, 0xC0, 0xFF, 0xFF, 0xFF, 0x7F}, {-0.5f, 1.0f}},
      {"32-bit float: non-finite to 0, above full scale kept, within +-32768", 3, 32, 4,
       f32({0.25f, std::nanf(""), inf, 2.7f, -3.0f, 1e6f}), {0.25f, 0.0f, 0.0f, 2.7f, -3.0f, 32768.0f}},
      {"64-bit float", 3, 64, 8, f64({-0.125, 1e300, -1.5}), {-0.125f, 32768.0f, -1.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = WavImage::riff()
                     .chunk("fmt ", formatBody(c.tag, 1, 8000, c.bytesPerSample, c.bits))
                     .chunk("data", c.data)
                     .done();
    WavReadResult r = read(image);
    ASSERT_TRUE(r.ok()) << describeWavReadStatus(r.status);
    EXPECT_EQ(r.audio.left, c.expected);
    EXPECT_EQ(r.audio.right, c.expected);  // mono: the same on both sides
  }
}

TEST(WavReader, ExtensibleFormatRecordAndMoreThanTwoChannels) {
  // 24-bit in the extensible record, four channels: the first two become left and right.
  WavImage body;
  // Block align 12 is four channels of three bytes, and the byte rate is 48000 x 12.
  body.u16(0xFFFE).u16(4).u32(48000).u32(48000 * 12).u16(12).u16(24);
  body.u16(22).u16(24).u32(0x33);  // extra size, valid bits, channel mask
  // The 22 extra bytes are 2 for valid bits, 4 for the mask and these 16.
  body.raw({0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38,
            0x9B, 0x71});
  // One 12-byte frame: channel 0 is 0x400000 = 0.5, and channel 1 is 0xC00000, which is -0.5 once
  // sign-extended. The bytes of channels 2 and 3 do not show up in left or right.
  std::vector<uint8_t> frame = {0, 0, 0x40, 0, 0, 0xC0, 1, 2, 3, 4, 5, 6};
  auto image = WavImage::riff().chunk("fmt ", body.bytes).chunk("data", frame).done();
  WavReadResult r = read(image);
  ASSERT_TRUE(r.ok()) << describeWavReadStatus(r.status);
  EXPECT_EQ(r.audio.channels, 4);
  EXPECT_EQ(r.audio.left, std::vector<float>{0.5f});
  EXPECT_EQ(r.audio.right, std::vector<float>{-0.5f});
}

TEST(WavReader, WalksChunksWhereverTheyLie) {
  // An odd-sized LIST chunk (with its pad byte) before the format, a fact chunk before the data.
  auto image = WavImage::riff()
                   .chunk("LIST", {'I', 'N', 'F', 'O', 'd', 'a', 't', 'a', '!'})
                   .chunk("fmt ", formatBody(1, 2, 44100, 4, 16))
                   .chunk("fact", {1, 0, 0, 0})
                   .chunk("data", int16Bytes({100, -100}))
                   .done();
  // The LIST body holds the letters data, so the real data chunk can be found only by walking
  // chunk headers, including the pad byte after the 9-byte LIST body.
  WavReadResult r = read(image);
  ASSERT_TRUE(r.ok()) << describeWavReadStatus(r.status);
  EXPECT_EQ(r.audio.left, std::vector<float>{100.0f / 32768});
  EXPECT_EQ(r.audio.right, std::vector<float>{-100.0f / 32768});
}

TEST(WavReader, ReadsADamagedDataChunkOnlyAsFarAsItGoes) {
  // The size field claims far more than the file holds; the half frame at the end is dropped.
  auto image = WavImage::riff().chunk("fmt ", formatBody(1, 2, 44100, 4, 16)).done();
  // A copy of the finished header keeps growing. The data size claims 0xFFFFFFF0 bytes but only 10
  // follow, which is two 4-byte frames and half of a third. The RIFF size is set to its maximum so
  // that it does not cut the chunk first.
  image = WavImage{image}.tag("data").u32(0xFFFFFFF0u).raw(int16Bytes({1, 2, 3, 4, 5})).done(
      0xFFFFFFFF);
  WavReadResult r = read(image);
  ASSERT_TRUE(r.ok()) << describeWavReadStatus(r.status);
  EXPECT_EQ(r.audio.frames(), 2u);

  // And no more than the caller's limit.
  WavReadResult cut = read(stereo16({1, 2, 3, 4, 5, 6}), 2);
  ASSERT_TRUE(cut.ok());
  EXPECT_EQ(cut.audio.left, (std::vector<float>{1.0f / 32768, 3.0f / 32768}));
}

TEST(WavReader, RefusesWhatItCannotReadSafely) {
  struct Case {
    const char* name;
    std::vector<uint8_t> image;
    WavReadStatus expected;
  };
  const auto fmt16 = formatBody(1, 2, 44100, 4, 16);
  const auto data = int16Bytes({1, 2});
  // Worked sizes: data beyond the RIFF size sets that size to 28, which is WAVE (4) plus the
  // 24-byte fmt chunk, leaving the data chunk outside it. Block align 2 is below two channels of 2
  // bytes, and the too-short record is only 4 bytes.
  const Case cases[] = {
      {"empty file", {}, WavReadStatus::notRiffWave},
      {"not RIFF", WavImage{}.tag("RIFX").u32(4).tag("WAVE").bytes, WavReadStatus::notRiffWave},
      {"no data chunk", WavImage::riff().chunk("fmt ", fmt16).done(), WavReadStatus::noDataChunk},
      {"data beyond the RIFF size",
       WavImage::riff().chunk("fmt ", fmt16).chunk("data", data).done(4 + 24),
       WavReadStatus::noDataChunk},
      {"data before the format", WavImage::riff().chunk("data", data).chunk("fmt ", fmt16).done(),
       WavReadStatus::noFormatChunk},
      {"block align 0",
       WavImage::riff().chunk("fmt ", formatBody(1, 2, 44100, 0, 16)).chunk("data", data).done(),
       WavReadStatus::badBlockAlign},
      {"block align smaller than a frame",
       WavImage::riff().chunk("fmt ", formatBody(1, 2, 44100, 2, 16)).chunk("data", data).done(),
       WavReadStatus::badBlockAlign},
      {"no channels",
       WavImage::riff().chunk("fmt ", formatBody(1, 0, 44100, 4, 16)).chunk("data", data).done(),
       WavReadStatus::badBlockAlign},
      {"compressed (ADPCM)",
       WavImage::riff().chunk("fmt ", formatBody(2, 2, 44100, 4, 4)).chunk("data", data).done(),
       WavReadStatus::compressedFormat},
      {"40-bit integers",
       WavImage::riff().chunk("fmt ", formatBody(1, 1, 44100, 5, 40)).chunk("data", data).done(),
       WavReadStatus::unsupportedFormat},
      {"16-bit float",
       WavImage::riff().chunk("fmt ", formatBody(3, 1, 44100, 2, 16)).chunk("data", data).done(),
       WavReadStatus::unsupportedFormat},
      {"format record too short",
       WavImage::riff().chunk("fmt ", {1, 0, 2, 0}).chunk("data", data).done(),
       WavReadStatus::unsupportedFormat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WavReadResult r = read(c.image);
    EXPECT_EQ(r.status, c.expected) << describeWavReadStatus(r.status);
    EXPECT_EQ(r.audio.frames(), 0u);
  }
  EXPECT_EQ(readWavFile("/nonexistent/loop.wav", kNoLimit).status, WavReadStatus::cannotOpen);
  EXPECT_EQ(readWavFile("", kNoLimit).status, WavReadStatus::cannotOpen);
}
