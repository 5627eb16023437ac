/*
 * Loads pictures by number, from Windows resources first and otherwise from the run-length lists
 * embedded in the library, and keeps each CBitmap alive by an atomic reference count.
 */
#include "gui/CBitmap.h"

#include "gui/BitmapResources.h"

#if defined(_WIN32)
bool loadWin32BitmapResource(int32_t resourceID, PixelBuffer& out);  // platform/win32
#endif

bool loadBitmapResource(int32_t resourceID, PixelBuffer& out) {
#if defined(_WIN32)
  if (loadWin32BitmapResource(resourceID, out)) return true;
#endif
  const EmbeddedBitmap* e = findEmbeddedBitmap(resourceID);
  if (!e) return false;
  out = PixelBuffer(e->width, e->height);
  size_t pos = 0, total = out.pixels.size();
  // Stops at whichever ends first, the runs or the buffer, so an overlong list never writes past
  // the pixels.
  for (uint32_t i = 0; i < e->runCount && pos < total; ++i) {
    uint32_t count = e->runs[2 * i], pixel = e->runs[2 * i + 1];
    for (uint32_t k = 0; k < count && pos < total; ++k) out.pixels[pos++] = pixel;
  }
  return true;
}

CBitmap::CBitmap(int32_t id) : resourceID(id) { loadBitmapResource(id, image); }

CBitmap::CBitmap(int32_t width, int32_t height) : image(width, height, 0) {}

CBitmap::CBitmap(const PixelBuffer& picture) : image(picture) {}

void CBitmap::forget() {
  // fetch_sub returns the count before the decrement, so only the call that takes it from 1 to 0
  // deletes.
  if (references.fetch_sub(1) == 1) delete this;
}

void CBitmap::draw(CDrawContext* context, const CRect& dest, const CPoint& offset) {
  if (context && isLoaded()) context->blit(image, dest, offset);
}
