#include "platform/net/tcp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <linux/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/sync/thread_start.h"

namespace platform {
namespace {

std::atomic<uintptr_t> g_nextSocketId{1};
std::atomic<TcpSocket::SendQueueReader> g_sendQueueReader{nullptr};

// How often FinishSending looks whether the peer acknowledged: no event
// tells that.
constexpr std::chrono::milliseconds kAcknowledgedLook{5};
// The kernel's state of a connection that is gone (TCP_CLOSE), which its
// user headers do not name.
constexpr uint8_t kTcpClosed = 7;

bool ReadTcpInfo(int fd, tcp_info& info) {
  info = {};
  socklen_t length = sizeof info;
  return getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) == 0;
}

bool ReadAcknowledged(int fd, uint64_t& acknowledged) {
  tcp_info info;
  if (!ReadTcpInfo(fd, info)) return false;
  acknowledged = info.tcpi_bytes_acked;
  return true;
}

bool Fail(int* error, int value) {
  if (error) *error = value;
  return false;
}

bool Resolve(const std::string& address, uint16_t port, sockaddr_in& out, int* error) {
  std::memset(&out, 0, sizeof out);
  out.sin_family = AF_INET;
  out.sin_port = htons(port);
  if (address.empty()) {
    out.sin_addr.s_addr = htonl(INADDR_ANY);
    return true;
  }
  if (inet_pton(AF_INET, address.c_str(), &out.sin_addr) == 1) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(address.c_str(), nullptr, &hints, &found) != 0 || !found) return Fail(error, EHOSTUNREACH);
  out.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  return true;
}

bool NameOf(int fd, bool peer, std::string& address, uint16_t& port, int* error) {
  sockaddr_in name{};
  socklen_t length = sizeof name;
  const int rc = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&name), &length)
                      : getsockname(fd, reinterpret_cast<sockaddr*>(&name), &length);
  if (rc != 0) return Fail(error, errno);
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &name.sin_addr, text, sizeof text);
  address = text;
  port = ntohs(name.sin_port);
  return true;
}

}  // namespace

TcpSocket::TcpSocket(ThreadId owner, uint32_t message)
    : m_owner(owner), m_nMessage(message), m_nId(g_nextSocketId.fetch_add(1)) {}

TcpSocket::~TcpSocket() { Close(); }

bool TcpSocket::Create(const std::string& address, uint16_t port, int* error) {
  Close();
  sockaddr_in local{};
  if (!Resolve(address, port, local, error)) return false;
  m_fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (m_fd < 0) return Fail(error, errno);
  const int noDelay = 1;
  if (setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay) != 0 ||
      bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 || pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    const int e = errno;
    Close();
    return Fail(error, e);
  }
  m_bEventsOn = true;
  m_bBlocking = false;
  m_nSent = m_nAcknowledgedBefore = 0;
  m_bHalfClosed = false;
  m_bEndTold = false;
  m_nEndError = 0;
  return true;
}

TcpSocket::ConnectResult TcpSocket::Connect(const std::string& address, uint16_t port, int* error) {
  sockaddr_in remote{};
  if (m_fd < 0 || !Resolve(address, port, remote, error)) {
    if (m_fd < 0) Fail(error, EBADF);
    return ConnectResult::kFailed;
  }
  if (connect(m_fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0) {
    m_bWriteArmed = true;
    if (!StartWatcher(error)) return ConnectResult::kFailed;
    return ConnectResult::kConnected;
  }
  if (errno != EINPROGRESS) {
    Fail(error, errno);
    return ConnectResult::kFailed;
  }
  m_bConnecting = true;
  if (!StartWatcher(error)) return ConnectResult::kFailed;
  return ConnectResult::kPending;
}

bool TcpSocket::SetSendTimeout(uint32_t milliseconds, int* error) {
  timeval tv{static_cast<time_t>(milliseconds / 1000), static_cast<suseconds_t>((milliseconds % 1000) * 1000)};
  if (setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) != 0) return Fail(error, errno);
  return true;
}

