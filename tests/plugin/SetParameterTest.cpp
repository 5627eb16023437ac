// What a parameter write does: stores, engine side effects, debounce, ignored values, commands.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <limits>
#include <vector>

#include "support/FakeHost.h"
#include "vst/AEffEditor.h"

namespace {

// Records what reaches the editor's parameter hook.
struct RecordingEditor : AEffEditor {
  explicit RecordingEditor(AudioEffect* fx) : AEffEditor(fx) {}
  std::vector<std::pair<int32_t, float>> seen;
  // Records every write, in order, including writes that the effect ignores.
  void setParameter(int32_t index, float value) override { seen.emplace_back(index, value); }
};

struct SetParameter : ::testing::Test {
  FakeHost host;
  LooperEffect fx{FakeHost::callback};
};

TEST_F(SetParameter, BarsThenTempoDeriveBeatsAndLoopSize) {
  // 0.061 gives 1 + floor(127 × 0.061) = 1 + floor(7.747) = 8 beats.
  fx.setParameter(kBars, 0.061f);
  EXPECT_EQ(fx.processor().engineState().beats, 8u);
  fx.processor().engineState().bpm = 100.0;
  // Bars is written again after the tempo was set directly, so the loop size is worked out at 100
  // bpm: 211680 samples is 8 beats of 26460.
  fx.setParameter(kBars, 0.061f);
  EXPECT_EQ(fx.processor().engineState().loopSize, 211680u);
  fx.setParameter(kLengthOfBeat, 0.21f);
  // The store is a float, so 0.21 comes back as 102.49999836 bpm rather than 102.5, and the loop
  // size is worked out from that value: 206517.
  EXPECT_DOUBLE_EQ(fx.processor().engineState().bpm, static_cast<double>(0.21f) * 250.0 + 50.0);
  EXPECT_NEAR(fx.processor().engineState().bpm, 102.49999836, 1e-8);
  EXPECT_EQ(fx.processor().engineState().loopSize, 206517u);
}

TEST_F(SetParameter, IgnoredWritesLeaveStoreAndEngineAlone) {
  uint32_t loopSize = fx.processor().engineState().loopSize;
  // A value of 0 or below is dropped for Bars, and neither the store nor the engine changes.
  fx.setParameter(kBars, 0.0f);
  fx.setParameter(kBars, -1.0f);
  EXPECT_FLOAT_EQ(fx.getParameter(kBars), 0.061f);
  EXPECT_EQ(fx.processor().engineState().beats, 8u);
  // kSpeed is written as 0.9 and still reads 0.5: the write is dropped.
  fx.setParameter(kSpeed, 0.9f);
  EXPECT_FLOAT_EQ(fx.getParameter(kSpeed), 0.5f);
  for (float bad : {std::nanf(""), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()}) {
    // NaN and both infinities are dropped for every parameter tried, and the loop size does not
    // change.
    fx.setParameter(kBars, bad);
    fx.setParameter(kFeedBack, bad);
  }
  EXPECT_FLOAT_EQ(fx.getParameter(kBars), 0.061f);
  EXPECT_FLOAT_EQ(fx.getParameter(kFeedBack), 1.0f);
  EXPECT_EQ(fx.processor().engineState().loopSize, loopSize);
}

TEST_F(SetParameter, TempoOnlyInTapTempoModeAndAsBpmAboveOne) {
  // A value above 1 is taken as bpm and stored in the 0..1 form: (120 − 50) / 250 = 0.28.
  fx.setParameter(kLengthOfBeat, 120.0f);
  EXPECT_DOUBLE_EQ(fx.processor().engineState().bpm, 120.0);
  EXPECT_FLOAT_EQ(fx.getParameter(kLengthOfBeat), 0.28f);
  fx.setParameter(kRecordMode, 0.5f);  // Tempo Sync
  // In Tempo Sync a tempo write is dropped altogether, from the store as well as from the engine.
  fx.setParameter(kLengthOfBeat, 0.9f);
  EXPECT_DOUBLE_EQ(fx.processor().engineState().bpm, 120.0);
  EXPECT_FLOAT_EQ(fx.getParameter(kLengthOfBeat), 0.28f);
}

TEST_F(SetParameter, BarsInEndpointsBeforeTheLoopRunsIsOnlyStored) {
  // Switching to Endpoints resets the loop, so the Bars write that follows only reaches the store.
  fx.setParameter(kRecordMode, 0.25f);
  uint32_t beats = fx.processor().engineState().beats, size = fx.processor().engineState().loopSize;
  fx.setParameter(kBars, 0.5f);
  EXPECT_FLOAT_EQ(fx.getParameter(kBars), 0.5f);
  EXPECT_EQ(fx.processor().engineState().beats, beats);
  EXPECT_EQ(fx.processor().engineState().loopSize, size);
}

TEST_F(SetParameter, LoopSizeStaysWithinTheBuffer) {
  fx.setParameter(kLengthOfBeat, 0.0001f);  // 50 bpm
  // Even 128 beats at about 50 bpm must keep the loop size within 1 and the buffer length.
  fx.setParameter(kBars, 1.0f);             // 128 beats: two and a half minutes
  EXPECT_EQ(fx.processor().engineState().beats, 128u);
  EXPECT_LE(fx.processor().engineState().loopSize, fx.processor().engineState().bufferLength);
  EXPECT_GE(fx.processor().engineState().loopSize, 1u);
  // A huge value is clamped and still gives 128 beats.
  fx.setParameter(kBars, 1e30f);
  EXPECT_EQ(fx.processor().engineState().beats, 128u);
}

TEST_F(SetParameter, FadeTimeSetsBothFadeLengths) {
  // 0.05 gives 276 samples; 0 gives the smallest fade, 1; 7 is first clamped to 1 and gives 5513.
  fx.setParameter(kFadeTime, 0.05f);
  EXPECT_EQ(fx.processor().engineState().fadeLength, 276u);
  EXPECT_EQ(fx.processor().engineState().catchUpFade, 276u);
  fx.setParameter(kFadeTime, 0.0f);
  EXPECT_EQ(fx.processor().engineState().fadeLength, 1u);
  fx.setParameter(kFadeTime, 7.0f);  // limited before the conversion
  EXPECT_EQ(fx.processor().engineState().fadeLength, 5513u);
}

TEST_F(SetParameter, ResetPressesAreDebounced) {
  fx.processor().engineState().loopRunning = 1;
  fx.processor().engineState().firstPass = 0;
  // TIME is set well past zero so the debounce has an earlier press time to compare with.
  fx.processor().engineState().TIME = 100000;
  fx.setParameter(kReset, 1.0f);
  EXPECT_EQ(fx.processor().engineState().resetWaiting, 1);
  EXPECT_EQ(fx.processor().engineState().lastResetPress, 100000u);
  fx.processor().engineState().TIME += 44;  // one millisecond later: ignored, but stored
  fx.setParameter(kReset, 1.0f);
  EXPECT_EQ(fx.processor().engineState().lastResetPress, 100000u);
  EXPECT_EQ(fx.processor().engineState().resetWaiting, 1);
  // The second press is ignored by the engine, yet the stored value still reads 1.
  EXPECT_FLOAT_EQ(fx.getParameter(kReset), 1.0f);
}

TEST_F(SetParameter, PauseReleasePressesPlayOnlyWithUnpauseAtExactlyOne) {
  struct Case { float unpause; float pause; bool playPressed; };
  // Play is pressed only when Unpause is exactly 1 and Pause is exactly 0; a value just off either
  // one presses nothing.
  const Case cases[] = {{1.0f, 0.0f, true}, {0.999f, 0.0f, false}, {1.0f, 0.0001f, false}};
  for (const Case& c : cases) {
    host.automation.clear();
    fx.setParameter(kUnpauseIsPlay, c.unpause);
    fx.setParameter(kPause, c.pause);
    // Only the first automation event is checked, and only for Play at 1.
    bool pressed = !host.automation.empty() && host.automation[0].index == kPlay &&
                   host.automation[0].value == 1.0f;
    EXPECT_EQ(pressed, c.playPressed) << c.unpause << " / " << c.pause;
  }
}

TEST_F(SetParameter, RecordModeStopsRecordingAndEndpointsResets) {
  fx.processor().engineState().isRecording = 1;
  fx.processor().engineState().loopRunning = 1;
  // Any change of record mode stops recording; Tempo Sync keeps the loop running.
  fx.setParameter(kRecordMode, 0.5f);
  EXPECT_EQ(fx.processor().engineState().isRecording, 0);
  EXPECT_EQ(fx.processor().engineState().loopRunning, 1);
  fx.processor().engineState().isRecording = 1;
  fx.processor().engineState().TIME = 5000;
  // Endpoints also resets the loop and stamps lastResetPress with the current TIME, as a reset
  // press would.
  fx.setParameter(kRecordMode, 0.25f);
  EXPECT_EQ(fx.processor().engineState().isRecording, 0);
  EXPECT_EQ(fx.processor().engineState().loopRunning, 0);
  EXPECT_EQ(fx.processor().engineState().lastResetPress, 5000u);
}

TEST_F(SetParameter, EveryWriteReachesTheEditorEvenCommandsAndUnknownIndexes) {
  auto* editor = new RecordingEditor(&fx);
  // The test therefore never deletes the editor.
  fx.setEditor(editor);  // owned by the effect from now on
  // Command indexes, out-of-range indexes and negative indexes all reach the editor, in the order
  // they were written.
  for (int32_t index : {0, 36, 40, 44, 100, -3}) fx.setParameter(index, 0.25f);
  ASSERT_EQ(editor->seen.size(), 6u);
  EXPECT_EQ(editor->seen[3], std::make_pair(int32_t{44}, 0.25f));
  EXPECT_EQ(editor->seen[4], std::make_pair(int32_t{100}, 0.25f));
}

TEST_F(SetParameter, TapCommandRunsWhateverTheValue) {
  fx.processor().engineState().TIME = 100000;
  // The tap command counts a tap even at value 0.
  fx.setParameter(kTapCommand, 0.0f);
  EXPECT_EQ(fx.processor().engineState().tapCount, 1);
}

TEST_F(SetParameter, LoadCommandAsksForAFileAndCancelLoadsNothing) {
  // An empty file choice acts as a cancel, so nothing is loaded and the loop stays stopped.
  host.fileToChoose = "";
  fx.setParameter(kLoadCommand, 1.0f);
  ASSERT_EQ(host.fileSelectorTitles.size(), 1u);
  EXPECT_EQ(host.fileSelectorTitles[0], "Load a loop from a .wav file");
  EXPECT_EQ(fx.processor().engineState().loopRunning, 0);
  fx.setParameter(kSaveCommand, 0.5f);  // a button release does nothing
  EXPECT_EQ(host.fileSelectorTitles.size(), 1u);
  // Only a value of 1 runs the command; each command gives the selector its own title.
  fx.setParameter(kSaveCommand, 1.0f);
  EXPECT_EQ(host.fileSelectorTitles.back(), "Save this loop to a .wav file");
}

// While audio runs on another thread, a write from this thread is stored at once and acts at the
// start of the next block.
TEST_F(SetParameter, EngineChangesWaitForTheAudioThreadWhileAudioRuns) {
  fx.resume();
  // Running blocks on another thread marks audio as running, so a later write from this thread is
  // deferred.
  std::thread audio([&] {
    BlockRunner runner(fx, host);
    runner.run(16);
  });
  audio.join();
  // The step for 4 beats, (4 − 0.5) / 127, is stored at once but does not yet reach the engine.
  fx.setParameter(kBars, (4 - 0.5f) / 127.0f);
  EXPECT_FLOAT_EQ(fx.getParameter(kBars), 3.5f / 127.0f);
  EXPECT_EQ(fx.processor().engineState().beats, 8u);  // not yet
  std::thread audio2([&] {
    BlockRunner runner(fx, host);
    // The pending write is applied on the audio side: after this second runner the engine has 4
    // beats.
    runner.run(0);
  });
  audio2.join();
  EXPECT_EQ(fx.processor().engineState().beats, 4u);
  fx.suspend();
}

}  // namespace
