// The loop as a host's session keeps it: a WAV file beside the session's state, written in 32-bit
// float so that it comes back bit for bit (louder than full scale too, where overdubs piled up).
// Sessions saved before kept it in 16-bit PCM; those files still load. The user's own "Save loop"
// stays 16-bit (LooperProcessor::saveLoop).
#pragma once

#include <cstddef>

class LooperProcessor;

namespace sessionloop {

// [not audio], also while run() goes on: writes the loop and its pending take, as they stand at one moment, to `path`.
// Null when written; else why not.
const char* save(LooperProcessor& processor, const char* path);

// The path a state value holds: its text up to the first zero within the `size` bytes the host
// states, never reading past that zero (a host may state more bytes than it holds). Null when no
// zero ends it within them, or when it is empty.
const char* pathOf(const void* value, size_t size);

}  // namespace sessionloop
