// The load and save commands' file choice: the host's selector when the host offers one (opened
// and closed once, answered in our buffer or in one of its own), else the system dialog the editor
// sets, else nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plugin/FileSelection.h"
#include "vst/AudioEffectX.h"

namespace {

// Shared state between the test and hostCallback: the callback reads the answer settings and
// counts every open and close, so a test can check that each selector it opens is also closed.
struct FakeHost {
  bool canSelect = true;
  const char* answer = "/loops/take.wav";
  bool ownBuffer = false;  // the host answers in a buffer of its own
  int opened = 0, closed = 0;
  // The buffer is zero-filled and the copy into it writes at most 699 bytes, so its last byte
  // always stays a terminator; 700 bytes hold the 600-character answer whole, so any cutting is
  // left to runFileSelector.
  char hostBuffer[700] = {};
};
// SetUp points this at the fixture's FakeHost, because the callback is a plain function and
// reaches the fixture only through this pointer.
FakeHost* host = nullptr;

// Answers only the version query, the two can-do queries, and the open and close requests; every
// other opcode gets 0.
intptr_t hostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void* ptr, float) {
  if (opcode == audioMasterVersion) return 2400;
  if (opcode == audioMasterCanDo) {
    std::string what = static_cast<const char*>(ptr);
    // Both names are answered by the one flag, so canSelect = false turns off the whole host path
    // at once.
    return host->canSelect && (what == "openFileSelector" || what == "closeFileSelector") ? 1 : 0;
  }
  auto* vfs = static_cast<VstFileSelect*>(ptr);
  if (opcode == audioMasterOpenFileSelector) {
    ++host->opened;
    // A null answer stands for a cancel: the open is counted, but the callback returns 0 and
    // writes neither a path nor nbReturnPath.
    if (!host->answer) return 0;
    if (host->ownBuffer) {
      std::strncpy(host->hostBuffer, host->answer, sizeof host->hostBuffer - 1);
      // Here the host replaces returnPath with its own pointer, so the caller must copy the path
      // out of that pointer rather than read its own buffer.
      vfs->returnPath = host->hostBuffer;
    } else {
      // strncpy writes no terminator when the answer fills sizeReturnPath bytes, so a long answer
      // leaves termination to runFileSelector.
      std::strncpy(vfs->returnPath, host->answer, size_t(vfs->sizeReturnPath));
    }
    vfs->nbReturnPath = 1;
    return 1;
  }
  if (opcode == audioMasterCloseFileSelector) ++host->closed;
  return 0;
}

int32_t dialogCalls = 0;
// Stands in for the system dialog and answers by the request's command, so a save and a load give
// different paths.
int32_t answeringDialog(AudioEffectX*, VstFileSelect* request) {
  ++dialogCalls;
  std::strcpy(request->returnPath, request->command == kVstFileSave ? "/out.wav" : "/in.wav");
  return 1;
}

class FileSelector : public ::testing::Test {
 protected:
  FakeHost fake;
  AudioEffectX effect{hostCallback, 1, 1};
  // Starts as "stale" so that a test expecting "" shows that the selector itself emptied the path.
  char path[256] = "stale";
  void SetUp() override {
    host = &fake;
    dialogCalls = 0;
  }
  // The system dialog is process-wide state, so it is cleared here to keep it from reaching later
  // tests.
  void TearDown() override { setSystemFileDialog(nullptr); }
  bool choose(bool load) { return runFileSelector(&effect, load, path, sizeof path); }
};

TEST_F(FileSelector, UsesTheHostsSelectorAndClosesIt) {
  setSystemFileDialog(answeringDialog);  // not asked while the host has a selector
  // One pass per buffer mode, which is why each counter ends at 2.
  for (bool ownBuffer : {false, true}) {
    fake.ownBuffer = ownBuffer;
    EXPECT_TRUE(choose(true));
    EXPECT_STREQ(path, "/loops/take.wav");
  }
  EXPECT_EQ(fake.opened, 2);
  EXPECT_EQ(fake.closed, 2);
  EXPECT_EQ(dialogCalls, 0);
}

TEST_F(FileSelector, ACancelledChoiceGivesAnEmptyPath) {
  fake.answer = nullptr;
  EXPECT_FALSE(choose(true));
  EXPECT_STREQ(path, "");
  EXPECT_EQ(fake.closed, 1);
}

TEST_F(FileSelector, AnOverlongAnswerIsCutToTheBuffer) {
  std::string longPath(600, 'a');
  fake.answer = longPath.c_str();
  for (bool ownBuffer : {false, true}) {
    fake.ownBuffer = ownBuffer;
    char small[16];
    // A 600-character answer into 16 bytes must come back as 15 characters and a terminator, in
    // both buffer modes.
    EXPECT_TRUE(runFileSelector(&effect, true, small, sizeof small));
    EXPECT_EQ(std::strlen(small), sizeof small - 1);
  }
}

TEST_F(FileSelector, WithoutAHostSelectorTheSystemDialogIsAskedAndWithoutOneNothingIsChosen) {
  // With no host selector and no dialog set, the call fails and empties the path; once a dialog is
  // set, a save (load = false) gets "/out.wav" without the host's selector ever being opened.
  fake.canSelect = false;
  EXPECT_FALSE(choose(true));
  EXPECT_STREQ(path, "");
  setSystemFileDialog(answeringDialog);
  EXPECT_TRUE(choose(false));
  EXPECT_STREQ(path, "/out.wav");
  EXPECT_EQ(dialogCalls, 1);
  EXPECT_EQ(fake.opened, 0);
}

}  // namespace
