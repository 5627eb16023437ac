// What a test's host keeps of the plug-in's calls to it, whichever side of the plug-in it stands
// on (the VST 2 callback, or the engine's own host interface).
#pragma once

#include <cstdint>

namespace host_records {

struct Automation {
  int32_t index;
  float value;
};

struct Midi {
  uint8_t status, data1, data2, data3;
  int32_t deltaFrames;
  uint32_t atBlock;  // number of blocks processed when it was sent
};

}  // namespace host_records
