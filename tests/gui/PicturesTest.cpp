// The pictures, compared pixel for pixel with the references kept in tests/gui/reference.
// Regenerate them on purpose with: TAPIR_UPDATE_REFERENCES=1 build/<dir>/tests/gui/test_gui
// (then look at them before committing).
#include <gtest/gtest.h>

#include "GuiTestSupport.h"

namespace {

// A resource number with the width and height its bitmap must load with.
struct Expected {
  int id, width, height;
};

// The sizes every picture must have (images stacked top to bottom).
const Expected kPictures[] = {
    {10001, 400, 249}, {10002, 15, 50},  {10003, 11, 11},  {10004, 30, 60},  {10005, 30, 60},  {10006, 30, 60},
    {10007, 30, 60},   {10008, 30, 60},  {10009, 7, 55},   {10010, 7, 55},   {10011, 15, 200}, {10012, 400, 249},
    {10013, 40, 80},   {10014, 40, 80},  {10015, 40, 80},  {10016, 15, 30},  {10017, 15, 15},  {10018, 3, 3},
    {10019, 274, 6},   {10020, 274, 6},  {10021, 30, 60},  {10022, 30, 60},  {10023, 13, 48},  {10024, 97, 36},
    {10025, 20, 40},   {10026, 20, 40}};

// Sizes are checked apart from the pixel comparison, so a wrong size is reported with its number
// even while references are being written.
TEST(Pictures, EveryBitmapHasItsSizeAndMatchesItsReference) {
  for (const Expected& e : kPictures) {
    CBitmap* b = new CBitmap(e.id);
    EXPECT_EQ(b->getWidth(), e.width) << e.id;
    EXPECT_EQ(b->getHeight(), e.height) << e.id;
    expectMatchesReference(b->pixels(), std::to_string(e.id));
    b->forget();
  }
}

// Drawing a bitmap that did not load must leave the target's fill colour in place.
TEST(Pictures, UnknownNumbersGiveAnEmptyBitmapThatDrawsNothing) {
  CBitmap* b = new CBitmap(10027);
  EXPECT_FALSE(b->isLoaded());
  PixelBuffer target(4, 4, 0xff123456u);
  CDrawContext context(target);
  b->draw(&context, CRect(0, 0, 4, 4));
  EXPECT_EQ(target.at(2, 2), 0xff123456u);
  b->forget();
}

// The top byte of each 32-bit pixel is checked as alpha and must be 255 in both pictures.
TEST(Pictures, TheBackgroundAndTheAboutScreenAreOpaque) {
  for (int id : {10001, 10012}) {
    CBitmap* b = new CBitmap(id);
    for (uint32_t p : b->pixels().pixels) ASSERT_EQ(p >> 24, 255u) << id;
    b->forget();
  }
}

// Fixed showcase values and the fixed text "12" make the picture the same on every run.
TEST(Pictures, GalleryFrameWithOneOfEachControlMatchesItsReference) {
  Gallery g;
  g.setShowcaseValues();
  g.textEdit->setText("12");
  g.frame->draw();
  expectMatchesReference(g.frame->getPixels(), "gallery");
}

// Clicking into the text field at (20, 160) starts editing, and the picture must change at once,
// before any idle.
TEST(Pictures, EditingShowsACaret) {
  Gallery g;
  g.frame->draw();
  PixelBuffer before = g.frame->getPixels();
  click(*g.frame, 20, 160);
  EXPECT_NE(before.pixels, g.frame->getPixels().pixels);
  expectMatchesReference(g.frame->getPixels(), "gallery-editing");
}

}  // namespace
