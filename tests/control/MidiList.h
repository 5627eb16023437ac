// Builds VstEvents lists the way hosts hand them over: a heap block sized for exactly the events
// it carries, so that a read past the list is a read past the allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "vst/VstAbi.h"

struct MidiBytes {
  uint8_t status, data1, data2;
};

class MidiList {
 public:
  MidiList() = default;
  MidiList(std::initializer_list<MidiBytes> messages) {
    for (const MidiBytes& m : messages) add(m);
  }
  MidiList(const MidiList&) = delete;
  MidiList& operator=(const MidiList&) = delete;
  ~MidiList() { std::free(list); }

  MidiList& add(MidiBytes m) {
    VstMidiEvent e{};
    e.type = kVstMidiType;
    e.byteSize = kVstMidiEventByteSize;
    e.midiData[0] = static_cast<char>(m.status);
    e.midiData[1] = static_cast<char>(m.data1);
    e.midiData[2] = static_cast<char>(m.data2);
    events.push_back(e);
    return *this;
  }
  // The most recently added event, to spoil it on purpose.
  VstMidiEvent& last() { return events.back(); }

  // The list as a host passes it; entries of `nullEntries` positions are null pointers.
  VstEvents* get(std::initializer_list<int> nullEntries = {}) {
    std::free(list);
    const size_t count = events.size();
    const size_t bytes = offsetof(VstEvents, events) + (count ? count : 1) * sizeof(VstEvent*);
    list = static_cast<VstEvents*>(std::calloc(1, bytes));
    list->numEvents = static_cast<int32_t>(count);
    VstEvent** entries = list->events;  // longer than declared: no array indexing
    for (size_t i = 0; i < count; ++i) entries[i] = reinterpret_cast<VstEvent*>(&events[i]);
    for (int i : nullEntries) entries[i] = nullptr;
    return list;
  }

 private:
  std::vector<VstMidiEvent> events;
  VstEvents* list = nullptr;
};

// The value of a note/controller number parameter that selects number n.
inline float midiNumberValue(int n) { return (static_cast<float>(n) - 0.5f) / 127.0f; }
