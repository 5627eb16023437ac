// Asks the user for a file to load or save through the system's dialog: the common dialogs on
// Windows, zenity or kdialog on Linux (run with an argument vector, never a shell). With neither,
// nothing is chosen. A host's own selector is the plug-in format's business (plugin/FileSelection).
#pragma once

#include <functional>
#include <string>
#include <vector>

struct CFileType {
  std::string name;       // "Wave File"
  std::string extension;  // "wav", without the dot
};

struct CFileRequest {
  bool save = false;
  std::string title;
  std::vector<CFileType> types;
  std::string initialPath;  // "" for the dialog's own choice
};

class CFileSelector {
 public:
  // [UI thread] Runs the dialog; waits while the user chooses. Returns the path chosen, or ""
  // when cancelled or when there is no dialog.
  static std::string run(const CFileRequest& request);

  // Tests (and hosts of our own) can answer in place of any dialog; null restores the normal
  // behaviour. The function returns the path chosen ("": cancelled).
  using Chooser = std::function<std::string(const CFileRequest& request)>;
  static void setTestChooser(Chooser chooser);
};

// The system's dialog, one per platform (platform/*/SystemFileDialog.cpp): the chosen path into
// `path`, false when cancelled or when there is no dialog.
bool runSystemFileDialog(const CFileRequest& request, std::string& path);
