/*
 * Reads atoms without trusting their sizes: every stated size is checked against the bytes left in
 * its container, and a walk stops at the first atom that runs past.
 */
#include "lv2/BoundedAtoms.h"

namespace boundedatom {

bool fitsIn(const LV2_Atom* atom, size_t room) {
  // Room is checked to hold the header before it is subtracted, so the subtraction cannot wrap.
  return atom && room >= sizeof(LV2_Atom) && atom->size <= room - sizeof(LV2_Atom);
}

const LV2_Atom_Object* asObject(const LV2_Atom* atom, LV2_URID objectType, LV2_URID blankType) {
  if (!atom || (atom->type != objectType && atom->type != blankType)) return nullptr;
  if (!hasBody(atom, sizeof(LV2_Atom_Object_Body))) return nullptr;
  return reinterpret_cast<const LV2_Atom_Object*>(atom);
}

size_t stepWithin(size_t unpadded, size_t room) {
  // Rounds up to a multiple of 8, so 13 becomes 16; a step that reaches room leaves nothing to
  // read and gives 0.
  const size_t padded = (unpadded + 7u) & ~static_cast<size_t>(7u);  // 8-byte boundaries
  return padded < room ? padded : 0;
}

void objectGet(const LV2_Atom_Object& object, std::initializer_list<Wanted> wanted) {
  for (const Wanted& w : wanted) *w.value = nullptr;
  if (object.atom.size < sizeof(LV2_Atom_Object_Body)) return;
  const auto* at = reinterpret_cast<const uint8_t*>(&object + 1);
  size_t room = object.atom.size - sizeof(LV2_Atom_Object_Body);
  const size_t keyAndContext = sizeof(LV2_Atom_Property_Body) - sizeof(LV2_Atom);
  while (room >= sizeof(LV2_Atom_Property_Body)) {
    const auto* property = reinterpret_cast<const LV2_Atom_Property_Body*>(at);
    // The value follows the property's key and context, so it gets the room left after them.
    if (!fitsIn(&property->value, room - keyAndContext)) return;
    for (const Wanted& w : wanted)
      if (w.key == property->key && !*w.value) *w.value = &property->value;
    const size_t step = stepWithin(sizeof(LV2_Atom_Property_Body) + property->value.size, room);
    if (step == 0) return;
    at += step;
    room -= step;
  }
}

}  // namespace boundedatom
