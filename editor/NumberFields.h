// The editor's number fields: which number a field shows for a stored parameter value, and which
// value a number typed into it sends. A sent value falls in the middle of the typed number's step,
// so that the field shows the same number again once the looper has stored it.
#pragma once

#include <cstdint>

// True for the fields that show a whole number (tags 0 and 21 to 32).
bool isCountField(int32_t tag);
// The whole number a count field shows for the stored value v.
int32_t countShown(int32_t tag, float storedValue);
// The value a field (count fields and 1, the tempo) sends for the typed number x. Not limited to
// 0..1: the looper decides what it takes.
float valueForTyped(int32_t tag, double typed);
