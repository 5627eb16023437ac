// Builds WAV file images byte by byte, for tests that need files a writer would never make.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct WavImage {
  std::vector<uint8_t> bytes;

  WavImage& tag(const char* fourCC) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(fourCC[i]));
    return *this;
  }
  WavImage& u16(uint32_t v) {
    bytes.push_back(static_cast<uint8_t>(v));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
    return *this;
  }
  WavImage& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  WavImage& raw(const std::vector<uint8_t>& more) {
    for (uint8_t b : more) bytes.push_back(b);
    return *this;
  }
  // A chunk with its size field and, for an odd size, the pad byte.
  WavImage& chunk(const char* fourCC, const std::vector<uint8_t>& body) {
    tag(fourCC).u32(static_cast<uint32_t>(body.size())).raw(body);
    if (body.size() % 2) bytes.push_back(0);
    return *this;
  }
  // The RIFF header; its size is patched by done() unless given.
  static WavImage riff() {
    WavImage image;
    image.tag("RIFF").u32(0).tag("WAVE");
    return image;
  }
  std::vector<uint8_t> done(int64_t riffSize = -1) {
    const uint32_t size = riffSize >= 0 ? static_cast<uint32_t>(riffSize)
                                        : static_cast<uint32_t>(bytes.size() - 8);
    for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<uint8_t>(size >> (8 * i));
    return bytes;
  }
};

// The body of a plain format chunk.
inline std::vector<uint8_t> formatBody(uint16_t tag, uint16_t channels, uint32_t rate,
                                       uint16_t blockAlign, uint16_t bits) {
  WavImage body;
  body.u16(tag).u16(channels).u32(rate).u32(rate * blockAlign).u16(blockAlign).u16(bits);
  return body.bytes;
}

// Little-endian sample bytes.
inline std::vector<uint8_t> int16Bytes(const std::vector<int16_t>& samples) {
  WavImage out;
  for (int16_t s : samples) out.u16(static_cast<uint16_t>(s));
  return out.bytes;
}
