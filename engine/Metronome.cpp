// The metronome: a MIDI note-on at each beat boundary, its note-off half a beat later, and the
// light that follows them. The beat sample itself is played by the audio pass (Metronome.h).
#include <cmath>

#include "engine/BlockSettings.h"
#include "engine/LooperEngine.h"

// A note-on (a velocity of 0 ends the note) to the host, at the start of the block.
void LooperEngine::sendNote(int32_t channel, int32_t note, int32_t velocity) {
  MidiMessage message;
  message.status = static_cast<uint8_t>((0x90 | channel) & 0xFF);
  message.data1 = static_cast<uint8_t>(note & 0xFF);
  message.data2 = static_cast<uint8_t>(velocity & 0xFF);
  host.sendMidi(message);
}

// The note-on of a click (a beat's or a tap's). Its note-off goes to this very key, whatever the
// parameters say by then.
void LooperEngine::sendClickNoteOn(int32_t channel, int32_t note, int32_t velocity) {
  sendNote(channel, note, velocity);
  metNoteChannel = channel;
  metNoteNumber = note;
  metNoteSounding = 1;
}

// The click at a beat boundary. Quiet while a tap sequence is being collected (the
// taps click instead) and when the previous click is less than a sixth of a second old.
void LooperEngine::metronomeClick(const BlockSettings& s) {
  if (tapCount != 0 && tapCount < s.minimumTaps) return;
  if (!(static_cast<double>(TIME - lastMetTime) > sampleRate / 6.0)) return;
  sendClickNoteOn(s.midiChannel, s.clickNote, s.clickVelocity);
  lastMetTime = TIME;
  metBlink = 1;
  metPos = 0;
}

// Once per block, paused or not: the sounding click ends half a beat after it began. A tap that
// made no click (too soon after the clock started or after another click) still sets the time, but
// only a key that was struck is released.
void LooperEngine::metronomeNoteOffIfDue() {
  if (lastMetTime == 0) return;
  if (!(static_cast<double>(TIME - lastMetTime) > halfBeatLength)) return;
  if (metNoteSounding) sendNote(metNoteChannel, metNoteNumber, 0);
  metNoteSounding = 0;
  lastMetTime = 0;
  metBlink = 0;
}