bool TcpSocket::GetLocalName(std::string& address, uint16_t& port, int* error) const {
  return NameOf(m_fd, false, address, port, error);
}

bool TcpSocket::GetPeerName(std::string& address, uint16_t& port, int* error) const {
  return NameOf(m_fd, true, address, port, error);
}

bool TcpSocket::GetReceiveBufferSize(int& size, int* error) const {
  socklen_t length = sizeof size;
  if (getsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &size, &length) != 0) return Fail(error, errno);
  return true;
}

bool TcpSocket::SetBlocking(bool blocking, int* error) {
  if (blocking == m_bBlocking) return true;
  const int flags = fcntl(m_fd, F_GETFL);
  if (flags < 0 || fcntl(m_fd, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK)) != 0)
    return Fail(error, errno);
  m_bBlocking = blocking;
  {
    std::lock_guard lock(m_mutex);
    m_bEventsOn = !blocking;
  }
  Wake();
  return true;
}

ssize_t TcpSocket::Receive(void* buffer, size_t size, int* error) {
  // Never waits, also while blocking sends have the socket blocking.
  const ssize_t n = recv(m_fd, buffer, size, MSG_DONTWAIT);
  if (n < 0 && error) *error = errno == EAGAIN ? EWOULDBLOCK : errno;
  {
    std::lock_guard lock(m_mutex);
    m_bReadArmed = true;
  }
  Wake();
  return n;
}

bool TcpSocket::PollEnded() const {
  pollfd fd{m_fd, POLLRDHUP, 0};
  return poll(&fd, 1, 0) > 0 && (fd.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

bool TcpSocket::EndReached(int* error) {
  // Under the watcher's lock: of its peek and this one, only the first
  // reads a reset's error.
  std::lock_guard lock(m_mutex);
  if (!m_bEndTold) {
    char probe;
    const ssize_t n = recv(m_fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))) return false;
    m_nEndError = n < 0 ? errno : 0;
    m_bEndTold = true;
  }
  if (error) *error = m_nEndError;
  return true;
}

ssize_t TcpSocket::Send(const void* data, size_t size, int* error) {
  // The system counts its handshake among the acknowledged bytes.
  if (m_nSent == 0) ReadAcknowledged(m_fd, m_nAcknowledgedBefore);
  const ssize_t n = send(m_fd, data, size, MSG_NOSIGNAL);
  if (n > 0) m_nSent += static_cast<uint64_t>(n);
  if (n < 0) {
    if (error) *error = errno == EAGAIN ? EWOULDBLOCK : errno;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      std::lock_guard lock(m_mutex);
      m_bWriteArmed = true;
    }
    Wake();
  }
  return n;
}

bool TcpSocket::AcknowledgedBytes(uint64_t& acknowledged) const {
  if (m_fd < 0 || !ReadAcknowledged(m_fd, acknowledged)) return false;
  acknowledged = std::min(acknowledged - std::min(acknowledged, m_nAcknowledgedBefore), m_nSent);
  return true;
}

bool TcpSocket::ReadSystemSendQueue(int fd, bool halfClosed, SSendQueue& queue) {
  int queued = 0;
  if (ioctl(fd, SIOCOUTQ, &queued) != 0) return false;
  // A queued FIN takes a place in both counts.
  const auto data = [halfClosed](size_t count) { return count - (halfClosed && count > 0 ? 1 : 0); };
  queue.unacknowledged = data(static_cast<size_t>(std::max(queued, 0)));
  // Where the system does not tell what it has not sent, nothing it holds
  // is taken to be sent.
  tcp_info info;
  queue.notSent = ReadTcpInfo(fd, info) ? data(info.tcpi_notsent_bytes) : queue.unacknowledged;
  return true;
}

void TcpSocket::SetSendQueueReader(SendQueueReader reader) { g_sendQueueReader = reader; }

