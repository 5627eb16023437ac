// A picture loaded by resource number (10001...), reference counted: it starts with one reference
// for its creator, `remember` adds one, `forget` drops one and deletes it at zero. Controls that
// are given a bitmap remember it and forget it when they go.
#pragma once

#include <atomic>
#include <cstdint>

#include "gui/CDrawContext.h"
#include "gui/PixelBuffer.h"

class CBitmap {
 public:
  // [UI thread] Loads the numbered picture; a number that does not exist gives an empty bitmap
  // (0 x 0) that draws nothing.
  explicit CBitmap(int32_t resourceID);
  // An empty (transparent) picture of the given size, or a copy of pixels in memory.
  CBitmap(int32_t width, int32_t height);
  explicit CBitmap(const PixelBuffer& picture);
  CBitmap(const CBitmap&) = delete;
  CBitmap& operator=(const CBitmap&) = delete;

  int32_t getWidth() const { return image.width; }
  int32_t getHeight() const { return image.height; }
  int32_t getResourceID() const { return resourceID; }
  bool isLoaded() const { return image.width > 0; }
  const PixelBuffer& pixels() const { return image; }
  PixelBuffer& pixels() { return image; }

  void remember() { references.fetch_add(1); }
  void forget();
  int32_t getNbReference() const { return references.load(); }

  // Draws the part of the picture that starts at `offset` into `dest`, blending by its alpha.
  void draw(CDrawContext* context, const CRect& dest, const CPoint& offset = CPoint());
  void drawTransparent(CDrawContext* context, const CRect& dest, const CPoint& offset = CPoint()) {
    draw(context, dest, offset);
  }

 private:
  ~CBitmap() = default;
  int32_t resourceID = 0;
  PixelBuffer image;
  std::atomic<int32_t> references{1};
};

// Loads a picture by number into `out`: on Windows from the module's bitmap resources when it has
// them, else (and on every other platform) from the pictures embedded in the library.
bool loadBitmapResource(int32_t resourceID, PixelBuffer& out);
