/*
 * Converts a PixelBuffer of packed 0xAARRGGBB pixels into the byte image that the png module
 * encodes, and converts RGBA images read back into a PixelBuffer. The alpha channel is dropped
 * only when every pixel is fully opaque.
 */
#include "gui/platform/offscreen/PngWriter.h"

#include <cstdint>

namespace png {
namespace {

Image imageOf(const PixelBuffer& picture) {
  bool opaque = true;
  // One pixel below 255 alpha makes the whole picture RGBA. An empty picture counts as opaque.
  for (uint32_t p : picture.pixels) opaque = opaque && (p >> 24) == 255;
  Image image;
  image.width = picture.width;
  image.height = picture.height;
  image.channels = opaque ? 3 : 4;
  image.bytes.reserve(picture.pixels.size() * size_t(image.channels));
  for (uint32_t p : picture.pixels) {
    // Bytes go out in the order R, G, B, then A. For example, 0x80102030 becomes 0x10 0x20 0x30
    // 0x80.
    image.bytes.push_back(uint8_t(p >> 16));
    image.bytes.push_back(uint8_t(p >> 8));
    image.bytes.push_back(uint8_t(p));
    if (!opaque) image.bytes.push_back(uint8_t(p >> 24));
  }
  return image;
}

}  // namespace

std::vector<unsigned char> encode(const PixelBuffer& picture) { return encode(imageOf(picture)); }

bool write(const std::string& path, const PixelBuffer& picture) { return write(path, imageOf(picture)); }

bool read(const std::string& path, PixelBuffer& picture) {
  Image rgba;
  if (!read(path, rgba)) return false;
  picture = PixelBuffer(rgba.width, rgba.height);
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    const unsigned char* p = &rgba.bytes[i * 4];
    // The image read back is indexed as four bytes per pixel, R G B A; the bytes 10 20 30 255
    // become 0xFF0A141E.
    picture.pixels[i] = (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
  }
  return true;
}

}  // namespace png
