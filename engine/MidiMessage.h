// One short MIDI message, as the looper receives and sends it: status and two data bytes, and its
// place in the block (samples from the block's start).
#pragma once

#include <cstdint>

struct MidiMessage {
  int32_t offset = 0;
  uint8_t status = 0;
  uint8_t data1 = 0;
  uint8_t data2 = 0;
};
