// Number-to-text helpers for parameter displays, and bounded text copies. Plain C++, below every
// other layer.
#pragma once

#include <cstddef>
#include <cstdint>

// Copies at most maxLength characters of source and a terminator into dest (dest holds maxLength + 1).
void copyText(char* dest, const char* source, size_t maxLength);

// "-oo" for a level of 0 or less, else float2string of 20·log10(level).
void dB2string(float level, char* text, int32_t maxLength);
// value in 8 characters: sign, integer digits, a point and as many truncated decimals as fit;
// "Huge!" when the integer part does not fit.
void float2string(float value, char* text, int32_t maxLength);
// value right-aligned in 7 characters ("%7d"); "Huge!" from 100000000 up.
void long2string(int32_t value, char* text, int32_t maxLength);

