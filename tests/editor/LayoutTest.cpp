// The window: 48 controls in painting order, each at its place with its tag, showing what the
// effect holds, after the first open and after a second one.
#include <typeinfo>

#include "EditorFixture.h"

namespace {

// Each kind is checked in isKind by a dynamic_cast to one widget class, so a view of a class
// derived from that widget also passes.
enum class Kind { lamp, kick, onOff, slider, label, verticalSwitch, horizontalSwitch, field, knob, splash, meter };

// One expected view: a name used only in failure messages, the widget kind, its rectangle as left,
// top, right, bottom (recordButton spans 52 to 82 across, 30 pixels), and its tag.
struct Place {
  const char* name;
  Kind kind;
  CRect rect;
  int32_t tag;  // -1: a view without a tag (labels, meters)
};

// Entries are in painting order: entry i is compared with frame().getView(i), so inserting a view
// in the editor means inserting its entry at the same position. Tag 0 appears four times (the
// three lamps and barsEdit), and every tag of 0 or more also requires the editor as listener.
const Place kLayout[] = {
    {"recordLamp", Kind::lamp, {5, 0, 45, 40}, 0},
    {"loopLamp", Kind::lamp, {5, 40, 45, 80}, 0},
    {"beatLamp", Kind::lamp, {5, 80, 45, 120}, 0},
    {"recordButton", Kind::kick, {52, 8, 82, 38}, 2},
    {"resetButton", Kind::kick, {52, 44, 82, 74}, 3},
    {"playButton", Kind::kick, {84, 8, 114, 38}, 4},
    {"pauseButton", Kind::onOff, {84, 44, 114, 74}, 5},
    {"tapButton", Kind::kick, {52, 80, 82, 110}, 44},
    {"directionButton", Kind::onOff, {52, 116, 82, 146}, 14},
    {"reverseButton", Kind::onOff, {84, 116, 114, 146}, 18},
    {"midiModeButton", Kind::onOff, {354, 214, 367, 238}, 20},
    {"saveButton", Kind::kick, {346, 5, 366, 25}, 46},
    {"loadButton", Kind::kick, {367, 5, 387, 25}, 45},
    {"oneLoopBox", Kind::onOff, {223, 183, 238, 198}, 16},
    {"unpausePlayBox", Kind::onOff, {24, 219, 39, 234}, 35},
    {"firstLoopBeatsBox", Kind::onOff, {6, 187, 21, 202}, 17},
    {"metInMainsBox", Kind::onOff, {254, 137, 269, 152}, 34},
    {"inVolumeSlider", Kind::slider, {122, 43, 137, 93}, 7},
    {"loopVolumeSlider", Kind::slider, {157, 43, 172, 93}, 8},
    {"dryVolumeSlider", Kind::slider, {198, 43, 213, 93}, 9},
    {"feedbackSlider", Kind::slider, {245, 42, 260, 92}, 10},
    {"feedbackLabel", Kind::label, {262, 60, 285, 71}, -1},
    {"lpfFreqSlider", Kind::slider, {310, 30, 325, 80}, 12},
    {"lpfSlopeSlider", Kind::slider, {357, 30, 372, 80}, 13},
    {"fadeSlider", Kind::slider, {324, 131, 339, 181}, 11},
    {"fadeLabel", Kind::label, {341, 150, 389, 161}, -1},
    {"recordModeSwitch", Kind::verticalSwitch, {121, 131, 136, 181}, 15},
    {"startAtSwitch", Kind::horizontalSwitch, {217, 171, 314, 183}, 19},
    {"barsEdit", Kind::field, {5, 152, 44, 172}, 0},
    {"beatLabel", Kind::label, {64, 152, 94, 172}, -1},
    {"tempoEdit", Kind::field, {5, 119, 44, 139}, 1},
    {"metNoteEdit", Kind::field, {285, 137, 305, 152}, 32},
    {"minTapsEdit", Kind::field, {67, 217, 82, 232}, 31},
    {"midiChannelEdit", Kind::field, {92, 217, 107, 232}, 21},
    {"recordNoteEdit", Kind::field, {118, 217, 138, 232}, 23},
    {"playNoteEdit", Kind::field, {145, 217, 165, 232}, 25},
    {"resetNoteEdit", Kind::field, {172, 217, 192, 232}, 24},
    {"pauseNoteEdit", Kind::field, {200, 217, 220, 232}, 26},
    {"tapNoteEdit", Kind::field, {226, 217, 246, 232}, 22},
    {"directionNoteEdit", Kind::field, {252, 217, 272, 232}, 27},
    {"feedbackCcEdit", Kind::field, {277, 217, 297, 232}, 28},
    {"lpfCcEdit", Kind::field, {302, 217, 322, 232}, 29},
    {"metVolumeCcEdit", Kind::field, {328, 217, 348, 232}, 30},
    {"metVolumeKnob", Kind::knob, {222, 137, 237, 152}, 33},
    {"aboutScreen", Kind::splash, {117, 0, 287, 25}, 47},
    {"peakMeter", Kind::meter, {173, 38, 180, 93}, -1},
    {"positionBar", Kind::meter, {117, 111, 391, 117}, -1},
    {"fileRefusalNote", Kind::label, {196, 98, 391, 109}, -1},
};

// Every enumerator has its own case, so adding a Kind means adding a case here.
bool isKind(CView* v, Kind k) {
  switch (k) {
    case Kind::lamp: return dynamic_cast<CMovieBitmap*>(v) != nullptr;
    case Kind::kick: return dynamic_cast<CKickButton*>(v) != nullptr;
    case Kind::onOff: return dynamic_cast<COnOffButton*>(v) != nullptr;
    case Kind::slider: return dynamic_cast<CVerticalSlider*>(v) != nullptr;
    case Kind::label: return dynamic_cast<TextLabel*>(v) != nullptr;
    case Kind::verticalSwitch: return dynamic_cast<CVerticalSwitch*>(v) != nullptr;
    case Kind::horizontalSwitch: return dynamic_cast<CHorizontalSwitch*>(v) != nullptr;
    case Kind::field: return dynamic_cast<CTextEdit*>(v) != nullptr;
    case Kind::knob: return dynamic_cast<CKnob*>(v) != nullptr;
    case Kind::splash: return dynamic_cast<CSplashScreen*>(v) != nullptr;
    case Kind::meter: return dynamic_cast<CVuMeter*>(v) != nullptr;
  }
  // Reached only for a value that is none of the enumerators, such as an integer cast to Kind.
  return false;
}

class Layout : public EditorTest {
 protected:
  // A program unlike the default in every control that shows a value.
  void setDistinctValues() {
    // The values differ from the default program so that a control reading the wrong parameter
    // shows up. Values such as 11.5 / 127 scale back by 127 to 11.5, and the checks below expect
    // the bars field to read "12".
    const std::pair<int32_t, float> values[] = {
        {kInVolume, 0.25f},        {kLoopVolume, 0.5f},       {kDryVolume, 0.75f},  {kFeedBack, 0.3f},
        {kFadeTime, 0.2f},         {kLowPassFreq, 0.4f},      {kLowPassSlope, 0.6f}, {kPlaybackDirection, 0.0f},
        {kRecordMode, 2.0f / 3.0f}, {kOneLoopRecord, 1.0f},   {kFirstLoopSetsBeats, 0.0f}, {kReverseMode, 1.0f},
        {kStartRecordingAt, 0.5f}, {kMidiNotesOrCCs, 1.0f},   {kMetronomeVolume, 0.1f}, {kMetronomeInMains, 1.0f},
        {kUnpauseIsPlay, 1.0f},    {kBars, 11.5f / 127.0f},   {kMidiChannel, 4.5f / 15.0f}, {kMinimumTaps, 0.5f},
        {kMetronomeNote, 59.5f / 127.0f}, {kTapTempoNote, 9.5f / 127.0f}};
    // Writes go through setParameter in array order, before the editor opens, so the window must
    // take them all at open.
    for (auto [index, value] : values) fx.setParameter(index, value);
  }

