/*
 * Gathers the file-system calls that loading and saving need behind one set of functions, with a C
 * run-time and Win32 branch for Windows and a POSIX branch elsewhere. A save inspects the target
 * with statPath or lstatPath, then uses createExclusive, holdForSaving and stillNamedBy to make
 * sure the new file is its own, and takeOwnerAndMode to give it the old file's owner and
 * permission bits. It then writes, flushes, and uses renameOver and flushFolder to put the new
 * file in place. Errors are turned into FileAccessStatus values through statusFromErrno.
 */
#include "files/FilePrimitives.h"

#include <cerrno>

#include <fcntl.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <climits>
#include <sys/file.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif
#endif

namespace fileprims {

// Folds related errno values into one status: ENOSPC and EDQUOT (quota exceeded) both become
// diskFull, and anything unlisted, such as EACCES, becomes `otherwise`.
FileAccessStatus statusFromErrno(int error, FileAccessStatus otherwise) {
  switch (error) {
    case ENOSPC: return FileAccessStatus::diskFull;
#ifdef EDQUOT
    case EDQUOT: return FileAccessStatus::diskFull;
#endif
    case EFBIG: return FileAccessStatus::fileTooLarge;
    case ENAMETOOLONG: return FileAccessStatus::nameTooLong;
#ifdef ELOOP
    case ELOOP: return FileAccessStatus::linkLoop;
#endif
    default: return otherwise;
  }
}

// Scans back from the end to just past the last separator: "a/b.txt" gives 2, "b.txt" gives 0, and
// "dir/" gives 4, an empty name. On Windows a backslash or drive colon also cuts, so "C:x" gives
// 2.
size_t nameStart(const std::string& path) {
  size_t cut = path.size();
#ifdef _WIN32
  while (cut > 0 && path[cut - 1] != '/' && path[cut - 1] != '\\' && path[cut - 1] != ':') --cut;
#else
  while (cut > 0 && path[cut - 1] != '/') --cut;
#endif
  return cut;
}

#ifdef _WIN32

bool isRegular(const FileInfo& info) { return (info.st_mode & _S_IFMT) == _S_IFREG; }
bool isLink(const FileInfo&) { return false; }
int statPath(const std::string& path, FileInfo& info) { return _stat64(path.c_str(), &info); }
// Windows has no links here, so looking at the link itself is the same as following it.
int lstatPath(const std::string& path, FileInfo& info) { return statPath(path, info); }
int statOpen(int descriptor, FileInfo& info) { return _fstat64(descriptor, &info); }
bool readLink(const std::string&, std::string&) { return false; }
bool isAbsolute(const std::string& path) {
  // A drive letter or a leading slash counts as absolute, so "C:foo" passes this test too.
  return (path.size() > 1 && path[1] == ':') || (!path.empty() && (path[0] == '\\' || path[0] == '/'));
}

// Mode 2 asks the run-time for write permission only.
bool mayWrite(const std::string& path, const FileInfo&) { return _access(path.c_str(), 2) == 0; }
bool mustBeRewrittenInPlace(const std::string&, const FileInfo&) { return false; }

int openForReading(const char* path) { return _open(path, _O_RDONLY | _O_BINARY | _O_NOINHERIT); }
int openForRewriting(const std::string& path) {
  return _open(path.c_str(), _O_RDWR | _O_BINARY | _O_NOINHERIT);
}
int createExclusive(const std::string& path) {
  return _open(path.c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
               _S_IREAD | _S_IWRITE);
}
// An open file cannot be removed here: that is the hold, and a removal fails on a running save.
bool holdForSaving(int) { return true; }
// There is nothing to compare on Windows, so the file is taken to be the one at the path.
bool stillNamedBy(int, const std::string&) { return true; }
void removeIfAbandoned(const std::string& path) { _unlink(path.c_str()); }
bool takeOwnerAndMode(int, const FileInfo&) { return true; }  // no owners or modes of that kind

long writeSome(int descriptor, const uint8_t* bytes, size_t size) {
  // Caps each call at 1 GiB so the count fits in an unsigned; a 3 GiB request writes at most 1
  // GiB, and the caller must loop on the shorter count.
  const unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
  return _write(descriptor, bytes, chunk);
}
long readSome(int descriptor, uint8_t* bytes, size_t size) {
  const unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
  return _read(descriptor, bytes, chunk);
}
bool seekToStart(int descriptor) { return _lseeki64(descriptor, 0, SEEK_SET) == 0; }
// No reservation is made on Windows; a lack of room shows up when the bytes are written.
FileAccessStatus reserve(int, uint64_t) { return FileAccessStatus::ok; }
bool truncateTo(int descriptor, uint64_t size) {
  return _chsize_s(descriptor, static_cast<long long>(size)) == 0;
}
int flushToDisk(int descriptor) { return _commit(descriptor); }
int closeDescriptor(int descriptor) { return _close(descriptor); }
void removeFile(const std::string& path) { _unlink(path.c_str()); }
void flushFolder(const std::string&) {}  // the rename below is written through

FileAccessStatus renameOver(const std::string& from, const std::string& to) {
  // WRITE_THROUGH returns only once the move is on the disk, which is why flushFolder does nothing
  // on Windows.
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return FileAccessStatus::ok;
  }
  const DWORD error = GetLastError();
  return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? FileAccessStatus::diskFull
                                                                      : FileAccessStatus::writeFailed;
}

#else

