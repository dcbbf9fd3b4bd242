#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>

#include "platform/files/file_io.h"

// Runs a check in a forked child that file permissions bind: the
// super-user's child becomes "nobody" first. The check is meant for a path
// (a file or folder) the child may reach but not write; its answer text
// comes back through a pipe. No answer (the caller skips) when the child
// cannot drop its privileges or the path is not so for it.
// Whether this process, once the super-user's child has become "nobody",
// may reach the path but not write it.
inline bool DropToReaderOf(const std::string& path) {
  constexpr uid_t kNobody = 65534;
  const bool dropped =
      ::geteuid() != 0 || (::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0);
  return dropped && ::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0;
}

inline std::optional<std::string> RunUnprivileged(const std::string& path, const std::function<std::string()>& check) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    const bool ready = DropToReaderOf(path);
    // The parent reads a missing answer as a refusal.
    (void)platform::WriteAll(pipeEnds[1], ready ? "+" + check() : "-");
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  std::string answer;
  char buffer[256];
  for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
    if (n > 0) answer.append(buffer, static_cast<size_t>(n));
    else if (errno != EINTR) break;
  }
  ::close(pipeEnds[0]);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !answer.starts_with('+')) return std::nullopt;
  return answer.substr(1);
}
