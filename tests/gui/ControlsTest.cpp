// Each control driven by synthetic mouse and key events on a frame in memory.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <utility>

#include "GuiTestSupport.h"

namespace {

// Loads a bitmap resource into a fresh buffer, so a test can compare a frame pixel with the source
// image at the matching point.
PixelBuffer picture(int id) {
  PixelBuffer p;
  loadBitmapResource(id, p);
  return p;
}

// Each test gets a new Gallery. g must stay declared before changes and frame, because both
// references are bound to its members during construction. SetUp paints once, so getPixels already
// holds a whole picture before the first event.
class Controls : public ::testing::Test {
 protected:
  Gallery g;
  std::vector<Change>& changes = g.listener.changes;
  CFrame& frame = *g.frame;
  void SetUp() override { frame.draw(); }
};

// The point (60, 20) lies in the tag-2 kick button, which has 30x30 images placed at (52, 8).
// Dragging to (300, 200) leaves the button, yet the release still reports 0. sawContext stays true
// only if every notification came with a draw context.
TEST_F(Controls, KickButtonReportsPressAndReleaseEvenWhenReleasedOutside) {
  frame.mouseDown(CPoint(60, 20), kLButton);
  EXPECT_EQ(g.kick->getValue(), 1.0f);
  frame.mouseMoved(CPoint(300, 200), kLButton);
  frame.mouseUp(CPoint(300, 200), 0);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].tag, 2);
  EXPECT_EQ(changes[0].value, 1.0f);
  EXPECT_EQ(changes[1].value, 0.0f);
  EXPECT_TRUE(g.listener.sawContext);
}

// Pixel (67, 23) is inside the same button. After the release the whole frame must equal the
// unpressed picture again, so nothing else may be left changed.
TEST_F(Controls, KickButtonShowsTheLowerImageWhilePressed) {
  PixelBuffer up = frame.getPixels();
  frame.mouseDown(CPoint(60, 20), kLButton);
  PixelBuffer down = frame.getPixels();  // painted at once, before any idle
  EXPECT_NE(up.at(67, 23), down.at(67, 23));
  frame.mouseUp(CPoint(60, 20), 0);
  EXPECT_EQ(up.pixels, frame.getPixels().pixels);
}

// (90, 50) hits the tag-5 on/off button at (84, 44), and (230, 190) hits the tag-16 check box at
// (223, 183). The third click returns the button to 0.
TEST_F(Controls, OnOffButtonAndCheckBoxToggleOnEachClick) {
  click(frame, 90, 50);
  click(frame, 230, 190);
  click(frame, 90, 50);
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0].tag, 5);
  EXPECT_EQ(changes[0].value, 1.0f);
  EXPECT_EQ(changes[1].tag, 16);
  EXPECT_EQ(changes[1].value, 1.0f);
  EXPECT_EQ(changes[2].value, 0.0f);
  EXPECT_EQ(g.onOff->getValue(), 0.0f);
}

// Only the left button acts: a right press and release must leave the listener silent.
TEST_F(Controls, RightClickChangesNothing) {
  frame.mouseDown(CPoint(90, 50), kRButton);
  frame.mouseUp(CPoint(90, 50), 0);
  EXPECT_TRUE(changes.empty());
}

// The press, the drag above and the drag below each change the value, which gives three reports;
// the release adds none.
TEST_F(Controls, SliderFromBottomToTopWithinItsHandleRange) {
  // In Volume: track 43..93, handle top between 45 (value 1) and 81 (value 0), kBottom.
  EXPECT_EQ(g.slider->handleTop(0.0f), 81);
  EXPECT_EQ(g.slider->handleTop(1.0f), 45);
  EXPECT_EQ(g.slider->handleTop(0.5f), 63);
  // A click on the track centres the 11-pixel handle under the pointer: row 68 -> top 63.
  frame.mouseDown(CPoint(129, 68), kLButton);
  EXPECT_FLOAT_EQ(g.slider->getValue(), 0.5f);
  frame.mouseMoved(CPoint(129, 0), kLButton);  // beyond the top: limited to 1
  EXPECT_EQ(g.slider->getValue(), 1.0f);
  frame.mouseMoved(CPoint(129, 240), kLButton);  // beyond the bottom: 0
  EXPECT_EQ(g.slider->getValue(), 0.0f);
  frame.mouseUp(CPoint(129, 240), 0);
  ASSERT_EQ(changes.size(), 3u);
  for (const Change& c : changes) EXPECT_EQ(c.tag, 7);
}

