// The editor bound to a looper that is no effect: a plain table of values, texts and status, as a
// UI sees the looper when it only has parameter values and published status.
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "EditorFixture.h"

namespace {

class TableLooper : public LooperControls {
 public:
  float values[kNumParameters] = {};
  std::atomic<float> readOuts[kAboutTag + 1] = {};
  std::vector<Write> writes, commands;
  std::vector<int32_t> keys;
  int peakReads = 0;
  LooperEditor* editor = nullptr;  // told of every write, as a looper tells its editor

  float value(int32_t index) override { return values[index]; }
  void displayText(int32_t index, char* text, size_t size) override {
    std::snprintf(text, size, "%d:%.2f", index, double(values[index]));
  }
  void labelText(int32_t index, char* text, size_t size) override { std::snprintf(text, size, " unit%d", index); }
  void write(int32_t index, float v) override {
    writes.push_back({index, v});
    values[index] = v;
    if (editor) editor->setParameter(index, v);
  }
  void command(int32_t index, float v) override { commands.push_back({index, v}); }
  int32_t key(int32_t character) override {
    keys.push_back(character);
    return -1;
  }
  float status(int32_t readOut) override {
    if (readOut == kStatusPeakLevel) ++peakReads;
    return readOuts[readOut].load();
  }
  double sampleRate() override { return 48000.0; }
  const char* fileRefusal() override { return nullptr; }
};

class BoundToATable : public ::testing::Test {
 protected:
  TableLooper* looper = nullptr;
  std::unique_ptr<LooperEditor> editor;

  void SetUp() override {
    auto table = std::make_unique<TableLooper>();
    looper = table.get();
    looper->values[kLoopVolume] = 0.25f;
    looper->values[kBars] = 3.5f / 127.0f;
    looper->values[kOneLoopRecord] = 1.0f;
    looper->values[kFadeTime] = 1.0f;
    looper->values[kMidiChannel] = 2.5f / 15.0f;
    // Published status stays as it is for the whole test, so the refresh timer shows it too. The
    // metronome light stays dark here: its change is what lets the timer rewrite the beat label,
    // and the timer thread may tick at any moment after open (the test that follows it lights it).
    looper->readOuts[kStatusRecordLight] = 1.0f;
    looper->readOuts[kStatusPeakLevel] = 0.5f;
    looper->readOuts[kStatusBeatNumber] = 3.0f;
    looper->readOuts[kStatusLoopPosition] = 0.75f;
    editor = std::make_unique<LooperEditor>(std::move(table));
    looper->editor = editor.get();
    ASSERT_TRUE(editor->open(nullptr));
  }
  void TearDown() override { editor->close(); }
  const EditorControls& c() const { return editor->getControls(); }
  void drag(const CView* slider, int32_t toY) {
    const CRect r = slider->getViewSize();
    editor->getFrame()->mouseDown(CPoint(r.left + 7, r.top + 20), kLButton);
    editor->getFrame()->mouseMoved(CPoint(r.left + 7, toY), kLButton);
    editor->getFrame()->mouseUp(CPoint(r.left + 7, toY), 0);
  }
  void click(const CView* view) {
    const CRect& r = view->getViewSize();
    const CPoint at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    editor->getFrame()->mouseDown(at, kLButton);
    editor->getFrame()->mouseUp(at, 0);
  }
};

TEST_F(BoundToATable, ControlsShowTheTableAndTheUsersWritesCommandsAndKeysGoToIt) {
  EXPECT_EQ(c().loopVolumeSlider->getValue(), 0.25f);
  EXPECT_EQ(c().barsEdit->getText(), "4");
  EXPECT_STREQ(c().beatLabel->getText(), "4");
  EXPECT_EQ(c().midiChannelEdit->getText(), "3");
  EXPECT_EQ(c().oneLoopBox->getValue(), 1.0f);
  EXPECT_STREQ(c().fadeLabel->getText(), "6001 spl's");  // 48000 / 8 + 1 at the table's rate
  EXPECT_STREQ(c().feedbackLabel->getText(), "10:0.00%");
  EXPECT_EQ(c().tempoEdit->getText(), "1:0.00");

  drag(c().fadeSlider, c().fadeSlider->getViewSize().bottom + 30);
  ASSERT_FALSE(looper->writes.empty());
  for (const Write& w : looper->writes) EXPECT_EQ(w.index, kFadeTime);
  EXPECT_EQ(looper->writes.back().value, 0.0f);
  const size_t writesAfterDrag = looper->writes.size();
  editor->idle();  // the report of the write has been shown already: the drag's text stays
  EXPECT_STREQ(c().fadeLabel->getText(), "11:0.00 unit11");

  click(c().tapButton);
  click(c().saveButton);
  ASSERT_EQ(looper->commands.size(), 3u);  // tap at the press only; save at press and release
  EXPECT_EQ(looper->commands[0].index, kTapCommand);
  EXPECT_EQ(looper->commands[0].value, 0.5f);
  EXPECT_EQ(looper->commands[1].index, kSaveCommand);
  EXPECT_EQ(looper->commands[1].value, 1.0f);
  EXPECT_EQ(looper->commands[2].value, 0.0f);
  EXPECT_EQ(looper->writes.size(), writesAfterDrag);  // commands are no parameter writes

  CKeyCode r{'r', 0, 0};
  EXPECT_FALSE(editor->onKeyDown(r));  // the table knows no command for it
  EXPECT_EQ(looper->keys, std::vector<int32_t>{'r'});
}

TEST_F(BoundToATable, LampsMetersAndBeatNumberFollowThePublishedStatus) {
  looper->readOuts[kStatusMetronomeLight] = 1.0f;
  editor->idle();
  EXPECT_EQ(c().recordLamp->getValue(), 1.0f);
  EXPECT_EQ(c().loopLamp->getValue(), 0.0f);
  EXPECT_EQ(c().peakMeter->getValue(), 0.5f);
  EXPECT_EQ(looper->peakReads, 1);  // once per idle: each read starts a new peak
  editor->timerTick();
  EXPECT_EQ(c().positionBar->getValue(), 0.75f);
  EXPECT_EQ(c().beatLamp->getValue(), 1.0f);
  EXPECT_STREQ(c().beatLabel->getText(), "3");
}

}  // namespace
