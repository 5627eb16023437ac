// What the controls send and how they follow: typed numbers, the record-mode switch, the feedback
// and fade labels, the tap button, and writes from other threads shown at the next idle.
#include <thread>

#include "EditorFixture.h"

namespace {

class Binding : public EditorTest {
 protected:
  void SetUp() override { open(); }
};

struct Typing {
  const char* field;
  int32_t tag;
  const char* typed;
  float sent;
  const char* shownAfter;
};

TEST_F(Binding, TypedNumbersSendTheMiddleOfTheirStepAndTheFieldShowsWhatTheEffectKept) {
  const Typing cases[] = {
      {"bars", kBars, "12", 11.0f / 127.0f + 0.5f / 127.0f, "12"},
      {"bars, letters only", kBars, "abc", -0.5f / 127.0f, "12"},  // ignored: the old number again
      {"note 0", kRecordButtonNote, "0", -0.5f / 127.0f, "0"},
      {"note with a tail", kPlayButtonNote, "64xyz", 63.0f / 127.0f + 0.5f / 127.0f, "64"},
      {"channel", kMidiChannel, "16", 15.0f / 15.0f + 0.5f / 15.0f, "16"},
      {"taps", kMinimumTaps, "3", 1.0f / 8.0f + 0.0625f, "3"},
      {"metronome note", kMetronomeNote, "72", 71.0f / 127.0f + 0.5f / 127.0f, "72"},
  };
  for (const Typing& t : cases) {
    size_t before = host.automation.size();
    type(c().numberField(t.tag), t.typed);
    std::vector<Write> sent = automationSince(before);
    ASSERT_EQ(sent.size(), 1u) << t.field;
    EXPECT_EQ(sent[0].index, t.tag) << t.field;
    EXPECT_FLOAT_EQ(sent[0].value, t.sent) << t.field;
    EXPECT_EQ(c().numberField(t.tag)->getText(), t.shownAfter) << t.field;
  }
}

TEST_F(Binding, TheTempoFieldSends120As028AndOutsideTapTempoTheOldTempoReturns) {
  fx.setParameter(kRecordMode, 1.0f / 3.0f);  // Endpoints: the tempo is not typed
  editor.idle();
  std::string before = c().tempoEdit->getText();
  size_t start = host.automation.size();
  type(c().tempoEdit, "120");
  ASSERT_EQ(automationSince(start).size(), 1u);
  EXPECT_FLOAT_EQ(automationSince(start)[0].value, 0.28f);
  EXPECT_EQ(c().tempoEdit->getText(), before);

  fx.setParameter(kRecordMode, 0.0f);
  type(c().tempoEdit, "120");
  EXPECT_EQ(c().tempoEdit->getText(), "120");
}

TEST_F(Binding, TheRecordModeSwitchTakesTheTapAndPauseButtonsOutAndBringsThemBack) {
  const CRect r = c().recordModeSwitch->getViewSize();
  struct Step {
    int position;
    bool tap, pause;
  };
  // Positions top to bottom: Tap Tempo, Endpoints, Tempo Sync, Transport Lock.
  for (Step s : {Step{1, false, true}, Step{2, false, true}, Step{3, false, false}, Step{0, true, true},
                 Step{3, false, false}, Step{1, false, true}, Step{0, true, true}}) {
    click(CPoint(r.left + 7, r.top + 6 + 12 * s.position));
    EXPECT_FLOAT_EQ(fx.getParameter(kRecordMode), float(s.position) / 3.0f);
    EXPECT_EQ(frame().isChild(c().tapButton), s.tap) << "position " << s.position;
    EXPECT_EQ(frame().isChild(c().pauseButton), s.pause) << "position " << s.position;
  }
  // A click where the tap button was hits nothing once it is out.
  click(CPoint(r.left + 7, r.top + 6 + 36));
  size_t before = host.automation.size();
  click(c().tapButton);
  EXPECT_EQ(host.automation.size(), before);
  // A change of the mode from elsewhere leaves the buttons as the switch last left them.
  fx.setParameter(kRecordMode, 0.0f);
  editor.idle();
  EXPECT_FALSE(frame().isChild(c().tapButton));
}

TEST_F(Binding, FeedbackAndFadeLabels) {
  fx.setParameter(kFeedBack, 1.0f);
  editor.idle();
  EXPECT_STREQ(c().feedbackLabel->getText(), "oo");
  fx.setParameter(kFeedBack, 0.5f);
  editor.idle();
  EXPECT_STREQ(c().feedbackLabel->getText(), "50%");
  EXPECT_FLOAT_EQ(c().feedbackSlider->getValue(), 0.5f);
  // Dragged to the top by the user.
  const CRect f = c().feedbackSlider->getViewSize();
  frame().mouseDown(CPoint(f.left + 7, f.top + 20), kLButton);
  frame().mouseMoved(CPoint(f.left + 7, f.top - 30), kLButton);
  frame().mouseUp(CPoint(f.left + 7, f.top - 30), 0);
  EXPECT_EQ(fx.getParameter(kFeedBack), 1.0f);
  EXPECT_STREQ(c().feedbackLabel->getText(), "oo");

  fx.setParameter(kFadeTime, 0.0f);
  editor.idle();
  EXPECT_STREQ(c().fadeLabel->getText(), "1 spl");
  fx.setParameter(kFadeTime, 1.0f);
  editor.idle();
  EXPECT_STREQ(c().fadeLabel->getText(), "5513 spl's");
  // Dragged to the bottom: the effect's display and label of the fade.
  const CRect d = c().fadeSlider->getViewSize();
  frame().mouseDown(CPoint(d.left + 7, d.top + 20), kLButton);
  frame().mouseMoved(CPoint(d.left + 7, d.bottom + 30), kLButton);
  frame().mouseUp(CPoint(d.left + 7, d.bottom + 30), 0);
  EXPECT_EQ(fx.getParameter(kFadeTime), 0.0f);
  editor.idle();  // the effect's report of the drag must not take the label back to "1 spl"
  char display[64] = {}, label[64] = {};
  fx.getParameterDisplay(kFadeTime, display);
  fx.getParameterLabel(kFadeTime, label);
  EXPECT_EQ(std::string(c().fadeLabel->getText()), std::string(display) + label);
  EXPECT_STREQ(c().fadeLabel->getText(), "1 sample");
}

TEST_F(Binding, ButtonsSendThroughTheHostAndTheTapButtonSendsHalfAtThePressOnly) {
  size_t start = host.automation.size();
  click(c().tapButton);
  std::vector<Write> sent = automationSince(start);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].index, kTapCommand);
  EXPECT_EQ(sent[0].value, 0.5f);

  process(10000);  // presses closer than an eighth of a second to the start count as bounces
  start = host.automation.size();
  click(c().oneLoopBox);
  click(c().recordButton);
  sent = automationSince(start);
  ASSERT_EQ(sent.size(), 3u);  // the box once, the kick button at press and release
  EXPECT_EQ(sent[0].index, kOneLoopRecord);
  EXPECT_EQ(sent[0].value, 1.0f);
  EXPECT_EQ(sent[1].index, kRecord);
  EXPECT_EQ(sent[1].value, 1.0f);
  EXPECT_EQ(sent[2].value, 0.0f);
  EXPECT_EQ(c().oneLoopBox->getValue(), 1.0f);
  process(256);  // the press reaches the engine with the next block
  EXPECT_EQ(fx.getParameter(kStatusRecordLight), 1.0f);
}

