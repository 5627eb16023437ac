// Opening and replacing loop files so that a musician can trust them: only regular files are read
// or replaced, nothing ever waits on a FIFO or a device, and a save either puts the complete new
// file in place or leaves whatever was at the path exactly as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

enum class FileAccessStatus {
  ok,
  cannotOpen,      // no such file, no permission, or the path is empty
  notRegularFile,  // a folder, FIFO, device node or socket is at the path
  cannotCreate,    // the folder does not exist or cannot be written
  diskFull,        // no space (or quota) left on the disk
  fileTooLarge,    // more than the file system (or a limit set on the process) allows in one file
  writeFailed,     // any other failure to write, flush or rename
};

// A short reason for the user ("disk full", "not a regular file", ...).
const char* describeFileAccessStatus(FileAccessStatus status);

// [any thread but the audio thread] Opens path for binary reading when it names a regular file
// (symbolic links followed). The open itself never blocks: a FIFO without a writer, or a device,
// is refused from the opened descriptor, before anything is read. On ok, file is set and the
// caller closes it with fclose.
FileAccessStatus openRegularFileForReading(const char* path, std::FILE*& file);

// [any thread but the audio thread] Puts size bytes at path as a complete file. The bytes go into a
// new file beside the target (same folder, a name nobody else holds, created exclusively), are
// flushed to the disk, and only then renamed over the target in one step. On any failure the new
// file is removed and nothing else is touched: an existing file keeps its contents, and something
// at the path that is not a regular file refuses the save untouched. A symbolic link at the path
// stays a link: its target is replaced. A replaced file keeps its permission bits.
FileAccessStatus replaceFileSafely(const char* path, const uint8_t* bytes, size_t size);

// [any thread but the audio thread] Writes all size bytes to the open descriptor, going on after
// partial writes and interruptions; the status names the failure (disk full, ...). Part of
// replaceFileSafely, open to tests that hand it a device that fails in a known way.
FileAccessStatus writeAllBytes(int descriptor, const uint8_t* bytes, size_t size);
