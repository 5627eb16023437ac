// Saving over a file: the new contents whole or the old ones untouched, and nothing else about the
// file changed (see replaceFileSafely in FileAccess.h).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>
#include <vector>

#include "files/FileAccess.h"
#include "files/FilePrimitives.h"

using namespace fileprims;

namespace {

// As many links as Linux itself follows before it calls the path a loop.
constexpr int kMostLinksFollowed = 40;
// The start of the target's name kept in the hidden name, for a person who finds one to know it.
constexpr size_t kNameStartKept = 16;

// Follows the symbolic links at the end of the path by hand, so that a dangling one still leads to
// the file it names (which the save then creates there).
FileAccessStatus followLinks(const char* path, std::string& target) {
  target = path;
  for (int followed = 0;; ++followed) {
    FileInfo info;
    if (lstatPath(target, info) != 0) {
      return errno == ENOENT ? FileAccessStatus::ok
                             : statusFromErrno(errno, FileAccessStatus::cannotCreate);
    }
    if (!isLink(info)) return FileAccessStatus::ok;
    if (followed == kMostLinksFollowed) return FileAccessStatus::linkLoop;
    std::string named;
    if (!readLink(target, named)) return FileAccessStatus::cannotOpen;
    target = isAbsolute(named) ? named : target.substr(0, nameStart(target)) + named;
  }
}

FileAccessStatus flushed(int descriptor) {
  return flushToDisk(descriptor) == 0 ? FileAccessStatus::ok
                                      : statusFromErrno(errno, FileAccessStatus::writeFailed);
}

// The file the save writes before it is renamed over the target, held by this save from its
// creation to its rename (or removal), so that no other save takes it for a left-over.
class FileBeside {
 public:
  explicit FileBeside(const std::string& replaced) : target(replaced), path(savingNameFor(replaced)) {}
  ~FileBeside() { discard(); }
  FileBeside(const FileBeside&) = delete;
  FileBeside& operator=(const FileBeside&) = delete;

  // A file of this name that no running save holds is what a killed save left: it goes.
  void clearLeftOver() const { removeIfAbandoned(path); }
  // Creates the file with old's owner and permission bits (when there is an old file).
  FileAccessStatus create(const FileInfo* old);
  // Writes the bytes and makes them durable.
  FileAccessStatus fill(const uint8_t* bytes, size_t size) const;
  FileAccessStatus placeOverTarget();
  void discard();

 private:
  std::string target;
  std::string path;
  int descriptor = -1;
  bool made = false;  // the file at path is this save's

  void closeIfOpen() {
    if (descriptor >= 0) closeDescriptor(descriptor);
    descriptor = -1;
  }
};

FileAccessStatus FileBeside::create(const FileInfo* old) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    descriptor = createExclusive(path);
    if (descriptor < 0) {
      // Still there after clearLeftOver: a running save holds it.
      return errno == EEXIST ? FileAccessStatus::busy
                             : statusFromErrno(errno, FileAccessStatus::cannotCreate);
    }
    if (holdForSaving(descriptor) && stillNamedBy(descriptor, path)) {
      made = true;
      if (old && !takeOwnerAndMode(descriptor, *old)) {
        discard();
        return FileAccessStatus::cannotCreate;
      }
      return FileAccessStatus::ok;
    }
    closeIfOpen();  // another save's clean-up took it between the creation and the hold: again
  }
  return FileAccessStatus::busy;
}

FileAccessStatus FileBeside::fill(const uint8_t* bytes, size_t size) const {
  const FileAccessStatus status = writeAllBytes(descriptor, bytes, size);
  return status == FileAccessStatus::ok ? flushed(descriptor) : status;
}

FileAccessStatus FileBeside::placeOverTarget() {
  if (!kOpenFilesCanMove) {
    const bool closed = closeDescriptor(descriptor) == 0;
    descriptor = -1;
    if (!closed) return FileAccessStatus::writeFailed;
  }
  const FileAccessStatus status = renameOver(path, target);
  if (status != FileAccessStatus::ok) return status;
  made = false;
  closeIfOpen();
  const std::string folder = target.substr(0, nameStart(target));
  flushFolder(folder.empty() ? std::string(".") : folder);
  return FileAccessStatus::ok;
}

void FileBeside::discard() {
  if (!kOpenFilesCanMove) closeIfOpen();
  if (made) removeFile(path);  // still held here where it can be: no other save has taken it up
  made = false;
  closeIfOpen();
}

