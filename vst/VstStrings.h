// Bounded text copies into host buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "text/TextFormat.h"

// Copies at most maxLength characters of source and a terminator into dest (dest holds maxLength + 1).
inline void vstStringCopy(char* dest, const char* source, size_t maxLength) { copyText(dest, source, maxLength); }

// Runs a text getter (bool getter(char* scratch)) into a scratch buffer of our own, then copies at
// most maxLength characters and a terminator into the host's buffer. Answers 1 when the getter did.
template <typename Getter>
intptr_t copyTextToHost(void* hostBuffer, int32_t maxLength, Getter getter) {
  if (!hostBuffer) return 0;
  char scratch[512] = {};
  bool answered = getter(scratch);
  scratch[sizeof(scratch) - 1] = '\0';
  vstStringCopy(static_cast<char*>(hostBuffer), scratch, static_cast<size_t>(maxLength));
  return answered ? 1 : 0;
}
