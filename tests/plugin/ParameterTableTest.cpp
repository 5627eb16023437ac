// Names, labels and displays the host lists, and the two inverse mappings.
#include <gtest/gtest.h>

#include <string>

#include "support/FakeHost.h"

namespace {

struct ParameterTable : ::testing::Test {
  FakeHost host;
  LooperEffect fx{FakeHost::callback};

  // Each helper pre-fills "x", so an expected "" shows that the getter wrote an empty string, not
  // that it wrote nothing.
  std::string name(int32_t i) { char t[128] = "x"; fx.getParameterName(i, t); return t; }
  std::string label(int32_t i) { char t[128] = "x"; fx.getParameterLabel(i, t); return t; }
  std::string display(int32_t i) { char t[128] = "x"; fx.getParameterDisplay(i, t); return t; }
  // Writes through setParameter and then reads the text, so the whole path from stored value to
  // display is checked.
  std::string displayAfter(int32_t i, float v) { fx.setParameter(i, v); return display(i); }
};

TEST_F(ParameterTable, NamesOfTheFirstLastAndOutOfRangeIndexes) {
  EXPECT_EQ(name(0), "Bars");
  EXPECT_EQ(name(17), "1st Loop sets #'o'beats");
  EXPECT_EQ(name(35), "Unpause starts from beginning of loop");
  // Indexes 0 to 35 have names; 36 and above, and negative indexes, give empty names, labels and
  // displays.
  EXPECT_EQ(name(36), "");
  EXPECT_EQ(name(-1), "");
  EXPECT_EQ(label(36), "");
  EXPECT_EQ(display(100), "");
}

TEST_F(ParameterTable, FreshInstanceShowsTheDefaultProgram) {
  struct Row { int32_t index; const char* label; const char* display; };
  const Row rows[] = {
      {kBars, "Bars in Tloop", "8"},        {kLengthOfBeat, "BPM", "102"},
      {kRecord, "No", "No"},                {kReset, "Tap to reset", "No"},
      {kPlay, "", ""},                      {kInVolume, "dB", "0.000000"},
      {kFeedBack, "%", "100"},              {kFadeTime, " spl's", "276"},
      {kLowPassFreq, "Hz", "Bypassed"},     {kLowPassSlope, "dB/octave", "-60.0000"},
      {kPlaybackDirection, "Direction", "Forward"}, {kRecordMode, "Mode", "Tap Tempo"},
      {kOneLoopRecord, "", "No"},           {kFirstLoopSetsBeats, "", "Yes"},
      {kReverseMode, "Mode", "Immediate"},  {kStartRecordingAt, "", "Next Sample"},
      {kMidiNotesOrCCs, "Incoming MIDI", "Controller Taps"},
      {kMidiChannel, "Channel", "      1"}, {kTapTempoNote, "Controller #", "     25"},
      {kRecordButtonNote, "Controller #", "     40"}, {kMetronomeVolumeCC, "Controller #", "     47"},
      {kMinimumTaps, "Taps", "4"},          {kMetronomeNote, "Note #", "     84"},
      {kMetronomeVolume, "dB", "-3.65861"}, {kMetronomeInMains, "", "No"},
      {kUnpauseIsPlay, "Unpause=Play", "No"},
  };
  for (const Row& row : rows) {
    // The parameter's name is streamed so a failure shows which row failed.
    EXPECT_EQ(label(row.index), row.label) << name(row.index);
    EXPECT_EQ(display(row.index), row.display) << name(row.index);
  }
}

TEST_F(ParameterTable, DisplaysAcrossTheirRanges) {
  struct Case { int32_t index; float value; const char* display; };
  // The record-mode cases pin its bounds at quarters: 0.2499 still reads Tap Tempo and 0.25 reads
  // Endpoints, while 1.0 stays in the last choice. Start-recording switches near thirds (0.34 and
  // 0.67).
  const Case cases[] = {
      {kRecordMode, 0.25f, "Endpoints"},     {kRecordMode, 0.5f, "Tempo Sync"},
      {kRecordMode, 0.75f, "Transport Lock"}, {kRecordMode, 1.0f, "Transport Lock"},
      {kRecordMode, 0.2499f, "Tap Tempo"},   {kStartRecordingAt, 0.34f, "Next Beat"},
      {kStartRecordingAt, 0.67f, "Next Loop"}, {kStartRecordingAt, 1.0f, "Next Loop"},
      {kMidiChannel, 1.0f, "     16"},       {kMidiChannel, 0.0f, "      1"},
      {kRecordButtonNote, 1.0f, "    128"},  {kMinimumTaps, 1.0f, "10"},
      {kMinimumTaps, 0.0f, "2"},             {kFadeTime, 0.0f, "1"},
      {kFadeTime, 1.0f, "5513"},             {kLowPassFreq, 0.9f, "Bypassed"},
      {kLowPassFreq, 0.7f, "9868.566"},      {kInVolume, 0.0f, "-oo"},
      {kLowPassSlope, 1.0f, "-20.0000"},     {kFeedBack, 0.5f, "50"},
      {kBars, 0.001f, "1"},                  {kReverseMode, 0.5f, "Relative"},
      {kMidiNotesOrCCs, 0.5f, "Note Taps"},  {kPlaybackDirection, 0.49f, "Reverse"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(displayAfter(c.index, c.value), c.display) << name(c.index) << " = " << c.value;
  // The fade label follows the value: at 0 the fade is 1 sample and reads " sample", while the
  // default value reads " spl's".
  fx.setParameter(kFadeTime, 0.0f);
  EXPECT_EQ(label(kFadeTime), " sample");
  // The label of kPlayButtonNote follows kMidiNotesOrCCs: at 0.5, Note Taps, it reads "Note #"
  // instead of "Controller #".
  fx.setParameter(kMidiNotesOrCCs, 0.5f);
  EXPECT_EQ(label(kPlayButtonNote), "Note #");
}

TEST_F(ParameterTable, BarsAndTempoInverseMappingsGiveBackTheSameNumbers) {
  for (uint32_t beats = 1; beats <= 128; ++beats) {
    // The value sits in the middle of each beat's step. Worked through the 1 + floor(127 × value)
    // mapping, 8 beats give 7.5/127 and 1 + 7 = 8; for 128 the value 127.5/127 is slightly above 1
    // and must still give 128.
    fx.setParameter(kBars, (static_cast<float>(beats) - 0.5f) / 127.0f);
    EXPECT_EQ(fx.processor().engineState().beats, beats);
  }
  for (int bpm = 60; bpm <= 300; bpm += 10) {  // 50 would be the value 0, which is ignored
    // The tempo mapping is bpm = 250 × value + 50, so 60 bpm is written as 0.04.
    fx.setParameter(kLengthOfBeat, static_cast<float>((bpm - 50) / 250.0));
    EXPECT_NEAR(fx.processor().engineState().bpm, bpm, 1e-4);
  }
}

TEST_F(ParameterTable, StatusReadOutsAnswerAboveTheParameters) {
  // Indexes 36 and 44 read 0, while the named status read-outs answer.
  EXPECT_EQ(fx.getParameter(36), 0.0f);
  EXPECT_EQ(fx.getParameter(44), 0.0f);
  EXPECT_EQ(fx.getParameter(kStatusRecordLight), 0.0f);
  // On a fresh instance the beat number reads 1, not 0.
  EXPECT_EQ(fx.getParameter(kStatusBeatNumber), 1.0f);
  fx.processor().engineState().peakLevel = 0.5f;
  // The read-outs change only after publishStatus, so getParameter returns the published value and
  // not the engine field itself.
  fx.processor().publishStatus();
  EXPECT_EQ(fx.getParameter(kStatusPeakLevel), 0.5f);
  EXPECT_EQ(fx.getParameter(kStatusPeakLevel), 0.0f);  // a read starts a new peak
}

// The host and the editor work out the position and beat from what the audio thread left: they
// must read what the engine itself shows, in every way the position is shown.
TEST_F(ParameterTable, PositionAndBeatReadOutsShowWhatTheEngineShows) {
  struct Case {
    uint32_t loopCursor;
    int32_t direction;
    int32_t firstPass;
    float recordMode;  // 0.25: "Endpoints", where the position stays 0 until the loop runs
  };
  LooperEngine& engine = fx.processor().engineState();
  // The cursors straddle 22049/22050 in both directions and with firstPass on and off, and the
  // last case is in Endpoints mode with the cursor well into the loop.
  const Case cases[] = {{0, 1, 1, 0.0f},      {22049, 1, 1, 0.0f},  {22050, 1, 0, 0.0f}, {88199, 1, 0, 0.0f},
                        {22050, -1, 0, 0.0f}, {0, -1, 0, 0.0f},     {22050, -1, 1, 0.0f}, {30000, 1, 1, 0.25f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loopCursor);
    // Record mode is written first because a switch to Endpoints resets the loop; the engine
    // fields set afterwards would otherwise be overwritten.
    fx.setParameter(kRecordMode, c.recordMode);
    engine.loopCursor = c.loopCursor;
    engine.bufferDirection = c.direction;
    engine.firstPass = c.firstPass;
    fx.processor().publishStatus();
    // Each read-out is compared with the engine's own calculation, so the host and the engine
    // cannot drift apart.
    EXPECT_EQ(fx.getParameter(kStatusLoopPosition), engine.loopPositionNow());
    EXPECT_EQ(fx.getParameter(kStatusBeatNumber), engine.beatNumberNow());
  }
}

TEST_F(ParameterTable, TextsAreBoundedForTheHostBuffer) {
  char buffer[80];
  std::memset(buffer, 'x', sizeof(buffer));
  // The dispatcher is used here, as a host would use it, rather than the member call.
  fx.getAeffect()->dispatcher(fx.getAeffect(), effGetParamName, kUnpauseIsPlay, 0, buffer, 0.0f);
  EXPECT_STREQ(buffer, "Unpause starts from beginning of loop");
  // The name is 37 characters, so an untouched last byte shows that only the text and its
  // terminator were written.
  EXPECT_EQ(buffer[79], 'x');
}

}  // namespace
