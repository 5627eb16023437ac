/*
 * Maps a key's character to the transport write it stands for. Upper and lower case of a letter
 * match alike, and every other character returns the default command, whose index is -1.
 */
#include "editor/KeyboardCommands.h"

#include "engine/ParameterIds.h"

KeyCommand keyCommandFor(int32_t character) {
  switch (character) {
    case ' ':
    case 'T':
    case 't': return {kTapCommand, 1.0f, false};
    case 'E':
    case 'e': return {kReset, 1.0f, false};
    case 'P':
    case 'p':
    case 'Q':
    case 'q': return {kPlay, 1.0f, false};  // a press alone, no release after it
    case 'R':
    case 'r': return {kRecord, 1.0f, false};
    case 'W':
    case 'w': return {kPause, 0.0f, true};
    default: return {};
  }
}
