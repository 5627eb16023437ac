// The system's file dialog on Windows: the common open and save dialogs.
#include <windows.h>
#include <commdlg.h>

#include <cstring>
#include <string>

#include "vst/VstAbi.h"

bool runSystemFileDialog(const VstFileSelect& vfs, std::string& path) {
  // Filter: "name\0*.ext\0" for each type, then "All files\0*.*\0\0".
  std::string filter;
  for (int32_t i = 0; i < vfs.nbFileTypes && vfs.fileTypes; ++i) {
    const VstFileType& t = vfs.fileTypes[i];
    std::string ext(t.dosType, strnlen(t.dosType, sizeof t.dosType));
    if (ext.empty()) continue;
    filter += std::string(t.name, strnlen(t.name, sizeof t.name)) + '\0' + "*." + ext + '\0';
  }
  filter += std::string("All files") + '\0' + "*.*" + '\0' + '\0';

  char file[MAX_PATH] = {};
  std::string title(vfs.title, strnlen(vfs.title, sizeof vfs.title));
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = GetActiveWindow();
  ofn.lpstrFilter = filter.c_str();
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = vfs.initialPath;
  ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
  bool ok = false;
  if (vfs.command == kVstFileSave) {
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    ofn.lpstrDefExt = "wav";
    ok = GetSaveFileNameA(&ofn) != 0;
  } else {
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    ok = GetOpenFileNameA(&ofn) != 0;
  }
  if (ok) path = file;
  return ok && !path.empty();
}
