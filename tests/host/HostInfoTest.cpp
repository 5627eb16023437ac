// `tapir-host info`: what it reports of a real third-party plug-in, and how it refuses files that
// are not plug-ins (a clear message and exit code 1, never a crash).
#include "HostRun.h"

namespace hosttest {
namespace {

// From Debian's dpf-plugins-vst, installed by scripts/install-deps.sh.
const char* const kThirdPartyPlugin = "/usr/lib/vst/3BandEQ-vst.so";

// This fixture adds nothing of its own. It uses HostTest's run, file and dir.
class HostInfo : public HostTest {};

TEST_F(HostInfo, ListsAThirdPartyPlugin) {
  // A missing plug-in fails the test, with an install hint, rather than skipping it.
  ASSERT_TRUE(fs::exists(kThirdPartyPlugin)) << "install dpf-plugins-vst (scripts/install-deps.sh)";
  RunResult r = run(std::string("info ") + kThirdPartyPlugin);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Each fragment carries the label's padding and often the trailing newline. A value must
  // therefore match whole: "inputs:         2\n" would not match a report of 20 inputs.
  for (const char* expected :
       {"name:           3 Band EQ\n", "vendor:         DISTRHO\n", "category:       1 (effect)\n",
        "inputs:         2\n", "outputs:        2\n", "(editor replacing)", "unique ID:      0x44334551 'D3EQ'\n",
        "programs:       1\n", "    0  Default\n", "parameters:     6\n"})
    EXPECT_NE(r.out.find(expected), std::string::npos) << "missing '" << expected << "' in\n" << r.out;
  // Every parameter with name, display, label and value.
  size_t row = r.out.find("    4  Low-Mid Freq ");
  ASSERT_NE(row, std::string::npos) << r.out;
  // This cuts out the single row for parameter 4. It runs from the row's start up to the next
  // newline, or to the end of the output if there is none.
  std::string line = r.out.substr(row, r.out.find('\n', row) - row);
  // The display value and its label sit inside the row.
  EXPECT_NE(line.find(" 220.000000 (Hz) "), std::string::npos) << line;
  // The row ends with the parameter's value column, here its last nine characters.
  EXPECT_EQ(line.substr(line.size() - 9), " 0.220000") << line;
}

TEST_F(HostInfo, ListsCurlyTapir) {
  RunResult r = run(std::string("info '") + TAPIR_PLUGIN_PATH + "'");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Parameters are numbered from 0, so with 36 of them the last row is index 35.
  for (const char* expected :
       {"name:           Curly Tapir\n", "inputs:         2\n", "outputs:        3\n", "(editor mono replacing)",
        "unique ID:      0x43755461 'CuTa'\n", "programs:       5\n", "    4  16 Bar Tlooper\n",
        "parameters:     36\n", "   35  Unpause starts from beginning of loop "})
    EXPECT_NE(r.out.find(expected), std::string::npos) << "missing '" << expected << "' in\n" << r.out;
}

TEST_F(HostInfo, ListsTheProbesParametersAndIdentity) {
  // The probe fixture's path is passed unquoted. The other plug-in path is wrapped in single
  // quotes for the command line.
  RunResult r = run(std::string("info ") + FIXTURE_PROBE);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("unique ID:      0x50726f62 'Prob'\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("outputs:        4\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("    1  Other "), std::string::npos) << r.out;
}

// The label only names the case in failure output. The message is a fragment searched for in
// stderr.
struct BadFile {
  const char* label;
  std::string path;
  const char* message;
};

TEST_F(HostInfo, RefusesWhatIsNotAPluginWithAClearMessage) {
  writeText(file("notes.txt"), "just some text, not a library\n");
  // The "folder" case passes the test's own directory itself as the plug-in.
  const BadFile cases[] = {
      {"missing file", (dir / "absent.so").string(), "absent.so: no such file"},
      {"text file", (dir / "notes.txt").string(), "notes.txt: not a loadable library"},
      {"folder", dir.string(), "is a folder"},
      {"no entry point", FIXTURE_NO_ENTRY, "no VSTPluginMain or main entry point"},
      {"entry returns null", FIXTURE_NULL_ENTRY, "returned no effect"},
      {"bad magic", FIXTURE_BAD_MAGIC, "bad magic (0x4e6f7065)"},
  };
  // Each bad file must exit with 1 and carry the error prefix and its own message.
  for (const auto& c : cases) {
    RunResult r = run("info '" + c.path + "'");
    EXPECT_EQ(r.exitCode, 1) << c.label;
    EXPECT_NE(r.err.find("tapir-host: error: "), std::string::npos) << c.label << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.label << ": " << r.err;
    // Nothing may reach stdout, so no partial report is printed before the refusal.
    EXPECT_TRUE(r.out.empty()) << c.label << ": " << r.out;
  }
}

}  // namespace
}  // namespace hosttest
