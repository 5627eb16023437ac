#include "gui/platform/offscreen/PngWriter.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace png {
namespace {

const std::array<uint32_t, 256>& crcTable() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

uint32_t crc32(const unsigned char* data, size_t size, uint32_t crc = 0xffffffffu) {
  for (size_t i = 0; i < size; ++i) crc = crcTable()[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
  return crc;
}

void put32(std::vector<unsigned char>& out, uint32_t v) {
  out.push_back(uint8_t(v >> 24));
  out.push_back(uint8_t(v >> 16));
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}

uint32_t get32(const unsigned char* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void chunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
  put32(out, uint32_t(data.size()));
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put32(out, crc32(out.data() + start, out.size() - start) ^ 0xffffffffu);
}

// zlib stream of stored (uncompressed) deflate blocks.
std::vector<unsigned char> zlibStored(const std::vector<unsigned char>& raw) {
  std::vector<unsigned char> z = {0x78, 0x01};
  size_t pos = 0;
  do {
    size_t n = std::min<size_t>(65535, raw.size() - pos);
    bool last = pos + n == raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(uint8_t(n));
    z.push_back(uint8_t(n >> 8));
    z.push_back(uint8_t(~n));
    z.push_back(uint8_t(~n >> 8));
    z.insert(z.end(), raw.begin() + long(pos), raw.begin() + long(pos + n));
    pos += n;
  } while (pos < raw.size());
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  put32(z, (b << 16) | a);
  return z;
}

const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

}  // namespace

std::vector<unsigned char> encode(const PixelBuffer& picture) {
  bool opaque = true;
  for (uint32_t p : picture.pixels) opaque = opaque && (p >> 24) == 255;
  int channels = opaque ? 3 : 4;

  std::vector<unsigned char> out(kSignature, kSignature + 8);
  std::vector<unsigned char> header;
  put32(header, uint32_t(picture.width));
  put32(header, uint32_t(picture.height));
  header.insert(header.end(), {8, uint8_t(opaque ? 2 : 6), 0, 0, 0});
  chunk(out, "IHDR", header);

  std::vector<unsigned char> raw;
  raw.reserve(size_t(picture.height) * (size_t(picture.width) * size_t(channels) + 1));
  for (int32_t y = 0; y < picture.height; ++y) {
    raw.push_back(0);  // filter: none
    for (int32_t x = 0; x < picture.width; ++x) {
      uint32_t p = picture.at(x, y);
      raw.push_back(uint8_t(p >> 16));
      raw.push_back(uint8_t(p >> 8));
      raw.push_back(uint8_t(p));
      if (!opaque) raw.push_back(uint8_t(p >> 24));
    }
  }
  chunk(out, "IDAT", zlibStored(raw));
  chunk(out, "IEND", {});
  return out;
}

bool write(const std::string& path, const PixelBuffer& picture) {
  std::vector<unsigned char> bytes = encode(picture);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

bool read(const std::string& path, PixelBuffer& picture) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::vector<unsigned char> bytes;
  unsigned char block[65536];
  size_t n = 0;
  while ((n = std::fread(block, 1, sizeof block, f)) > 0) bytes.insert(bytes.end(), block, block + n);
  std::fclose(f);
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) return false;

  uint32_t width = 0, height = 0;
  int channels = 0;
  std::vector<unsigned char> z;
  size_t pos = 8;
  while (pos + 12 <= bytes.size()) {
    uint32_t length = get32(&bytes[pos]);
    if (length > bytes.size() - pos - 12) return false;
    const unsigned char* type = &bytes[pos + 4];
    const unsigned char* data = &bytes[pos + 8];
    if (std::memcmp(type, "IHDR", 4) == 0 && length >= 13) {
      width = get32(data);
      height = get32(data + 4);
      if (data[8] != 8 || (data[9] != 2 && data[9] != 6) || data[12] != 0) return false;
      channels = data[9] == 2 ? 3 : 4;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      z.insert(z.end(), data, data + length);
    }
    pos += 12 + length;
  }
  if (!channels || width == 0 || height == 0 || width > 16384 || height > 16384 || z.size() < 6) return false;

  std::vector<unsigned char> raw;
  size_t zp = 2;
  for (;;) {
    if (zp + 5 > z.size()) return false;
    bool last = z[zp] & 1;
    if ((z[zp] & 6) != 0) return false;  // only stored blocks
    size_t len = size_t(z[zp + 1]) | (size_t(z[zp + 2]) << 8);
    zp += 5;
    if (zp + len > z.size()) return false;
    raw.insert(raw.end(), z.begin() + long(zp), z.begin() + long(zp + len));
    zp += len;
    if (last) break;
  }
  size_t stride = size_t(width) * size_t(channels) + 1;
  if (raw.size() != stride * height) return false;
  picture = PixelBuffer(int32_t(width), int32_t(height));
  for (uint32_t y = 0; y < height; ++y) {
    const unsigned char* r = &raw[y * stride];
    if (r[0] != 0) return false;
    for (uint32_t x = 0; x < width; ++x) {
      const unsigned char* p = r + 1 + x * size_t(channels);
      uint32_t a = channels == 4 ? p[3] : 255;
      picture.row(int32_t(y))[x] = (a << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }
  }
  return true;
}

}  // namespace png
