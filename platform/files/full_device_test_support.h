#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

// A device that reports a full disk on every write, for tests of writers that
// must write into devices and never replace them: a node of our own in
// `folder` when we may make one, else /dev/full itself, which only the
// super-user could replace. None when neither can be opened for writing.
inline std::optional<std::filesystem::path> MakeFullDevice(const std::filesystem::path& folder) {
  std::filesystem::path device = folder / "full";
  struct stat real {};
  if (::stat("/dev/full", &real) != 0) return std::nullopt;
  if (::mknod(device.c_str(), S_IFCHR | 0666, real.st_rdev) != 0) {
    if (::geteuid() == 0) return std::nullopt;
    device = "/dev/full";
  }
  const int probe = ::open(device.c_str(), O_WRONLY);
  if (probe < 0) return std::nullopt;
  ::close(probe);
  return device;
}
