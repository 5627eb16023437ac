// What a plug-in format (or an app) gives the processor: the host's time line and MIDI out, and the
// places where parameter changes are reported.
#pragma once

#include <cstdint>

#include "engine/MidiMessage.h"
#include "engine/TimeLine.h"

class ProcessorHost {
 public:
  virtual ~ProcessorHost() = default;

  // [engine owner] The host's time line now, or null. Valid
  // until the next call.
  virtual const TimeLine* hostTimeLine() = 0;
  // [engine owner] The looper's own time line, for hosts that follow its tempo.
  virtual void publishTimeLine(const TimeLine& line) = 0;
  // [engine owner] A MIDI message out, at the start of the current block.
  virtual void sendMidi(const MidiMessage& message) = 0;
  // [any thread] Tell the host that parameter `index` moved to `value` (automation recording).
  virtual void automate(int32_t index, float value) = 0;
  // [any thread] Parameter `index` was written with `value`: show it (an editor).
  // Called for every write, whoever made it, after the write has been stored.
  virtual void parameterChanged(int32_t index, float value) = 0;
  // [any thread] The largest block the host will send (a hint; 0 when unknown).
  virtual int32_t maximumBlockSize() = 0;
};
