#pragma once

// A user who may not write the text file, for the walk over schedules of
// the switch to UTF-8 (text_switch_schedules_test.cpp).

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "platform/files/file_io.h"
#include "platform/process/unprivileged_child_test_support.h"

namespace text_switch_schedules {

// A user who may not write the file, reading it whenever asked: one child
// for the whole walk, since a fork per read would cost the walk most of its
// time. It reads as the read function does and answers through a pipe; no
// answer where no such user can be had.
class CUnprivilegedReader {
 public:
  using ReadFunction = std::function<std::string(const std::string& path)>;
  explicit CUnprivilegedReader(ReadFunction read) : m_read(std::move(read)) {}
  ~CUnprivilegedReader() {
    if (m_child <= 0) return;
    ::close(m_nAsk);
    ::close(m_nAnswer);
    ::waitpid(m_child, nullptr, 0);
  }
  CUnprivilegedReader(const CUnprivilegedReader&) = delete;
  CUnprivilegedReader& operator=(const CUnprivilegedReader&) = delete;

  std::optional<std::string> Read(const std::string& path) {
    if (m_child == 0 && !Start(path)) m_child = -1;
    std::string answer;
    if (m_child < 0 || !platform::WriteAll(m_nAsk, path + "\n") || !Receive(m_nAnswer, answer) ||
        !answer.starts_with('+'))
      return std::nullopt;
    return answer.substr(1);
  }

 private:
  bool Start(const std::string& path) {
    int ask[2], answer[2];
    if (::pipe2(ask, O_CLOEXEC) != 0) return false;
    if (::pipe2(answer, O_CLOEXEC) != 0) return ::close(ask[0]), ::close(ask[1]), false;
    m_child = ::fork();
    if (m_child == 0) {
      ::close(ask[1]);
      ::close(answer[0]);
      const bool dropped = DropToReaderOf(path);
      for (std::string line; ReadLine(ask[0], line);)
        Send(answer[1], dropped && ::access(line.c_str(), W_OK) != 0 ? "+" + m_read(line) : "-");
      ::_exit(0);
    }
    ::close(ask[0]);
    ::close(answer[1]);
    m_nAsk = ask[1];
    m_nAnswer = answer[0];
    return m_child > 0;
  }
  static bool ReadLine(int fd, std::string& line) {
    line.clear();
    for (char c; ::read(fd, &c, 1) == 1;) {
      if (c == '\n') return true;
      line += c;
    }
    return false;
  }
  static void Send(int fd, const std::string& text) {
    const uint64_t size = text.size();
    // The reader reads a short message as none.
    (void)platform::WriteAll(fd, std::string_view(reinterpret_cast<const char*>(&size), sizeof size));
    (void)platform::WriteAll(fd, text);
  }
  static bool Receive(int fd, std::string& text) {
    uint64_t size = 0;
    std::string head;
    if (!ReadExactly(fd, sizeof size, head)) return false;
    std::memcpy(&size, head.data(), sizeof size);
    return ReadExactly(fd, size, text);
  }
  static bool ReadExactly(int fd, size_t n, std::string& bytes) {
    bytes.resize(n);
    for (size_t got = 0; got < n;) {
      const ssize_t r = ::read(fd, bytes.data() + got, n - got);
      if (r > 0)
        got += static_cast<size_t>(r);
      else if (r == 0 || errno != EINTR)
        return false;
    }
    return true;
  }

  ReadFunction m_read;
  pid_t m_child = 0;
  int m_nAsk = -1, m_nAnswer = -1;
};

}  // namespace text_switch_schedules
