// MIDI foot control: which events press which buttons and move which controls, and that nothing
// a host or a controller sends can make the handler read where it should not.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <ostream>
#include <vector>

#include "engine/DefaultParameters.h"
#include "engine/MidiMapping.h"
#include "plugin/VstMidiList.h"
#include "support/FakeHost.h"
#include "control/MidiList.h"

namespace {

// What the handler asked of the effect, in order.
struct Call {
  enum Kind { tap, record, set } kind;
  int32_t index;
  float value;
  bool operator==(const Call& o) const {
    return kind == o.kind && index == o.index && value == o.value;
  }
};
void PrintTo(const Call& c, std::ostream* os) {
  static const char* names[] = {"tap", "record", "set"};
  *os << names[c.kind] << "(" << c.index << ", " << c.value << ")";
}
Call tapCall() { return {Call::tap, 0, 1.0f}; }
Call recordCall() { return {Call::record, 0, 1.0f}; }
Call setCall(int32_t index, float value) { return {Call::set, index, value}; }

// A target of the mapping that logs what it is asked to do, over its own parameter values.
struct SpyTarget {
  float values[kNumParameters] = {};
  std::vector<Call> calls;
  void tap() { calls.push_back(tapCall()); }
  void recordPress() { calls.push_back(recordCall()); }
  void write(int32_t index, float value, bool) {
    calls.push_back(setCall(index, value));
    values[index] = value;
  }
  void resetAtNextBeat() {}
  float param(int32_t index) const { return values[index]; }
};

constexpr uint8_t kCC = 0xB0, kNoteOn = 0x90, kNoteOff = 0x80, kProgram = 0xC0;
// The numbers this test assigns to the nine rows of the mapping, in row order.
constexpr int kTapNo = 20, kRecordNo = 21, kResetNo = 22, kPlayNo = 23, kPauseNo = 24, kDirNo = 25,
              kFeedbackNo = 26, kLpfNo = 27, kMetVolNo = 28;
constexpr float kControllers = 0.0f, kNotes = 1.0f, kNeither = 0.5f;

struct MidiCase {
  const char* what;
  float notesOrControllers;
  std::vector<MidiBytes> events;
  std::vector<Call> expected;
  std::function<void(SpyTarget&)> setup = nullptr;
};

std::vector<MidiCase> mappingCases() {
  return {
      {"controller taps", kControllers, {{kCC, kTapNo, 127}}, {tapCall()}},
      {"controller record", kControllers, {{kCC, kRecordNo, 127}}, {recordCall()}},
      {"controller reset", kControllers, {{kCC, kResetNo, 127}}, {setCall(kReset, 1.0f)}},
      {"play presses and releases", kControllers, {{kCC, kPlayNo, 1}},
       {setCall(kPlay, 1.0f), setCall(kPlay, 0.0f)}},
      {"pause toggles on", kControllers, {{kCC, kPauseNo, 127}}, {setCall(kPause, 1.0f)}},
      {"pause toggles off", kControllers, {{kCC, kPauseNo, 127}}, {setCall(kPause, 0.0f)},
       [](SpyTarget& spy) { spy.values[kPause] = 1.0f; }},
      {"direction 64 is forward", kControllers, {{kCC, kDirNo, 64}},
       {setCall(kPlaybackDirection, 1.0f)}},
      {"direction 63 is reverse", kControllers, {{kCC, kDirNo, 63}},
       {setCall(kPlaybackDirection, 0.0f)}},
      {"feedback 127 is 1", kControllers, {{kCC, kFeedbackNo, 127}}, {setCall(kFeedBack, 1.0f)}},
      {"feedback scales by 127", kControllers, {{kCC, kFeedbackNo, 64}},
       {setCall(kFeedBack, 64.0f / 127.0f)}},
      {"low-pass scales by 127", kControllers, {{kCC, kLpfNo, 1}},
       {setCall(kLowPassFreq, 1.0f / 127.0f)}},
      {"metronome volume scales by 127", kControllers, {{kCC, kMetVolNo, 100}},
       {setCall(kMetronomeVolume, 100.0f / 127.0f)}},
      {"controller value 0 is a release", kControllers,
       {{kCC, kTapNo, 0}, {kCC, kFeedbackNo, 0}, {kCC, kDirNo, 0}}, {}},
      {"notes do nothing in controller mode", kControllers, {{kNoteOn, kTapNo, 100}}, {}},
      {"note-on taps", kNotes, {{kNoteOn, kTapNo, 100}}, {tapCall()}},
      {"velocity 1 triggers", kNotes, {{kNoteOn, kRecordNo, 1}}, {recordCall()}},
      {"velocity 0 and note-off do nothing", kNotes,
       {{kNoteOn, kTapNo, 0}, {kNoteOff, kTapNo, 100}}, {}},
      {"controllers do nothing in note mode", kNotes, {{kCC, kTapNo, 127}}, {}},
      {"note direction by velocity", kNotes, {{kNoteOn, kDirNo, 127}, {kNoteOn, kDirNo, 30}},
       {setCall(kPlaybackDirection, 1.0f), setCall(kPlaybackDirection, 0.0f)}},
      {"at exactly 0.5 only program changes act", kNeither,
       {{kCC, kTapNo, 127}, {kNoteOn, kTapNo, 127}, {kProgram, 5, 0}},
       {setCall(kBars, 4.5f / 127.0f)}},
      {"program changes 0 and 1 both give one beat", kControllers,
       {{kProgram, 0, 0}, {kProgram, 1, 0}},
       {setCall(kBars, 0.5f / 127.0f), setCall(kBars, 0.5f / 127.0f)}},
      {"other channels are ignored, program changes too", kControllers,
       {{kCC | 1, kTapNo, 127}, {kProgram | 15, 9, 0}, {kNoteOn | 3, kTapNo, 127}}, {}},
      {"the channel parameter selects channel 16", kControllers,
       {{kCC | 15, kTapNo, 127}, {kCC, kTapNo, 127}}, {tapCall()},
       [](SpyTarget& spy) { spy.values[kMidiChannel] = 1.0f; }},
      {"one number fires every row that holds it, in row order", kControllers,
       {{kCC, 60, 127}}, {tapCall(), recordCall(), setCall(kPlay, 1.0f), setCall(kPlay, 0.0f),
                          setCall(kMetronomeVolume, 1.0f)},
       [](SpyTarget& spy) {
         for (int32_t row : {kMetronomeVolumeCC, kPlayButtonNote, kRecordButtonNote, kTapTempoNote})
           spy.values[row] = midiNumberValue(60);
       }},
      {"data bytes are read as seven bits", kControllers, {{kCC, 0x80 | kTapNo, 0xFF}}, {tapCall()}},
      {"pitch bend, aftertouch and mode messages are ignored", kControllers,
       {{0xE0, kTapNo, 127}, {0xD0, kTapNo, 127}, {0xA0, kTapNo, 127}, {0xF0, kTapNo, 127}}, {}},
      {"number 128 never matches", kControllers, {{kCC, 127, 127}, {kCC, 0, 127}}, {},
       [](SpyTarget& spy) { spy.values[kTapTempoNote] = 1.0f; }},
  };
}

// The numbers of the nine rows, as parameter values: `set(index, value)` stores each.
template <class Set>
void assignNumbersWith(Set set, float notesOrControllers) {
  set(kMidiNotesOrCCs, notesOrControllers);
  set(kMidiChannel, 0.0f);
  const int32_t rows[] = {kTapTempoNote, kRecordButtonNote, kResetButtonNote,
                          kPlayButtonNote, kPauseButtonNote, kDirectionButtonNote,
                          kFeedbackCC, kLpfCC, kMetronomeVolumeCC};
  const int numbers[] = {kTapNo, kRecordNo, kResetNo, kPlayNo, kPauseNo,
                         kDirNo, kFeedbackNo, kLpfNo, kMetVolNo};
  for (int i = 0; i < 9; ++i) set(rows[i], midiNumberValue(numbers[i]));
}

struct MidiFixture : ::testing::Test {
  FakeHost host;

