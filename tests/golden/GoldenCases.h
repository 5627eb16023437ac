// The golden render cases: the table in tests/golden/cases.txt and the inputs the cases play.
// Anything that renders the looper (tapir-host, or code that drives the engine itself) reads the
// same table and the same inputs, so all renderers are checked against the same expectations.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace golden {

// One row of the table: `name script input rate block [options...]`.
struct GoldenCase {
  std::string name;
  std::string script;  // relative to the source tree's root
  std::string input;   // "demo", or "synth:SECONDS": see writeInput
  uint32_t rate = 0;
  uint32_t block = 0;
  std::vector<std::string> options;  // further tapir-host render options, e.g. --midi-deltas

  bool watches() const;  // whether the options ask for --watch read-outs
};

// Reads the table; a malformed row throws std::runtime_error naming the file and line.
std::vector<GoldenCase> readCaseTable(const std::filesystem::path& table);

// Writes the case's input as 16-bit stereo at the case's rate. "synth:SECONDS" is made here with
// integer arithmetic only (the same bytes on every machine and compiler); "demo" runs the demo's
// input generator `demoGenerator` (44100 Hz only). Throws std::runtime_error on failure.
void writeInput(const GoldenCase& c, const std::filesystem::path& out, const std::filesystem::path& demoGenerator);

// The synthesised input: a plucked melody on the left, a bass line and noise hits on the right,
// changing every quarter second so that a loop played back differs from the live input.
std::vector<int16_t> synthInterleaved(uint32_t rate, uint32_t frames);

}  // namespace golden
