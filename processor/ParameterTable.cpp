/*
 * Describes every parameter and status read-out once, in a table built when the library loads: its
 * name, label, display function, default and LV2 port. The entry builders and port factories below
 * fill the table. The exported functions look an index up in it and write their text through put,
 * so each text is capped at the caller's maxLength. Display and label functions take the stored
 * value v and a LooperNow snapshot, so texts such as the tempo or the fade length come from what
 * the engine last published rather than from v. Read-outs get ports but no name, label or display
 * text.
 */
#include "processor/ParameterTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/DefaultParameters.h"
#include "engine/ParameterRules.h"
#include "text/TextFormat.h"

namespace {

// ---- Displays ----

void put(char* text, const char* value, int32_t maxLength) { copyText(text, value, static_cast<size_t>(maxLength)); }

// Formats into a 96-byte local first, so snprintf cuts anything longer to 95 characters; put then
// cuts it again to maxLength.
template <typename... Arguments>
void print(char* text, int32_t maxLength, const char* format, Arguments... arguments) {
  char out[96];
  std::snprintf(out, sizeof out, format, arguments...);
  put(text, out, maxLength);
}

void showNothing(const ParameterEntry&, float, const LooperNow&, char* text, int32_t maxLength) {
  put(text, "", maxLength);
}
// Shows the beat count the engine last published, not the stored Bars value; showTempo below
// likewise prints the published bpm with no decimals.
void showBeats(const ParameterEntry&, float, const LooperNow& now, char* text, int32_t maxLength) {
  print(text, maxLength, "%u", static_cast<unsigned>(now.beats));
}
void showTempo(const ParameterEntry&, float, const LooperNow& now, char* text, int32_t maxLength) {
  print(text, maxLength, "%1.0f", now.bpm);
}
void showRecording(const ParameterEntry&, float, const LooperNow& now, char* text, int32_t maxLength) {
  print(text, maxLength, "%s%s", now.isRecording ? "Yes" : "No", now.recordNextToo ? " (next loop too)" : "");
}
void showSkipped(const ParameterEntry&, float, const LooperNow& now, char* text, int32_t maxLength) {
  put(text, now.skipThisPass ? "Not recording this loop" : "No", maxLength);
}
void showDecibels(const ParameterEntry&, float v, const LooperNow&, char* text, int32_t maxLength) {
  dB2string(v, text, maxLength);
}
void showPercent(const ParameterEntry&, float v, const LooperNow&, char* text, int32_t maxLength) {
  print(text, maxLength, "%u", static_cast<unsigned>(choiceOf(v, 100, 100)));
}
// Shows the fade length in samples as the engine last published it; the stored Fade Time value is
// not read here.
void showFadeSamples(const ParameterEntry&, float, const LooperNow& now, char* text, int32_t maxLength) {
  print(text, maxLength, "%lu", static_cast<unsigned long>(now.fadeLength));
}
// The cut-off in Hz at the looper's rate; 90 % and above the filter is left out.
void showCutoff(const ParameterEntry&, float v, const LooperNow& now, char* text, int32_t maxLength) {
  // The same 90 % point as the kFilter scale point, so the port's Bypassed point and this text
  // agree.
  if (v >= 0.9f) return put(text, "Bypassed", maxLength);
  // Negative values count as 0. At 44100 Hz, v = 0.5 gives 0.505 × 44100 / 3.14152 ≈ 7089 Hz, and
  // v = 0 gives 441 / 3.14152 ≈ 140 Hz.
  float2string(static_cast<float>((0.99 * std::max(v, 0.0f) + 0.01) * now.sampleRate / 3.14152), text, maxLength);
}
void showSlope(const ParameterEntry&, float v, const LooperNow&, char* text, int32_t maxLength) {
  // Maps v in 0..1 onto 0.001..0.1 before the dB text: v = 1 gives 0.1 and v = 0 gives 0.001.
  dB2string(0.099f * v + 0.001f, text, maxLength);
}
// The name of the choice the looper decodes: trunc(n·v), limited to the last choice.
void showChoice(const ParameterEntry& entry, float v, const LooperNow&, char* text, int32_t maxLength) {
  const int32_t count = entry.port.scalePointCount;
  // A NaN value picks the first choice. Otherwise the index is capped at count - 1, so v = 1 with
  // the four record modes gives 3, Transport Lock, and never indexes one past the array.
  const int32_t choice = std::isnan(v) ? 0 : choiceOf(v, count, count - 1);
  put(text, entry.port.scalePoints[choice].label, maxLength);
}
void showYesNo(const ParameterEntry&, float v, const LooperNow&, char* text, int32_t maxLength) {
  put(text, v >= 0.5f ? "Yes" : "No", maxLength);
}
void showChannel(const ParameterEntry&, float v, const LooperNow&, char* text, int32_t maxLength) {
  // The decoded channel counts from 0 and is shown from 1, matching the port's 1..16 range.
  long2string(midiChannelOf(v) + 1, text, maxLength);
}
void showMidiNumber(const ParameterEntry&, float v, const LooperNow&, char* text, int32_t maxLength) {
  long2string(midiNumberOf(v), text, maxLength);
}
void showTaps(const ParameterEntry&, float v, const LooperNow&, char* text, int32_t maxLength) {
  // v = 0 shows 2 taps and v = 1 shows 10, because the choice is capped at 8; this matches the
  // port's 2..10 range.
  print(text, maxLength, "%d", 2 + choiceOf(v, 8, 8));
}

// ---- Labels that follow the value or the state ----

const char* recordingLabel(float, const LooperNow& now) { return now.isRecording ? "Yes" : "No"; }
// The unit follows the stored value: any positive Fade Time gets the plural text, and zero gets
// the singular.
const char* fadeLabel(float v, const LooperNow&) { return v > 0.0f ? " spl's" : " sample"; }
const char* midiNumberLabel(float, const LooperNow& now) { return now.midiNotes ? "Note #" : "Controller #"; }

// ---- LV2 ports ----

constexpr ScalePoint kDirections[] = {{0, "Reverse"}, {1, "Forward"}};
constexpr ScalePoint kRecordModes[] = {{0, "Tap Tempo"}, {1, "Endpoints"}, {2, "Tempo Sync"}, {3, "Transport Lock"}};
constexpr ScalePoint kReverseModes[] = {{0, "Immediate"}, {1, "Relative"}};
constexpr ScalePoint kStartAt[] = {{0, "Next Sample"}, {1, "Next Beat"}, {2, "Next Loop"}};
constexpr ScalePoint kMidiKinds[] = {{0, "Controller Taps"}, {1, "Note Taps"}};
// Sits on the lpf_freq port, whose range is 0..100 %, at the same point where showCutoff switches
// to Bypassed.
constexpr ScalePoint kFilter[] = {{90, "Bypassed"}};  // 90 % and above: no filtering

constexpr PortDescription continuous(const char* symbol, float minimum, float maximum, const char* unit) {
  return {symbol, PortKind::Continuous, minimum, maximum, unit, nullptr, 0};
}
constexpr PortDescription integer(const char* symbol, float minimum, float maximum) {
  return {symbol, PortKind::Integer, minimum, maximum, nullptr, nullptr, 0};
}
template <int N>
constexpr PortDescription choice(const char* symbol, const ScalePoint (&points)[N]) {
  // The range runs from 0 to N - 1 and scalePointCount is N, so showChoice can index scalePoints
  // with any capped choice; kRecordModes (N = 4) gives 0..3.
  return {symbol, PortKind::Enumeration, 0.0f, static_cast<float>(N - 1), nullptr, points, N};
}
constexpr PortDescription toggle(const char* symbol) { return {symbol, PortKind::Toggle, 0, 1, nullptr, nullptr, 0}; }
constexpr PortDescription trigger(const char* symbol) { return {symbol, PortKind::Trigger, 0, 1, nullptr, nullptr, 0}; }
constexpr PortDescription midiNumber(const char* symbol) { return integer(symbol, 1, 128); }

// ---- Entries ----

ParameterEntry button(int32_t index, const char* name, const char* label, LabelFunction labelNow,
                      DisplayFunction display, PortDescription port) {
  // Only buttons carry both a fixed label and an optional labelNow; Reset passes nullptr, so its
  // label stays "Tap to reset". The default is read from kDefaultParameterValues, so index must be
  // a parameter index.
  return {index, name, ParameterKind::Button, label, labelNow, display, kDefaultParameterValues[index], port};
}
ParameterEntry setting(int32_t index, const char* name, const char* label, DisplayFunction display,
                       PortDescription port) {
  return {index, name, ParameterKind::Setting, label, nullptr, display, kDefaultParameterValues[index], port};
}
ParameterEntry settingLabelledNow(int32_t index, const char* name, LabelFunction labelNow, DisplayFunction display,
                                  PortDescription port) {
  // The fixed label is left empty because parameterLabel prefers labelNow whenever it is set.
  return {index, name, ParameterKind::Setting, "", labelNow, display, kDefaultParameterValues[index], port};
}
ParameterEntry midiNumberSetting(int32_t index, const char* name, const char* symbol) {
  return settingLabelledNow(index, name, midiNumberLabel, showMidiNumber, midiNumber(symbol));
}
ParameterEntry readOut(int32_t index, const char* name, PortDescription port) {
  // Read-outs have no display function, and their default is 0 rather than an entry of
  // kDefaultParameterValues, because their indexes lie past the parameters. settingEntry keeps
  // them away from parameterDisplay, so the null display is never called.
  return {index, name, ParameterKind::ReadOut, "", nullptr, nullptr, 0.0f, port};
}

// The LV2 ports carry the units a musician reads. Volumes are the linear gain in % (100 % =
// unity); "Fade Time" is v/8 of a second at any rate; "Low Pass EQ Freq" and "Low Pass EQ Slope"
// are the filter settings in % of their range; "Speed" does nothing and is there so that every
// parameter has its port. Built when the library loads (no thread makes it at a first use).
const ParameterEntry kParameterTable[] = {
    setting(kBars, "Bars", "Bars in Tloop", showBeats, integer("bars", 1, 128)),
    setting(kLengthOfBeat, "Length of a beat", "BPM", showTempo, continuous("tempo", 50, 300, "bpm")),
    button(kRecord, "Record", "", recordingLabel, showRecording, trigger("record")),
    button(kReset, "Reset", "Tap to reset", nullptr, showSkipped, trigger("reset")),
    button(kPlay, "Play", "", nullptr, showNothing, trigger("play")),
    setting(kPause, "Pause", "", showNothing, toggle("pause")),
    setting(kSpeed, "Speed", "", showNothing, continuous("speed", 0, 100, "pc")),
    setting(kInVolume, "In Volume", "dB", showDecibels, continuous("in_volume", 0, 100, "pc")),
    setting(kLoopVolume, "Loop Volume", "dB", showDecibels, continuous("loop_volume", 0, 100, "pc")),
    setting(kDryVolume, "Dry Volume", "dB", showDecibels, continuous("dry_volume", 0, 100, "pc")),
    setting(kFeedBack, "FeedBack", "%", showPercent, continuous("feedback", 0, 100, "pc")),
    settingLabelledNow(kFadeTime, "Fade Time", fadeLabel, showFadeSamples, continuous("fade_time", 0, 0.125f, "s")),
    setting(kLowPassFreq, "Low Pass EQ Freq", "Hz", showCutoff,
            {"lpf_freq", PortKind::Continuous, 0, 100, "pc", kFilter, 1}),
    setting(kLowPassSlope, "Low Pass EQ Slope", "dB/octave", showSlope, continuous("lpf_slope", 0, 100, "pc")),
    setting(kPlaybackDirection, "Playback Direction", "Direction", showChoice, choice("direction", kDirections)),
    setting(kRecordMode, "Record Mode", "Mode", showChoice, choice("record_mode", kRecordModes)),
    setting(kOneLoopRecord, "One Loop Record", "", showYesNo, toggle("one_loop_record")),
    setting(kFirstLoopSetsBeats, "1st Loop sets #'o'beats", "", showYesNo, toggle("first_loop_sets_beats")),
    setting(kReverseMode, "Reverse Mode", "Mode", showChoice, choice("reverse_mode", kReverseModes)),
    setting(kStartRecordingAt, "Start Recording At", "", showChoice, choice("start_recording_at", kStartAt)),
    setting(kMidiNotesOrCCs, "MIDI Notes or CCs", "Incoming MIDI", showChoice, choice("midi_notes_or_ccs", kMidiKinds)),
    setting(kMidiChannel, "MIDI Channel", "Channel", showChannel, integer("midi_channel", 1, 16)),
    midiNumberSetting(kTapTempoNote, "Tap Tempo Note/CC #", "tap_note"),
    midiNumberSetting(kRecordButtonNote, "Record Button Note/CC #", "record_note"),
    midiNumberSetting(kResetButtonNote, "Reset Button Note/CC #", "reset_note"),
    midiNumberSetting(kPlayButtonNote, "Play Button Note/CC #", "play_note"),
    midiNumberSetting(kPauseButtonNote, "Pause Button Note/CC #", "pause_note"),
    midiNumberSetting(kDirectionButtonNote, "Direction Button Note/CC #", "direction_note"),
    midiNumberSetting(kFeedbackCC, "Feedback CC #", "feedback_cc"),
    midiNumberSetting(kLpfCC, "Lpf CC #", "lpf_cc"),
    midiNumberSetting(kMetronomeVolumeCC, "Metronome Volume CC #", "metronome_volume_cc"),
    setting(kMinimumTaps, "Minimum taps to average", "Taps", showTaps, integer("minimum_taps", 2, 10)),
    setting(kMetronomeNote, "Metronome Note#", "Note #", showMidiNumber, midiNumber("metronome_note")),
    setting(kMetronomeVolume, "Metronome Volume", "dB", showDecibels, continuous("metronome_volume", 0, 100, "pc")),
    setting(kMetronomeInMains, "Metronome In Mains", "", showYesNo, toggle("metronome_in_mains")),
    setting(kUnpauseIsPlay, "Unpause starts from beginning of loop", "Unpause=Play", showYesNo,
            toggle("unpause_restarts")),

    readOut(kStatusRecordLight, "Record lamp", toggle("record_lamp")),
    readOut(kStatusPlayLight, "Play lamp", toggle("play_lamp")),
    readOut(kStatusMetronomeLight, "Beat lamp", toggle("beat_lamp")),
    readOut(kStatusBeatNumber, "Beat number", integer("beat_number", 1, 300)),
    readOut(kStatusLoopPosition, "Loop position", continuous("loop_position", 0, 1, "coef")),
    readOut(kStatusPeakLevel, "Peak", continuous("peak", 0, 2, "coef")),
    readOut(kStatusTapCount, "Tap count", integer("tap_count", 0, 10)),
};

}  // namespace

