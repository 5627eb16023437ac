// tapir-soak: the material of the soak render and the check of what came out of it.
#pragma once

#include <cstdint>
#include <string>

constexpr int kSoakPrograms = 5;

// Writes a mono 16-bit input of `seconds` and a script for tapir-host render, both from `seed`.
int generateSoak(uint32_t seed, double seconds, uint32_t rate, const std::string& inputPath,
                 const std::string& scriptPath, const std::string& loopPath);

// Checks a rendered 32-bit float WAV (every sample finite, none beyond `bound`) and the host's
// log of the read-outs 37..43 after every block. Prints what it found; 0 when all is well.
int checkSoak(const std::string& outputPath, const std::string& logPath, double bound);