  static void assignNumbers(LooperEffect& fx, float notesOrControllers) {
    assignNumbersWith([&](int32_t index, float value) { fx.setParameter(index, value); }, notesOrControllers);
  }
};

TEST(MidiMapping, EventsPressTheMappedButtonsAndMoveTheMappedControls) {
  for (const MidiCase& c : mappingCases()) {
    SCOPED_TRACE(c.what);
    SpyTarget spy;
    std::copy(std::begin(kDefaultParameterValues), std::end(kDefaultParameterValues), spy.values);
    assignNumbersWith([&](int32_t index, float value) { spy.values[index] = value; }, c.notesOrControllers);
    if (c.setup) c.setup(spy);
    for (const MidiBytes& m : c.events) {
      MidiMessage message;
      message.status = m.status;
      message.data1 = m.data1;
      message.data2 = m.data2;
      handleMidiMessage(spy, message);
    }
    EXPECT_EQ(spy.calls, c.expected);
  }
}

// Through the VST boundary: only complete MIDI events of a sane list reach the looper. A tap
// (the tap number) would count in tapCount; the record press starts the first take.
TEST_F(MidiFixture, MalformedListsAndEventsAreSkipped) {
  LooperEffect fx(FakeHost::callback);
  assignNumbers(fx, kControllers);
  LooperEngine& engine = fx.processor().engineState();
  engine.TIME = 100000;  // past the record button's debounce
  EXPECT_EQ(fx.processEvents(nullptr), 1);

  MidiList empty;
  EXPECT_EQ(fx.processEvents(empty.get()), 1);

  MidiList two{{kCC, kTapNo, 127}, {kCC, kTapNo, 127}};
  VstEvents* list = two.get();
  for (int32_t count : {-1, std::numeric_limits<int32_t>::min(), kMaxEventsPerList + 1,
                        std::numeric_limits<int32_t>::max()}) {
    list->numEvents = count;  // the list holds two: a wild count must not send us past them
    EXPECT_EQ(fx.processEvents(list), 1);
  }
  EXPECT_EQ(engine.tapCount, 0);

  // Bad entries among good ones: only the good ones act.
  MidiList mixed;
  mixed.add({kCC, kTapNo, 127});                                // null entry below
  mixed.add({kCC, kTapNo, 127}).last().byteSize = 8;            // too short for MIDI
  mixed.add({kCC, kTapNo, 127}).last().type = kVstSysExType;    // not MIDI
  mixed.add({kCC, kTapNo, 127}).last().byteSize = -24;
  mixed.add({kCC, kRecordNo, 127});                             // good
  EXPECT_EQ(fx.processEvents(mixed.get({0})), 1);
  EXPECT_EQ(engine.tapCount, 0);
  EXPECT_EQ(engine.isRecording, 1);
}

TEST_F(MidiFixture, ProgramChangeSelectsExactlyThatManyBeatsAndResetsAtTheNextBeat) {
  LooperEffect fx(FakeHost::callback);
  for (int n = 0; n <= 127; ++n) {
    SCOPED_TRACE(n);
    fx.processor().engineState().resetWaiting = 0;
    host.automation.clear();
    MidiList list{{kProgram, static_cast<uint8_t>(n), 0}};
    fx.processEvents(list.get());
    const uint32_t beats = n == 0 ? 1u : static_cast<uint32_t>(n);
    EXPECT_EQ(fx.processor().engineState().beats, beats);
    EXPECT_EQ(fx.processor().engineState().resetWaiting, 1);
    ASSERT_EQ(host.automation.size(), 1u);  // the host records the new length
    EXPECT_EQ(host.automation[0].index, kBars);
  }
}

TEST_F(MidiFixture, AProgramChangeLetsThePlayingLoopRunUntilTheNextBeat) {
  LooperEffect fx(FakeHost::callback);
  BlockRunner audio(fx, host);
  const auto beat = static_cast<uint32_t>(fx.processor().engineState().beatLengthInSamples());
  auto runUntil = [&](uint32_t time) {
    while (fx.processor().engineState().TIME < time) audio.run(static_cast<int32_t>(std::min<uint32_t>(time - fx.processor().engineState().TIME, 512)), 0.2f);
  };
  runUntil(beat + 4000);
  fx.processor().engineState().loopRunning = 1;  // a loop plays
  fx.processor().engineState().firstPass = 0;
  MidiList fourBeats{{kProgram, 4, 0}};
  fx.processEvents(fourBeats.get());
  runUntil(2 * beat - 500);
  EXPECT_EQ(fx.processor().engineState().loopRunning, 1);
  runUntil(2 * beat + 500);
  EXPECT_EQ(fx.processor().engineState().loopRunning, 0);  // reset at the beat
  EXPECT_EQ(fx.processor().engineState().resetWaiting, 0);
  EXPECT_EQ(fx.processor().engineState().beats, 4u);
}

TEST_F(MidiFixture, ControlsReachTheEffectAndAPauseFootSwitchToggles) {
  LooperEffect fx(FakeHost::callback);
  assignNumbers(fx, kControllers);
  MidiList feedbackDown{{kCC, kFeedbackNo, 0}, {kCC, kFeedbackNo, 127}, {kCC, kLpfNo, 0}};
  fx.processor().engineState().storeParam(kFeedBack, 0.3f);
  fx.processEvents(feedbackDown.get());
  EXPECT_EQ(fx.processor().engineState().param(kFeedBack), 1.0f);
  EXPECT_EQ(fx.processor().engineState().param(kLowPassFreq), 1.0f);  // value 0 did nothing

  MidiList pausePress{{kCC, kPauseNo, 127}, {kCC, kPauseNo, 0}};
  fx.processEvents(pausePress.get());
  EXPECT_EQ(fx.processor().engineState().param(kPause), 1.0f);
  fx.processEvents(pausePress.get());
  EXPECT_EQ(fx.processor().engineState().param(kPause), 0.0f);
}

// A host may send events before the first block of its audio thread: they act at once, as the
// events of later blocks do, instead of waiting in the queue for other threads.
TEST_F(MidiFixture, EventsBeforeTheFirstBlockActAtOnce) {
  LooperEffect fx(FakeHost::callback);
  assignNumbers(fx, kControllers);
  fx.resume();
  MidiList threeBeats{{kProgram, 3, 0}};
  fx.processEvents(threeBeats.get());
  EXPECT_EQ(fx.processor().engineState().beats, 3u);  // not left in the queue until the first block
  EXPECT_TRUE(fx.processor().onAudioThread());  // this thread is the audio thread from now on
  fx.suspend();
}

}  // namespace
