// Checking a finished render against its case's expectation, for any renderer of the cases: the
// render folder holds in.wav, out.wav, the loops the script saved and log.txt.
#pragma once

#include <filesystem>
#include <string>

#include "Fingerprint.h"
#include "GoldenCases.h"

namespace golden {

inline const std::string kLogName = "log.txt";

// A whole file as bytes (empty when it cannot be read).
std::string readText(const std::filesystem::path& path);

// The output and every WAV the render saved (not the input), and the log in groups of
// `linesPerHash` lines (0: as many as its length calls for).
Fingerprint fingerprintRender(const std::filesystem::path& folder, size_t linesPerHash);

// Compares the render in `folder` with `expectedDir`/CASE.txt. A render that matches moves to
// `lastPass` (a failing one stays where it is, to be looked at), and the result is empty; else it
// is a report of where the render first differs. With `update`, writes the expectation instead.
std::string checkRender(const GoldenCase& c, const std::filesystem::path& folder,
                        const std::filesystem::path& expectedDir, const std::filesystem::path& lastPass, bool update);

}  // namespace golden
