#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace platform {

// A listening socket on 127.0.0.1 with a port of the system's choosing, for
// tests and benchmarks that need a TCP peer.
class LoopbackListener {
 public:
  LoopbackListener() {
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(m_fd, 4);
    socklen_t n = sizeof a;
    getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &n);
    m_port = ntohs(a.sin_port);
  }
  ~LoopbackListener() { close(m_fd); }
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  uint16_t Port() const { return m_port; }
  // The next client's socket (the caller closes it), or -1 once Stop was called.
  int Accept() { return accept(m_fd, nullptr, nullptr); }
  // Makes a waiting Accept return.
  void Stop() { shutdown(m_fd, SHUT_RDWR); }

 private:
  int m_fd;
  uint16_t m_port = 0;
};

}  // namespace platform
