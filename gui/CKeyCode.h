// A key as the toolkit's views receive it: the character typed, or a key without one (virt), and
// the modifier keys held. The window system's layer and the editor's host shells translate their
// own key records into this.
#pragma once

#include <cstdint>

struct CKeyCode {
  int32_t character = 0;  // the character typed; 0 for a key without one
  uint8_t virt = 0;       // CVirtualKey, or 0 for a plain character
  uint8_t modifier = 0;   // CKeyModifier bits
};

// Keys without a character (numbered as in the VST 2 key record, so that its shell copies them).
enum CVirtualKey : uint8_t {
  kKeyBack = 1,
  kKeyTab = 2,
  kKeyReturn = 4,
  kKeyEscape = 6,
  kKeySpace = 7,
  kKeyHome = 10,
  kKeyLeft = 11,
  kKeyUp = 12,
  kKeyRight = 13,
  kKeyDown = 14,
  kKeyEnter = 19,
  kKeyDelete = 22,
};

enum CKeyModifier : uint8_t {
  kModifierShift = 1 << 0,
  kModifierAlternate = 1 << 1,
  kModifierCommand = 1 << 2,
  kModifierControl = 1 << 3,
};