TEST_F(Binding, WritesFromAnotherThreadAreShownAtTheNextIdleAndIndexesWithoutControlsChangeNothing) {
  if (underEmulatedWine()) return;  // said on stderr (GTEST_SKIP itself crashes there)
  std::thread automation([this] {
    fx.setParameter(kLoopVolume, 0.125f);
    fx.setParameter(kPause, 1.0f);
    fx.setParameter(kBars, 3.5f / 127.0f);
  });
  automation.join();
  EXPECT_EQ(c().loopVolumeSlider->getValue(), 1.0f);  // not yet: views belong to the GUI thread
  EXPECT_EQ(c().barsEdit->getText(), "8");
  editor.idle();
  EXPECT_EQ(c().loopVolumeSlider->getValue(), 0.125f);
  EXPECT_EQ(c().pauseButton->getValue(), 1.0f);
  EXPECT_EQ(c().barsEdit->getText(), "4");
  EXPECT_STREQ(c().beatLabel->getText(), "4");

  PixelBuffer before, after;
  ASSERT_TRUE(editor.paintOffscreen(before));
  editor.setParameter(36, 1.0f);
  editor.setParameter(kTapCommand, 1.0f);
  editor.setParameter(-1, 1.0f);
  editor.setParameter(1000, 1.0f);
  editor.idle();
  ASSERT_TRUE(editor.paintOffscreen(after));
  EXPECT_EQ(before.pixels, after.pixels);
}

TEST(RefreshTimerTest, TicksUntilStopReturnsAndNeverAfter) {
  std::atomic<int> ticks{0};
  RefreshTimer timer;
  timer.start(std::chrono::microseconds(500), [&] { ++ticks; });
  while (ticks.load() < 5) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  timer.stop();
  EXPECT_FALSE(timer.isRunning());
  int atStop = ticks.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(ticks.load(), atStop);
}

}  // namespace