bool TcpSocket::ReadSendQueue(SSendQueue& queue) const {
  const SendQueueReader reader = g_sendQueueReader.load();
  return (reader ? reader : ReadSystemSendQueue)(m_fd, m_bHalfClosed, queue);
}

size_t TcpSocket::Unacknowledged() const {
  // A connection that failed counts its handshake: nothing was sent on it.
  SSendQueue queue;
  if (m_fd < 0 || m_nSent == 0 || !ReadSendQueue(queue)) return 0;
  return queue.unacknowledged;
}

bool TcpSocket::IsReset(int* error) const {
  if (tcp_info info; ReadTcpInfo(m_fd, info) && info.tcpi_state != kTcpClosed) return false;
  int reset = ECONNRESET;
  socklen_t length = sizeof reset;
  if (getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &reset, &length) != 0 || reset == 0) reset = ECONNRESET;
  return !Fail(error, reset);
}

size_t TcpSocket::Abandon() {
  // The close resets the link, which throws away what the system has not
  // sent yet: what is named as not sent does not arrive later. What it sent
  // lies within the peer's window, and the peer reads it as ever: bytes it
  // has not acknowledged yet are not lost. The close follows the count at
  // once, since what the system sends meanwhile arrives though counted.
  const linger reset{1, 0};
  setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  SSendQueue queue;
  const size_t notSent = ReadSendQueue(queue) ? queue.notSent : 0;
  close(m_fd);
  m_fd = -1;
  return notSent;
}

size_t TcpSocket::FinishSending(std::chrono::steady_clock::time_point deadline,
                                const std::function<bool(size_t)>& giveUp, int* error) {
  size_t left = Unacknowledged();
  if (left == 0) return 0;
  // After a reset the system still counts what it threw away.
  if (IsReset(error)) return left;
  StopWatcher();
  m_bHalfClosed = shutdown(m_fd, SHUT_WR) == 0;
  bool peerSends = true;
  char unread[1 << 16];
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline || giveUp(left)) return Abandon();
    const auto wait = std::min(kAcknowledgedLook, std::chrono::ceil<std::chrono::milliseconds>(deadline - now));
    // Once the peer has closed its side only the acknowledgements are
    // awaited: its hang-up would wake every poll at once.
    pollfd fd{m_fd, POLLIN, 0};
    poll(&fd, peerSends ? 1 : 0, static_cast<int>(wait.count()));
    // A peer that sends as fast as this reads still leaves time to look.
    for (int reads = 0; peerSends && reads < 64; ++reads) {
      const ssize_t n = recv(m_fd, unread, sizeof unread, MSG_DONTWAIT);
      if (n > 0) continue;
      if (n == 0) {
        peerSends = false;
      } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        // A reset throws away what was left: it stays unsent.
        Fail(error, errno);
        return left;
      }
      break;
    }
    const size_t stillLeft = Unacknowledged();
    if (stillLeft == 0) return 0;
    if (IsReset(error)) return left;
    left = stillLeft;
  }
}

void TcpSocket::Close() {
  StopWatcher();
  if (m_fd >= 0) {
    // Bytes the owner did not read make the system reset the link at the
    // close, and a reset throws away what was sent and the peer has not read
    // yet: what waits now is read away first.
    char unread[1 << 16];
    for (size_t read = 0; read < kMostUnreadAtClose;) {
      const ssize_t n = recv(m_fd, unread, sizeof unread, MSG_DONTWAIT);
      if (n <= 0) break;
      read += static_cast<size_t>(n);
    }
    close(m_fd);
  }
  for (int& fd : m_wake) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  m_fd = -1;
  m_bConnecting = m_bReadArmed = m_bWriteArmed = m_bHalfClosed = false;
}

