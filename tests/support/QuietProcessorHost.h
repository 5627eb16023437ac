// A host for processor tests that asks nothing of the looper: no time line, no MIDI out, and every
// report dropped. It sends blocks of at most Block frames.
#pragma once

#include <cstdint>

#include "processor/ProcessorHost.h"

template <int32_t Block>
class QuietProcessorHost : public ProcessorHost {
 public:
  static constexpr int32_t kBlock = Block;
  const TimeLine* hostTimeLine() override { return nullptr; }
  void publishTimeLine(const TimeLine&) override {}
  void sendMidi(const MidiMessage&) override {}
  void automate(int32_t, float) override {}
  void parameterChanged(int32_t, float) override {}
  int32_t maximumBlockSize() override { return kBlock; }
};