  // First, every control tied to a parameter must show exactly the parameter's value. Then the
  // text fields, which show numbers derived from values, are compared with their expected strings.
  void expectControlsShowTheEffect() {
    for (int32_t index = 0; index < kNumParameters; ++index) {
      // Parameters for which valueControl returns null (no control shows them) are skipped.
      if (CControl* control = c().valueControl(index)) {
        EXPECT_FLOAT_EQ(control->getValue(), fx.getParameter(index)) << "parameter " << index;
      }
    }
    EXPECT_EQ(c().barsEdit->getText(), "12");
    EXPECT_STREQ(c().beatLabel->getText(), "12");  // the bar count replaces "Bar" at open
    EXPECT_EQ(c().midiChannelEdit->getText(), "5");
    EXPECT_EQ(c().minTapsEdit->getText(), "6");
    EXPECT_EQ(c().metNoteEdit->getText(), "60");
    EXPECT_EQ(c().tapNoteEdit->getText(), "10");
    EXPECT_EQ(c().recordNoteEdit->getText(), "40");  // the default program's 0.314
    // The buffer is zeroed so the text stays terminated. The expected tempo comes from the
    // effect's own display text, so this check does not depend on how beat length is shown.
    char tempo[64] = {};
    fx.getParameterDisplay(kLengthOfBeat, tempo);
    EXPECT_EQ(c().tempoEdit->getText(), tempo);
    EXPECT_STREQ(c().feedbackLabel->getText(), "30%");
    EXPECT_STREQ(c().fadeLabel->getText(), "1103 spl's");  // 44100 x 0.2 / 8 + 1
    // The four transport buttons must open released, whatever the program holds.
    for (CControl* button : {static_cast<CControl*>(c().recordButton), static_cast<CControl*>(c().playButton),
                             static_cast<CControl*>(c().pauseButton), static_cast<CControl*>(c().resetButton)}) {
      EXPECT_EQ(button->getValue(), 0.0f);
    }
  }
};

TEST_F(Layout, EveryControlInPaintingOrderAtItsPlaceWithItsTag) {
  open();
  // Asserted, not expected, so the loop below never reads past the end of kLayout.
  ASSERT_EQ(frame().getNbViews(), int32_t(std::size(kLayout)));
  for (int32_t i = 0; i < frame().getNbViews(); ++i) {
    const Place& p = kLayout[i];
    CView* v = frame().getView(i);
    // typeid on the dereferenced view gives the dynamic class, so a failure names the widget
    // actually built.
    EXPECT_TRUE(isKind(v, p.kind)) << p.name << " is a " << typeid(*v).name();
    EXPECT_EQ(v->getViewSize(), p.rect) << p.name;
    auto* control = dynamic_cast<CControl*>(v);
    // Every view, labels and meters included, must be a control; the assertion stops before
    // control is used while null.
    ASSERT_NE(control, nullptr) << p.name;
    if (p.tag >= 0) {
      EXPECT_EQ(control->getTag(), p.tag) << p.name;
      EXPECT_EQ(control->getListener(), &editor) << p.name;
    } else {
      EXPECT_EQ(control->getListener(), nullptr) << p.name;  // shows only, reports nothing
    }
  }
  // The frame is 400 by 249, the size the host is given by getRect in the next test.
  EXPECT_EQ(frame().getViewSize(), CRect(0, 0, 400, 249));
  EXPECT_TRUE(editor.isTimerRunning());
}

TEST_F(Layout, TheWindowIs400By249OpenOrClosedAndCloseStopsTheTimer) {
  ERect* r = nullptr;
  // Round one asks for the size before any open; round two asks after a close and then reopens, so
  // a closed editor must still answer and open again.
  for (int round = 0; round < 2; ++round) {
    // getRect sets r to point at a rectangle that the editor holds, which is then read directly.
    ASSERT_TRUE(fx.getEditor()->getRect(&r));  // the VST 2 shell's record of the panel's size
    EXPECT_EQ(r->top, 0);
    EXPECT_EQ(r->left, 0);
    EXPECT_EQ(r->bottom, 249);
    EXPECT_EQ(r->right, 400);
    open();
    editor.close();
    EXPECT_FALSE(editor.isTimerRunning());
    EXPECT_EQ(editor.getFrame(), nullptr);
    // Close clears the cached view pointers, so positionBar cannot be used after the frame is
    // gone.
    EXPECT_EQ(c().positionBar, nullptr);
  }
}

TEST_F(Layout, OpenShowsWhatTheEffectHoldsAndASecondOpenReadsItAgain) {
  setDistinctValues();
  open();
  expectControlsShowTheEffect();
  // The tap and pause buttons are in the window whatever the record mode (here Tempo Sync).
  EXPECT_TRUE(frame().isChild(c().tapButton));
  EXPECT_TRUE(frame().isChild(c().pauseButton));
  editor.close();

  // These writes happen while the window is closed, so only the second open can bring them to the
  // controls.
  fx.setParameter(kOneLoopRecord, 0.0f);
  fx.setParameter(kFeedBack, 1.0f);
  fx.setParameter(kStartRecordingAt, 1.0f);
  open();
  EXPECT_EQ(c().oneLoopBox->getValue(), 0.0f);
  EXPECT_EQ(c().startAtSwitch->getValue(), 1.0f);
  EXPECT_EQ(c().feedbackSlider->getValue(), 1.0f);
  // A feedback of 1.0 is shown as "oo", not as a percentage.
  EXPECT_STREQ(c().feedbackLabel->getText(), "oo");
  // Left unchanged since setDistinctValues, so a value still survives a close and reopen.
  EXPECT_EQ(c().unpausePlayBox->getValue(), 1.0f);
  // A second open builds the same 48 views, without duplicates left over from the first.
  EXPECT_EQ(frame().getNbViews(), int32_t(std::size(kLayout)));
}

}  // namespace
