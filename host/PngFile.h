// A PNG writer of the host's own (the host links no plug-in code): 8-bit RGB, the image data in
// zlib "stored" blocks, so no compression library is needed and the bytes depend on the pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// `rgb` holds width x height pixels, 3 bytes each (red, green, blue), rows top to bottom.
std::vector<unsigned char> encodePng(int32_t width, int32_t height, const std::vector<unsigned char>& rgb);
// Writes the file; false when it cannot be written.
bool writePng(const std::string& path, int32_t width, int32_t height, const std::vector<unsigned char>& rgb);

}  // namespace host
