// What every test program over the golden cases shares: the table as GoogleTest parameters and
// their names, and a case's render folder and tapir-host command line.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "GoldenCases.h"

namespace golden {

// GoogleTest names a failing case by this, not by its bytes.
void PrintTo(const GoldenCase& c, std::ostream* out);

// tests/golden in the source tree: cases.txt, expected/.
const std::filesystem::path& goldenDir();

// The cases of cases.txt; a table that cannot be read fails the program and gives no case.
std::vector<GoldenCase> goldenCases();

// A case's test name: its name with '-' as '_', which GoogleTest names cannot hold. The ctest
// tests of each case (tapir_golden_case_tests) name the cases the same way.
std::string testNameOf(const ::testing::TestParamInfo<GoldenCase>& row);

// Empties `folder`, makes out/ in it (the demo saves its loop there) and writes the case's input
// as in.wav.
void prepareRenderFolder(const GoldenCase& c, const std::filesystem::path& folder);

// What follows the plug-in on tapir-host render's command line for the case: in.wav to out.wav,
// the case's script, rate and block, the log, and the case's own options.
std::vector<std::string> renderArguments(const GoldenCase& c);

// Renders the case with the tapir-host program `host` through `plugin` (a library or a bundle)
// into a fresh `folder`. Empty on success; else the command and tapir-host's errors.
std::string renderWithHost(const GoldenCase& c, const std::filesystem::path& folder,
                           const std::filesystem::path& host, const std::filesystem::path& plugin);

}  // namespace golden
