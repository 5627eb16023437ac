// In a host without a file selector of its own (most Linux hosts), the load and save commands of an
// effect with its window (as the library makes it) ask through the system's dialog program. A
// stand-in program on PATH answers here as a user would.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/WavReader.h"
#include "files/WavWriter.h"
#include "plugin/EffectEditor.h"
#include "support/FakeHost.h"

namespace fs = std::filesystem;

namespace {

struct FileSelection : ::testing::Test {
  FakeHost host;
  LooperEffect fx{FakeHost::callback};
  fs::path folder = fs::path(testing::TempDir()) / ("dialog-" + std::to_string(getpid()));
  std::string savedPath;

  void SetUp() override {
    ASSERT_TRUE(attachEditor(fx));
    host.offersFileSelector = false;
    fs::remove_all(folder);
    fs::create_directories(folder);
    const char* path = std::getenv("PATH");
    savedPath = path ? path : "";
    // Only the stand-in can be found: no real dialog opens, whatever this machine has installed.
    setenv("PATH", folder.c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", savedPath.c_str(), 1);
    fs::remove_all(folder);
  }

  // A dialog program that notes its arguments and answers with a path (nothing: cancelled).
  void standIn(const char* program, const std::string& answer, int exitCode = 0) {
    const fs::path script = folder / program;
    std::ofstream(script) << "#!/bin/sh\n"
                          << "printf '%s\\n' \"$@\" > '" << (folder / "arguments").string() << "'\n"
                          << "printf '%s\\n' '" << answer << "'\n"
                          << "exit " << exitCode << "\n";
    fs::permissions(script, fs::perms::owner_all);
  }
  std::string arguments() const {
    std::ifstream in(folder / "arguments");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

TEST_F(FileSelection, LoadAsksTheSystemDialogAndLoadsTheChosenFile) {
  const std::string loop = (folder / "chosen loop.wav").string();
  const std::vector<float> samples(30000, 0.25f);
  ASSERT_TRUE(writeWav16(loop.c_str(), samples.data(), samples.data(), 30000, 44100.0));
  for (const char* program : {"zenity", "kdialog"}) {  // kdialog where there is no zenity
    SCOPED_TRACE(program);
    fs::remove(folder / "zenity");
    standIn(program, loop);
    fx.resetLoop(1);
    fx.setParameter(kLoadCommand, 1.0f);
    EXPECT_EQ(fx.processor().engineState().loopSize, 30000u);
    EXPECT_EQ(fx.processor().engineState().loopRunning, 1);
    EXPECT_NE(arguments().find(program == std::string("zenity") ? "--title=Load a loop from a .wav file"
                                                                : "--getopenfilename"),
              std::string::npos)
        << arguments();
  }
  EXPECT_TRUE(host.fileSelectorTitles.empty());  // the host was never asked
}

TEST_F(FileSelection, SaveWritesWhereTheDialogSaysAndACancelWritesNothing) {
  const std::string loop = (folder / "loop.wav").string();
  const std::vector<float> samples(30000, 0.25f);
  ASSERT_TRUE(writeWav16(loop.c_str(), samples.data(), samples.data(), 30000, 44100.0));
  standIn("zenity", loop);
  fx.setParameter(kLoadCommand, 1.0f);  // a loop to save
  const std::string target = (folder / "saved.wav").string();
  standIn("zenity", target, 1);  // zenity's cancel: exit status 1
  fx.setParameter(kSaveCommand, 1.0f);
  EXPECT_FALSE(fs::exists(target));

  standIn("zenity", target);
  fx.setParameter(kSaveCommand, 1.0f);
  EXPECT_TRUE(readWavFile(target.c_str(), 1u << 20).ok());
  EXPECT_NE(arguments().find("--save"), std::string::npos) << arguments();
}

}  // namespace

#endif  // _WIN32
