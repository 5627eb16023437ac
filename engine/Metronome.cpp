// The metronome: a MIDI note-on at each beat boundary, its note-off half a beat later, and the
// light that follows them. The beat sample itself is played by the audio pass (Metronome.h).
#include <cmath>

#include "engine/BlockSettings.h"
#include "plugin/LooperEffect.h"

// [audio thread] One MIDI event, built on the stack, handed to the host at the start of the block.
void LooperEffect::sendMidiEvent(int32_t status, int32_t data1, int32_t data2, int32_t data3) {
  VstMidiEvent event{};
  event.type = kVstMidiType;
  event.byteSize = kVstMidiEventByteSize;
  event.deltaFrames = 0;
  event.midiData[0] = static_cast<char>(status & 0xFF);
  event.midiData[1] = static_cast<char>(data1 & 0xFF);
  event.midiData[2] = static_cast<char>(data2 & 0xFF);
  event.midiData[3] = static_cast<char>(data3 & 0xFF);

  VstEvents list{};
  list.numEvents = 1;
  list.reserved = 0;
  list.events[0] = reinterpret_cast<VstEvent*>(&event);
  sendVstEventsToHost(&list);
}

// [audio thread] The note-on of a click (a beat's or a tap's). Its note-off goes to this very key,
// whatever the parameters say by then.
void LooperEffect::sendClickNoteOn(int32_t channel, int32_t note, int32_t velocity) {
  sendMidiEvent(0x90 | channel, note, velocity, 0);
  metNoteChannel = channel;
  metNoteNumber = note;
  metNoteSounding = 1;
}

// [audio thread] The click at a beat boundary. Quiet while a tap sequence is being collected (the
// taps click instead) and when the previous click is less than a sixth of a second old.
void LooperEffect::metronomeClick(const BlockSettings& s) {
  if (tapCount != 0 && tapCount < s.minimumTaps) return;
  if (!(static_cast<double>(TIME - lastMetTime) > sampleRate / 6.0)) return;
  sendClickNoteOn(s.midiChannel, s.clickNote, s.clickVelocity);
  lastMetTime = TIME;
  metBlink = 1;
  metPos = 0;
}

// [audio thread] Once per block, paused or not: the sounding click ends half a beat after it began.
// A tap that made no click (too soon after the clock started or after another click) still sets
// the time, but only a key that was struck is released.
void LooperEffect::metronomeNoteOffIfDue() {
  if (lastMetTime == 0) return;
  if (!(static_cast<double>(TIME - lastMetTime) > beatLengthInSamples() / 2.0)) return;
  if (metNoteSounding) sendMidiEvent(0x90 | metNoteChannel, metNoteNumber, 0, 0);
  metNoteSounding = 0;
  lastMetTime = 0;
  metBlink = 0;
}
