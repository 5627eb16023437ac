// The lamps, the peak meter, the position bar, the beat number and the tempo field follow the
// engine; while the about screen is shown they stand still and catch up once it is gone.
#include <cstdio>

#include "EditorFixture.h"

namespace {

class Following : public EditorTest {
 protected:
  void SetUp() override {
    fx.setParameter(kBars, 3.5f / 127.0f);  // a loop of 4 beats
    fx.setParameter(kFirstLoopSetsBeats, 0.0f);
    open();
  }
  // Audio in short blocks with the timer's work after each, as the timer would see it.
  void play(int32_t frames, float level = 0.25f) {
    for (int32_t done = 0; done < frames; done += 256) {
      process(std::min(256, frames - done), level);
      editor.timerTick();
    }
  }
  std::string beatNumberText() {
    char text[8];
    std::snprintf(text, sizeof text, "%1.0f", double(fx.getParameter(kStatusBeatNumber)));
    return text;
  }
  int32_t beatLength() const { return int32_t(fx.processor().engineState().beatLengthInSamples()); }
};

TEST_F(Following, LampsMeterPositionAndBeatNumberFollowTheLooper) {
  play(10000);  // presses closer than an eighth of a second to the start count as bounces
  click(c().recordButton);
  play(1000);
  editor.idle();
  EXPECT_EQ(c().recordLamp->getValue(), 1.0f);
  EXPECT_EQ(c().loopLamp->getValue(), 0.0f);

  // Through the first take and into the first pass heard; every change of the beat lamp
  // brings the beat number with it.
  int lampChanges = 0;
  float lamp = c().beatLamp->getValue();
  for (int32_t done = 0; done < 6 * beatLength(); done += 256) {
    play(256);
    EXPECT_EQ(c().beatLamp->getValue(), fx.getParameter(kStatusMetronomeLight));
    EXPECT_FLOAT_EQ(c().positionBar->getValue(), fx.getParameter(kStatusLoopPosition));
    if (c().beatLamp->getValue() != lamp) {
      ++lampChanges;
      lamp = c().beatLamp->getValue();
      EXPECT_EQ(std::string(c().beatLabel->getText()), beatNumberText());
    }
  }
  EXPECT_GE(lampChanges, 10);
  click(c().recordButton);  // closes the first loop
  play(6 * beatLength() + beatLength() / 2);
  editor.idle();
  EXPECT_EQ(c().loopLamp->getValue(), 1.0f);
  EXPECT_EQ(c().recordLamp->getValue(), 0.0f);
  EXPECT_GT(c().positionBar->getValue(), 0.0f);
  EXPECT_GT(c().peakMeter->getValue(), 0.2f);  // the loop plays back what it took
  editor.idle();  // nothing played since: the next idle shows a fresh peak
  EXPECT_EQ(c().peakMeter->getValue(), 0.0f);
}

TEST_F(Following, TheAboutScreenFreezesLampsMetersBeatNumberAndTempoUntilItCloses) {
  play(10000);
  fx.setParameter(kRecord, 1.0f);
  play(5 * beatLength());
  fx.setParameter(kRecord, 1.0f);
  play(5 * beatLength() + beatLength() / 2);
  editor.idle();
  ASSERT_EQ(c().loopLamp->getValue(), 1.0f);
  ASSERT_GT(c().peakMeter->getValue(), 0.0f);
  click(c().aboutScreen);
  ASSERT_EQ(c().aboutScreen->getValue(), 1.0f);
  EXPECT_EQ(host.automation.back().index, kAboutTag);
  const float peak = c().peakMeter->getValue();
  const float position = c().positionBar->getValue();
  const std::string beat = c().beatLabel->getText();
  const std::string tempo = c().tempoEdit->getText();

  // The loop is reset and taps make a new tempo while the about screen is up.
  fx.setParameter(kReset, 1.0f);
  for (int i = 0; i < 5; ++i) {
    fx.setParameter(kTapCommand, 1.0f);
    play(int32_t(44100 * 60 / 90));
  }
  editor.idle();
  EXPECT_EQ(c().loopLamp->getValue(), 1.0f);
  EXPECT_EQ(c().peakMeter->getValue(), peak);
  EXPECT_EQ(c().positionBar->getValue(), position);
  EXPECT_EQ(c().beatLabel->getText(), beat);
  EXPECT_EQ(c().tempoEdit->getText(), tempo);

  click(CPoint(200, 200));  // anywhere: the about screen goes
  ASSERT_EQ(c().aboutScreen->getValue(), 0.0f);
  play(256);
  editor.idle();
  EXPECT_EQ(c().loopLamp->getValue(), 0.0f);
  EXPECT_EQ(c().peakMeter->getValue(), 0.0f);
  EXPECT_FLOAT_EQ(c().positionBar->getValue(), fx.getParameter(kStatusLoopPosition));
  EXPECT_EQ(c().tempoEdit->getText(), "90");
}

}  // namespace
