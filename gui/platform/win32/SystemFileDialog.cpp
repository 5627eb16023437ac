// The system's file dialog on Windows: the common open and save dialogs.
#include <windows.h>
#include <commdlg.h>

#include <cstring>
#include <string>

#include "gui/CFileSelector.h"

bool runSystemFileDialog(const CFileRequest& request, std::string& path) {
  // Filter: "name\0*.ext\0" for each type, then "All files\0*.*\0\0".
  std::string filter;
  for (const CFileType& t : request.types) {
    if (t.extension.empty()) continue;
    // Each entry is a display name and a pattern, each ending in a NUL byte. Types with no
    // extension are left out.
    filter += t.name + '\0' + "*." + t.extension + '\0';
  }
  // The list ends with an "All files" entry and an extra NUL byte, which marks the end of the
  // whole filter list.
  filter += std::string("All files") + '\0' + "*.*" + '\0' + '\0';

  char file[MAX_PATH] = {};
  const std::string& title = request.title;
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = GetActiveWindow();
  ofn.lpstrFilter = filter.c_str();
  ofn.lpstrFile = file;
  // This is the buffer's length in chars. The buffer starts zeroed, so the dialog opens with no
  // preset file name.
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = request.initialPath.empty() ? nullptr : request.initialPath.c_str();
  ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
  bool ok = false;
  if (request.save) {
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    // In the save dialog, ".wav" is appended to a name typed without an extension.
    ofn.lpstrDefExt = "wav";
    ok = GetSaveFileNameA(&ofn) != 0;
  } else {
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    ok = GetOpenFileNameA(&ofn) != 0;
  }
  if (ok) path = file;
  // Cancelling, or a dialog error, returns false and leaves `path` unchanged.
  return ok && !path.empty();
}