void TcpSocket::WaitUntilWritable(std::span<TcpSocket* const> sockets, std::chrono::milliseconds timeout) {
  std::vector<pollfd> fds;
  for (const TcpSocket* socket : sockets)
    if (socket->m_fd >= 0) fds.push_back({socket->m_fd, POLLOUT, 0});
  // A signal that cuts the wait short only brings the caller's next look sooner.
  poll(fds.data(), fds.size(), static_cast<int>(std::max<std::chrono::milliseconds::rep>(timeout.count(), 0)));
}

bool TcpSocket::StartWatcher(int* error) {
  StopWatcher();
  m_bStop = false;
  m_bReadArmed = true;
  m_bLackedThread = false;
  try {
    StartThreadOrThrow(m_watcher, [this] { Watch(); });
  } catch (const std::system_error& failure) {  // no thread to be had: no connection either
    m_bConnecting = false;
    m_bLackedThread = true;
    Fail(error, failure.code().value());
    return false;
  }
  return true;
}

void TcpSocket::StopWatcher() {
  if (!m_watcher.joinable()) return;
  {
    std::lock_guard lock(m_mutex);
    m_bStop = true;
  }
  Wake();
  m_watcher.join();
}

void TcpSocket::Wake() {
  if (m_wake[1] < 0) return;
  const char byte = 0;
  [[maybe_unused]] const ssize_t n = write(m_wake[1], &byte, 1);
}

bool TcpSocket::Post(uint32_t event, int error) {
  return PostThreadMessage(m_owner, m_nMessage, m_nId,
                           static_cast<intptr_t>(event | (static_cast<uint32_t>(error) << 16)));
}

void TcpSocket::Watch() {
  bool bRetry = false;
  for (;;) {
    // A read or write event memory could not post is told again a little
    // later, so that the owner never waits for an event that was lost.
    if (std::exchange(bRetry, false)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    short wanted = 0;
    {
      std::lock_guard lock(m_mutex);
      if (m_bStop) return;
      if (m_bEventsOn) {
        if (m_bConnecting || m_bWriteArmed) wanted |= POLLOUT;
        if (m_bReadArmed && !m_bConnecting) wanted |= POLLIN;
      }
    }
    // With no event wanted it sleeps on its wake pipe alone: a socket that
    // failed or was reset reports so however few events are asked, and
    // would wake it again at once.
    pollfd fds[2] = {{wanted != 0 ? m_fd : -1, wanted, 0}, {m_wake[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents & POLLIN) {
      char drain[64];
      while (read(m_wake[0], drain, sizeof drain) > 0) {
      }
    }
    const short got = fds[0].revents;
    if (got == 0) continue;
    std::lock_guard lock(m_mutex);
    if (m_bStop) return;
    // Events switched off while it waited (a blocking send began): none
    // is told, and what woke it waits until they are on again.
    if (!m_bEventsOn) continue;
    if (m_bConnecting && (got & (POLLOUT | POLLERR | POLLHUP))) {
      int error = 0;
      socklen_t length = sizeof error;
      getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length);
      m_bConnecting = false;
      Post(kConnect, error);
      if (error != 0) return;
      m_bWriteArmed = true;
      continue;
    }
    if ((got & POLLOUT) && m_bWriteArmed) {
      m_bWriteArmed = !Post(kWrite, 0);
      bRetry = m_bWriteArmed;
    }
    if ((got & (POLLIN | POLLHUP | POLLERR)) && m_bReadArmed) {
      // The owner's Receive tells a close (0 bytes) from data.
      m_bReadArmed = false;
      char probe;
      const ssize_t n = recv(m_fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
        m_nEndError = n < 0 ? errno : 0;
        m_bEndTold = true;
        Post(kClose, m_nEndError);
        return;
      }
      m_bReadArmed = !Post(kRead, 0);
      bRetry = bRetry || m_bReadArmed;
    }
  }
}

std::wstring SocketErrorText(int error) {
  const std::string text = std::strerror(error);
  return std::wstring(text.begin(), text.end());
}

}  // namespace platform