bool isRegular(const FileInfo& info) { return S_ISREG(info.st_mode); }
bool isLink(const FileInfo& info) { return S_ISLNK(info.st_mode); }
int statPath(const std::string& path, FileInfo& info) { return stat(path.c_str(), &info); }
int lstatPath(const std::string& path, FileInfo& info) { return lstat(path.c_str(), &info); }
int statOpen(int descriptor, FileInfo& info) { return fstat(descriptor, &info); }

// readlink does not add a terminating null. A result that fills the whole buffer may have been cut
// short, so it is refused.
bool readLink(const std::string& path, std::string& contents) {
  char room[PATH_MAX];
  const ssize_t length = readlink(path.c_str(), room, sizeof room);
  if (length < 0 || static_cast<size_t>(length) == sizeof room) return false;
  contents.assign(room, static_cast<size_t>(length));
  return true;
}

bool isAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

bool mayWrite(const std::string& path, const FileInfo& info) {
  // Both checks must pass. For root and a file of mode 0444, access succeeds but no bit in 0222 is
  // set, so the result is false.
  return access(path.c_str(), W_OK) == 0 && (info.st_mode & 0222) != 0;
}

bool mustBeRewrittenInPlace(const std::string& path, const FileInfo& info) {
  // More than one hard link means other names share these contents.
  if (info.st_nlink > 1) return true;
#ifdef __linux__
  // A null buffer asks only for the size of the access list. A positive size means one is present;
  // -1 (no such attribute, or no support for it) falls through.
  if (getxattr(path.c_str(), "system.posix_acl_access", nullptr, 0) > 0) return true;
#else
  (void)path;
#endif
  return false;
}

// O_NONBLOCK: opening a FIFO for reading waits for a writer otherwise (for ever, on the GUI thread).
int openForReading(const char* path) { return open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC); }
int openForRewriting(const std::string& path) {
  return open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
}
int createExclusive(const std::string& path) {
  // With O_NOFOLLOW and O_EXCL, a link or file already at the path makes the open fail instead of
  // writing through it. The 0666 mode is reduced by the umask.
  return open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

// LOCK_NB makes the call fail at once, rather than wait, when another open file description holds
// the lock.
bool holdForSaving(int descriptor) { return flock(descriptor, LOCK_EX | LOCK_NB) == 0; }

// Compares device and inode. lstat is used so that a link put at the path does not match the file
// it points to.
bool stillNamedBy(int descriptor, const std::string& path) {
  struct stat opened, named;
  return fstat(descriptor, &opened) == 0 && lstat(path.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

void removeIfAbandoned(const std::string& path) {
  // It has the permission bits of the file it was to replace, which may be write-only.
  int descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  // A file that can only be written is opened write-only, because any descriptor is enough to take
  // the lock.
  if (descriptor < 0 && errno == EACCES) {
    descriptor = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  }
  // Nothing openable is at the path, so there is nothing to remove.
  if (descriptor < 0) return;
  struct stat info;
  // Held while it is removed, so that no save can take it up in between.
  if (fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && holdForSaving(descriptor) &&
      stillNamedBy(descriptor, path)) {
    unlink(path.c_str());
  }
  close(descriptor);
}

bool takeOwnerAndMode(int descriptor, const FileInfo& old) {
  struct stat made;
  if (fstat(descriptor, &made) != 0) return false;
  const bool sameOwner = made.st_uid == old.st_uid && made.st_gid == old.st_gid;
  if (!sameOwner && fchown(descriptor, old.st_uid, old.st_gid) != 0) return false;
  // The mask 07777 keeps the set-id, sticky and permission bits and drops the file-type bits.
  return fchmod(descriptor, old.st_mode & 07777) == 0;  // after the owner: chown clears set-id bits
}

long writeSome(int descriptor, const uint8_t* bytes, size_t size) {
  // Uses the same 1 GiB cap per call as the Windows branch.
  return static_cast<long>(write(descriptor, bytes, size > (1u << 30) ? (1u << 30) : size));
}
long readSome(int descriptor, uint8_t* bytes, size_t size) {
  return static_cast<long>(read(descriptor, bytes, size > (1u << 30) ? (1u << 30) : size));
}
bool seekToStart(int descriptor) { return lseek(descriptor, 0, SEEK_SET) == 0; }

FileAccessStatus reserve(int descriptor, uint64_t size) {
  if (size == 0) return FileAccessStatus::ok;
  // posix_fallocate returns its error number instead of setting errno.
  const int error = posix_fallocate(descriptor, 0, static_cast<off_t>(size));
  if (error == 0 || error == EINVAL || error == EOPNOTSUPP || error == ENODEV) {
    return FileAccessStatus::ok;  // reserved, or the file system cannot say: the write will tell
  }
  return statusFromErrno(error, FileAccessStatus::writeFailed);
}

bool truncateTo(int descriptor, uint64_t size) {
  return ftruncate(descriptor, static_cast<off_t>(size)) == 0;
}
int flushToDisk(int descriptor) { return fsync(descriptor); }
int closeDescriptor(int descriptor) { return close(descriptor); }
void removeFile(const std::string& path) { unlink(path.c_str()); }

void flushFolder(const std::string& folder) {
  // O_DIRECTORY fails when the path is not a folder. The fsync result is ignored, since the rename
  // has already happened.
  const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  (void)fsync(descriptor);
  close(descriptor);
}

FileAccessStatus renameOver(const std::string& from, const std::string& to) {
  // rename replaces an existing target in one step, so no moment passes without a file at `to`.
  if (rename(from.c_str(), to.c_str()) == 0) return FileAccessStatus::ok;
  return statusFromErrno(errno, FileAccessStatus::writeFailed);
}

#endif

}  // namespace fileprims
