// Reading atoms that come from a host or a UI, neither of which we can trust: every size an atom
// states is held to the container it sits in (an event to its sequence, a property to its object,
// a value to its type's body), and whatever runs past its container is not read at all.
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace boundedatom {

// True when `atom`, header and stated body, lies within the `room` bytes that start at it.
bool fitsIn(const LV2_Atom* atom, size_t room);

// True when the atom's body is at least `bytes` long (a number, a URID, an object's header).
inline bool hasBody(const LV2_Atom* atom, size_t bytes) { return atom && atom->size >= bytes; }

// The events of a sequence in order, each one whole within the sequence's stated size; the walk
// ends at the first event that runs past it. [any thread]
// The padded step from one event or property to the next, when another can start within `room`
// bytes from here; 0 when none can.
size_t stepWithin(size_t unpadded, size_t room);

template <class Visit>
void forEachEvent(const LV2_Atom_Sequence& sequence, Visit visit) {
  if (sequence.atom.size < sizeof(LV2_Atom_Sequence_Body)) return;
  const auto* at = reinterpret_cast<const uint8_t*>(&sequence + 1);
  size_t room = sequence.atom.size - sizeof(LV2_Atom_Sequence_Body);
  while (room >= sizeof(LV2_Atom_Event)) {
    const auto* event = reinterpret_cast<const LV2_Atom_Event*>(at);
    if (!fitsIn(&event->body, room - sizeof event->time)) return;
    visit(*event);
    const size_t step = stepWithin(sizeof event->time + sizeof(LV2_Atom) + event->body.size, room);
    if (step == 0) return;
    at += step;
    room -= step;
  }
}

// The object's body, when the atom is an object or blank of at least its header. [any thread]
const LV2_Atom_Object* asObject(const LV2_Atom* atom, LV2_URID objectType, LV2_URID blankType);

// What lv2_atom_object_get does, reading only properties that lie whole within the object (the
// object itself already bounded by its container): each wanted key's value, or null. [any thread]
struct Wanted {
  LV2_URID key;
  const LV2_Atom** value;
};
void objectGet(const LV2_Atom_Object& object, std::initializer_list<Wanted> wanted);

}  // namespace boundedatom
