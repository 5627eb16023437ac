#include "lv2/PortLayout.h"

namespace lv2port {
namespace {

constexpr ScalePoint kRecordModes[] = {
    {0, "Tap Tempo"}, {1, "Endpoints"}, {2, "Tempo Sync"}, {3, "Transport Lock"}};
constexpr ScalePoint kStartAt[] = {{0, "Next Sample"}, {1, "Next Beat"}, {2, "Next Loop"}};
constexpr ScalePoint kDirections[] = {{0, "Reverse"}, {1, "Forward"}};
constexpr ScalePoint kReverseModes[] = {{0, "Immediate"}, {1, "Relative"}};
constexpr ScalePoint kMidiKinds[] = {{0, "Controller Taps"}, {1, "Note Taps"}};
constexpr ScalePoint kFilter[] = {{90, "Bypassed"}};  // 90 % and above: no filtering

constexpr ParameterPort continuous(const char* symbol, float minimum, float maximum, const char* unit) {
  return {symbol, PortKind::Continuous, minimum, maximum, unit, nullptr, 0};
}
constexpr ParameterPort integer(const char* symbol, float minimum, float maximum) {
  return {symbol, PortKind::Integer, minimum, maximum, nullptr, nullptr, 0};
}
template <int N>
constexpr ParameterPort choice(const char* symbol, const ScalePoint (&points)[N]) {
  return {symbol, PortKind::Enumeration, 0.0f, static_cast<float>(N - 1), nullptr, points, N};
}
constexpr ParameterPort toggle(const char* symbol) { return {symbol, PortKind::Toggle, 0, 1, nullptr, nullptr, 0}; }
constexpr ParameterPort trigger(const char* symbol) { return {symbol, PortKind::Trigger, 0, 1, nullptr, nullptr, 0}; }
constexpr ParameterPort midiNumber(const char* symbol) { return integer(symbol, 1, 128); }

// By parameter index. Volumes are the linear gain in % (100 % = unity); "Fade Time" is v/8 of a
// second at any rate; "Low Pass EQ Freq" and "Low Pass EQ Slope" are the filter settings in % of
// their range; "Speed" does nothing and is there so that every parameter has its port.
const ParameterPort kParameterPorts[kNumParameters] = {
    integer("bars", 1, 128),
    continuous("tempo", 50, 300, "bpm"),
    trigger("record"),
    trigger("reset"),
    trigger("play"),
    toggle("pause"),
    continuous("speed", 0, 100, "pc"),
    continuous("in_volume", 0, 100, "pc"),
    continuous("loop_volume", 0, 100, "pc"),
    continuous("dry_volume", 0, 100, "pc"),
    continuous("feedback", 0, 100, "pc"),
    continuous("fade_time", 0, 0.125f, "s"),
    {"lpf_freq", PortKind::Continuous, 0, 100, "pc", kFilter, 1},
    continuous("lpf_slope", 0, 100, "pc"),
    choice("direction", kDirections),
    choice("record_mode", kRecordModes),
    toggle("one_loop_record"),
    toggle("first_loop_sets_beats"),
    choice("reverse_mode", kReverseModes),
    choice("start_recording_at", kStartAt),
    choice("midi_notes_or_ccs", kMidiKinds),
    integer("midi_channel", 1, 16),
    midiNumber("tap_note"),
    midiNumber("record_note"),
    midiNumber("reset_note"),
    midiNumber("play_note"),
    midiNumber("pause_note"),
    midiNumber("direction_note"),
    midiNumber("feedback_cc"),
    midiNumber("lpf_cc"),
    midiNumber("metronome_volume_cc"),
    integer("minimum_taps", 2, 10),
    midiNumber("metronome_note"),
    continuous("metronome_volume", 0, 100, "pc"),
    toggle("metronome_in_mains"),
    toggle("unpause_restarts"),
};

const OutputPort kOutputPorts[kNumOutputPorts] = {
    {kStatusRecordLight, "record_lamp", "Record lamp", 0, 1, nullptr, true, false},
    {kStatusPlayLight, "play_lamp", "Play lamp", 0, 1, nullptr, true, false},
    {kStatusMetronomeLight, "beat_lamp", "Beat lamp", 0, 1, nullptr, true, false},
    {kStatusBeatNumber, "beat_number", "Beat number", 1, 300, nullptr, false, true},
    {kStatusLoopPosition, "loop_position", "Loop position", 0, 1, "coef", false, false},
    {kStatusPeakLevel, "peak", "Peak", 0, 2, "coef", false, false},
    {kStatusTapCount, "tap_count", "Tap count", 0, 10, nullptr, false, true},
    {kBeatsOut, "beats", "Beats", 1, 300, "beat", false, true},
    {kTempoOut, "bpm", "Tempo", 1, 300, "bpm", false, false},
};

}  // namespace

const ParameterPort& parameterPort(int32_t index) { return kParameterPorts[index]; }
const OutputPort& outputPort(int32_t n) { return kOutputPorts[n]; }

}  // namespace lv2port