std::span<const ParameterEntry> parameterTable() { return kParameterTable; }

const ParameterEntry* parameterEntry(int32_t index) {
  // A linear search by entry.index, so the table's order need not follow the indexes. An index
  // with no entry, such as the tap command or load and save, gives nullptr.
  for (const ParameterEntry& entry : parameterTable())
    if (entry.index == index) return &entry;
  return nullptr;
}

const ParameterEntry* settingEntry(int32_t index) {
  const ParameterEntry* entry = parameterEntry(index);
  // Hides read-outs, so the name, label and display functions below write an empty text for them,
  // just as they do for unknown indexes.
  return entry && entry->kind != ParameterKind::ReadOut ? entry : nullptr;
}

void parameterName(int32_t index, char* text, int32_t maxLength) {
  const ParameterEntry* entry = settingEntry(index);
  put(text, entry ? entry->name : "", maxLength);
}

void parameterLabel(int32_t index, float v, const LooperNow& now, char* text, int32_t maxLength) {
  const ParameterEntry* entry = settingEntry(index);
  if (!entry) return put(text, "", maxLength);
  // A labelNow function, when set, overrides the fixed label: Record shows Yes or No from the
  // published recording state.
  put(text, entry->labelNow ? entry->labelNow(v, now) : entry->label, maxLength);
}

void parameterDisplay(int32_t index, float v, const LooperNow& now, char* text, int32_t maxLength) {
  const ParameterEntry* entry = settingEntry(index);
  if (!entry) return put(text, "", maxLength);
  // Every button and setting entry is built with a display function, so only read-outs lack one,
  // and those are turned away above.
  entry->display(*entry, v, now, text, maxLength);
}
