// The LV2 plug-in's ports. Their indexes line up with the looper's parameter indexes wherever
// there is one, so that a script or a host can name a control the same way in both formats:
// 0..35 the parameters (control inputs), 37..43 the status read-outs (control outputs), 44 the tap
// command. The rest fill the gaps and follow.
//
// Each parameter's port carries the units a musician reads (beats, BPM, %, seconds, a choice),
// mapped linearly onto the looper's value v (0..1): v = (port − minimum) / (maximum − minimum). The
// Turtle that hosts read is generated from the parameter table, so the ranges it declares are the
// mapping.
#pragma once

#include <cstdint>

#include "engine/ParameterIds.h"
#include "processor/ParameterTable.h"

namespace lv2port {

constexpr uint32_t kAtomIn = 36;     // MIDI in, the host's time:Position, patch:Set for loop files
constexpr uint32_t kFirstReadOut = kStatusRecordLight;  // 37 .. 43
constexpr uint32_t kTap = kTapCommand;                  // 44
constexpr uint32_t kAtomOut = 45;    // MIDI out (the metronome's notes), patch:Set notices
constexpr uint32_t kAudioInLeft = 46;
constexpr uint32_t kAudioInRight = 47;
constexpr uint32_t kAudioOutLeft = 48;
constexpr uint32_t kAudioOutRight = 49;
constexpr uint32_t kAudioOutClick = 50;  // the metronome's sample alone
constexpr uint32_t kBeatsOut = 51;       // beats per loop, as the looper has them now
constexpr uint32_t kTempoOut = 52;       // the looper's tempo now, BPM
constexpr uint32_t kProgram = 53;        // the looper's program (0..4): a write selects it
constexpr uint32_t kNumPorts = 54;

// The parameter ports are described in the parameter table (processor/ParameterTable.h).
using PortKind = ::PortKind;
using ScalePoint = ::ScalePoint;
using ParameterPort = ::PortDescription;

// The 36 parameter ports, by parameter index.
const ParameterPort& parameterPort(int32_t index);

struct OutputPort {
  uint32_t index;
  const char* name;
  PortDescription port;
};

// The control outputs: the read-outs and the looper's beats and tempo.
constexpr int32_t kNumOutputPorts = 9;
OutputPort outputPort(int32_t n);

}  // namespace lv2port
