// MIDI foot control: on the chosen channel, notes or controllers (one kind at a time) press the
// transport buttons and move three continuous controls; a program change sets the loop length in
// beats and resets the loop at the next beat. Every number is a parameter of the current program,
// so a pedal board's assignment is saved with the program.
//
// The events act at once, ahead of the block's audio (deltaFrames is not used). A host or a broken
// controller can send anything: whatever is not a well-formed MIDI event on our channel is skipped.
#include "control/MidiEvents.h"

#include "plugin/LooperEffect.h"

namespace {

// One row of the mapping: the parameter that holds the number, and what a match does.
enum class MidiAction { tap, record, reset, play, pause, direction, continuous };

struct MidiMappingRow {
  int32_t numberParameter;
  MidiAction action;
  int32_t target;  // the parameter a continuous control moves
};

// Evaluated in this order; when several rows hold the same number, one event fires them all.
constexpr MidiMappingRow kMidiMapping[] = {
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

// [audio thread] One row's action for a matching number.
void fireMidiRow(LooperEffect& effect, const MidiMappingRow& row, int32_t value) {
  switch (row.action) {
    case MidiAction::tap: effect.tap(1.0f); break;
    case MidiAction::record: effect.recordPress(1.0f); break;
    case MidiAction::reset: effect.setParameter(kReset, 1.0f); break;
    case MidiAction::play:
      effect.setParameter(kPlay, 1.0f);
      effect.setParameter(kPlay, 0.0f);
      break;
    case MidiAction::pause: effect.setParameter(kPause, 1.0f - effect.param(kPause)); break;
    case MidiAction::direction:
      effect.setParameter(kPlaybackDirection, value > 63 ? 1.0f : 0.0f);
      break;
    case MidiAction::continuous:
      effect.setParameter(row.target, static_cast<float>(value) / 127.0f);
      break;
  }
}

// [audio thread] A note-on or controller: every row whose number matches fires, in order.
void applyMidiMapping(LooperEffect& effect, int32_t number, int32_t value) {
  if (value <= 0) return;  // a released foot switch (controller 0)
  for (const MidiMappingRow& row : kMidiMapping) {
    if (effect.midiNumber(row.numberParameter) == number) fireMidiRow(effect, row, value);
  }
}

// [audio thread] One MIDI message: status, data 1, data 2.
void handleMidiMessage(LooperEffect& effect, const char* bytes) {
  const auto status = static_cast<uint8_t>(bytes[0]);
  const int32_t kind = status & 0xF0;
  const int32_t data1 = bytes[1] & 0x7F;
  const int32_t data2 = bytes[2] & 0x7F;
  if ((status & 0x0F) != effect.midiChannel()) return;

  const float notesOrControllers = effect.param(kMidiNotesOrCCs);
  if (notesOrControllers < 0.5f && kind == 0xB0) {
    applyMidiMapping(effect, data1, data2);
  } else if (notesOrControllers > 0.5f && kind == 0x90) {
    if (data2 > 0) applyMidiMapping(effect, data1, data2);  // velocity 0 is a note-off
  } else if (kind == 0xC0) {
    effect.setParameterAutomated(kBars, programChangeBarsValue(data1));
    effect.resetWaiting = 1;  // the loop is reset at the next beat boundary
  }
}

}  // namespace

float programChangeBarsValue(int32_t programNumber) {
  const int32_t beats = programNumber < 1 ? 1 : (programNumber > 127 ? 127 : programNumber);
  // The middle of the value range that "Bars" reads as `beats`: 1 + trunc(127·v) == beats.
  return (static_cast<float>(beats) - 0.5f) / 127.0f;
}

const VstMidiEvent* midiEventAt(const VstEvents* list, int32_t position) {
  // The list is longer than its declared two entries: index through a pointer, not the array.
  VstEvent* const* entries = list->events;
  const VstEvent* event = entries[position];
  if (!event || event->type != kVstMidiType) return nullptr;
  if (event->byteSize < kMidiEventByteSize) return nullptr;
  return reinterpret_cast<const VstMidiEvent*>(event);
}

// [audio thread]
int32_t LooperEffect::processEvents(VstEvents* events) {
  enterAudioThread();  // some hosts send events before the first block of a thread
  if (!events || events->numEvents <= 0 || events->numEvents > kMaxEventsPerList) return 1;
  for (int32_t i = 0; i < events->numEvents; ++i) {
    if (const VstMidiEvent* midi = midiEventAt(events, i)) handleMidiMessage(*this, midi->midiData);
  }
  return 1;
}
