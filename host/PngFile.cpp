/*
 * Builds a PNG in memory. Each pixel row gets a leading filter byte of 0, the rows are wrapped in
 * a zlib stream of uncompressed stored blocks, and the stream goes into an IDAT chunk between IHDR
 * and IEND after the PNG signature. Every chunk is written as a big-endian length, its type, its
 * data and a CRC. writePng encodes the whole image first and then writes it to the file in one
 * call.
 */
#include "host/PngFile.h"

#include <algorithm>
#include <cstdio>

namespace host {
namespace {

// Bit-at-a-time CRC-32 with no lookup table. The caller supplies the starting value and inverts
// the result, as chunk does with 0xffffffff.
uint32_t crc32(const unsigned char* data, size_t size, uint32_t crc) {
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xedb88320u ^ (crc >> 1) : crc >> 1;
  }
  return crc;
}

void put32(std::vector<unsigned char>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

// The CRC covers the type and the data but not the length, which is why start is taken after the
// length is written.
void chunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
  put32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put32(out, crc32(out.data() + start, out.size() - start, 0xffffffffu) ^ 0xffffffffu);
}

// The zlib stream: header, stored blocks of at most 65535 bytes, Adler-32 of the raw bytes.
std::vector<unsigned char> storedZlib(const std::vector<unsigned char>& raw) {
  std::vector<unsigned char> z = {0x78, 0x01};
  size_t pos = 0;
  do {
    // For example, 150000 raw bytes become blocks of 65535, 65535 and 18930, and only the last one
    // gets a 1 in its first byte. With empty input the do-while still emits one final block of
    // length zero.
    const size_t n = std::min<size_t>(65535, raw.size() - pos);
    z.push_back(pos + n == raw.size() ? 1 : 0);
    z.push_back(static_cast<unsigned char>(n & 0xff));
    z.push_back(static_cast<unsigned char>(n >> 8));
    // Each stored block's length is followed by its ones' complement, both low byte first, unlike
    // the big-endian put32.
    z.push_back(static_cast<unsigned char>(~n & 0xff));
    z.push_back(static_cast<unsigned char>((~n >> 8) & 0xff));
    z.insert(z.end(), raw.begin() + static_cast<long>(pos), raw.begin() + static_cast<long>(pos + n));
    pos += n;
  } while (pos < raw.size());
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  // Adler-32 packs the running sum b in the high 16 bits and a in the low 16. For empty data this
  // gives 1.
  put32(z, (b << 16) | a);
  return z;
}

}  // namespace

std::vector<unsigned char> encodePng(int32_t width, int32_t height, const std::vector<unsigned char>& rgb) {
  std::vector<unsigned char> raw;
  // Example: width 100 gives a stride of 300 bytes, so each raw row is 301 bytes including its
  // filter byte.
  const size_t stride = static_cast<size_t>(width) * 3;
  raw.reserve((stride + 1) * static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    const auto row = rgb.begin() + static_cast<long>(stride * static_cast<size_t>(y));
    raw.insert(raw.end(), row, row + static_cast<long>(stride));
  }
  std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<unsigned char> header;
  put32(header, static_cast<uint32_t>(width));
  put32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace
  chunk(out, "IHDR", header);
  chunk(out, "IDAT", storedZlib(raw));
  chunk(out, "IEND", {});
  return out;
}

bool writePng(const std::string& path, int32_t width, int32_t height, const std::vector<unsigned char>& rgb) {
  const std::vector<unsigned char> bytes = encodePng(width, height, rgb);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose is checked as well because buffered bytes may only fail to reach the disk when the file
  // is closed. Either failure makes the result false.
  return std::fclose(f) == 0 && written;
}

}  // namespace host
