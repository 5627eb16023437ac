// The toolkit's file selector: the system's dialog, and the test hook that answers in place of any
// dialog. (A host's own selector is the plug-in format's: tests/plugin.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gui/CFileSelector.h"

namespace {

class FileSelector : public ::testing::Test {
 protected:
  CFileRequest request{false, "Load a loop", {{"Wave File", "wav"}}, ""};
  void TearDown() override { CFileSelector::setTestChooser(nullptr); }
};

#if !defined(_WIN32)
TEST_F(FileSelector, WithoutADialogProgramNothingIsChosen) {
  const char* oldPath = std::getenv("PATH");
  std::string saved = oldPath ? oldPath : "";
  setenv("PATH", "/nonexistent", 1);  // neither zenity nor kdialog can be found
  std::string chosen = CFileSelector::run(request);
  setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(chosen, "");
}
#endif

TEST_F(FileSelector, TheTestHookAnswersInPlaceOfAnyDialog) {
  CFileSelector::setTestChooser([](const CFileRequest& r) { return std::string(r.save ? "/out.wav" : "/in.wav"); });
  request.save = true;
  EXPECT_EQ(CFileSelector::run(request), "/out.wav");
}

}  // namespace