// A press inside the handle does not move it, so its top stays at 63. The 9-row move up puts the
// top at 54, and the value becomes (81 - 54) / 36 = 0.75.
TEST_F(Controls, GrabbingTheHandleKeepsTheGripPoint) {
  g.slider->setValue(0.5f);  // handle rows 63..73
  frame.mouseDown(CPoint(129, 72), kLButton);  // near its bottom edge
  EXPECT_FLOAT_EQ(g.slider->getValue(), 0.5f);
  EXPECT_TRUE(changes.empty());
  frame.mouseMoved(CPoint(129, 63), kLButton);  // 9 rows up
  frame.mouseUp(CPoint(129, 63), 0);
  EXPECT_FLOAT_EQ(g.slider->getValue(), 0.75f);
}

// Picture 10003 is the bitmap the gallery uses as the slider handle, so the frame pixel must equal
// the handle's own centre pixel.
TEST_F(Controls, SliderHandleIsDrawnWithItsOffset) {
  g.slider->setValue(0.0f);
  frame.draw();
  PixelBuffer handle = picture(10003);
  // The handle's middle pixel sits at (122 + 2 + 5, 81 + 5).
  EXPECT_EQ(frame.getPixels().at(129, 86), handle.at(5, 5));
}

// One click position and the switch value expected after it.
struct SwitchCase {
  int x, y;
  float value;
};

TEST_F(Controls, VerticalSwitchPicksThePositionUnderThePointer) {
  // Four positions share 50 rows, 12.5 rows each, and the value is position / 3. For example, y
  // 144 is row 13, which is position 1, and y 180 is row 49, which is position 3. The last case
  // clicks position 0 again after position 3.
  const SwitchCase cases[] = {{128, 131, 0.0f}, {128, 144, 1.0f / 3.0f}, {128, 160, 2.0f / 3.0f}, {128, 180, 1.0f}, {128, 131, 0.0f}};
  for (const SwitchCase& c : cases) {
    click(frame, c.x, c.y);
    EXPECT_FLOAT_EQ(g.verticalSwitch->getValue(), c.value) << c.y;
  }
  ASSERT_EQ(changes.size(), 4u);  // the first click kept position 0: no change to report
  EXPECT_EQ(int(4 * changes[2].value), 4);  // the last position decodes as the fourth mode
}

// The switch spans x 217 to 314 in three positions of about 32 columns each. x 260 is column 43,
// which is position 1 and value 0.5. The drag presses at x 220, which selects and reports position
// 0, then moves to x 313, which is position 2.
TEST_F(Controls, HorizontalSwitchPicksThePositionAndDragsAlong) {
  click(frame, 260, 176);
  EXPECT_FLOAT_EQ(g.horizontalSwitch->getValue(), 0.5f);
  drag(frame, CPoint(220, 176), CPoint(313, 176));
  EXPECT_FLOAT_EQ(g.horizontalSwitch->getValue(), 1.0f);
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[1].value, 0.0f);
  EXPECT_EQ(changes[2].value, 1.0f);
}

// The values 0.49 and 0.51 fall on different images of the two-image lamp. Frame pixel (25, 14) is
// pixel (20, 14) of the lamp placed at (5, 0); in the second image, 40 rows down, that pixel is
// (20, 54).
TEST_F(Controls, MovieBitmapShowsTheRoundedImageAndTakesNoClicks) {
  PixelBuffer lampPicture = picture(10013);
  g.lamp->setValue(0.49f);
  frame.draw();
  uint32_t dark = frame.getPixels().at(25, 14);
  g.lamp->setValue(0.51f);
  frame.draw();
  uint32_t lit = frame.getPixels().at(25, 14);
  EXPECT_NE(dark, lit);
  EXPECT_EQ(lit, lampPicture.at(20, 54));
  click(frame, 25, 14);
  EXPECT_TRUE(changes.empty());
}

// The first drag moves half the range in 50 pixels, so the full range takes 100. The second drag
// goes 256 pixels down from 0.5 and must stop at 0.
TEST_F(Controls, KnobTurnsWithVerticalDragAndPlacesItsHandleInsideTheInset) {
  drag(frame, CPoint(229, 144), CPoint(229, 94));  // 50 pixels up: half the range
  EXPECT_FLOAT_EQ(g.knob->getValue(), 0.5f);
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.back().tag, 33);
  // At 0.5 the 3-pixel dot is straight up, centred 7.5 - 3 above the middle (229.5, 144.5).
  EXPECT_EQ(g.knob->handlePosition(0.5f), CPoint(228, 139));
  EXPECT_EQ(g.knob->handlePosition(0.0f).v, g.knob->handlePosition(1.0f).v);  // symmetric ends
  // Value 0 puts the dot to the left of the straight-up position.
  EXPECT_LT(g.knob->handlePosition(0.0f).h, 228);
  drag(frame, CPoint(229, 144), CPoint(229, 400));
  EXPECT_EQ(g.knob->getValue(), 0.0f);
}

