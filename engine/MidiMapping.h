// MIDI foot control: on the chosen channel, notes or controllers (one kind at a time) press the
// transport buttons and move three continuous controls; a program change sets the loop length in
// beats and resets the loop at the next beat. Every number is a parameter of the current program,
// so a pedal board's assignment is saved with the program.
//
// The events act at once, ahead of the block's audio (the offset is not used). A host or a broken
// controller can send anything: whatever is not a well-formed MIDI event on our channel is skipped.
// The mapping is written against a Target (the engine, or a test's spy) with: tap(), recordPress(),
// write(index, value, automate), resetAtNextBeat() and param(index).
#pragma once

#include <cstdint>

#include "engine/MidiMessage.h"
#include "engine/ParameterIds.h"
#include "engine/ParameterRules.h"

// The "Bars" value for a MIDI program change n (0 counts as 1): exactly n beats.
float programChangeBarsValue(int32_t programNumber);

namespace midi_mapping {

// One row of the mapping: the parameter that holds the number, and what a match does.
enum class MidiAction { tap, record, reset, play, pause, direction, continuous };

struct MidiMappingRow {
  int32_t numberParameter;
  MidiAction action;
  int32_t target;  // the parameter a continuous control moves
};

// Evaluated in this order; when several rows hold the same number, one event fires them all.
inline constexpr MidiMappingRow kMidiMapping[] = {
    {kTapTempoNote, MidiAction::tap, 0},
    {kRecordButtonNote, MidiAction::record, 0},
    {kResetButtonNote, MidiAction::reset, 0},
    {kPlayButtonNote, MidiAction::play, 0},
    {kPauseButtonNote, MidiAction::pause, 0},
    {kDirectionButtonNote, MidiAction::direction, 0},
    {kFeedbackCC, MidiAction::continuous, kFeedBack},
    {kLpfCC, MidiAction::continuous, kLowPassFreq},
    {kMetronomeVolumeCC, MidiAction::continuous, kMetronomeVolume},
};

// One row's action for a matching number.
template <class Target>
void fireMidiRow(Target& target, const MidiMappingRow& row, int32_t value) {
  switch (row.action) {
    case MidiAction::tap: target.tap(); break;
    case MidiAction::record: target.recordPress(); break;
    case MidiAction::reset: target.write(kReset, 1.0f, false); break;
    case MidiAction::play:
      target.write(kPlay, 1.0f, false);
      target.write(kPlay, 0.0f, false);
      break;
    case MidiAction::pause: target.write(kPause, 1.0f - target.param(kPause), false); break;
    case MidiAction::direction:
      target.write(kPlaybackDirection, value > 63 ? 1.0f : 0.0f, false);
      break;
    case MidiAction::continuous:
      target.write(row.target, static_cast<float>(value) / 127.0f, false);
      break;
  }
}

// A note-on or controller: every row whose number matches fires, in order.
template <class Target>
void applyMidiMapping(Target& target, int32_t number, int32_t value) {
  if (value <= 0) return;  // a released foot switch (controller 0)
  for (const MidiMappingRow& row : kMidiMapping) {
    if (midiNumberOf(target.param(row.numberParameter)) == number) fireMidiRow(target, row, value);
  }
}

// One MIDI message: status, data 1, data 2.
template <class Target>
void handleMessage(Target& target, const MidiMessage& message) {
  const uint8_t status = message.status;
  const int32_t kind = status & 0xF0;
  const int32_t data1 = message.data1 & 0x7F;
  const int32_t data2 = message.data2 & 0x7F;
  if ((status & 0x0F) != midiChannelOf(target.param(kMidiChannel))) return;

  const float notesOrControllers = target.param(kMidiNotesOrCCs);
  if (notesOrControllers < 0.5f && kind == 0xB0) {
    applyMidiMapping(target, data1, data2);
  } else if (notesOrControllers > 0.5f && kind == 0x90) {
    if (data2 > 0) applyMidiMapping(target, data1, data2);  // velocity 0 is a note-off
  } else if (kind == 0xC0) {
    target.write(kBars, programChangeBarsValue(data1), true);
    target.resetAtNextBeat();
  }
}

}  // namespace midi_mapping

// One MIDI message: every row of the mapping it matches acts on `target`, in row order.
template <class Target>
void handleMidiMessage(Target& target, const MidiMessage& message) {
  midi_mapping::handleMessage(target, message);
}
