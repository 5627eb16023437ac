// Opening and replacing loop files so that a musician can trust them: only regular files are read
// or replaced, nothing ever waits on a FIFO or a device, and a save either puts the complete new
// file in place or leaves whatever was at the path exactly as it was. A save changes a file's
// contents and nothing else about it: its permissions, owner, links and place stay as they were.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

enum class FileAccessStatus {
  ok,
  cannotOpen,      // no such file, no permission, or the path is empty
  notRegularFile,  // a folder, FIFO, device node or socket is at the path
  cannotCreate,    // the folder does not exist or cannot be written
  diskFull,        // no space (or quota) left on the disk
  fileTooLarge,    // more than the file system (or a limit set on the process) allows in one file
  writeFailed,     // any other failure to write, flush or rename
  notWritable,     // the file is read-only, or the user may not write it
  nameTooLong,     // the file's name or path is longer than the system allows
  linkLoop,        // the path's symbolic links lead round in a circle
  busy,            // another save to the same file is under way
  outOfMemory,     // no memory to keep the old contents while the file is rewritten
};

// A short reason for the user ("disk full", "not a regular file", ...).
const char* describeFileAccessStatus(FileAccessStatus status);

// [not audio] Opens path for binary reading when it names a regular file
// (symbolic links followed). The open itself never blocks: a FIFO without a writer, or a device,
// is refused from the opened descriptor, before anything is read. On ok, file is set and the
// caller closes it with fclose.
FileAccessStatus openRegularFileForReading(const char* path, std::FILE*& file);

// [not audio] Puts size bytes at path as a complete file.
// - Symbolic links are followed to the file they end at, which is created where a link dangles;
//   links that loop are refused. Something that is not a regular file is refused untouched.
// - A file the user may not write, or that has no write permission at all (also for root), is
//   refused.
// - Normally the bytes go into a new file beside the target, under a short hidden name made from
//   the target's (see savingNameFor), take the old file's permission bits and owner, are flushed to
//   the disk and only then renamed over the target in one step.
// - Where that would change more than the contents (the file has other hard links or an access
//   list, or its owner cannot be carried over) or cannot be done (the folder cannot be written, the
//   disk has no room for a second copy, the rename is refused), the file is rewritten in place:
//   the old contents are kept in memory and written back if the new ones cannot be completed.
// On any failure the target keeps its contents. A file left under the hidden name by a save that
// was killed half way is removed by the next save to the same name; one that a running save holds
// is left to it, and this save is refused as busy.
FileAccessStatus replaceFileSafely(const char* path, const uint8_t* bytes, size_t size);

// [not audio] The hidden name a save to target writes into before it is renamed into place: in the
// same folder, "." + the start of the target's name + "~" + a hash of the whole name + ".saving",
// at most 33 bytes whatever the length of the target's name.
std::string savingNameFor(const std::string& target);

// [not audio] Writes all size bytes to the open descriptor, going on after
// partial writes and interruptions; the status names the failure (disk full, ...). Part of
// replaceFileSafely, open to tests that hand it a device that fails in a known way.
FileAccessStatus writeAllBytes(int descriptor, const uint8_t* bytes, size_t size);
