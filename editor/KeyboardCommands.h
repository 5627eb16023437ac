// The computer keyboard as a foot switch: while the editor has the focus, a few keys play the
// transport. Only the character counts (Shift or Ctrl change nothing; upper and lower case act
// alike).
#pragma once

#include <cstdint>

struct KeyCommand {
  int32_t index = -1;          // the parameter or command written; -1: the key has no command
  float value = 0.0f;          // the value written (unless it toggles)
  bool togglesPause = false;   // "Pause": 1 less its current value
};

// [any thread] The command of a key's character; each format's controls carry it out in their
// own way (LooperControls::key).
KeyCommand keyCommandFor(int32_t character);
