// The golden render cases played through the LV2 bundle by tapir-host: the output and every loop
// the script saved must be the very bytes the VST 2 library gives (the expectations of
// tests/golden). The logs differ by format (an LV2 plug-in sends no automation and publishes no
// tempo), so they are not compared here.
//
// Where the formats differ on purpose: MIDI inside a block (--midi-deltas). The VST 2 effect acts
// on a block's MIDI at the block's start; the LV2 plug-in cuts its block at each event, so it hears
// the MIDI at its own sample, as the VST 2 effect does when the host cuts the blocks there. Those
// cases must give the bytes of the case with the same script and rate without --midi-deltas.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "GoldenCheck.h"

namespace golden {

void PrintTo(const GoldenCase& c, std::ostream* out) { *out << c.name; }

namespace {

namespace fs = std::filesystem;

const fs::path kGoldenDir = fs::path(TAPIR_SOURCE_DIR) / "tests" / "golden";

std::vector<GoldenCase> allCases() {
  try {
    return readCaseTable(kGoldenDir / "cases.txt");
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
    return {};
  }
}

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

std::string renderThroughBundle(const GoldenCase& c, const fs::path& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder / "out");
  writeInput(c, folder / "in.wav", TAPIR_DEMO_INPUT_PATH);
  std::string command = "cd " + quoted(folder) + " && " + quoted(TAPIR_HOST_PATH) + " render " +
                        quoted(TAPIR_LV2_BUNDLE) + " --in in.wav --out out.wav --script " +
                        quoted(fs::path(TAPIR_SOURCE_DIR) / c.script) + " --rate " + std::to_string(c.rate) +
                        " --block " + std::to_string(c.block) + " --log " + kLogName;
  for (const auto& option : c.options) command += " " + option;
  command += " >host-summary.txt 2>host-errors.txt";
  int status = std::system(command.c_str());
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
  return "tapir-host failed:\n" + command + "\n" + readText(folder / "host-errors.txt");
}

bool midiInsideBlocks(const GoldenCase& c) {
  return std::find(c.options.begin(), c.options.end(), "--midi-deltas") != c.options.end();
}

// The case whose expectation an LV2 render of `c` must meet.
std::string expectationFor(const GoldenCase& c) {
  if (!midiInsideBlocks(c)) return c.name;
  for (const GoldenCase& other : allCases())
    if (other.script == c.script && other.rate == c.rate && !midiInsideBlocks(other)) return other.name;
  ADD_FAILURE() << c.name << ": no case of the same script and rate with MIDI at block starts";
  return c.name;
}

class GoldenThroughLv2 : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenThroughLv2, GivesTheVstRendersBytes) {
  const GoldenCase& c = GetParam();
  fs::path folder = fs::path(TAPIR_BINARY_DIR) / "tests" / "lv2-golden" / c.name;
  ASSERT_EQ(renderThroughBundle(c, folder), "");
  Fingerprint expected = fromText(readText(kGoldenDir / "expected" / (expectationFor(c) + ".txt")));
  Fingerprint actual = fingerprintRender(folder, expected.log.linesPerHash);
  // Files only: give both the same (empty) log, so that the differences name files alone.
  actual.log = expected.log;
  std::vector<std::string> differences = describeDifferences(expected, actual, folder, folder / "none", kLogName);
  std::string report;
  for (const auto& difference : differences) report += "  " + difference + "\n";
  EXPECT_TRUE(differences.empty()) << "case " << c.name << " through the LV2 bundle differs from the VST 2 "
                                   << "render:\n" << report << "render folder: " << folder.string();
  if (differences.empty()) fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenThroughLv2, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<GoldenCase>& row) {
                           std::string name = row.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace golden
