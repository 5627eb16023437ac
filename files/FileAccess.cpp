#include "files/FileAccess.h"

#include <cerrno>

#include <fcntl.h>

#include "files/FilePrimitives.h"

#ifdef _WIN32
#include <io.h>
#endif

using namespace fileprims;

const char* describeFileAccessStatus(FileAccessStatus status) {
  switch (status) {
    case FileAccessStatus::ok: return "ok";
    case FileAccessStatus::cannotOpen: return "cannot open the file";
    case FileAccessStatus::notRegularFile: return "not a regular file";
    case FileAccessStatus::cannotCreate: return "cannot create the file";
    case FileAccessStatus::diskFull: return "disk full";
    case FileAccessStatus::fileTooLarge: return "file too large";
    case FileAccessStatus::writeFailed: return "write failed";
    case FileAccessStatus::notWritable: return "file is write-protected";
    case FileAccessStatus::nameTooLong: return "file name too long";
    case FileAccessStatus::linkLoop: return "symbolic links loop";
    case FileAccessStatus::busy: return "another save to this file is running";
    case FileAccessStatus::outOfMemory: return "out of memory";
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
