// The golden render cases played through the LV2 bundle by tapir-host: the output and every loop
// the script saved must be the very bytes the VST 2 library gives (the expectations of
// tests/golden). The logs differ by format (an LV2 plug-in sends no automation and publishes no
// tempo), so they are not compared here.
//
// Where the formats differ on purpose: MIDI inside a block (--midi-deltas). The VST 2 effect acts
// on a block's MIDI at the block's start; the LV2 plug-in cuts its block at each event, so it hears
// the MIDI at its own sample, as the VST 2 effect does when the host cuts the blocks there. Those
// cases must give the bytes of the case with the same script and rate without --midi-deltas.
#include <algorithm>

#include "GoldenCheck.h"
#include "GoldenTest.h"

namespace golden {
namespace {

namespace fs = std::filesystem;

bool midiInsideBlocks(const GoldenCase& c) {
  return std::find(c.options.begin(), c.options.end(), "--midi-deltas") != c.options.end();
}

// The case whose expectation an LV2 render of `c` must meet.
std::string expectationFor(const GoldenCase& c) {
  if (!midiInsideBlocks(c)) return c.name;
  for (const GoldenCase& other : goldenCases())
    if (other.script == c.script && other.rate == c.rate && !midiInsideBlocks(other)) return other.name;
  ADD_FAILURE() << c.name << ": no case of the same script and rate with MIDI at block starts";
  return c.name;
}

class GoldenThroughLv2 : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenThroughLv2, GivesTheVstRendersBytes) {
  const GoldenCase& c = GetParam();
  fs::path folder = fs::path(TAPIR_BINARY_DIR) / "tests" / "lv2-golden" / c.name;
  ASSERT_EQ(renderWithHost(c, folder, TAPIR_HOST_PATH, TAPIR_LV2_BUNDLE), "");
  Fingerprint expected = fromText(readText(goldenDir() / "expected" / (expectationFor(c) + ".txt")));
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

INSTANTIATE_TEST_SUITE_P(Cases, GoldenThroughLv2, ::testing::ValuesIn(goldenCases()), testNameOf);

}  // namespace
}  // namespace golden
