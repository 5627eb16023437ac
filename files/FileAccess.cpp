#include "files/FileAccess.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <climits>
#include <unistd.h>
#endif

namespace {

FileAccessStatus statusFromErrno(int error, FileAccessStatus otherwise) {
  switch (error) {
    case ENOSPC: return FileAccessStatus::diskFull;
#ifdef EDQUOT
    case EDQUOT: return FileAccessStatus::diskFull;
#endif
    case EFBIG: return FileAccessStatus::fileTooLarge;
    default: return otherwise;
  }
}

// --- What differs between the platforms ------------------------------------------------------

#ifdef _WIN32

bool isRegular(const struct _stat64& info) { return (info.st_mode & _S_IFMT) == _S_IFREG; }
int statPath(const std::string& path, struct _stat64& info) { return _stat64(path.c_str(), &info); }
int statOpen(int descriptor, struct _stat64& info) { return _fstat64(descriptor, &info); }
using FileInfo = struct _stat64;

int openForReading(const char* path) { return _open(path, _O_RDONLY | _O_BINARY | _O_NOINHERIT); }
int createExclusive(const std::string& path) {
  return _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
               _S_IREAD | _S_IWRITE);
}
long writeSome(int descriptor, const uint8_t* bytes, size_t size) {
  const unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
  return _write(descriptor, bytes, chunk);
}
int flushToDisk(int descriptor) { return _commit(descriptor); }
int closeDescriptor(int descriptor) { return _close(descriptor); }
void removeFile(const std::string& path) { _unlink(path.c_str()); }
void keepPermissions(int, const FileInfo&) {}  // Windows keeps no permission bits of that kind
unsigned long processNumber() { return static_cast<unsigned long>(_getpid()); }
std::string resolveLinks(const char* path) { return path; }
void flushFolder(const std::string&) {}  // the rename below is written through

FileAccessStatus renameOver(const std::string& from, const std::string& to) {
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return FileAccessStatus::ok;
  }
  const DWORD error = GetLastError();
  return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? FileAccessStatus::diskFull
                                                                      : FileAccessStatus::writeFailed;
}

bool isSeparator(char c) { return c == '/' || c == '\\' || c == ':'; }

#else

bool isRegular(const struct stat& info) { return S_ISREG(info.st_mode); }
int statPath(const std::string& path, struct stat& info) { return stat(path.c_str(), &info); }
int statOpen(int descriptor, struct stat& info) { return fstat(descriptor, &info); }
using FileInfo = struct stat;

// O_NONBLOCK: opening a FIFO for reading waits for a writer otherwise (for ever, on the GUI thread).
int openForReading(const char* path) { return open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC); }
int createExclusive(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}
long writeSome(int descriptor, const uint8_t* bytes, size_t size) {
  return static_cast<long>(write(descriptor, bytes, size > (1u << 30) ? (1u << 30) : size));
}
int flushToDisk(int descriptor) { return fsync(descriptor); }
int closeDescriptor(int descriptor) { return close(descriptor); }
void removeFile(const std::string& path) { unlink(path.c_str()); }
void keepPermissions(int descriptor, const FileInfo& old) { (void)fchmod(descriptor, old.st_mode & 07777); }
unsigned long processNumber() { return static_cast<unsigned long>(getpid()); }

