// The editor base: attaches to the effect, owns the frame while open, runs it from idle, hands
// keys to the field being edited, and paints in memory when there is no host window.
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "gui/AEffGUIEditor.h"
#include "gui/platform/offscreen/PngWriter.h"
#include "vst/AudioEffectX.h"

namespace {

class SmallEditor : public AEffGUIEditor {
 public:
  explicit SmallEditor(AudioEffect* e) : AEffGUIEditor(e) { rect = ERect{0, 0, 249, 400}; }
  bool open(void* window) override {
    AEffGUIEditor::open(window);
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

TEST(EditorBase, AttachesItselfAndGivesItsRectangleOpenOrClosed) {
  AudioEffectX effect(nullptr, 1, 1);
  auto* editor = new SmallEditor(&effect);  // owned by the effect from now on
  EXPECT_EQ(effect.getEditor(), editor);
  EXPECT_TRUE(effect.getAeffect()->flags & effFlagsHasEditor);
  ERect* r = nullptr;
  ASSERT_TRUE(editor->getRect(&r));
  EXPECT_EQ(r->right, 400);
  EXPECT_EQ(r->bottom, 249);
}

TEST(EditorBase, PaintsInMemoryRunsUpdatesAndClosesCleanly) {
  AudioEffectX effect(nullptr, 1, 1);
  auto* editor = new SmallEditor(&effect);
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

TEST(EditorBase, KeysGoToTheFieldBeingEditedThroughTheDispatcher) {
  AudioEffectX effect(nullptr, 1, 1);
  auto* editor = new SmallEditor(&effect);
  editor->open(nullptr);
  AEffect* e = effect.getAeffect();
  EXPECT_EQ(e->dispatcher(e, effEditKeyDown, '5', 0, nullptr, 0.0f), 0);  // nothing edited: not taken
  click(*editor->getFrame(), 20, 160);
  EXPECT_EQ(e->dispatcher(e, effEditKeyDown, '5', 0, nullptr, 0.0f), 1);
  EXPECT_EQ(e->dispatcher(e, effEditKeyDown, 0, VKEY_RETURN, nullptr, 0.0f), 1);
  ASSERT_EQ(editor->listener.changes.size(), 1u);
  EXPECT_EQ(editor->field->getText(), "45");
  editor->close();
}

}  // namespace