// A rise is shown at once, but a fall moves at most one 0.1 step per idle, so 1 falls to 0.9. Nine
// more steps reach 0 and the twelve idles leave room. The meter stays dirty only while the shown
// value still differs from the set one.
TEST_F(Controls, VuMeterFallsByAtMostItsStepPerRepaint) {
  g.peak->setValue(1.0f);
  frame.idle();
  EXPECT_EQ(g.peak->getShownValue(), 1.0f);
  g.peak->setValue(0.0f);
  frame.idle();
  EXPECT_FLOAT_EQ(g.peak->getShownValue(), 0.9f);
  EXPECT_TRUE(g.peak->isDirty());  // still falling: repainted at the next idle too
  for (int i = 0; i < 12; ++i) frame.idle();
  EXPECT_EQ(g.peak->getShownValue(), 0.0f);
  EXPECT_FALSE(g.peak->isDirty());
  g.position->setValue(0.5f);
  frame.idle();
  g.position->setValue(0.0f);
  frame.idle();
  EXPECT_EQ(g.position->getShownValue(), 0.0f);  // step 1: follows at once
}

// Column 176 is column 3 of the 7-pixel meter at x 173. The two checks sit 2 rows below and 2 rows
// above the boundary, which is 27 rows above the bottom edge at 93; the on image must show below
// it and the off image above it.
TEST_F(Controls, VuMeterLightsWholeLedsFromTheBottom) {
  g.peak->setValue(0.5f);  // 7 of 14 LEDs: the lower 27 of 55 rows
  frame.draw();
  PixelBuffer on = picture(10009); PixelBuffer off = picture(10010);
  EXPECT_EQ(g.peak->litLeds(), 7);
  EXPECT_EQ(frame.getPixels().at(176, 93 - 27 + 2), on.at(3, 55 - 27 + 2));
  EXPECT_EQ(frame.getPixels().at(176, 93 - 27 - 2), off.at(3, 55 - 27 - 2));
}

// The click at (200, 10) is inside the splash area at (117, 0) and opens it. While the splash is
// the modal view, the click on the kick button's place only closes it, giving two tag-47 reports.
// The next click reaches the kick button and adds its press and release.
TEST_F(Controls, SplashScreenTogglesAndIsModalWhileShown) {
  click(frame, 200, 10);
  EXPECT_EQ(g.splash->getValue(), 1.0f);
  EXPECT_EQ(frame.getModalView(), g.splash);
  frame.idle();
  PixelBuffer about = picture(10012);
  EXPECT_EQ(frame.getPixels().pixels, about.pixels);  // over everything
  click(frame, 60, 20);  // on the record button: goes to the splash screen
  EXPECT_EQ(g.kick->getValue(), 0.0f);
  EXPECT_EQ(g.splash->getValue(), 0.0f);
  EXPECT_EQ(frame.getModalView(), nullptr);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].tag, 47);
  EXPECT_EQ(changes[0].value, 1.0f);
  EXPECT_EQ(changes[1].value, 0.0f);
  click(frame, 60, 20);
  EXPECT_EQ(changes.size(), 4u);  // the record button works again
}

// Each pass clears the recorded changes and sets the text back to "4", so every finisher starts
// from the same state. A true result from keyDown means the field took the key.
TEST_F(Controls, TextEditTakesTypedDigitsAndFinishesOnEnterTabOrClickElsewhere) {
  const unsigned char finishers[] = {kKeyReturn, kKeyEnter, kKeyTab};
  for (unsigned char finisher : finishers) {
    changes.clear();
    click(frame, 20, 160);
    EXPECT_TRUE(g.textEdit->isEditing());
    CKeyCode k = virtualKey(kKeyBack);
    EXPECT_TRUE(frame.keyDown(k));
    for (char c : std::string("12")) {
      CKeyCode d = key(c);
      EXPECT_TRUE(frame.keyDown(d));
    }
    CKeyCode done = virtualKey(finisher);
    frame.keyDown(done);
    EXPECT_FALSE(g.textEdit->isEditing());
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].tag, 0);
    EXPECT_EQ(changes[0].text, "12");  // the shown "4" was edited: Backspace, then 1 and 2
    EXPECT_EQ(g.textEdit->getText(), "12");
    g.textEdit->setText("4");
  }
}

