// The editor in a real X11 window: `tapir-host shot` opens CurlyTapir.so as a host does, under a
// virtual X server started here, writes parameters and clicks; the PNG it writes must equal, pixel
// for pixel, the same editor painted in memory after the same writes and clicks. Its command line
// faults are explained before anything runs.
#if !defined(_WIN32)
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "EditorFixture.h"
#include "gui/platform/offscreen/PngWriter.h"

extern char** environ;

namespace {

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Runs a program with DISPLAY set; returns its exit code (-1 when it could not run). `extraEnv`
// adds variables (as "NAME=value").
int run(std::vector<std::string> argv, const std::string& display, bool quiet = false,
        const std::vector<std::string>& extraEnv = {}) {
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  std::vector<std::string> env = {"DISPLAY=" + display, "PATH=/usr/bin:/bin"};
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Xvfb on the first free display from 120 on, stopped by the destructor.
class VirtualDisplay {
 public:
  bool start() {
    if (access("/usr/bin/Xvfb", X_OK) != 0) return false;
    for (int n = 120; n < 220; ++n) {
      if (exists("/tmp/.X" + std::to_string(n) + "-lock") || exists("/tmp/.X11-unix/X" + std::to_string(n))) continue;
      name = ":" + std::to_string(n);
      const char* argv[] = {"/usr/bin/Xvfb", name.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp", nullptr};
      if (posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return false;
      for (int attempt = 0; attempt < 100; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (exists("/tmp/.X11-unix/X" + std::to_string(n))) return true;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) break;  // taken meanwhile: try the next
      }
      stop();
    }
    return false;
  }
  void stop() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    pid = 0;
  }
  ~VirtualDisplay() { stop(); }
  std::string name;

 private:
  pid_t pid = 0;
};

class Shot : public EditorTest {};

TEST_F(Shot, TheEditorInAnX11WindowEqualsTheEditorPaintedInMemory) {
  VirtualDisplay display;
  if (!display.start()) GTEST_SKIP() << "no Xvfb (the test command installs it)";
  const std::string out = std::string(TAPIR_BINARY_DIR) + "/editor-shot.png";
  std::remove(out.c_str());
  // Feedback at the top, a fade, Tempo Sync by a click on the record-mode switch (the tap
  // button goes), a ticked box, and the pause button on.
  const std::vector<std::string> steps = {"--param", "10=1", "--param", "11=0.25", "--click", "128,156",
                                          "--click", "230,190", "--click", "99,59"};
  std::vector<std::string> command = {TAPIR_HOST_PATH, "shot", TAPIR_PLUGIN_PATH, out};
  command.insert(command.end(), steps.begin(), steps.end());
  ASSERT_EQ(run(command, display.name), 0);
  PixelBuffer shot;
  ASSERT_TRUE(png::read(out, shot)) << out;

  open();
  fx.setParameter(kFeedBack, 1.0f);
  editor.idle();
  fx.setParameter(kFadeTime, 0.25f);
  editor.idle();
  for (CPoint p : {CPoint(128, 156), CPoint(230, 190), CPoint(99, 59)}) {
    frame().mouseDown(p, kLButton);
    editor.idle();
    frame().mouseUp(p, 0);
    editor.idle();
  }
  ASSERT_FALSE(frame().isChild(c().tapButton));
  PixelBuffer memory;
  ASSERT_TRUE(editor.paintOffscreen(memory));
  for (uint32_t& p : memory.pixels) p |= 0xff000000u;
  ASSERT_EQ(shot.width, memory.width);
  ASSERT_EQ(shot.height, memory.height);
  size_t differing = 0;
  for (size_t i = 0; i < shot.pixels.size(); ++i) differing += shot.pixels[i] != memory.pixels[i];
  EXPECT_EQ(differing, 0u) << "of " << shot.pixels.size() << " pixels; the window's picture: " << out;
}

TEST(ShotOfAnotherPlugin, AThirdPartyEditorIsPaintedToo) {
  const std::string plugin = "/usr/lib/vst/3BandEQ-vst.so";  // Debian's dpf-plugins-vst
  if (!exists(plugin)) GTEST_SKIP() << plugin << " is not installed (the test command installs it)";
  VirtualDisplay display;
  if (!display.start()) GTEST_SKIP() << "no Xvfb (the test command installs it)";
  const std::string out = std::string(TAPIR_BINARY_DIR) + "/third-party-shot.png";
  std::remove(out.c_str());
  // In a sanitizer build the host is checked for leaks at exit; this plug-in's own are not ours.
  ASSERT_EQ(run({TAPIR_HOST_PATH, "shot", plugin, out, "--click", "30,30"}, display.name, false,
                {"ASAN_OPTIONS=detect_leaks=0"}),
            0);
  PixelBuffer shot;
  ASSERT_TRUE(png::read(out, shot)) << out;
  EXPECT_GT(shot.width, 100);
  EXPECT_GT(shot.height, 100);
  std::vector<uint32_t> colours(shot.pixels);
  std::sort(colours.begin(), colours.end());
  colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
  EXPECT_GT(colours.size(), 100u) << "the window shows no drawn editor: " << out;
}

TEST(ShotCommandLine, FaultsAreExplainedWithUsageCode) {
  const std::string out = std::string(TAPIR_BINARY_DIR) + "/never-written.png";
  const std::vector<std::vector<std::string>> faults = {
      {"shot"},
      {"shot", TAPIR_PLUGIN_PATH},
      {"shot", TAPIR_PLUGIN_PATH, out, "--param", "10"},
      {"shot", TAPIR_PLUGIN_PATH, out, "--param", "x=1"},
      {"shot", TAPIR_PLUGIN_PATH, out, "--click", "12"},
      {"shot", TAPIR_PLUGIN_PATH, out, "--click", "-1,5"},
      {"shot", TAPIR_PLUGIN_PATH, out, "--zoom", "2"},
      {"shot", TAPIR_PLUGIN_PATH, out, "--idle"},
  };
  for (auto args : faults) {
    args.insert(args.begin(), TAPIR_HOST_PATH);
    EXPECT_EQ(run(args, ":9999", true), 2) << args.size() << " arguments, last " << args.back();
  }
  // Without an X server: a clear failure, no file.
  EXPECT_EQ(run({TAPIR_HOST_PATH, "shot", TAPIR_PLUGIN_PATH, out}, ":9999", true), 1);
  EXPECT_FALSE(exists(out));
}

}  // namespace
#endif
