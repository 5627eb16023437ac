// What a save does to the file system, case by case, as root and as an ordinary user: a save
// changes the contents of the file it ends at and nothing else (permissions, owner, links, the
// names in the folder), refuses what the user may not write, and on any refusal leaves everything
// as it was. Each save runs in a child process under the saver's identity; as root the ordinary
// user is uid 65534, otherwise the one running the test, and the rows that need root to set them
// up (another user's file) or to save (root's own rows) are skipped.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "files/FileAccess.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCannotBecomeSaver = 120;

struct Identity {
  uid_t uid;
  gid_t gid;
};

// Runs work in a child process as `who` and gives back its exit code (-1 when it did not exit).
template <typename Work>
int runAs(Identity who, Work work) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (who.uid != geteuid() &&
        (setgroups(0, nullptr) != 0 || setgid(who.gid) != 0 || setuid(who.uid) != 0)) {
      _exit(kCannotBecomeSaver);
    }
    _exit(work());
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string contentsOf(const std::string& where) {
  std::ifstream in(where, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int save(const std::string& where, const std::string& contents) {
  return static_cast<int>(replaceFileSafely(
      where.c_str(), reinterpret_cast<const uint8_t*>(contents.data()), contents.size()));
}

const std::string kOld = "the loop saved before";
const std::string kNew(6000, 'n');
const std::string kLongName(251, 'x');  // with ".wav": 255 bytes, the longest a name can be

// The folder of one case, owned by the saver, and what the case puts in it.
struct Scene {
  fs::path folder;
  Identity saver;
  Identity other;  // another user: root for an ordinary saver, 65534 for root

  std::string at(const std::string& name) const { return (folder / name).string(); }
  void file(const std::string& name, mode_t mode, Identity owner) const {
    std::ofstream(at(name), std::ios::binary) << kOld;
    EXPECT_EQ(lchown(at(name).c_str(), owner.uid, owner.gid), 0);
    EXPECT_EQ(chmod(at(name).c_str(), mode), 0);
  }
  void link(const std::string& name, const std::string& to) const {
    EXPECT_EQ(symlink(to.c_str(), at(name).c_str()), 0);
  }
  void folderMode(mode_t mode) const { EXPECT_EQ(chmod(folder.c_str(), mode), 0); }
  // A save of the saver's killed half way, as a host that crashes or is ended while saving.
  void killedSave(const std::string& name) const {
    const int exit = runAs(saver, [&] {
      const rlimit noCore{0, 0};
      const rlimit small{4096, 4096};  // the write past it raises SIGXFSZ, which ends the process
      setrlimit(RLIMIT_CORE, &noCore);
      signal(SIGXFSZ, SIG_DFL);
      if (setrlimit(RLIMIT_FSIZE, &small) != 0) return 100;
      return save(at(name), std::string(1 << 16, 'k'));
    });
    EXPECT_EQ(exit, -1) << "the save was to be killed";
    bool leftOver = false;
    for (const auto& entry : fs::directory_iterator(folder)) {
      leftOver = leftOver || entry.path().filename().string()[0] == '.';
    }
    EXPECT_TRUE(leftOver) << "the killed save left its unfinished file";
  }
};

struct SaveCase {
  const char* what;
  std::string target;       // the name saved to
  void (*arrange)(const Scene&);
  FileAccessStatus asRoot;
  FileAccessStatus asUser;
  std::string creates;  // a name the save adds to the folder
  bool needsAnotherUser;
};

using S = FileAccessStatus;
constexpr bool kAnotherUser = true;  // the row needs a file of another user's (and so root)
const SaveCase kCases[] = {
    {"a plain file keeps its permissions", "loop.wav",
     [](const Scene& s) { s.file("loop.wav", 0640, s.saver); }, S::ok, S::ok, "", false},
    {"a writable file in a folder the user cannot write", "loop.wav",
     [](const Scene& s) { s.file("loop.wav", 0644, s.saver); s.folderMode(0555); }, S::ok, S::ok, "",
     false},
    {"a read-only file is refused, also to root", "loop.wav",
     [](const Scene& s) { s.file("loop.wav", 0444, s.saver); }, S::notWritable, S::notWritable, "",
     false},
    {"another user's file the saver may write keeps its owner", "loop.wav",
     [](const Scene& s) { s.file("loop.wav", 0666, s.other); }, S::ok, S::ok, "", kAnotherUser},
    {"another user's file the saver may not write", "loop.wav",
     [](const Scene& s) { s.file("loop.wav", 0644, s.other); }, S::ok, S::notWritable, "",
     kAnotherUser},
    {"a new file in a folder the user cannot write", "loop.wav",
     [](const Scene& s) { s.folderMode(0555); }, S::ok, S::cannotCreate, "loop.wav", false},
    {"a dangling symbolic link: the file it names is made", "loop.wav",
     [](const Scene& s) { s.link("loop.wav", "made.wav"); }, S::ok, S::ok, "made.wav", false},
    {"symbolic links in a loop are refused", "loop.wav",
     [](const Scene& s) { s.link("loop.wav", "again.wav"); s.link("again.wav", "loop.wav"); },
     S::linkLoop, S::linkLoop, "", false},
    {"a hard link stays one file", "loop.wav",
     [](const Scene& s) {
       s.file("loop.wav", 0644, s.saver);
       EXPECT_EQ(::link(s.at("loop.wav").c_str(), s.at("other.wav").c_str()), 0);
     },
     S::ok, S::ok, "", false},
    {"what a killed save left is cleared", "loop.wav",
     [](const Scene& s) { s.file("loop.wav", 0644, s.saver); s.killedSave("loop.wav"); }, S::ok,
     S::ok, "", false},
    {"a new file of the longest name", kLongName + ".wav", [](const Scene&) {}, S::ok, S::ok,
     kLongName + ".wav", false},
    {"a file of a long name saved over, after a killed save", kLongName.substr(0, 236) + ".wav",
     [](const Scene& s) {
       const std::string name = kLongName.substr(0, 236) + ".wav";  // 240 bytes
       s.file(name, 0600, s.saver);
       s.killedSave(name);
     },
     S::ok, S::ok, "", false},
    {"a name longer than a name can be is refused", kLongName + "x.wav", [](const Scene&) {},
     S::nameTooLong, S::nameTooLong, "", false},
};

// What the folder holds: per name, its kind and link target or contents.
std::map<std::string, std::string> folderState(const fs::path& folder) {
  std::map<std::string, std::string> state;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename();
    state[name] = entry.is_symlink() ? "link to " + fs::read_symlink(entry.path()).string()
                                     : "file: " + contentsOf(entry.path());
  }
  return state;
}

class SaveOverFile : public testing::TestWithParam<std::tuple<bool, size_t>> {
 protected:
  bool asRoot() const { return std::get<0>(GetParam()); }
  const SaveCase& row() const { return kCases[std::get<1>(GetParam())]; }
  fs::path folder;

  void TearDown() override {
    if (!folder.empty()) {
      chmod(folder.c_str(), 0755);
      fs::remove_all(folder);
    }
  }
};

TEST_P(SaveOverFile, ChangesTheContentsAndNothingElse) {
  const bool root = geteuid() == 0;
  if (asRoot() && !root) GTEST_SKIP() << "root's rows need root";
  if (row().needsAnotherUser && !root) GTEST_SKIP() << "another user's file needs root to make";
  const Identity rootUser{0, 0}, nobody{65534, 65534}, me{geteuid(), getegid()};
  Scene scene;
  scene.saver = asRoot() ? rootUser : (root ? nobody : me);
  scene.other = asRoot() ? nobody : rootUser;
  folder = fs::path(testing::TempDir()) /
           ("save-over-" + std::to_string(getpid()) + "-" + std::to_string(std::get<1>(GetParam())));
  fs::remove_all(folder);
  fs::create_directories(folder);
  ASSERT_EQ(chown(folder.c_str(), scene.saver.uid, scene.saver.gid), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  scene.folder = folder;
  row().arrange(scene);
  if (HasFailure()) return;

  const std::string target = scene.at(row().target);
  struct stat before {};
  const bool existed = stat(target.c_str(), &before) == 0;
  const auto stateBefore = folderState(folder);
  const int exit = runAs(scene.saver, [&] { return save(target, kNew); });
  if (exit == kCannotBecomeSaver) GTEST_SKIP() << "cannot become uid " << scene.saver.uid;
  const FileAccessStatus expected = asRoot() ? row().asRoot : row().asUser;
  ASSERT_EQ(exit, static_cast<int>(expected)) << describeFileAccessStatus(static_cast<S>(exit));

  const auto stateAfter = folderState(folder);
  if (expected != S::ok) {
    EXPECT_EQ(stateAfter, stateBefore) << "a refused save leaves everything as it was";
    return;
  }
  EXPECT_EQ(contentsOf(target), kNew);
  struct stat after {};
  ASSERT_EQ(stat(target.c_str(), &after), 0);
  if (existed) {
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777) << "permissions kept";
    EXPECT_EQ(after.st_uid, before.st_uid) << "owner kept";
    EXPECT_EQ(after.st_gid, before.st_gid) << "group kept";
    EXPECT_EQ(after.st_nlink, before.st_nlink) << "hard links kept";
  }
  // Links stay the links they were; every name of the saved file (hard links too) reads the new
  // contents; every other name is as it was, and no hidden file is left.
  std::set<std::string> expectedNames;
  for (const auto& [name, was] : stateBefore) {
    if (name[0] == '.') continue;
    expectedNames.insert(name);
    struct stat now {};
    const bool isSavedFile = was.rfind("link to ", 0) != 0 && stat(scene.at(name).c_str(), &now) == 0 &&
                             now.st_ino == after.st_ino && now.st_dev == after.st_dev;
    const std::string seen = stateAfter.count(name) ? stateAfter.at(name) : "gone";
    EXPECT_EQ(seen, isSavedFile ? "file: " + kNew : was) << name;
  }
  if (!row().creates.empty()) expectedNames.insert(row().creates);
  std::set<std::string> names;
  for (const auto& entry : stateAfter) names.insert(entry.first);
  EXPECT_EQ(names, expectedNames);
}

std::string caseName(const testing::TestParamInfo<SaveOverFile::ParamType>& info) {
  std::string name = std::get<0>(info.param) ? "root_" : "user_";
  for (const char* c = kCases[std::get<1>(info.param)].what; *c; ++c) name += std::isalnum(*c) ? *c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveOverFile,
                         testing::Combine(testing::Bool(),
                                          testing::Range(size_t{0}, std::size(kCases))),
                         caseName);

}  // namespace

#endif  // _WIN32
