#include "plugin/VstMidiList.h"

const VstMidiEvent* midiEventAt(const VstEvents* list, int32_t position) {
  // The list is longer than its declared two entries: index through a pointer, not the array.
  VstEvent* const* entries = list->events;
  const VstEvent* event = entries[position];
  if (!event || event->type != kVstMidiType) return nullptr;
  if (event->byteSize < kMidiEventByteSize) return nullptr;
  return reinterpret_cast<const VstMidiEvent*>(event);
}