bool readFromStart(int descriptor, std::vector<uint8_t>& bytes) {
  if (!seekToStart(descriptor)) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const long got = readSome(descriptor, bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

FileAccessStatus writeFromStart(int descriptor, const uint8_t* bytes, size_t size) {
  if (!seekToStart(descriptor)) return FileAccessStatus::writeFailed;
  return writeAllBytes(descriptor, bytes, size);
}

// The open file rewritten: the old bytes that the new ones cover are kept in memory first, and put
// back (with the old length) when the new contents cannot be written and flushed whole. Only once
// they are on the disk is the old file's tail cut off.
FileAccessStatus rewriteOpened(int descriptor, const uint8_t* bytes, size_t size) {
  FileInfo info;
  if (statOpen(descriptor, info) != 0 || !isRegular(info)) return FileAccessStatus::notRegularFile;
  const auto oldSize = static_cast<uint64_t>(info.st_size);
  std::vector<uint8_t> kept;
  try {
    kept.resize(static_cast<size_t>(std::min<uint64_t>(oldSize, size)));
  } catch (const std::bad_alloc&) {
    return FileAccessStatus::outOfMemory;
  }
  if (!readFromStart(descriptor, kept)) return FileAccessStatus::cannotOpen;

  FileAccessStatus status = reserve(descriptor, size);
  if (status == FileAccessStatus::ok) status = writeFromStart(descriptor, bytes, size);
  if (status == FileAccessStatus::ok) status = flushed(descriptor);
  if (status != FileAccessStatus::ok) {
    (void)writeFromStart(descriptor, kept.data(), kept.size());
    (void)truncateTo(descriptor, oldSize);  // takes back what the new bytes or the room added
    (void)flushToDisk(descriptor);
    return status;
  }
  if (size < oldSize && !truncateTo(descriptor, size)) return FileAccessStatus::writeFailed;
  return flushed(descriptor);
}

FileAccessStatus rewriteInPlace(const std::string& target, const uint8_t* bytes, size_t size) {
  const int descriptor = openForRewriting(target);
  if (descriptor < 0) {
    return errno == EACCES || errno == EPERM || errno == EROFS
               ? FileAccessStatus::notWritable
               : statusFromErrno(errno, FileAccessStatus::cannotOpen);
  }
  FileAccessStatus status = rewriteOpened(descriptor, bytes, size);
  if (closeDescriptor(descriptor) != 0 && status == FileAccessStatus::ok) {
    status = FileAccessStatus::writeFailed;
  }
  return status;
}

}  // namespace

std::string savingNameFor(const std::string& target) {
  const size_t cut = nameStart(target);
  const std::string name = target.substr(cut);
  size_t kept = std::min(name.size(), kNameStartKept);
  // Not inside a character of several bytes (UTF-8 continuation bytes are 10xxxxxx).
  while (kept > 0 && kept < name.size() && (static_cast<uint8_t>(name[kept]) & 0xC0) == 0x80) --kept;
  uint32_t hash = 2166136261u;  // FNV-1a over the whole name: names alike in their start differ
  for (const char c : name) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
  char hashText[9];
  std::snprintf(hashText, sizeof hashText, "%08x", static_cast<unsigned>(hash));
  return target.substr(0, cut) + "." + name.substr(0, kept) + "~" + hashText + ".saving";
}

FileAccessStatus replaceFileSafely(const char* path, const uint8_t* bytes, size_t size) {
  if (path == nullptr || path[0] == '\0') return FileAccessStatus::cannotCreate;
  std::string target;
  const FileAccessStatus followed = followLinks(path, target);
  if (followed != FileAccessStatus::ok) return followed;
  FileInfo old;
  const bool exists = statPath(target, old) == 0;
  if (exists && !isRegular(old)) return FileAccessStatus::notRegularFile;
  if (exists && !mayWrite(target, old)) return FileAccessStatus::notWritable;

  FileBeside beside(target);
  beside.clearLeftOver();
  if (exists && mustBeRewrittenInPlace(target, old)) return rewriteInPlace(target, bytes, size);
  FileAccessStatus status = beside.create(exists ? &old : nullptr);
  if (status == FileAccessStatus::ok) status = beside.fill(bytes, size);
  if (status == FileAccessStatus::ok) status = beside.placeOverTarget();
  if (status == FileAccessStatus::ok || status == FileAccessStatus::busy || !exists) return status;
  // No new file could be put in its place (no folder to write in, no room for a second copy, an
  // owner that cannot be carried over, a rename refused): the file itself is rewritten.
  beside.discard();
  return rewriteInPlace(target, bytes, size);
}
