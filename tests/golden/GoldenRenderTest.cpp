// Golden renders: every case of tests/golden/cases.txt rendered by tapir-host through the built
// library, its output, the loops it saved and its log compared with tests/golden/expected/CASE.txt.
// TAPIR_UPDATE_GOLDEN=1 writes the expectations anew instead (after a deliberate change of sound).
// The last render that matched stays in the build folder (tests/golden/last/CASE), so that a later
// difference can be shown to the frame or line, with both values.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "GoldenCheck.h"

namespace golden {

// GoogleTest names a failing case by this, not by its bytes.
void PrintTo(const GoldenCase& c, std::ostream* out) { *out << c.name; }

namespace {

namespace fs = std::filesystem;

const fs::path kSourceDir = TAPIR_SOURCE_DIR;
const fs::path kGoldenDir = kSourceDir / "tests" / "golden";
const fs::path kWorkDir = fs::path(TAPIR_BINARY_DIR) / "tests" / "golden";

std::vector<GoldenCase> allCases() {
  try {
    return readCaseTable(kGoldenDir / "cases.txt");
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
    return {};
  }
}

bool updating() {
  const char* update = std::getenv("TAPIR_UPDATE_GOLDEN");
  return update && std::string(update) == "1";
}

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Renders the case into `folder`; returns tapir-host's stderr on failure, "" on success.
std::string render(const GoldenCase& c, const fs::path& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder / "out");  // the demo saves its loop into out/
  writeInput(c, folder / "in.wav", TAPIR_DEMO_INPUT_PATH);
  std::string command = "cd " + quoted(folder) + " && " + quoted(TAPIR_HOST_PATH) + " render " +
                        quoted(TAPIR_PLUGIN_PATH) + " --in in.wav --out out.wav --script " +
                        quoted(kSourceDir / c.script) + " --rate " + std::to_string(c.rate) + " --block " +
                        std::to_string(c.block) + " --log " + kLogName;
  for (const auto& option : c.options) command += " " + option;
  command += " >host-summary.txt 2>host-errors.txt";
  int status = std::system(command.c_str());
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
  return "tapir-host failed:\n" + command + "\n" + readText(folder / "host-errors.txt");
}

class GoldenRender : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenRender, MatchesItsExpectation) {
  const GoldenCase& c = GetParam();
  fs::path folder = kWorkDir / "run" / c.name;
  ASSERT_EQ(render(c, folder), "");
  std::string report = checkRender(c, folder, kGoldenDir / "expected", kWorkDir / "last" / c.name, updating());
  if (!report.empty()) ADD_FAILURE() << report;
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenRender, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<GoldenCase>& row) {
                           std::string name = row.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// An expectation without a case in the table is one that nothing checks any more.
TEST(GoldenTable, EveryExpectationHasACase) {
  std::vector<GoldenCase> cases = allCases();
  for (const auto& entry : fs::directory_iterator(kGoldenDir / "expected")) {
    std::string name = entry.path().stem().string();
    bool found = std::any_of(cases.begin(), cases.end(), [&](const GoldenCase& c) { return c.name == name; });
    EXPECT_TRUE(found) << entry.path() << " belongs to no case of cases.txt";
  }
}

}  // namespace
}  // namespace golden
