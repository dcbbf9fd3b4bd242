#pragma once

// A child process, made when this is made, that serves the walk over
// schedules of the switch to UTF-8: requests of fixed size go to it
// through one pipe, answers come back through another.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/files/file_io.h"

namespace text_switch_schedules {

// Reads one value of fixed size whole; false at the end or on an error.
template <class T>
bool ReadWhole(int fd, T& value) {
  char* bytes = reinterpret_cast<char*>(&value);
  for (size_t got = 0; got < sizeof value;) {
    const ssize_t n = ::read(fd, bytes + got, sizeof value - got);
    if (n > 0)
      got += static_cast<size_t>(n);
    else if (n == 0 || errno != EINTR)
      return false;
  }
  return true;
}
template <class T>
bool WriteWhole(int fd, const T& value) {
  return platform::WriteAll(fd, std::string_view(reinterpret_cast<const char*>(&value), sizeof value));
}

class CServerProcess {
 public:
  // serve(requests, answers) runs in the child and never returns.
  template <class Serve>
  explicit CServerProcess(Serve serve) {
    int requests[2], answers[2];
    if (::pipe2(requests, O_CLOEXEC) != 0) return;
    if (::pipe2(answers, O_CLOEXEC) != 0) {
      ::close(requests[0]);
      ::close(requests[1]);
      return;
    }
    m_child = ::fork();
    if (m_child == 0) {
      ::close(requests[1]);
      ::close(answers[0]);
      serve(requests[0], answers[1]);
    }
    ::close(requests[0]);
    ::close(answers[1]);
    m_nRequests = requests[1];
    m_nAnswers = answers[0];
  }
  // The child ends once every process that holds its requests open has
  // closed them.
  ~CServerProcess() {
    if (m_child <= 0) return;
    ::close(m_nRequests);
    ::close(m_nAnswers);
    ::waitpid(m_child, nullptr, 0);
  }
  CServerProcess(const CServerProcess&) = delete;
  CServerProcess& operator=(const CServerProcess&) = delete;

  bool Running() const { return m_child > 0; }
  int Requests() const { return m_nRequests; }
  int Answers() const { return m_nAnswers; }

 private:
  pid_t m_child = -1;
  int m_nRequests = -1, m_nAnswers = -1;
};

}  // namespace text_switch_schedules
