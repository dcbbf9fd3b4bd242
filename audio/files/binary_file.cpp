#include "audio/files/binary_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

#include "items/file/shell_file.h"
#include "platform/files/file_calls.h"
#include "platform/files/path_kind.h"
#include "platform/files/replace_file.h"
#include "platform/files/system_path.h"
#include "platform/text/utf8.h"

bool CBinaryFile::OpenNative(const std::string& path, int flags, unsigned* systemError) {
  // A FIFO or a device opens without waiting on it, to be refused at once:
  // only a regular file holds what a sound file reads at any offset. The
  // refusal has no system error; the caller names the path's kind.
  int fd = platform::FileCalls().Open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (systemError) *systemError = static_cast<unsigned>(errno);
    return false;
  }
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return false;
  }
  // No sharing: an exclusive lock that a second open cannot get.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (systemError) *systemError = static_cast<unsigned>(errno);
    ::close(fd);
    return false;
  }
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
  m_fd = fd;
  return true;
}

bool CBinaryFile::Open(std::wstring_view path, OpenMode mode, unsigned* systemError) {
  Close(false);
  if (systemError) *systemError = 0;
  if (path.empty() || path.size() >= PATH_MAX) return false;
  std::string native = NativePath(path);
  int flags = mode == kReadOnly ? O_RDONLY : mode == kReadWrite ? O_RDWR : O_RDWR | O_CREAT | O_EXCL;
  // A dangling link names the file to make, as a shell's `>` makes it:
  // O_EXCL alone would find the link and refuse.
  std::string target;
  struct stat status {};
  bool exists = false;
  if (mode == kCreateNew && platform::ResolveLinks(native, target, status, exists) && !exists) native = target;
  if (!OpenNative(native, flags, systemError)) return false;
  // Freed also where memory refuses the copy.
  const std::unique_ptr<char, decltype(&std::free)> full(::realpath(native.c_str(), nullptr), &std::free);
  m_nativePath = full ? full.get() : native;
  m_path = platform::PathFromSystem(m_nativePath);
  return true;
}

int CBinaryFile::Close(bool deleteFile) {
  int error = 0;
  if (m_fd >= 0) {
    if (::close(m_fd) != 0) error = errno;
    if (deleteFile) platform::FileCalls().Unlink(m_nativePath.c_str());
  }
  m_fd = -1;
  m_path.clear();
  m_nativePath.clear();
  m_bWritten = false;
  return error;
}

int64_t CBinaryFile::ReadAt(int64_t offset, void* buffer, int64_t n) const {
  if (m_fd < 0 || !buffer || offset < 0 || n < 0) return -1;
  auto* p = static_cast<char*>(buffer);
  int64_t done = 0;
  while (done < n) {
    ssize_t got = ::pread(m_fd, p + done, static_cast<size_t>(n - done), offset + done);
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

bool CBinaryFile::WriteAt(int64_t offset, const void* buffer, int64_t n, int64_t* written) {
  int64_t done = 0;
  if (written) *written = 0;
  if (m_fd < 0 || !buffer || offset < 0 || n < 0) return false;
  m_bWritten = true;
  const auto* p = static_cast<const char*>(buffer);
  while (done < n) {
    ssize_t put = platform::FileCalls().WriteAt(m_fd, p + done, static_cast<size_t>(n - done), offset + done);
    if (put < 0 && errno == EINTR) continue;
    if (put == 0) errno = EIO;
    if (put <= 0) return false;
    done += put;
    if (written) *written = done;
  }
  return true;
}

bool CBinaryFile::FillAt(int64_t offset, int64_t n, uint8_t byte) {
  if (n < 0) return false;
  constexpr int64_t kBlockBytes = 1 << 16;
  const std::vector<uint8_t> block(static_cast<size_t>(std::min(n, kBlockBytes)), byte);
  for (int64_t done = 0; done < n; done += kBlockBytes)
    if (!WriteAt(offset + done, block.data(), std::min(n - done, kBlockBytes))) return false;
  return true;
}

int64_t CBinaryFile::GetSize() const {
  struct stat info;
  if (m_fd < 0 || ::fstat(m_fd, &info) != 0) return -1;
  return info.st_size;
}

bool CBinaryFile::Truncate(int64_t length) {
  if (length <= 0 || length >= GetSize() || platform::FileCalls().Cut(m_fd, length) != 0) return false;
  m_bWritten = true;
  return true;
}

bool CBinaryFile::Replace(const std::function<bool(int fd)>& write, int64_t nBytes) {
  if (m_fd < 0 || !platform::ReplaceFileWith(m_nativePath, write, nBytes)) return false;
  // The old file is gone from the folder; hold the new one in its place.
  std::wstring path = m_path;
  std::string native = m_nativePath;
  ::close(m_fd);
  m_fd = -1;
  if (!OpenNative(native, O_RDWR, nullptr)) {
    m_path.clear();
    m_nativePath.clear();
    return false;
  }
  m_bWritten = true;
  return true;
}
