// Interoperation with a real audio tool: sox reads what we write, and we read what sox writes.
// sox is run through the shell, so these run in the Linux builds only.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "files/WavReader.h"
#include "files/WavWriter.h"

namespace {

// Every case reuses the same few names under gtest's temporary folder, so each run overwrites the
// files left by the one before.
std::string tempPath(const std::string& name) { return testing::TempDir() + "sox-" + name; }

void runSox(const std::string& arguments) {
  // -q silences sox's progress output, and stderr is merged into stdout so any complaint from sox
  // shows in the test log beside the failed command.
  const std::string command = "sox -q " + arguments + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << "failed: " << command
                                             << " (is sox installed? scripts/install-deps.sh)";
}

// Runs sox --i with one query option and returns its whole standard output with trailing newlines
// and spaces trimmed, so a reply of 2 and a newline compares equal to "2". If the pipe cannot be
// opened, the result is empty and the comparison fails.
std::string soxInfo(const std::string& option, const std::string& path) {
  std::string out;
  if (FILE* pipe = popen(("sox --i " + option + " '" + path + "'").c_str(), "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) out += line;
    pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// Reads the whole file as values of T in host byte order and drops a trailing partial value, so 7
// bytes give three int16_t. The -L outputs requested below match this on a little-endian host.
template <class T>
std::vector<T> readRaw(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<T> values(bytes.size() / sizeof(T));
  std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
  return values;
}

// Puts an odd-sized LIST chunk (and its pad byte) in front of the "data" chunk of a file.
void insertListChunk(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  in.close();
  // The ICMT sub-chunk is 4 + 4 + 5 = 13 bytes, so the LIST body is 4 + 13 = 17 bytes, an odd
  // size.
  const std::string info = std::string("INFO") + "ICMT" + std::string("\x05\0\0\0", 4) + "loop!";
  // 17 fits in the low byte of the little-endian size, and the three zero bytes are its high
  // bytes. The trailing zero is the pad byte after the odd body.
  std::string list = "LIST" + std::string(1, static_cast<char>(info.size())) +
                     std::string(3, '\0') + info + '\0';
  file.insert(file.find("data"), list);
  // The RIFF size counts everything after the RIFF tag and size field, so it grows by the 8 + 17 +
  // 1 = 26 inserted bytes and is rewritten little-endian at offsets 4 to 7.
  const uint32_t riffSize = static_cast<uint32_t>(file.size() - 8);
  for (int i = 0; i < 4; ++i) file[4 + i] = static_cast<char>(riffSize >> (8 * i));
  std::ofstream(path, std::ios::binary) << file;
}

}  // namespace

TEST(SoxInterop, SoxReadsOurFilesSampleForSample) {
  const uint32_t frames = 2000;
  std::vector<float> left(frames), right(frames);
  for (uint32_t i = 0; i < frames; ++i) {
    // i = 0 gives -1.2 and i = 1999 gives about 1.1988, both past full scale, so the first and
    // last left samples must come out as -32768 and 32767.
    left[i] = static_cast<float>(i) / frames * 2.4f - 1.2f;  // runs past both ends: limited
    right[i] = (i % 2 ? 0.25f : -0.75f);
  }
  const std::string ours = tempPath("ours.wav");
  ASSERT_TRUE(writeWav16(ours.c_str(), left.data(), right.data(), frames, 48000.0));
  EXPECT_EQ(soxInfo("-c", ours), "2");
  EXPECT_EQ(soxInfo("-r", ours), "48000");
  EXPECT_EQ(soxInfo("-b", ours), "16");
  EXPECT_EQ(soxInfo("-s", ours), "2000");
  EXPECT_EQ(soxInfo("-e", ours), "Signed Integer PCM");

  const std::string raw = tempPath("ours.s16");
  // -t s16 -L asks for headerless little-endian 16-bit output, interleaved left then right, so the
  // raw file holds only the decoded samples.
  runSox("'" + ours + "' -t s16 -L '" + raw + "'");
  const std::vector<int16_t> decoded = readRaw<int16_t>(raw);
  ASSERT_EQ(decoded.size(), 2u * frames);
  for (uint32_t i = 0; i < frames; ++i) {
    ASSERT_EQ(decoded[2 * i], toPcm16(left[i])) << "frame " << i;
    ASSERT_EQ(decoded[2 * i + 1], toPcm16(right[i])) << "frame " << i;
  }
  EXPECT_EQ(decoded.front(), -32768);
  EXPECT_EQ(decoded[2 * (frames - 1)], 32767);
}

// Files made by sox load with the samples sox itself decodes: left from the first channel, right
// from the second (or the first again for mono), at the file's own sample width.
TEST(SoxInterop, WeReadWhatSoxWrites) {
  struct Case {
    const char* name;
    int rate;
    const char* format;
    int channels;
    bool withList;
  } const cases[] = {
      {"mono 16-bit", 44100, "-b 16", 1, false},
      {"stereo 16-bit", 44100, "-b 16", 2, false},
      {"stereo 16-bit, LIST chunk before data", 44100, "-b 16", 2, true},
      {"8-bit", 44100, "-b 8", 2, false},
      {"24-bit", 44100, "-b 24", 2, false},
      {"32-bit integer", 44100, "-b 32", 2, false},
      {"32-bit float", 44100, "-e floating-point -b 32", 2, false},
      {"48 kHz", 48000, "-b 16", 2, false},
      {"four channels", 44100, "-b 16", 4, false},
  };
  const char* tones[] = {"sine 300", "sine 500", "square 700", "sawtooth 900"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string wav = tempPath("made.wav");
    const std::string raw = tempPath("made.f32");
    std::string synth = "synth 0.05";
    // Each channel takes one tone from tones, so no case may ask for more than four channels.
    for (int ch = 0; ch < c.channels; ++ch) synth += std::string(" ") + tones[ch];
    // -D turns off dithering, -n is the null input that synth fills, and vol 0.9 keeps the tones
    // below full scale.
    runSox(std::string("-D -r ") + std::to_string(c.rate) + " -n -r " + std::to_string(c.rate) +
           " " + c.format + " -c " + std::to_string(c.channels) + " '" + wav + "' " + synth +
           " vol 0.9");
    // The chunk goes in before sox's own decode, so the reference values also come from the
    // modified file.
    if (c.withList) insertListChunk(wav);
    runSox("'" + wav + "' -t f32 -L '" + raw + "'");
    const std::vector<float> expected = readRaw<float>(raw);

    // At most 0.05 s x 48000 = 2400 frames are made, far below the limit, so nothing is cut.
    WavReadResult r = readWavFile(wav.c_str(), 1u << 20);
    ASSERT_TRUE(r.ok()) << describeWavReadStatus(r.status);
    EXPECT_EQ(r.audio.channels, c.channels);
    EXPECT_EQ(r.audio.sampleRate, static_cast<uint32_t>(c.rate));
    // The reference is interleaved over every channel: four channels of 0.05 s at 44100 Hz give 4
    // x 2205 = 8820 values.
    ASSERT_EQ(r.audio.frames() * static_cast<size_t>(c.channels), expected.size());
    const int rightChannel = c.channels > 1 ? 1 : 0;
    for (uint32_t i = 0; i < r.audio.frames(); ++i) {
      ASSERT_NEAR(r.audio.left[i], expected[i * c.channels], 1e-7) << "frame " << i;
      ASSERT_NEAR(r.audio.right[i], expected[i * c.channels + rightChannel], 1e-7) << "frame " << i;
    }
  }
}

#endif  // _WIN32
