// The editor after a short recorded performance, painted in memory and compared pixel for pixel
// with docs/editor.png (the picture in the README). After a deliberate change of the look, write
// it again with TAPIR_UPDATE_REFERENCES=1 <build>/tests/editor/test_editor --gtest_filter=Picture.*,
// look at it, and commit it.
#include <cstdlib>

#include "EditorFixture.h"
#include "gui/platform/offscreen/PngWriter.h"

namespace {

class Picture : public EditorTest {
 protected:
  // Audio in short blocks with the timer's work after each (a swelling, slowly turning input).
  void play(int32_t frames) {
    for (int32_t done = 0; done < frames; done += 256) {
      process(std::min(256, frames - done), 0.2f + 0.15f * float((played / 256) % 7) / 6.0f);
      played += 256;
      editor.timerTick();
    }
  }
  int64_t played = 0;
};

TEST_F(Picture, EditorAfterAShortPerformanceMatchesDocsEditorPng) {
  fx.setParameter(kBars, 3.5f / 127.0f);
  fx.setParameter(kFirstLoopSetsBeats, 0.0f);
  fx.setParameter(kFeedBack, 0.85f);
  fx.setParameter(kFadeTime, 0.1f);
  fx.setParameter(kLoopVolume, 0.8f);
  fx.setParameter(kLowPassFreq, 0.7f);
  fx.setParameter(kLowPassSlope, 0.4f);
  fx.setParameter(kOneLoopRecord, 1.0f);
  open();
  const int32_t beat = int32_t(fx.processor().engineState().beatLengthInSamples());
  play(10000);
  click(c().recordButton);   // the first take...
  play(4 * beat);
  click(c().recordButton);   // ...closed after four beats
  play(5 * beat);
  click(c().recordButton);   // an overdub, running when the picture is taken
  play(beat / 2);
  // On a beat, a little past the middle of the loop.
  for (int i = 0; i < 4 * beat / 256 && !(fx.getParameter(kStatusMetronomeLight) > 0.0f &&
                                          fx.getParameter(kStatusLoopPosition) > 0.5f); ++i) {
    play(256);
  }
  editor.idle();
  ASSERT_EQ(c().recordLamp->getValue(), 1.0f);
  ASSERT_EQ(c().loopLamp->getValue(), 1.0f);
  ASSERT_EQ(c().beatLamp->getValue(), 1.0f);

  PixelBuffer picture;
  ASSERT_TRUE(editor.paintOffscreen(picture));
  const std::string reference = std::string(TAPIR_SOURCE_DIR) + "/docs/editor.png";
  const char* update = std::getenv("TAPIR_UPDATE_REFERENCES");
  if (update && std::string(update) == "1") {
    ASSERT_TRUE(png::write(reference, picture));
    return;
  }
  // Pixels, not file bytes: the same picture may be compressed differently by another encoder.
  PixelBuffer expected;
  ASSERT_TRUE(png::read(reference, expected)) << "no " << reference << " (TAPIR_UPDATE_REFERENCES=1 writes it)";
  if (expected.width != picture.width || expected.pixels != picture.pixels) {
    const std::string actual = std::string(TAPIR_BINARY_DIR) + "/editor.actual.png";
    png::write(actual, picture);
    ADD_FAILURE() << "the editor differs from " << reference << "; this build's picture: " << actual;
  }
}

}  // namespace
