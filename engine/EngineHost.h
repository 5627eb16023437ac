// Everything the engine asks of the world around it. The engine calls these on the thread that owns
// it at that moment (the audio thread while audio runs), inside the operation that causes them.
#pragma once

#include <cstdint>

#include "engine/MidiMessage.h"
#include "engine/TimeLine.h"

class EngineHost {
 public:
  virtual ~EngineHost() = default;

  // The host's time line at this moment, or null when the host gives none. The record stays valid
  // until the next call.
  virtual const TimeLine* hostTimeLine() = 0;
  // The looper's own time line, for a host that follows its tempo.
  virtual void publishTimeLine(const TimeLine& line) = 0;
  // A MIDI message out (the metronome's notes).
  virtual void sendMidi(const MidiMessage& message) = 0;

  // The engine stored a parameter value of its own accord, without a write: keep the same value
  // where parameter values are read, and tell no one.
  virtual void parameterStored(int32_t index, float value) = 0;
  // The engine wrote a parameter itself (a press, a tempo it worked out) and has already acted on
  // it: store it as a write stores it, and show it.
  virtual void parameterWritten(int32_t index, float value) = 0;
  // Tell the host that a parameter moved, so that it can record the change.
  virtual void automate(int32_t index, float value) = 0;
};
