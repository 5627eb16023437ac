// The tests' own 16-bit WAV writer: inputs for renders are made without the code under test.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace testwav {

// Interleaved samples, `channels` per frame. False when the file cannot be written.
inline bool writeWav16(const std::filesystem::path& path, const std::vector<int16_t>& interleaved, uint16_t channels,
                       uint32_t rate) {
  uint32_t dataBytes = static_cast<uint32_t>(interleaved.size() * 2);
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + dataBytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(channels);
  u32(rate);
  u32(rate * channels * 2);
  u16(static_cast<uint16_t>(channels * 2));
  u16(16);
  out.write("data", 4);
  u32(dataBytes);
  out.write(reinterpret_cast<const char*>(interleaved.data()), dataBytes);
  return static_cast<bool>(out);
}

// One array of samples (-1..1, clipped) per channel.
inline bool writeWav16(const std::filesystem::path& path, const std::vector<std::vector<float>>& channels,
                       uint32_t rate) {
  size_t count = channels.size(), frames = channels[0].size();
  std::vector<int16_t> interleaved(frames * count);
  for (size_t i = 0; i < frames; ++i)
    for (size_t c = 0; c < count; ++c) {
      float v = std::fmax(-1.0f, std::fmin(1.0f, channels[c][i]));
      interleaved[i * count + c] = static_cast<int16_t>(std::lrint(v * 32767.0f));
    }
  return writeWav16(path, interleaved, static_cast<uint16_t>(count), rate);
}

}  // namespace testwav
