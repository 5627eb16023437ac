// The system's file dialog on Linux: zenity, else kdialog, each started with an argument vector
// (no shell) and read through a pipe. With neither installed nothing is chosen.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "gui/CFileSelector.h"

extern char** environ;

namespace {

// Runs the program; its standard output goes into `out`. Returns its exit status, or -1 when
// it could not be started.
int runProgram(const std::vector<std::string>& args, std::string& out) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  if (failed != 0) {
    close(pipeEnds[0]);
    return -1;
  }
  char block[1024];
  ssize_t n = 0;
  while ((n = read(pipeEnds[0], block, sizeof block)) > 0) out.append(block, size_t(n));
  close(pipeEnds[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace

bool runSystemFileDialog(const CFileRequest& request, std::string& path) {
  bool save = request.save;
  std::string patterns;
  for (const CFileType& t : request.types) {
    const std::string& ext = t.extension;
    if (ext.empty()) continue;
    // Appended piece by piece: building "*." + ext as a temporary and adding that makes GCC 12 at
    // -O3 see an overlapping copy that cannot happen (a false -Wrestrict).
    if (!patterns.empty()) patterns += ' ';
    patterns.append("*.").append(ext);
  }
  const std::string& title = request.title;
  const std::string& start = request.initialPath;

  std::vector<std::string> zenity = {"zenity", "--file-selection"};
  if (save) zenity.insert(zenity.end(), {"--save", "--confirm-overwrite"});
  if (!title.empty()) zenity.push_back("--title=" + title);
  if (!start.empty()) zenity.push_back("--filename=" + start);
  if (!patterns.empty()) zenity.push_back("--file-filter=" + patterns);
  std::string out;
  int status = runProgram(zenity, out);
  if (status == -1 || status == 127) {
    std::vector<std::string> kdialog = {"kdialog", save ? "--getsavefilename" : "--getopenfilename",
                                        start.empty() ? "." : start};
    if (!patterns.empty()) kdialog.push_back(patterns);
    out.clear();
    status = runProgram(kdialog, out);
  }
  if (status != 0) return false;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  path = out;
  return !path.empty();
}