// A save through a symbolic link replaces the file the link names, not the link.
std::string resolveLinks(const char* path) {
  struct stat info;
  if (lstat(path, &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char resolved[PATH_MAX];
  return realpath(path, resolved) ? resolved : path;
}

// The rename is a change of the folder: without this, a crash soon after could lose it.
void flushFolder(const std::string& folder) {
  const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  (void)fsync(descriptor);
  close(descriptor);
}

FileAccessStatus renameOver(const std::string& from, const std::string& to) {
  if (rename(from.c_str(), to.c_str()) == 0) return FileAccessStatus::ok;
  return statusFromErrno(errno, FileAccessStatus::writeFailed);
}

bool isSeparator(char c) { return c == '/'; }

#endif

// --- The same everywhere ----------------------------------------------------------------------

// Where the file's name begins: after the last separator, 0 for a name in the current folder.
size_t nameStart(const std::string& path) {
  size_t cut = path.size();
  while (cut > 0 && !isSeparator(path[cut - 1])) --cut;
  return cut;
}

std::string folderOf(const std::string& path) {
  const size_t cut = nameStart(path);
  return cut == 0 ? std::string(".") : path.substr(0, cut);
}

// A new file beside the target, under a name that no other save (of this or another process)
// holds: the exclusive create fails rather than reuse one.
int createFileBeside(const std::string& target, std::string& created, FileAccessStatus& status) {
  static std::atomic<unsigned> counter{0};
  const size_t cut = nameStart(target);
  const std::string hiddenName = target.substr(0, cut) + "." + target.substr(cut) + ".saving-" +
                                 std::to_string(processNumber()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    created = hiddenName + std::to_string(counter.fetch_add(1));
    const int descriptor = createExclusive(created);
    if (descriptor >= 0) return descriptor;
    if (errno != EEXIST) break;
  }
  status = statusFromErrno(errno, FileAccessStatus::cannotCreate);
  return -1;
}

// Writes the bytes into the new file and makes them durable; closes it in every case.
FileAccessStatus fillAndClose(int descriptor, const uint8_t* bytes, size_t size) {
  FileAccessStatus status = writeAllBytes(descriptor, bytes, size);
  if (status == FileAccessStatus::ok && flushToDisk(descriptor) != 0) {
    status = statusFromErrno(errno, FileAccessStatus::writeFailed);
  }
  if (closeDescriptor(descriptor) != 0 && status == FileAccessStatus::ok) {
    status = statusFromErrno(errno, FileAccessStatus::writeFailed);
  }
  return status;
}

}  // namespace

const char* describeFileAccessStatus(FileAccessStatus status) {
  switch (status) {
    case FileAccessStatus::ok: return "ok";
    case FileAccessStatus::cannotOpen: return "cannot open the file";
    case FileAccessStatus::notRegularFile: return "not a regular file";
    case FileAccessStatus::cannotCreate: return "cannot create the file";
    case FileAccessStatus::diskFull: return "disk full";
    case FileAccessStatus::fileTooLarge: return "file too large";
    case FileAccessStatus::writeFailed: return "write failed";
  }
  return "unknown";
}

FileAccessStatus openRegularFileForReading(const char* path, std::FILE*& file) {
  file = nullptr;
  if (path == nullptr || path[0] == '\0') return FileAccessStatus::cannotOpen;
  // A look at the path first spares a device the side effects of being opened at all; the opened
  // descriptor is checked again, since the path may change in between.
  FileInfo info;
  if (statPath(path, info) == 0 && !isRegular(info)) return FileAccessStatus::notRegularFile;
  const int descriptor = openForReading(path);
  if (descriptor < 0) return FileAccessStatus::cannotOpen;
  if (statOpen(descriptor, info) != 0 || !isRegular(info)) {
    closeDescriptor(descriptor);
    return FileAccessStatus::notRegularFile;
  }
#ifndef _WIN32
  // A regular file reads the same either way; plain blocking reads keep stdio's behaviour simple.
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  file = fdopen(descriptor, "rb");
#else
  file = _fdopen(descriptor, "rb");
#endif
  if (file == nullptr) {
    closeDescriptor(descriptor);
    return FileAccessStatus::cannotOpen;
  }
  return FileAccessStatus::ok;
}

FileAccessStatus writeAllBytes(int descriptor, const uint8_t* bytes, size_t size) {
  while (size > 0) {
    const long written = writeSome(descriptor, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return statusFromErrno(errno, FileAccessStatus::writeFailed);
    if (written == 0) return FileAccessStatus::diskFull;  // no progress and no error: no room
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return FileAccessStatus::ok;
}

FileAccessStatus replaceFileSafely(const char* path, const uint8_t* bytes, size_t size) {
  if (path == nullptr || path[0] == '\0') return FileAccessStatus::cannotCreate;
  const std::string target = resolveLinks(path);
  FileInfo old;
  const bool exists = statPath(target, old) == 0;
  if (exists && !isRegular(old)) return FileAccessStatus::notRegularFile;

  FileAccessStatus status = FileAccessStatus::ok;
  std::string created;
  const int descriptor = createFileBeside(target, created, status);
  if (descriptor < 0) return status;
  if (exists) keepPermissions(descriptor, old);
  status = fillAndClose(descriptor, bytes, size);
  if (status == FileAccessStatus::ok) status = renameOver(created, target);
  if (status != FileAccessStatus::ok) {
    removeFile(created);  // ours alone: the target was never touched
    return status;
  }
  flushFolder(folderOf(target));
  return FileAccessStatus::ok;
}
