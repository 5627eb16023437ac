// Reading a host's VST event list: which entries are complete MIDI events.
#pragma once

#include <cstdint>

#include "vst/VstAbi.h"

// A MIDI event's byteSize: the record less its type and byteSize fields.
constexpr int32_t kMidiEventByteSize = kVstMidiEventByteSize;

// A list claiming more events than this is malformed and skipped as a whole: no host sends that
// many in one block, and a wild count must not send us reading far past the list.
constexpr int32_t kMaxEventsPerList = 1 << 16;

// The event at `position` of a list, when it is a complete MIDI event; else null.
const VstMidiEvent* midiEventAt(const VstEvents* list, int32_t position);
