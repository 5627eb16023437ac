// Whether the tests run as a 32-bit Windows program under wine on a 64-bit Linux machine. That runs
// under qemu's user-mode emulator, which does floating point in software (a hundred times slower or
// more) and crashes as soon as a third thread starts. Tests that walk long tables of cases walk a
// sample of them there; the whole table runs on Linux and on Windows itself.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#endif

inline bool runsUnderEmulatedWine() {
#if defined(_WIN32)
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return sizeof(void*) == 4 && ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
  return false;
#endif
}

// The step through a table of lengths that covers every residue of a pattern: 1, or 16 under the
// emulator (a length that is a multiple of 16 from the table's start, such as the half-frame case
// 80 frames into the 160-frame pattern, stays in).
inline unsigned residueStep() { return runsUnderEmulatedWine() ? 16u : 1u; }
