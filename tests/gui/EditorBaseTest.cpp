// The editor base: owns the frame while open, runs it from idle, hands keys to the field being
// edited, and paints in memory when there is no host window. (Its VST 2 shell: tests/editor.)
#include <gtest/gtest.h>

#include <memory>

#include "GuiTestSupport.h"
#include "gui/FrameEditor.h"
#include "gui/platform/offscreen/PngWriter.h"

namespace {

// On open it builds a 400x249 frame with the background and one text field, and reports the
// field's changes to its own listener. update only counts the calls.
class SmallEditor : public FrameEditor {
 public:
  SmallEditor() { size = CRect(0, 0, 400, 249); }
  bool open(void* window) override {
    FrameEditor::open(window);
    CBitmap* background = new CBitmap(10001);
    frame = new CFrame(CRect(0, 0, 400, 249), window, this);
    frame->setBackground(background);
    background->forget();
    field = new CTextEdit(CRect(5, 152, 44, 172), &listener, 0, "4", nullptr, k3DIn);
    frame->addView(field);
    return true;
  }
  void update() override { ++updates; }
  RecordingListener listener;
  CTextEdit* field = nullptr;
  int updates = 0;
};

// Painting in memory fails before open and after close. The first idle after open already runs one
// update, and a postUpdate followed by two idles adds only one more. The PNG written and read back
// must hold the same pixels.
TEST(EditorBase, PaintsInMemoryRunsUpdatesAndClosesCleanly) {
  auto editor = std::make_unique<SmallEditor>();
  PixelBuffer picture;
  EXPECT_FALSE(editor->paintOffscreen(picture));
  ASSERT_TRUE(editor->open(nullptr));
  editor->idle();
  EXPECT_EQ(editor->updates, 1);
  editor->postUpdate();
  editor->idle();
  editor->idle();
  EXPECT_EQ(editor->updates, 2);
  ASSERT_TRUE(editor->paintOffscreen(picture));
  EXPECT_EQ(picture.width, 400);
  std::string path = std::string(TAPIR_BINARY_DIR) + "/editor-base.png";
  ASSERT_TRUE(editor->writePng(path));
  PixelBuffer back;
  ASSERT_TRUE(png::read(path, back));
  EXPECT_EQ(back.pixels, picture.pixels);
  editor->close();
  EXPECT_EQ(editor->getFrame(), nullptr);
  EXPECT_FALSE(editor->paintOffscreen(picture));
}

// Enter is sent in the virtual-key member. After the click into the field, the 5 is added to the
// shown "4".
TEST(EditorBase, KeysGoToTheFieldBeingEdited) {
  auto editor = std::make_unique<SmallEditor>();
  editor->open(nullptr);
  CKeyCode five{'5', 0, 0}, enter{0, kKeyReturn, 0};
  EXPECT_FALSE(editor->onKeyDown(five));  // nothing edited: not taken
  click(*editor->getFrame(), 20, 160);
  EXPECT_TRUE(editor->onKeyDown(five));
  EXPECT_TRUE(editor->onKeyDown(enter));
  ASSERT_EQ(editor->listener.changes.size(), 1u);
  EXPECT_EQ(editor->field->getText(), "45");
  editor->close();
}

}  // namespace
