#pragma once

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/files/file_calls.h"

// A disk that refuses what is written into one folder, as a full disk or a
// spent quota does: every write to a file under the folder fails with the
// error, every other write goes on. Installed for its life; no thread may
// write through the calls while it is made or undone.
class CRefusedWrites final : public platform::CSystemFileCalls {
 public:
  CRefusedWrites(const std::filesystem::path& folder, int error)
      : m_folder(std::filesystem::canonical(folder).string() + "/"), m_nError(error) {
    platform::SetFileCalls(this);
  }
  ~CRefusedWrites() { platform::SetFileCalls(nullptr); }
  CRefusedWrites(const CRefusedWrites&) = delete;
  CRefusedWrites& operator=(const CRefusedWrites&) = delete;

  ssize_t Write(int fd, const void* buffer, size_t n) override {
    if (!Refuses(fd)) return CSystemFileCalls::Write(fd, buffer, n);
    errno = m_nError;
    return -1;
  }

 private:
  bool Refuses(int fd) const {
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    return n > 0 && std::string(target, static_cast<size_t>(n)).starts_with(m_folder);
  }

  std::string m_folder;
  int m_nError;
};
