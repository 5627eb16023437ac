// The few file-system calls that loading and saving need, the same on every platform: POSIX calls
// on Linux, the C run-time's and Win32's on Windows (where there are no symbolic links, owners or
// locks of this kind, and an open file cannot be removed or renamed over). For files/ alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/stat.h>

#include "files/FileAccess.h"

namespace fileprims {

#ifdef _WIN32
using FileInfo = struct _stat64;
#else
using FileInfo = struct stat;
#endif

// errno as a status: the errors that have a name of their own, else `otherwise`.
FileAccessStatus statusFromErrno(int error, FileAccessStatus otherwise);

bool isRegular(const FileInfo& info);
bool isLink(const FileInfo& info);
int statPath(const std::string& path, FileInfo& info);  // links followed; errno set on failure
int lstatPath(const std::string& path, FileInfo& info);  // a link itself
int statOpen(int descriptor, FileInfo& info);
// What a symbolic link holds, as written in it; false when path is no link or cannot be read.
bool readLink(const std::string& path, std::string& contents);
bool isAbsolute(const std::string& path);
// Where the file's name begins: after the last separator, 0 for a name in the current folder.
size_t nameStart(const std::string& path);

// The user may write the file: the system says so and the file has a write permission bit (root
// may write anything, but a file made read-only is meant to stay as it is).
bool mayWrite(const std::string& path, const FileInfo& info);
// The file's contents are reached by more than this name, or it carries an access list: a new file
// renamed over it would not be the same file to the other names and users.
bool mustBeRewrittenInPlace(const std::string& path, const FileInfo& info);

int openForReading(const char* path);  // never waits on a FIFO
int openForRewriting(const std::string& path);
int createExclusive(const std::string& path);  // fails with EEXIST when anything is at the path
// Takes the save's hold on a file it created; false when another process holds it.
bool holdForSaving(int descriptor);
// The descriptor's file is still the one at path (no other save took the name away meanwhile).
bool stillNamedBy(int descriptor, const std::string& path);
// Removes the file at path unless a running save holds it.
void removeIfAbandoned(const std::string& path);
// Gives the created file the old file's owner, group and permission bits; false when the owner or
// group cannot be carried over.
bool takeOwnerAndMode(int descriptor, const FileInfo& old);

long writeSome(int descriptor, const uint8_t* bytes, size_t size);
long readSome(int descriptor, uint8_t* bytes, size_t size);
bool seekToStart(int descriptor);
// Makes room for size bytes without changing the contents; ok where the file system cannot say.
FileAccessStatus reserve(int descriptor, uint64_t size);
bool truncateTo(int descriptor, uint64_t size);
int flushToDisk(int descriptor);
int closeDescriptor(int descriptor);
void removeFile(const std::string& path);
FileAccessStatus renameOver(const std::string& from, const std::string& to);
void flushFolder(const std::string& folder);  // so that a rename in it outlives a crash

// Whether an open file can be renamed over another and removed (POSIX) or must be closed first.
#ifdef _WIN32
constexpr bool kOpenFilesCanMove = false;
#else
constexpr bool kOpenFilesCanMove = true;
#endif

}  // namespace fileprims
