// PNG files of our own: 8-bit RGBA (or RGB when every pixel is opaque), compressed with zlib
// "stored" blocks, so no compression library is needed and the bytes depend on the pixels alone.
// [any thread]
#pragma once

#include <string>
#include <vector>

#include "gui/PixelBuffer.h"

namespace png {
std::vector<unsigned char> encode(const PixelBuffer& picture);
bool write(const std::string& path, const PixelBuffer& picture);
// Reads back a file written by `write` (stored blocks only); false for anything else.
bool read(const std::string& path, PixelBuffer& picture);
}  // namespace png
