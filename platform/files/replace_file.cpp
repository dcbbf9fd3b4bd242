#include "platform/files/replace_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>

#include "platform/files/file_calls.h"
#include "platform/files/file_io.h"
#include "platform/files/path_kind.h"
#include "platform/process/end_cut.h"
#include "platform/process/write_note.h"

namespace platform {

namespace {

// The temporary files that exist beside their targets: an end cut short
// removes them, as their writes would have.
class CTemporaries {
 public:
  CTemporaries() {
    AddEndCutStep([this] {
      std::unique_lock lock(m_lock, std::defer_lock);
      if (!TryLockWithin(lock, std::chrono::milliseconds(500))) return;
      for (const std::string& name : m_names) FileCalls().Unlink(name.c_str());
    });
  }
  void Add(const std::string& name) {
    std::lock_guard lock(m_lock);
    m_names.insert(name);
  }
  void Remove(const std::string& name) {
    std::lock_guard lock(m_lock);
    m_names.erase(name);
  }

 private:
  std::mutex m_lock;
  std::set<std::string> m_names;
};

// Never destroyed: the end may be cut while the process's statics go.
CTemporaries& Temporaries() {
  static CTemporaries* temporaries = new CTemporaries;
  return *temporaries;
}

// The name of the temporary file beside the target: the target's own name
// in it where that fits the folder's limit, a shorter one only past it. It
// is unique to this process and call.
std::string TemporaryName(const std::string& target, unsigned counter) {
  const size_t cut = target.rfind('/');
  const std::string folder = cut == std::string::npos ? "" : target.substr(0, cut + 1);
  const std::string tail = ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter);
  const std::string name = "." + target.substr(folder.size()) + tail;
  return folder + (name.size() <= NAME_MAX ? name : ".zeq" + tail);
}

// Whether the entry's name is that of a temporary of the target's name:
// "." name ".tmp" digits "-" digits.
bool IsTemporaryOf(std::string_view entry, std::string_view name) {
  if (entry.size() <= name.size() + 1 || entry[0] != '.' || entry.substr(1, name.size()) != name) return false;
  std::string_view tail = entry.substr(name.size() + 1);
  if (!tail.starts_with(".tmp")) return false;
  tail.remove_prefix(4);
  const size_t dash = tail.find('-');
  const auto digits = [](std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  return dash != std::string_view::npos && digits(tail.substr(0, dash)) && digits(tail.substr(dash + 1));
}

// A writer that was killed leaves its temporary for good; the next replace
// of the same file takes those that are surely nobody's work any more: of
// this user, a regular file, locked by no process (a live writer holds its
// lock from the creation to the rename) and unchanged for some minutes (a
// writer between its creation and its lock). What goes wrong here only
// leaves a file, so every failure is passed over.
constexpr time_t kStaleTemporarySeconds = 10 * 60;

void RemoveStaleTemporaries(const std::string& target) {
  const size_t cut = target.rfind('/');
  const std::string folder = cut == std::string::npos ? "." : cut == 0 ? "/" : target.substr(0, cut);
  const std::string name = cut == std::string::npos ? target : target.substr(cut + 1);
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) return;
  const int folderFd = ::dirfd(listing);
  const time_t now = ::time(nullptr);
  while (const dirent* entry = ::readdir(listing)) {
    if (!IsTemporaryOf(entry->d_name, name)) continue;
    const int fd = ::openat(folderFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened {};
    struct stat named {};
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    const bool stale = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
                       now - opened.st_mtime >= kStaleTemporarySeconds && ::fcntl(fd, F_OFD_GETLK, &probe) == 0 &&
                       probe.l_type == F_UNLCK;
    // The name must still be the file looked at.
    if (stale && ::fstatat(folderFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
      ::unlinkat(folderFd, entry->d_name, 0);
    ::close(fd);
  }
  ::closedir(listing);
}

// Creates a new file beside the target; O_EXCL keeps it from taking over
// anything that exists. The file is write-locked while it lives, which
// tells a later sweep that its writer is alive; a lock refused leaves the
// write to its age alone.
int CreateTemporary(const std::string& target, mode_t mode, std::string& name) {
  static std::atomic<unsigned> s_nCounter{0};
  RemoveStaleTemporaries(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = TemporaryName(target, s_nCounter++);
    Temporaries().Add(name);
    int fd = FileCalls().Open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      struct flock whole {};
      whole.l_type = F_WRLCK;
      whole.l_whence = SEEK_SET;
      (void)FileCalls().Lock(fd, whole);
      return fd;
    }
    const int savedErrno = errno;
    Temporaries().Remove(name);
    errno = savedErrno;
    if (savedErrno != EEXIST) return -1;
  }
  return -1;
}

// Closes the descriptor; the result stays ok unless the close reports a
// failure (a delayed write error). errno tells the first failure.
bool Close(int fd, bool ok) {
  const int savedErrno = errno;
  if (FileCalls().Close(fd) != 0) return false;
  errno = savedErrno;
  return ok;
}

// Room for nBytes in the file, held before its old content is touched, so
// that a full disk refuses the write while the old file is whole. Where
// the file system keeps no reservation, its free space answers instead;
// posix_fallocate's way (writing into the file) would touch the old content.
bool ReserveRoom(int fd, int64_t nBytes, const struct stat& old) {
  if (nBytes <= 0) return true;
  if (FileCalls().Allocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(nBytes)) == 0) return true;
  if (errno != EOPNOTSUPP) return false;
  struct statvfs system {};
  if (FileCalls().StatFileSystem(fd, &system) != 0) return false;
  const int64_t growth = nBytes - std::min<int64_t>(nBytes, old.st_size);
  if (static_cast<uint64_t>(growth) <= static_cast<uint64_t>(system.f_bavail) * system.f_frsize) return true;
  errno = ENOSPC;
  return false;
}

// The content of a writer that knows no length yet, built in memory (a
// file of memory, which the writer may read back as it would the file), so
// that its room can be reserved before the file is touched.
bool BuildContent(const std::function<bool(int fd)>& write, std::string& content) {
  const int built = ::memfd_create("zeq-content", MFD_CLOEXEC);
  if (built < 0) return false;
  struct stat status {};
  bool ok = write(built) && ::fstat(built, &status) == 0;
  if (ok) {
    content.resize(static_cast<size_t>(status.st_size));
    ok = content.empty() || ReadAllAt(built, 0, content.data(), content.size());
  }
  const int savedErrno = errno;
  ::close(built);
  errno = savedErrno;
  return ok;
}

// Writes into the open regular file itself, from its start, cut to the new
// length after: only once the room for the whole new content is reserved,
// so that a refusal leaves the old file whole. A write that still ends
// short (a quota, a file system that copies on write) leaves the new
// content's start over the old, and says so.
bool WriteInPlace(int fd, const std::string& target, const struct stat& old, int64_t nBytes,
                  const std::function<bool(int fd)>& write, SReplaceFailure* pFailure) {
  std::string built;
  const bool bBuilt = nBytes < 0;
  if (bBuilt) {
    if (!BuildContent(write, built)) return Close(fd, false);
    nBytes = static_cast<int64_t>(built.size());
  }
  const auto writeContent = [&](int out) { return bBuilt ? WriteAll(out, built) : write(out); };
  if (!ReserveRoom(fd, nBytes, old)) return Close(fd, false);
  bool ok = false;
  {
    // An end cut short while it runs names the file it leaves in part.
    CWriteNote note(target, fd, nBytes);
    ok = writeContent(fd);
    const off_t end = FileCalls().Seek(fd, 0, SEEK_CUR);
    if (!ok) {
      const int savedErrno = errno;
      if (end > 0 && pFailure) pFailure->inPlacePart = CWriteNote::InPlacePart(target, end, nBytes);
      errno = savedErrno;
    }
    ok = ok && end >= 0 && FileCalls().Cut(fd, end) == 0 && FileCalls().Sync(fd, false) == 0;
  }
  return Close(fd, ok);
}

// Writes a new file beside the target and renames it over the target.
bool WriteThroughTemporary(const std::string& target, int temp, const std::string& tempName,
                           const struct stat* old, const std::function<bool(int fd)>& write) {
  bool ok = (!old || FileCalls().SetMode(temp, old->st_mode & 07777) == 0) && write(temp) &&
            FileCalls().Sync(temp, false) == 0;
  ok = Close(temp, ok) && FileCalls().Rename(tempName.c_str(), target.c_str(), 0) == 0;
  const int savedErrno = errno;
  if (!ok) FileCalls().Unlink(tempName.c_str());
  Temporaries().Remove(tempName);
  errno = savedErrno;
  return ok;
}

}  // namespace

bool ReplaceFileContent(const std::string& path, std::string_view content, SReplaceFailure* pFailure) {
  return ReplaceFileWith(path, [content](int fd) { return WriteAll(fd, content); },
                         static_cast<int64_t>(content.size()), pFailure);
}

bool ReplaceFileWith(const std::string& path, const std::function<bool(int fd)>& write, int64_t nBytes,
                     SReplaceFailure* pFailure) {
  if (pFailure) *pFailure = {};
  std::string target;
  struct stat old {};
  bool exists = false;
  // A loop of links or a folder on the way that is a file names nothing
  // that a new file may take the place of.
  if (!ResolveLinks(path, target, old, exists)) return false;
  // From the temporary file's creation to its rename, or the whole write
  // of a file in place, a cut would leave a file beside the target or a
  // target half written; a device or a pipe takes its bytes as they come.
  std::optional<CUncutWrite> uncut;
  if (!exists || S_ISREG(old.st_mode)) uncut.emplace();
  std::string tempName;
  if (!exists) {
    const int temp = CreateTemporary(target, 0666, tempName);
    return temp >= 0 && WriteThroughTemporary(target, temp, tempName, nullptr, write);
  }
  // Only a regular file is replaced. A device, a pipe or a folder is
  // written as a plain write would (a folder refuses), never replaced by a
  // file. An existing file that may not be written is refused likewise.
  // A FIFO without a reader refuses at once (ENXIO), and one whose reader
  // stops reading is waited for only until the end signal (WriteAll).
  const int fd =
      FileCalls().Open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | (S_ISREG(old.st_mode) ? 0 : O_NONBLOCK), 0);
  if (fd < 0) return false;
  // Devices and pipes take the bytes as they come.
  if (!S_ISREG(old.st_mode)) return Close(fd, write(fd));

  const int temp = CreateTemporary(target, old.st_mode & 07777, tempName);
  if (temp < 0) {
    // The folder takes no new file, but the file itself may be written.
    if (errno == EACCES || errno == EPERM) return WriteInPlace(fd, target, old, nBytes, write, pFailure);
    if (pFailure) pFailure->bTemporaryRefused = true;
    return Close(fd, false);
  }
  return Close(fd, WriteThroughTemporary(target, temp, tempName, &old, write));
}

}  // namespace platform
