/*
 * Answers a file request through the test chooser when one is set, or else through the platform
 * dialog, turning a cancel into an empty path.
 */
#include "gui/CFileSelector.h"

#include <mutex>

namespace {
std::mutex chooserLock;
CFileSelector::Chooser testChooser;
}  // namespace

void CFileSelector::setTestChooser(Chooser chooser) {
  std::lock_guard<std::mutex> guard(chooserLock);
  testChooser = std::move(chooser);
}

std::string CFileSelector::run(const CFileRequest& request) {
  Chooser chooser;
  {
    std::lock_guard<std::mutex> guard(chooserLock);
    // Copied so that the chooser runs after the lock is released.
    chooser = testChooser;
  }
  if (chooser) return chooser(request);
  std::string path;
  if (!runSystemFileDialog(request, path)) path.clear();
  return path;
}
