// The toolkit's pictures as PNG files: 8-bit RGB when every pixel is opaque, RGBA otherwise
// (png/PngFile.h does the encoding). [not audio]
#pragma once

#include <string>
#include <vector>

#include "gui/PixelBuffer.h"
#include "png/PngFile.h"

namespace png {
std::vector<unsigned char> encode(const PixelBuffer& picture);
bool write(const std::string& path, const PixelBuffer& picture);
// Reads any PNG file; false for anything else.
bool read(const std::string& path, PixelBuffer& picture);
}  // namespace png
