// PNG files: 8-bit RGB or RGBA pictures written (compressed, the bytes a function of the pixels
// alone) and read back. [not audio]
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace png {

// Rows top to bottom, `channels` bytes per pixel: 3 (red, green, blue) or 4 (and alpha).
struct Image {
  int32_t width = 0;
  int32_t height = 0;
  int channels = 0;
  std::vector<unsigned char> bytes;
};

// The file's bytes; empty when the image is not a valid one (no pixels, or bytes that do not match).
std::vector<unsigned char> encode(const Image& image);
// False when the image is not valid or the file cannot be written.
bool write(const std::string& path, const Image& image);
// Any PNG file, as 4 channels (alpha 255 where the file has none); false when it is not one.
bool read(const std::string& path, Image& rgba);

}  // namespace png