// The click at (300, 100) must end the edit, commit "16" in a single report and clear the frame's
// focus view.
TEST_F(Controls, TextEditEditsWhatItShowedAndBackspaceRemovesTheLastCharacter) {
  click(frame, 20, 160);
  CKeyCode back = virtualKey(kKeyBack);
  frame.keyDown(back);
  for (char c : std::string("16")) {
    CKeyCode d = key(c);
    frame.keyDown(d);
  }
  click(frame, 300, 100);  // a click elsewhere finishes the edit
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].text, "16");
  EXPECT_EQ(frame.getFocusView(), nullptr);
}

// Escape drops the typed 7 without a report. The second edit has no Backspace, so the 7 is added
// to the shown "4", and losing window focus commits "47".
TEST_F(Controls, TextEditCancelsOnEscapeAndFinishesWhenTheWindowLosesFocus) {
  click(frame, 20, 160);
  CKeyCode seven = key('7');
  frame.keyDown(seven);
  CKeyCode escape = virtualKey(kKeyEscape);
  frame.keyDown(escape);
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(g.textEdit->getText(), "4");
  EXPECT_FALSE(g.textEdit->isEditing());

  click(frame, 20, 160);
  frame.keyDown(seven);
  frame.focusLost();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(g.textEdit->getText(), "47");
}

// Backspace (8), Enter ('\r') and Escape (27) are sent in the character member with no virtual
// key, and must act as their virtual keys do.
TEST_F(Controls, ControlKeysSentAsCharactersWorkToo) {
  click(frame, 20, 160);
  CKeyCode back{8, 0, 0}, nine{'9', 0, 0}, enter{'\r', 0, 0};
  frame.keyDown(back);
  frame.keyDown(nine);
  frame.keyDown(enter);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].text, "9");
  click(frame, 20, 160);
  CKeyCode escape{27, 0, 0};
  frame.keyDown(nine);
  frame.keyDown(escape);
  EXPECT_EQ(g.textEdit->getText(), "9");
  EXPECT_FALSE(g.textEdit->isEditing());
}

// With no edit in progress keyDown returns false, which leaves the key to the caller.
TEST_F(Controls, KeysReachNoViewUnlessAFieldIsBeingEdited) {
  CKeyCode r = key('r');
  EXPECT_FALSE(frame.keyDown(r));
  EXPECT_TRUE(changes.empty());
}

// A 300-character text is cut to kMaxLength, and a null pointer leaves the text as it was instead
// of clearing it.
TEST_F(Controls, TextIsCutToItsLimitAndNullKeepsTheText) {
  g.textEdit->setText(std::string(300, 'x').c_str());
  EXPECT_EQ(g.textEdit->getText().size(), CTextEdit::kMaxLength);
  g.textEdit->setText(nullptr);
  EXPECT_EQ(g.textEdit->getText().size(), CTextEdit::kMaxLength);
}

TEST_F(Controls, ATextTooWideForItsFieldKeepsItsBeginningVisible) {
  // The new field sits where the gallery's tag-1 field is, but it is added after it, so it is
  // painted on top.
  auto* field = new CTextEdit(CRect(5, 119, 44, 139), nullptr, 1, "120.00", nullptr, k3DIn);
  field->setFont(kNormalFontVeryBig);
  field->setFontColor(kWhiteCColor);
  field->setBackColor(kBlackCColor);
  frame.addView(field);
  frame.draw();
  // The scan covers the field's inside, 2 pixels in from each edge, and looks for the leftmost
  // pixel that is not opaque black. leftmost starts at the right edge, 44, so finding nothing
  // fails the check.
  int leftmost = 44;
  for (int y = 121; y < 137; ++y)
    for (int x = 7; x < 42; ++x)
      if (frame.getPixels().at(x, y) != 0xff000000u) leftmost = std::min(leftmost, x);
  EXPECT_LE(leftmost, 9);  // the "1" starts at the field's left edge instead of being cut off
}

// Records the item count, the first item read as a C string, and the drop's x measured from its
// own left edge; it accepts only file drops.
class DropCatcher : public CParamDisplay {
 public:
  using CParamDisplay::CParamDisplay;
  bool onDrop(void** items, int32_t count, int32_t type, CPoint where) override {
    seen = std::to_string(count) + ":" + static_cast<const char*>(items[0]) + "@" + std::to_string(where.h - size.left);
    return type == kDropFiles;
  }
  std::string seen;
};

