#include "platform/files/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>

#include "platform/files/file_io.h"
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
      for (const std::string& name : m_names) ::unlink(name.c_str());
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

// Creates a new file beside the target; its name is unique to this process
// and call, and O_EXCL keeps it from taking over anything that exists.
int CreateTemporary(const std::filesystem::path& target, mode_t mode, std::string& name) {
  static std::atomic<unsigned> s_nCounter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path temp = target;
    temp.replace_filename("." + target.filename().string() + ".tmp" + std::to_string(::getpid()) + "-" +
                          std::to_string(s_nCounter++));
    name = temp.string();
    Temporaries().Add(name);
    int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) return fd;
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
  if (::close(fd) != 0) return false;
  errno = savedErrno;
  return ok;
}

// Writes into the open file itself. A regular file is overwritten from its
// start and then cut to the new length: its old content is lost only when
// the write fails midway (the file then holds the start of the new content
// over the rest of the old); a write that fails before its first byte
// leaves it as it was.
bool WriteInPlace(int fd, const std::filesystem::path& target, int64_t nBytes,
                  const std::function<bool(int fd)>& write) {
  bool ok = false;
  {
    // An end cut short while it runs names the file it leaves in part.
    CWriteNote note(target.string(), fd, nBytes);
    ok = write(fd);
    const off_t end = ok ? ::lseek(fd, 0, SEEK_CUR) : -1;
    ok = end >= 0 && ::ftruncate(fd, end) == 0 && ::fsync(fd) == 0;
  }
  return Close(fd, ok);
}

// Writes a new file beside the target and renames it over the target.
bool WriteThroughTemporary(const std::filesystem::path& target, int temp, const std::string& tempName,
                           const struct stat* old, const std::function<bool(int fd)>& write) {
  bool ok = (!old || ::fchmod(temp, old->st_mode & 07777) == 0) && write(temp) && ::fsync(temp) == 0;
  ok = Close(temp, ok) && ::rename(tempName.c_str(), target.c_str()) == 0;
  const int savedErrno = errno;
  if (!ok) ::unlink(tempName.c_str());
  Temporaries().Remove(tempName);
  errno = savedErrno;
  return ok;
}

}  // namespace

bool ReplaceFileContent(const std::string& path, std::string_view content) {
  return ReplaceFileWith(path, [content](int fd) { return WriteAll(fd, content); },
                         static_cast<int64_t>(content.size()));
}

bool ReplaceFileWith(const std::string& path, const std::function<bool(int fd)>& write, int64_t nBytes,
                     bool* pTemporaryRefused) {
  if (pTemporaryRefused) *pTemporaryRefused = false;
  std::error_code error;
  std::filesystem::path target = std::filesystem::canonical(path, error);
  if (error) target = path;

  struct stat old {};
  std::string tempName;
  const bool exists = ::stat(target.c_str(), &old) == 0;
  // A loop of links or a folder on the way that is a file names nothing
  // that a new file may take the place of.
  if (!exists && errno != ENOENT) return false;
  // From the temporary file's creation to its rename, or the whole write
  // of a file in place, a cut would leave a file beside the target or a
  // target half written; a device or a pipe takes its bytes as they come.
  std::optional<CUncutWrite> uncut;
  if (!exists || S_ISREG(old.st_mode)) uncut.emplace();
  if (!exists) {
    const int temp = CreateTemporary(target, 0666, tempName);
    return temp >= 0 && WriteThroughTemporary(target, temp, tempName, nullptr, write);
  }
  // Only a regular file is replaced. A device, a pipe or a folder is
  // written as a plain write would (a folder refuses), never replaced by a
  // file. An existing file that may not be written is refused likewise.
  // A FIFO without a reader refuses at once (ENXIO), and one whose reader
  // stops reading is waited for only until the end signal (WriteAll).
  const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | (S_ISREG(old.st_mode) ? 0 : O_NONBLOCK));
  if (fd < 0) return false;
  // Devices and pipes take the bytes as they come.
  if (!S_ISREG(old.st_mode)) return Close(fd, write(fd));

  const int temp = CreateTemporary(target, old.st_mode & 07777, tempName);
  if (temp < 0) {
    // The folder takes no new file, but the file itself may be written.
    if (errno == EACCES || errno == EPERM) return WriteInPlace(fd, target, nBytes, write);
    if (pTemporaryRefused) *pTemporaryRefused = true;
    return Close(fd, false);
  }
  return Close(fd, WriteThroughTemporary(target, temp, tempName, &old, write));
}

}  // namespace platform
