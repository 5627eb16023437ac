// Saving never destroys what was at the path, and nothing that is not a regular file is read,
// replaced or waited on. These use FIFOs, /dev/null, /dev/full and a file-size limit set in a child
// process, so they run in the Linux builds only.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/FileAccess.h"
#include "files/WavReader.h"
#include "files/WavWriter.h"

namespace fs = std::filesystem;

namespace {

class FileAccess : public testing::Test {
 protected:
  fs::path folder;

  void SetUp() override {
    folder = fs::path(testing::TempDir()) /
             ("file-access-" + std::to_string(getpid()) + "-" +
              testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  std::string path(const char* name) const { return (folder / name).string(); }

  static void putFile(const std::string& where, const std::string& contents) {
    std::ofstream(where, std::ios::binary) << contents;
  }
  static std::string contentsOf(const std::string& where) {
    std::ifstream in(where, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::vector<std::string> namesInFolder() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    return names;
  }
  FileAccessStatus replace(const std::string& where, const std::string& contents) const {
    return replaceFileSafely(where.c_str(), reinterpret_cast<const uint8_t*>(contents.data()),
                             contents.size());
  }
};

TEST_F(FileAccess, ASaveReplacesTheFileWholeKeepsItsPermissionsAndLeavesNothingBeside) {
  const std::string loop = path("loop.wav");
  putFile(loop, "the old loop");
  ASSERT_EQ(chmod(loop.c_str(), 0640), 0);
  EXPECT_EQ(replace(loop, "the new loop, longer than the old one"), FileAccessStatus::ok);
  EXPECT_EQ(contentsOf(loop), "the new loop, longer than the old one");
  struct stat info;
  ASSERT_EQ(stat(loop.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);

  // A new file named relative to the current folder, and a shorter file over a longer one.
  const fs::path before = fs::current_path();
  fs::current_path(folder);
  EXPECT_EQ(replace("fresh.wav", "x"), FileAccessStatus::ok);
  fs::current_path(before);
  EXPECT_EQ(contentsOf(path("fresh.wav")), "x");
  EXPECT_EQ(replace(loop, "short"), FileAccessStatus::ok);
  EXPECT_EQ(contentsOf(loop), "short");
  EXPECT_EQ(namesInFolder().size(), 2u);
}

TEST_F(FileAccess, ASaveThroughALinkReplacesTheFileItNamesAndKeepsTheLink) {
  const std::string target = path("target.wav");
  const std::string link = path("link.wav");
  putFile(target, "old");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  EXPECT_EQ(replace(link, "new"), FileAccessStatus::ok);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(contentsOf(target), "new");
}

// A write that fails half way (here: a file-size limit, the way a full disk fails a write) must
// leave the old loop exactly as it was and take its own unfinished file away, whether the save
// goes through a new file beside it or (for a hard-linked file) rewrites it in place. The limit is
// set in a child process, so the test program itself is not limited; the child reports the status.
TEST_F(FileAccess, AWriteThatFailsHalfWayLeavesTheOldFileIntactAndNothingBeside) {
  const std::string loop = path("loop.wav");
  const std::string old(10000, 'o');
  const std::string bigger(1 << 20, 'n');
  for (const bool hardLinked : {false, true}) {
    SCOPED_TRACE(hardLinked ? "hard-linked, rewritten in place" : "a new file beside it");
    putFile(loop, old);
    std::vector<std::string> names = {"loop.wav"};
    if (hardLinked) {
      ASSERT_EQ(link(loop.c_str(), path("other.wav").c_str()), 0);
      names.push_back("other.wav");
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead of killing the process
      const rlimit limit{64 * 1024, 64 * 1024};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(100);
      _exit(static_cast<int>(replace(loop, bigger)));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(static_cast<FileAccessStatus>(WEXITSTATUS(status)), FileAccessStatus::fileTooLarge);
    EXPECT_EQ(contentsOf(loop), old);
    if (hardLinked) {
      EXPECT_EQ(contentsOf(path("other.wav")), old);
    }
    std::vector<std::string> found = namesInFolder();
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, names);
    for (const std::string& name : names) fs::remove(path(name.c_str()));
  }
}

// A device that is always full gives the errors a full disk gives.
TEST_F(FileAccess, AFullDeviceIsReportedAsDiskFull) {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) GTEST_SKIP() << "no /dev/full here";
  const uint8_t bytes[4096] = {};
  EXPECT_EQ(writeAllBytes(full, bytes, sizeof bytes), FileAccessStatus::diskFull);
  close(full);
  EXPECT_STREQ(describeFileAccessStatus(FileAccessStatus::diskFull), "disk full");
}

// A FIFO without a writer would hold an ordinary open for ever; a folder or a device is no loop.
// Each is refused at once, for reading and for saving, and left exactly as it was.
TEST_F(FileAccess, WhatIsNotARegularFileIsRefusedWithoutWaitingAndLeftAlone) {
  const std::string fifo = path("fifo.wav");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string subfolder = path("folder.wav");
  fs::create_directory(subfolder);

  for (const std::string& where : {fifo, subfolder, std::string("/dev/null")}) {
    SCOPED_TRACE(where);
    std::FILE* file = nullptr;
    EXPECT_EQ(openRegularFileForReading(where.c_str(), file), FileAccessStatus::notRegularFile);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(readWavFile(where.c_str(), 1000).status, WavReadStatus::notRegularFile);
  }
  // Saving is tried only on what this test made: a regression must not be able to touch /dev.
  for (const std::string& where : {fifo, subfolder}) {
    SCOPED_TRACE(where);
    const float silence[2] = {};
    const WavWriteResult saved = writeWav16(where.c_str(), silence, silence, 2, 44100.0);
    EXPECT_FALSE(saved.ok());
    EXPECT_STREQ(saved.reason(), "not a regular file");
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_directory(subfolder));
  EXPECT_TRUE(fs::is_empty(subfolder));
  EXPECT_EQ(namesInFolder().size(), 2u);
}

TEST_F(FileAccess, AFolderThatCannotBeWrittenIsNamedAsSuch) {
  const float silence[2] = {};
  const WavWriteResult saved = writeWav16(path("missing/loop.wav").c_str(), silence, silence, 2, 44100.0);
  EXPECT_STREQ(saved.reason(), "cannot create the file");
  EXPECT_EQ(namesInFolder().size(), 0u);
}

}  // namespace

#endif  // _WIN32
