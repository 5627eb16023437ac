/*
 * Turns numbers into the short, fixed-width texts of parameter displays, and copies text with a
 * hard bound. float2string builds its text in a local buffer, then copies it out with copyText, so
 * that every text written out is cut to the caller's maxLength. dB2string converts a level to
 * decibels first. Each formatter falls back to "Huge!" when the value does not fit its width.
 */
#include "text/TextFormat.h"

#include <cmath>
#include <cstdio>
#include <cstring>

void copyText(char* dest, const char* source, size_t maxLength) {
  if (!dest) return;
  size_t n = 0;
  // A null source still yields an empty, terminated text. dest must hold maxLength + 1 bytes,
  // because the terminator lands at dest[n], with n up to maxLength.
  if (source) {
    while (n < maxLength && source[n] != '\0') ++n;
    std::memcpy(dest, source, n);
  }
  dest[n] = '\0';
}

void dB2string(float level, char* text, int32_t maxLength) {
  if (level <= 0.0f) {
    copyText(text, "-oo", static_cast<size_t>(maxLength));
    return;
  }
  // Example: a level of 10 gives 20 dB, shown as "20.00000".
  float2string(static_cast<float>(20.0 * std::log10(level)), text, maxLength);
}

void float2string(float value, char* text, int32_t maxLength) {
  constexpr int kWidth = 8;
  double magnitude = std::fabs(static_cast<double>(value));
  // Non-finite values, and any value with eight or more integer digits, stop here, before the cast
  // to long long.
  if (!std::isfinite(value) || magnitude >= 1e7) {
    copyText(text, "Huge!", static_cast<size_t>(maxLength));
    return;
  }
  char out[32];
  int length = 0;
  if (value < 0) out[length++] = '-';
  auto whole = static_cast<long long>(magnitude);
  length += std::snprintf(out + length, sizeof(out) - static_cast<size_t>(length), "%lld", whole);
  if (length >= kWidth) {  // a sign and seven digits leave no room for the point
    copyText(text, "Huge!", static_cast<size_t>(maxLength));
    return;
  }
  out[length++] = '.';
  double fraction = magnitude - static_cast<double>(whole);
  // Decimals are truncated, not rounded. Example: -12.5 becomes "-12", then ".", then four digits,
  // giving "-12.5000". A 7-digit positive value ends with its bare point, such as "9999999.".
  while (length < kWidth) {
    fraction *= 10.0;
    int digit = static_cast<int>(fraction);
    if (digit > 9) digit = 9;
    out[length++] = static_cast<char>('0' + digit);
    fraction -= digit;
  }
  out[length] = '\0';
  copyText(text, out, static_cast<size_t>(maxLength));
}

void long2string(int32_t value, char* text, int32_t maxLength) {
  if (value >= 100000000) {
    copyText(text, "Huge!", static_cast<size_t>(maxLength));
    return;
  }
  char out[16];
  // Pads to 7 characters: 42 becomes "     42". Values of eight digits print all eight.
  std::snprintf(out, sizeof(out), "%7d", static_cast<int>(value));
  copyText(text, out, static_cast<size_t>(maxLength));
}