// The catcher covers the gallery's display label and is added last, so it is the topmost view at
// (351, 155), 10 columns in from its left edge at 341. A text drop at the same point is refused.
TEST_F(Controls, DropsGoToTheTopmostViewThatTakesThem) {
  auto* catcher = new DropCatcher(CRect(341, 150, 389, 161));
  frame.addView(catcher);
  char a[] = "/tmp/a.wav", b[] = "/tmp/b.wav";
  void* items[] = {a, b};
  EXPECT_TRUE(frame.drop(items, 2, kDropFiles, CPoint(351, 155)));
  EXPECT_EQ(catcher->seen, "2:/tmp/a.wav@10");
  EXPECT_FALSE(frame.drop(items, 1, kDropText, CPoint(351, 155)));
  EXPECT_FALSE(frame.drop(items, 1, kDropFiles, CPoint(10, 240)));  // nothing there takes it
}

// Once removed, the button no longer answers clicks, and the idle repaints its place from the
// background. Re-adding the same pointer must make it work again, with a press and release giving
// two reports.
TEST_F(Controls, RemovedViewsStayAliveForReAddingAndAreNotPainted) {
  int32_t before = frame.getNbViews();
  EXPECT_TRUE(frame.removeView(g.kick, false));
  EXPECT_FALSE(frame.isChild(g.kick));
  EXPECT_EQ(frame.getNbViews(), before - 1);
  click(frame, 60, 20);
  EXPECT_TRUE(changes.empty());
  frame.idle();
  PixelBuffer background = picture(10001);
  EXPECT_EQ(frame.getPixels().at(67, 23), background.at(67, 23));
  EXPECT_TRUE(frame.addView(g.kick));  // the same object, still alive
  click(frame, 60, 20);
  EXPECT_EQ(changes.size(), 2u);
}

// setValue only marks the view; the pixels change at the next idle. Values above 1 are limited to
// 1, and NaN becomes 0.
TEST_F(Controls, ValuesFromAnyThreadPaintAtTheNextIdleOnly) {
  PixelBuffer before = frame.getPixels();
  g.checkBox->setValue(1.0f);
  EXPECT_EQ(before.pixels, frame.getPixels().pixels);
  frame.idle();
  EXPECT_NE(before.pixels, frame.getPixels().pixels);
  g.checkBox->setValue(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(g.checkBox->getValue(), 0.0f);
  g.checkBox->setValue(7.0f);
  EXPECT_EQ(g.checkBox->getValue(), 1.0f);
}

// A value another thread sets while the view paints (here: from inside its own paint, which is the
// same moment) is painted by the next idle, however the paint came about: the frame's idle, a
// full draw, or redraw from a timer.
TEST_F(Controls, AValueSetWhileTheViewPaintsIsPaintedNext) {
  // draw records the value it paints and then, once per arrival, sets the waiting value as if
  // another thread had set it mid-paint. -1 means no value is waiting, and std::exchange resets
  // arriving so each value is set only once.
  struct ChangedWhilePainting : CControl {
    using CControl::CControl;
    std::vector<float> painted;
    float arriving = -1.0f;
    void draw(CDrawContext*) override {
      painted.push_back(getValue());
      if (arriving >= 0.0f) setValue(std::exchange(arriving, -1.0f));
    }
  };
  auto* view = new ChangedWhilePainting(CRect(0, 0, 8, 8), nullptr, 0, nullptr);
  frame.addView(view);
  // Three ways a paint can come about, each run once in turn.
  const std::vector<std::pair<const char*, std::function<void()>>> paints = {
      {"idle", [&] { view->setDirty(true); frame.idle(); }},
      {"draw", [&] { frame.draw(); }},
      {"redraw", [&] { view->redraw(); }},
  };
  // Each round uses a new value (0.25, 0.5, 0.75), so a repaint that showed an earlier round's
  // value would fail.
  float value = 0.0f;
  for (const auto& [name, paint] : paints) {
    SCOPED_TRACE(name);
    value += 0.25f;
    view->arriving = value;
    paint();
    // Only paints after the clear are counted: the following idle must paint exactly once and show
    // the value that arrived during the earlier paint.
    view->painted.clear();
    frame.idle();
    ASSERT_EQ(view->painted.size(), 1u);
    EXPECT_EQ(view->painted.back(), value);
  }
}

}  // namespace
