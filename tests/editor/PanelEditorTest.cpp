// The VST 2 editor is a shell around the panel: the host's calls through the dispatcher reach the
// panel with the VST 2 records translated (the rectangle, the keys), and the effect's parameter
// writes reach it as well.
#include "EditorFixture.h"

namespace {

class Shell : public EditorTest {
 protected:
  AEffect* e = fx.getAeffect();
  intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr) {
    return e->dispatcher(e, opcode, index, value, ptr, 0.0f);
  }
};

TEST_F(Shell, TheHostOpensTypesIntoAndClosesThePanelThroughTheDispatcher) {
  EXPECT_TRUE(e->flags & effFlagsHasEditor);
  ERect* r = nullptr;
  ASSERT_EQ(dispatch(effEditGetRect, 0, 0, &r), 1);
  EXPECT_EQ(r->right - r->left, LooperEditor::kWidth);
  EXPECT_EQ(r->bottom - r->top, LooperEditor::kHeight);

  ASSERT_EQ(dispatch(effEditOpen), 1);  // no host window: the panel lives in memory
  ASSERT_NE(editor.getFrame(), nullptr);
  click(c().barsEdit);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(dispatch(effEditKeyDown, 0, VKEY_BACK), 1);
  EXPECT_EQ(dispatch(effEditKeyDown, '8'), 1);
  EXPECT_EQ(dispatch(effEditKeyDown, 0, VKEY_RETURN), 1);
  EXPECT_EQ(c().barsEdit->getText(), "8");
  EXPECT_EQ(dispatch(effEditKeyDown, 'x'), 0);  // a key without a command is left to the host

  fx.setParameter(kReverseMode, 1.0f);
  dispatch(effEditIdle);
  EXPECT_EQ(c().reverseButton->getValue(), 1.0f);

  dispatch(effEditClose);
  EXPECT_EQ(editor.getFrame(), nullptr);
  EXPECT_FALSE(editor.isTimerRunning());
}

}  // namespace
