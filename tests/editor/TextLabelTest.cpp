// The text label: an empty box for "", texts cut to 255 characters, and drops answered with what
// was dropped, however long its path.
#include <string>

#include "EditorFixture.h"

namespace {

TEST(TextLabelView, PaintsBoxAndOutlineInItsColoursAndKeepsTextsBounded) {
  PixelBuffer pixels(30, 12, 0xff102030u);
  CDrawContext context(pixels);
  TextLabel label(CRect(2, 2, 28, 10), "");
  label.setFontColor(kWhiteCColor);
  label.setBackColor(kGreyCColor);
  label.draw(&context);
  EXPECT_EQ(pixels.at(2, 2), 0xffffffffu);     // outline in the font colour
  EXPECT_EQ(pixels.at(27, 9), 0xffffffffu);
  EXPECT_EQ(pixels.at(15, 6), 0xff7f7f7fu);    // inside: background only
  EXPECT_EQ(pixels.at(1, 1), 0xff102030u);     // nothing outside the box

  label.setDirty(false);
  label.setText(nullptr);
  EXPECT_STREQ(label.getText(), "");
  EXPECT_TRUE(label.isDirty());  // painted again even so
  std::string longText(300, 'a');
  label.setText(longText.c_str());
  EXPECT_EQ(std::string(label.getText()), longText.substr(0, 255));
}

class Drop : public EditorTest {
 protected:
  void SetUp() override { open(); }
};

TEST_F(Drop, FilesDroppedOnALabelShowCountFirstPathAndPlace) {
  const char* files[] = {"/music/take one.wav", "/music/take two.wav"};
  EXPECT_TRUE(frame().drop(const_cast<void**>(reinterpret_cast<const void* const*>(files)), 2, kDropFiles, CPoint(351, 155)));
  EXPECT_STREQ(c().fadeLabel->getText(), "2 : /music/take one.wav at 10");

  // Text dropped: nothing new shown, the drop taken all the same.
  const char* text[] = {"hello"};
  EXPECT_TRUE(frame().drop(const_cast<void**>(reinterpret_cast<const void* const*>(text)), 1, kDropText, CPoint(70, 160)));
  EXPECT_TRUE(c().beatLabel->onDrop(nullptr, 0, kDropFiles, CPoint(70, 160)));
  EXPECT_STREQ(c().beatLabel->getText(), "8");

  // A path far longer than the label's text is cut, never written past it.
  std::string path = "/" + std::string(4000, 'p') + ".wav";
  const char* longPath[] = {path.c_str()};
  EXPECT_TRUE(frame().drop(const_cast<void**>(reinterpret_cast<const void* const*>(longPath)), 1, kDropFiles, CPoint(270, 65)));
  EXPECT_EQ(std::string(c().feedbackLabel->getText()), ("1 : " + path).substr(0, 255));
  PixelBuffer picture;
  EXPECT_TRUE(editor.paintOffscreen(picture));
}

}  // namespace
