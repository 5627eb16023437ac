/*
 * Shared by the golden test programs: reads the case table as test parameters and renders a case
 * by running tapir-host as a shell command inside the case's own folder, where prepareRenderFolder
 * has just written in.wav.
 */
#include "GoldenTest.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "GoldenCheck.h"

namespace golden {

namespace fs = std::filesystem;

void PrintTo(const GoldenCase& c, std::ostream* out) { *out << c.name; }

const fs::path& goldenDir() {
  // Made at the first call, which may come while other files' static objects are being made.
  static const fs::path dir = fs::path(TAPIR_SOURCE_DIR) / "tests" / "golden";
  return dir;
}

std::vector<GoldenCase> goldenCases() {
  try {
    return readCaseTable(goldenDir() / "cases.txt");
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
    // An empty list gives the parameterised suites no instances, so the failure added above is
    // what reports the unreadable table.
    return {};
  }
}

std::string testNameOf(const ::testing::TestParamInfo<GoldenCase>& row) {
  std::string name = row.param.name;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

void prepareRenderFolder(const GoldenCase& c, const fs::path& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder / "out");
  writeInput(c, folder / "in.wav", TAPIR_DEMO_INPUT_PATH);
}

std::vector<std::string> renderArguments(const GoldenCase& c) {
  // The script path is made absolute because the host runs with the render folder as its working
  // directory, where in.wav, out.wav and the log are named relatively.
  const std::string script = (fs::path(TAPIR_SOURCE_DIR) / c.script).string();
  std::vector<std::string> args = {"--in",   "in.wav",  "--out",   "out.wav", "--script", script, "--rate",
                                   std::to_string(c.rate), "--block", std::to_string(c.block), "--log", kLogName};
  args.insert(args.end(), c.options.begin(), c.options.end());
  return args;
}

namespace {

std::string quoted(const std::string& word) { return "'" + word + "'"; }

}  // namespace

std::string renderWithHost(const GoldenCase& c, const fs::path& folder, const fs::path& host, const fs::path& plugin) {
  prepareRenderFolder(c, folder);
  std::string command = "cd " + quoted(folder.string()) + " && " + quoted(host.string()) + " render " +
                        quoted(plugin.string());
  for (const auto& arg : renderArguments(c)) command += " " + quoted(arg);
  // Both text files stay in the render folder; they are neither WAVs nor the log, so
  // fingerprintRender ignores them.
  command += " >host-summary.txt 2>host-errors.txt";
  int status = std::system(command.c_str());
  // A host killed by a signal counts as failed, just as one that exits with a non-zero status.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
  return "tapir-host failed:\n" + command + "\n" + readText(folder / "host-errors.txt");
}

}  // namespace golden
