/*
 * Reads the case table into GoldenCase rows and writes each case's input WAV, either by running
 * the demo's generator or by synthesising 16-bit stereo with integer arithmetic. readCaseTable
 * checks each row's shape, counts and input kind as it reads them, while the seconds of a synth
 * input are only parsed and bounded when writeInput runs.
 */
#include "GoldenCases.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "../support/TestWav.h"

namespace golden {

namespace fs = std::filesystem;

// Only an option exactly equal to --watch counts; a longer word that merely begins with it does
// not.
bool GoldenCase::watches() const {
  for (const auto& option : options)
    if (option == "--watch") return true;
  return false;
}

namespace {

// Words come from a stream split on whitespace, so *end must reach the terminator; zero and
// anything above a million are refused as well, so rate and block always lie in 1..1000000.
uint32_t parseCount(const std::string& word, const std::string& where) {
  char* end = nullptr;
  unsigned long value = std::strtoul(word.c_str(), &end, 10);
  if (word.empty() || *end != '\0' || value == 0 || value > 1000000)
    throw std::runtime_error(where + ": \"" + word + "\" is not a positive whole number");
  return static_cast<uint32_t>(value);
}

}  // namespace

std::vector<GoldenCase> readCaseTable(const fs::path& table) {
  std::ifstream in(table);
  if (!in) throw std::runtime_error("cannot read " + table.string());
  std::vector<GoldenCase> cases;
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    // A '#' anywhere starts a comment; a line with nothing before it yields no name and is skipped
    // below.
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    GoldenCase c;
    std::string rate, block;
    if (!(words >> c.name)) continue;
    std::string where = table.string() + ":" + std::to_string(lineNumber);
    if (!(words >> c.script >> c.input >> rate >> block))
      throw std::runtime_error(where + ": expected name, script, input, rate, block");
    c.rate = parseCount(rate, where);
    c.block = parseCount(block, where);
    // Only the synth: prefix is checked here; its seconds are parsed and bounded by writeInput.
    if (c.input != "demo" && c.input.rfind("synth:", 0) != 0)
      throw std::runtime_error(where + ": input must be demo or synth:SECONDS");
    for (std::string option; words >> option;) c.options.push_back(option);
    // A repeated name throws at the later of the two rows, found by a linear search over the rows
    // read so far.
    for (const auto& other : cases)
      if (other.name == c.name) throw std::runtime_error(where + ": case " + c.name + " appears twice");
    cases.push_back(c);
  }
  return cases;
}

std::vector<int16_t> synthInterleaved(uint32_t rate, uint32_t frames) {
  static const uint32_t kMelodyHz[8] = {220, 262, 294, 330, 392, 440, 494, 523};
  static const uint32_t kBassHz[4] = {55, 65, 73, 82};
  std::vector<int16_t> samples(2 * static_cast<size_t>(frames));
  uint32_t noteLength = rate / 4;
  uint32_t random = 0x2545F491u, noise = 0x9E3779B9u;
  uint32_t melodyPhase = 0, bassPhase = 0, melodyStep = 0, bassStep = 0;
  // The phase increment per frame for a 32-bit phase that wraps hz times a second: 440 Hz at 44100
  // gives 440 * 2^32 / 44100 = 42852281.
  auto step = [rate](uint32_t hz) { return static_cast<uint32_t>((static_cast<uint64_t>(hz) << 32) / rate); };
  // A triangle of the phase's top 16 bits, -32768..32767.
  auto triangle = [](uint32_t phase) {
    int32_t x = static_cast<int32_t>(phase >> 15);  // 0..131071
    // Rises over the first half of the phase and falls over the second: x = 65535 gives 32767, x =
    // 131071 gives -32768.
    return (x < 65536 ? x : 131071 - x) - 32768;
  };
  for (uint32_t i = 0; i < frames; ++i) {
    uint32_t inNote = i % noteLength;
    // Each note lasts rate/4 frames (11025 at 44100). At its first frame the generator steps, its
    // top 3 bits pick one of the 8 melody pitches and, on every fourth note, bits 16 and 17 pick
    // one of the 4 bass pitches.
    if (inNote == 0) {
      random = random * 1664525u + 1013904223u;
      melodyStep = step(kMelodyHz[random >> 29]);
      if ((i / noteLength) % 4 == 0) bassStep = step(kBassHz[(random >> 16) & 3]);
    }
    int32_t decay = static_cast<int32_t>(noteLength - inNote);  // a pluck: falls to 0 over the note
    int32_t melody = static_cast<int32_t>(static_cast<int64_t>(triangle(melodyPhase)) * decay / noteLength / 3);
    int32_t bass = triangle(bassPhase) / 5;
    noise = noise * 1103515245u + 12345u;
    // Noise hits sound on even-numbered notes only, fading over the note as the melody does.
    int32_t hit =
        (i / noteLength) % 2 == 0
            ? static_cast<int32_t>(static_cast<int64_t>(static_cast<int16_t>(noise >> 16)) * decay / noteLength / 6)
            : 0;
    // Peaks stay inside int16: the left side reaches about 32767/3 = 10922 plus half of the bass's
    // 6553, the right side 6553 plus about 32767/6 = 5461.
    samples[2 * static_cast<size_t>(i)] = static_cast<int16_t>(melody + bass / 2);
    samples[2 * static_cast<size_t>(i) + 1] = static_cast<int16_t>(bass + hit);
    melodyPhase += melodyStep;
    bassPhase += bassStep;
  }
  return samples;
}

void writeInput(const GoldenCase& c, const fs::path& out, const fs::path& demoGenerator) {
  if (c.input == "demo") {
    if (c.rate != 44100) throw std::runtime_error("case " + c.name + ": the demo input exists at 44100 Hz only");
    std::string command = "'" + demoGenerator.string() + "' '" + out.string() + "'";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("the demo input generator failed: " + command);
    return;
  }
  // Skips the 6 characters of "synth:"; atof gives 0 for text it cannot read, which the range
  // check rejects. The frame count is truncated: synth:2.5 at 48000 Hz gives 120000 frames.
  double seconds = std::atof(c.input.c_str() + 6);
  if (!(seconds > 0 && seconds <= 120)) throw std::runtime_error("case " + c.name + ": bad input length " + c.input);
  if (!testwav::writeWav16(out, synthInterleaved(c.rate, static_cast<uint32_t>(seconds * c.rate)), 2, c.rate))
    throw std::runtime_error("cannot write " + out.string());
}

}  // namespace golden
