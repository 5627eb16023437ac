// The raster: clipping, blending, bitmaps, text and the PNG files.
#include <gtest/gtest.h>

#include <cstdio>

#include "gui/CBitmap.h"
#include "gui/CDrawContext.h"
#include "gui/platform/offscreen/PngWriter.h"

namespace {

// The clip is CRect(2, 2, 6, 6) and the fill reaches far past it and past the 10×10 buffer. Only
// 16 pixels turn white, which is 4×4, so right and bottom are exclusive bounds and nothing outside
// the clip is written.
TEST(Raster, FillAndFrameStayInsideTheClipAndTheBuffer) {
  PixelBuffer p(10, 10, 0xff000000u);
  CDrawContext c(p);
  c.setClipRect(CRect(2, 2, 6, 6));
  c.setFillColor(kWhiteCColor);
  c.fillRect(CRect(-5, -5, 50, 50));
  int white = 0;
  for (uint32_t v : p.pixels) white += v == 0xffffffffu;
  EXPECT_EQ(white, 16);
  // Without this reset, the clip from the fill would still hide most of the frame's edges.
  c.resetClipRect();
  c.setFrameColor(kRedCColor);
  c.drawRect(CRect(0, 0, 10, 10));
  // The frame is one pixel wide and lies inside the rectangle: its right and bottom edges land on
  // 9, not 10, and pixel (1, 1) just inside stays black.
  EXPECT_EQ(p.at(0, 0), 0xffff0000u);
  EXPECT_EQ(p.at(9, 9), 0xffff0000u);
  EXPECT_EQ(p.at(1, 1), 0xff000000u);
}

TEST(Raster, BlendingIsExactAtTheEnds) {
  // The destination comes first and the source second. A source with alpha 0 leaves the
  // destination untouched, and an opaque source replaces it exactly.
  EXPECT_EQ(blendPixel(0xff102030u, 0x00ffffffu), 0xff102030u);
  EXPECT_EQ(blendPixel(0xff102030u, 0xffabcdefu), 0xffabcdefu);
  // Half-alpha white over opaque black gives 0x80 in each channel, and the result stays opaque.
  EXPECT_EQ(blendPixel(0xff000000u, 0x80ffffffu), 0xff808080u);
  EXPECT_EQ(blendPixel(0x00000000u, 0x80ffffffu), 0x80ffffffu);  // onto nothing: the source
}

TEST(Raster, BitmapBlitHonoursAlphaAndSourceOffset) {
  PixelBuffer src(2, 4, 0);
  src.row(2)[0] = 0xff00ff00u;  // second image, top left: opaque green
  src.row(2)[1] = 0x00ff0000u;  // transparent
  PixelBuffer dst(3, 3, 0xff000000u);
  CDrawContext c(dst);
  // The bitmap is released with forget at the end, not deleted.
  auto* b = new CBitmap(src);
  b->draw(&c, CRect(1, 1, 3, 3), CPoint(0, 2));
  EXPECT_EQ(dst.at(1, 1), 0xff00ff00u);
  // The transparent source pixel leaves the black destination as it was.
  EXPECT_EQ(dst.at(2, 1), 0xff000000u);
  b->forget();
}

TEST(Raster, TextIsDrawnInsideItsBoxWithAlignments) {
  PixelBuffer p(60, 20, 0xff000000u);
  CDrawContext c(p);
  c.setFont(kNormalFontBig);
  c.setFontColor(kWhiteCColor);
  int w = c.getStringWidth("120");
  EXPECT_GT(w, 15);
  EXPECT_LT(w, 30);
  c.drawString("120", CRect(0, 0, 60, 20), false, kRightText);
  int leftmost = 60, rightmost = -1, top = 20, bottom = -1;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x)
      if (p.at(x, y) != 0xff000000u) {
        leftmost = std::min(leftmost, x);
        rightmost = std::max(rightmost, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  EXPECT_GE(rightmost, 56);
  // Right-aligned ink must fit within the measured width, plus one anti-aliased column.
  EXPECT_GE(leftmost, 60 - w - 1);
  EXPECT_NEAR(bottom - top + 1, 10, 1);  // 14 px digits are 10 rows high (plus anti-aliasing)
  // The middle of a 20-row box is 9.5, for example rows 5 to 14.
  EXPECT_NEAR((top + bottom) / 2.0, 9.5, 1.0);  // centred vertically
}

TEST(Raster, PngRoundTripKeepsEveryPixel) {
  // With alpha (written as RGBA) and all opaque (written as RGB, read back with alpha 255).
  for (uint32_t alphaMask : {0u, 0xff000000u}) {
    PixelBuffer p(300, 3, 0);
    // Each pixel gets a value derived from its index. With mask 0 the alpha varies too, so the
    // alpha channel is exercised.
    for (size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = uint32_t(i * 2654435761u) | alphaMask;
    std::string path = std::string(TAPIR_BINARY_DIR) + "/raster-roundtrip.png";
    ASSERT_TRUE(png::write(path, p));
    PixelBuffer back;
    ASSERT_TRUE(png::read(path, back));
    EXPECT_EQ(back.width, 300);
    // The mask is printed on failure to tell the two passes apart.
    EXPECT_EQ(back.pixels, p.pixels) << std::hex << alphaMask;
    std::remove(path.c_str());
  }
}

TEST(Raster, PngReaderRejectsWhatIsNotAPicture) {
  std::string path = std::string(TAPIR_BINARY_DIR) + "/raster-bad.png";
  FILE* f = std::fopen(path.c_str(), "wb");
  // The file begins like a PNG and then has junk, so only decoding can reject it.
  std::fputs("\x89PNG\r\n\x1a\n garbage", f);
  std::fclose(f);
  PixelBuffer p;
  EXPECT_FALSE(png::read(path, p));
  // A path that does not exist is also reported as false.
  EXPECT_FALSE(png::read(path + ".missing", p));
  std::remove(path.c_str());
}

}  // namespace
