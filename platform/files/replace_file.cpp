#include "platform/files/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>

#include "platform/files/file_io.h"

namespace platform {

namespace {

// Creates a new file beside the target; its name is unique to this process
// and call, and O_EXCL keeps it from taking over anything that exists.
int CreateTemporary(const std::filesystem::path& target, mode_t mode, std::string& name) {
  static std::atomic<unsigned> s_nCounter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path temp = target;
    temp.replace_filename("." + target.filename().string() + ".tmp" + std::to_string(::getpid()) + "-" +
                          std::to_string(s_nCounter++));
    name = temp.string();
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

bool ReplaceFileContent(const std::string& path, std::string_view content) {
  return ReplaceFileWith(path, [content](int fd) { return WriteAll(fd, content); });
}

bool ReplaceFileWith(const std::string& path, const std::function<bool(int fd)>& write) {
  std::error_code error;
  std::filesystem::path target = std::filesystem::canonical(path, error);
  if (error) target = path;

  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  std::string temp;
  int fd = CreateTemporary(target, exists ? (old.st_mode & 07777) : 0666, temp);
  if (fd < 0) return false;
  bool ok = (!exists || ::fchmod(fd, old.st_mode & 07777) == 0) && write(fd) && ::fsync(fd) == 0;
  int savedErrno = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    savedErrno = errno;
  }
  if (ok && ::rename(temp.c_str(), target.c_str()) == 0) return true;
  if (ok) savedErrno = errno;
  ::unlink(temp.c_str());
  errno = savedErrno;
  return false;
}

}  // namespace platform
