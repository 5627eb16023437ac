// A point on a time line, as the looper publishes its own (when it is the tempo master) or reads
// the host's (when it follows). Plain numbers; a plug-in format translates it to its own record.
#pragma once

#include <cstdint>

struct TimeLine {
  // What the record holds; the rest is left at zero.
  enum Flags : uint32_t {
    kPlaying = 1u << 0,      // the transport runs
    kTempoValid = 1u << 1,   // `tempo` holds
    kBeatPosValid = 1u << 2, // `beatPosition` holds
    kBarsValid = 1u << 3,    // the bar and time signature fields hold
  };

  double samplePosition = 0.0;  // samples since the start of the time line
  double sampleRate = 0.0;
  double beatPosition = 0.0;    // quarter notes since the start of the time line
  double tempo = 0.0;           // beats per minute
  int32_t timeSigNumerator = 0;
  int32_t timeSigDenominator = 0;
  uint32_t flags = 0;
};
