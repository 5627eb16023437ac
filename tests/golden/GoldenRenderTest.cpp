// Golden renders: every case of tests/golden/cases.txt rendered by tapir-host through the built
// library, its output, the loops it saved and its log compared with tests/golden/expected/CASE.txt.
// TAPIR_UPDATE_GOLDEN=1 writes the expectations anew instead (after a deliberate change of sound).
// The last render that matched stays in the build folder (tests/golden/last/CASE), so that a later
// difference can be shown to the frame or line, with both values.
#include <algorithm>
#include <cstdlib>

#include "GoldenCheck.h"
#include "GoldenTest.h"

namespace golden {
namespace {

namespace fs = std::filesystem;

const fs::path kWorkDir = fs::path(TAPIR_BINARY_DIR) / "tests" / "golden";

bool updating() {
  const char* update = std::getenv("TAPIR_UPDATE_GOLDEN");
  return update && std::string(update) == "1";
}

class GoldenRender : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenRender, MatchesItsExpectation) {
  const GoldenCase& c = GetParam();
  fs::path folder = kWorkDir / "run" / c.name;
  ASSERT_EQ(renderWithHost(c, folder, TAPIR_HOST_PATH, TAPIR_PLUGIN_PATH), "");
  std::string report = checkRender(c, folder, goldenDir() / "expected", kWorkDir / "last" / c.name, updating());
  if (!report.empty()) ADD_FAILURE() << report;
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenRender, ::testing::ValuesIn(goldenCases()), testNameOf);

// An expectation without a case in the table is one that nothing checks any more.
TEST(GoldenTable, EveryExpectationHasACase) {
  std::vector<GoldenCase> cases = goldenCases();
  for (const auto& entry : fs::directory_iterator(goldenDir() / "expected")) {
    std::string name = entry.path().stem().string();
    bool found = std::any_of(cases.begin(), cases.end(), [&](const GoldenCase& c) { return c.name == name; });
    EXPECT_TRUE(found) << entry.path() << " belongs to no case of cases.txt";
  }
}

}  // namespace
}  // namespace golden
