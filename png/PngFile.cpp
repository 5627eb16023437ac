/*
 * Turns an Image into PNG bytes in memory and writes them out in one piece. Reads a file whole
 * into memory and decodes it to RGBA. Both directions share the side limit: encode checks it
 * through valid(), and read checks the header's size before any pixels are decoded.
 */
#include "png/PngFile.h"

#include <cstdio>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>
#include <stb_image_write.h>

namespace png {
namespace {

// Larger pictures than any editor; keeps the size arithmetic far from overflow.
constexpr int32_t kMaxSide = 16384;

// Sizes and buffer must agree exactly: a 2 by 3 RGB picture needs 18 bytes. The side limit keeps
// the largest product, 16384 × 16384 × 4, within 32 bits.
bool valid(const Image& image) {
  return image.width > 0 && image.height > 0 && image.width <= kMaxSide && image.height <= kMaxSide &&
         (image.channels == 3 || image.channels == 4) &&
         image.bytes.size() == size_t(image.width) * size_t(image.height) * size_t(image.channels);
}

// The writer hands its output over in pieces, and each piece is added to the vector given as
// context.
void append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<unsigned char>*>(context);
  const auto* bytes = static_cast<const unsigned char*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

std::vector<unsigned char> readFile(const std::string& path) {
  std::vector<unsigned char> bytes;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return bytes;
  unsigned char block[65536];
  size_t n = 0;
  while ((n = std::fread(block, 1, sizeof block, f)) > 0) bytes.insert(bytes.end(), block, block + n);
  std::fclose(f);
  return bytes;
}

}  // namespace

std::vector<unsigned char> encode(const Image& image) {
  std::vector<unsigned char> out;
  if (!valid(image)) return out;
  // Rows are packed without padding: 100 RGBA pixels make a 400-byte row.
  const int stride = image.width * image.channels;
  if (!stbi_write_png_to_func(append, &out, image.width, image.height, image.channels, image.bytes.data(),
                              stride)) {
    // A failed encode reports the same empty result as an invalid image.
    out.clear();
  }
  return out;
}

bool write(const std::string& path, const Image& image) {
  const std::vector<unsigned char> bytes = encode(image);
  if (bytes.empty()) return false;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closing can fail while flushing buffered bytes, so both checks decide the result.
  return std::fclose(f) == 0 && written;
}

bool read(const std::string& path, Image& rgba) {
  const std::vector<unsigned char> file = readFile(path);
  if (file.empty() || file.size() > size_t(INT32_MAX)) return false;
  int width = 0, height = 0, channelsInFile = 0;
  const auto* buffer = file.data();
  const int length = int(file.size());
  if (!stbi_info_from_memory(buffer, length, &width, &height, &channelsInFile)) return false;
  // The size is rejected from the header alone, before any memory for pixels is taken.
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
  // Four channels are asked for whatever the file holds, so the copy below is always width ×
  // height × 4 bytes.
  unsigned char* pixels = stbi_load_from_memory(buffer, length, &width, &height, &channelsInFile, 4);
  if (!pixels) return false;
  rgba.width = width;
  rgba.height = height;
  rgba.channels = 4;
  rgba.bytes.assign(pixels, pixels + size_t(width) * size_t(height) * 4);
  stbi_image_free(pixels);
  return true;
}

}  // namespace png
