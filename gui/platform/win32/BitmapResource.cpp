// Bitmap resources of the plug-in module (RT_BITMAP, numbered 10001...): 32-bit DIBs whose fourth
// byte is the alpha, read directly so that the pixels are exactly the ones drawn at build time.
#include <windows.h>

#include <cstring>

#include "gui/PixelBuffer.h"
#include "gui/platform/ModuleHandle.h"

bool loadWin32BitmapResource(int32_t resourceID, PixelBuffer& out) {
  HMODULE module = static_cast<HMODULE>(pluginModuleHandle());
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(resourceID), MAKEINTRESOURCEA(2) /* RT_BITMAP */);
  if (!found) return false;
  DWORD size = SizeofResource(module, found);
  HGLOBAL loaded = LoadResource(module, found);
  const unsigned char* data = loaded ? static_cast<const unsigned char*>(LockResource(loaded)) : nullptr;
  if (!data || size < sizeof(BITMAPINFOHEADER)) return false;
  BITMAPINFOHEADER header;
  std::memcpy(&header, data, sizeof header);
  if (header.biBitCount != 32 || header.biCompression != BI_RGB || header.biWidth <= 0 || header.biHeight == 0) {
    return false;
  }
  int32_t width = header.biWidth;
  int32_t height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  bool bottomUp = header.biHeight > 0;
  size_t needed = header.biSize + size_t(width) * size_t(height) * 4;
  if (header.biSize < sizeof header || size < needed) return false;
  const unsigned char* pixels = data + header.biSize;
  out = PixelBuffer(width, height);
  for (int32_t y = 0; y < height; ++y) {
    const unsigned char* src = pixels + size_t(bottomUp ? height - 1 - y : y) * size_t(width) * 4;
    for (int32_t x = 0; x < width; ++x, src += 4) {
      out.row(y)[x] = (uint32_t(src[3]) << 24) | (uint32_t(src[2]) << 16) | (uint32_t(src[1]) << 8) | src[0];
    }
  }
  return true;
}
