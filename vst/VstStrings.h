// Number-to-text helpers for parameter displays, and bounded text copies into host buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Copies at most maxLength characters of source and a terminator into dest (dest holds maxLength + 1).
void vstStringCopy(char* dest, const char* source, size_t maxLength);

// "-oo" for a level of 0 or less, else float2string of 20·log10(level).
void dB2string(float level, char* text, int32_t maxLength);
// value in 8 characters: sign, integer digits, a point and as many truncated decimals as fit;
// "Huge!" when the integer part does not fit.
void float2string(float value, char* text, int32_t maxLength);
// value right-aligned in 7 characters ("%7d"); "Huge!" from 100000000 up.
void long2string(int32_t value, char* text, int32_t maxLength);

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
