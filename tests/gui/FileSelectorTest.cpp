// The file selector: the host's selector when the host offers one, else the system's dialog, and
// the test hook that answers in place of any dialog.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "gui/CFileSelector.h"
#include "vst/AudioEffectX.h"

namespace {

struct FakeHost {
  bool canSelect = true;
  const char* answer = "/loops/take.wav";
  bool ownBuffer = false;  // the host answers in a buffer of its own
  int opened = 0, closed = 0;
  char hostBuffer[64] = {};
};
FakeHost* host = nullptr;

intptr_t hostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void* ptr, float) {
  if (opcode == audioMasterVersion) return 2400;
  if (opcode == audioMasterCanDo) {
    std::string what = static_cast<const char*>(ptr);
    return host->canSelect && (what == "openFileSelector" || what == "closeFileSelector") ? 1 : 0;
  }
  auto* vfs = static_cast<VstFileSelect*>(ptr);
  if (opcode == audioMasterOpenFileSelector) {
    ++host->opened;
    if (!host->answer) return 0;
    if (host->ownBuffer) {
      std::strcpy(host->hostBuffer, host->answer);
      vfs->returnPath = host->hostBuffer;
    } else {
      std::strncpy(vfs->returnPath, host->answer, size_t(vfs->sizeReturnPath));
    }
    vfs->nbReturnPath = 1;
    return 1;
  }
  if (opcode == audioMasterCloseFileSelector) ++host->closed;
  return 0;
}

class FileSelector : public ::testing::Test {
 protected:
  FakeHost fake;
  AudioEffectX effect{hostCallback, 1, 1};
  char path[256] = "stale";
  VstFileSelect vfs{};
  void SetUp() override {
    host = &fake;
    vfs.command = kVstFileLoad;
    vfs.returnPath = path;
    vfs.sizeReturnPath = sizeof path;
  }
  void TearDown() override { CFileSelector::setTestChooser(nullptr); }
};

TEST_F(FileSelector, UsesTheHostsSelectorAndClosesIt) {
  for (bool ownBuffer : {false, true}) {
    fake.ownBuffer = ownBuffer;
    EXPECT_EQ(CFileSelector(&effect).run(&vfs), 1);
    EXPECT_STREQ(path, "/loops/take.wav");
    EXPECT_EQ(vfs.returnPath, path);  // the caller's buffer, whatever the host did
  }
  EXPECT_EQ(fake.opened, 2);
  EXPECT_EQ(fake.closed, 2);
}

TEST_F(FileSelector, ACancelledChoiceGivesAnEmptyPath) {
  fake.answer = nullptr;
  EXPECT_EQ(CFileSelector(&effect).run(&vfs), 0);
  EXPECT_STREQ(path, "");
  EXPECT_EQ(fake.closed, 1);
}

#if !defined(_WIN32)
TEST_F(FileSelector, WithoutAHostSelectorAndWithoutADialogProgramNothingIsChosen) {
  fake.canSelect = false;
  const char* oldPath = std::getenv("PATH");
  std::string saved = oldPath ? oldPath : "";
  setenv("PATH", "/nonexistent", 1);  // neither zenity nor kdialog can be found
  int32_t count = CFileSelector(&effect).run(&vfs);
  setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(count, 0);
  EXPECT_STREQ(path, "");
  EXPECT_EQ(fake.opened, 0);
}
#endif

TEST_F(FileSelector, TheTestHookAnswersInPlaceOfAnyDialog) {
  CFileSelector::setTestChooser([](VstFileSelect* v) {
    std::strcpy(v->returnPath, v->command == kVstFileSave ? "/out.wav" : "/in.wav");
    return 1;
  });
  vfs.command = kVstFileSave;
  EXPECT_EQ(CFileSelector(&effect).run(&vfs), 1);
  EXPECT_STREQ(path, "/out.wav");
  EXPECT_EQ(fake.opened, 0);
}

TEST_F(FileSelector, AnOverlongAnswerIsCutToTheBuffer) {
  std::string longPath(600, 'a');
  fake.answer = longPath.c_str();
  fake.ownBuffer = false;
  char small[16];
  vfs.returnPath = small;
  vfs.sizeReturnPath = sizeof small;
  EXPECT_EQ(CFileSelector(&effect).run(&vfs), 1);
  EXPECT_EQ(std::strlen(small), sizeof small - 1);
}

}  // namespace
