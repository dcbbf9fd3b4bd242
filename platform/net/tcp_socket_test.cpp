#include "platform/net/tcp_socket.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <string>
#include <thread>

#include "platform/net/loopback_listener_test_support.h"

namespace platform {
namespace {

constexpr uint32_t kSocketMessage = WM_USER + 77;

// A listening socket that keeps the one client it accepted.
class Listener : public LoopbackListener {
 public:
  ~Listener() {
    if (m_peer >= 0) close(m_peer);
  }
  int Accept() { return m_peer = LoopbackListener::Accept(); }
  void ClosePeer() {
    close(m_peer);
    m_peer = -1;
  }

 private:
  int m_peer = -1;
};

// The next socket event of this thread within two seconds; 0 when none came.
uint32_t NextEvent(const TcpSocket& socket, int* error = nullptr) {
  ThreadMessage msg;
  while (WaitMessage(2000) && PeekMessage(msg, true)) {
    if (msg.message != kSocketMessage || msg.wParam != socket.Id()) continue;
    if (error) *error = static_cast<int>(static_cast<uint32_t>(msg.lParam) >> 16);
    return static_cast<uint32_t>(msg.lParam) & 0xFFFF;
  }
  return 0;
}

TEST(TcpSocket, ConnectSendReceiveAndPeerClose) {
  Listener listener;
  TcpSocket socket(CurrentThreadId(), kSocketMessage);
  ASSERT_TRUE(socket.Create("127.0.0.1", 0, nullptr));
  int error = 0;
  const auto result = socket.Connect("127.0.0.1", listener.Port(), &error);
  ASSERT_NE(result, TcpSocket::ConnectResult::kFailed) << error;
  const int peer = listener.Accept();
  ASSERT_GE(peer, 0);
  if (result == TcpSocket::ConnectResult::kPending) {
    ASSERT_EQ(NextEvent(socket), TcpSocket::kConnect);
  }
  ASSERT_EQ(NextEvent(socket), TcpSocket::kWrite);

  std::string address;
  uint16_t port = 0;
  ASSERT_TRUE(socket.GetPeerName(address, port, nullptr));
  EXPECT_EQ(address, "127.0.0.1");
  EXPECT_EQ(port, listener.Port());

  EXPECT_EQ(socket.Send("ping", 4, nullptr), 4);
  char buffer[16] = {};
  EXPECT_EQ(read(peer, buffer, sizeof buffer), 4);
  ASSERT_EQ(write(peer, "pong", 4), 4);
  ASSERT_EQ(NextEvent(socket), TcpSocket::kRead);
  EXPECT_EQ(socket.Receive(buffer, sizeof buffer, nullptr), 4);
  EXPECT_EQ(socket.Receive(buffer, sizeof buffer, &error), -1);
  EXPECT_EQ(error, EWOULDBLOCK);

  listener.ClosePeer();
  EXPECT_EQ(NextEvent(socket), TcpSocket::kClose);
  // Writing to a closed peer fails instead of ending the process.
  ssize_t sent = 0;
  for (int i = 0; i < 100 && sent >= 0; ++i) sent = socket.Send("x", 1, &error);
  EXPECT_LT(sent, 0);
}

// Connects the socket to the listener; peer: the listener's end.
void ConnectToListener(Listener& listener, TcpSocket& socket, int& peer) {
  ASSERT_TRUE(socket.Create("127.0.0.1", 0, nullptr));
  const auto result = socket.Connect("127.0.0.1", listener.Port(), nullptr);
  ASSERT_NE(result, TcpSocket::ConnectResult::kFailed);
  peer = listener.Accept();
  ASSERT_GE(peer, 0);
  if (result == TcpSocket::ConnectResult::kPending) {
    ASSERT_EQ(NextEvent(socket), TcpSocket::kConnect);
  }
}

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A peer's reset while the events are off (a blocking send) costs no CPU:
// the watcher sleeps until they are on again, and then tells the close.
TEST(TcpSocket, AResetWhileTheEventsAreOffIsToldWhenTheyAreOnAgain) {
  Listener listener;
  TcpSocket socket(CurrentThreadId(), kSocketMessage);
  int peer = -1;
  ASSERT_NO_FATAL_FAILURE(ConnectToListener(listener, socket, peer));
  ASSERT_EQ(NextEvent(socket), TcpSocket::kWrite);
  ASSERT_TRUE(socket.SetBlocking(true, nullptr));
  const linger reset{1, 0};
  ASSERT_EQ(setsockopt(peer, SOL_SOCKET, SO_LINGER, &reset, sizeof reset), 0);
  listener.ClosePeer();
  // The reset has come once a send fails.
  ASSERT_TRUE(socket.SetSendTimeout(10000, nullptr));
  while (socket.Send("x", 1, nullptr) > 0) {
  }
  // A watcher that spins takes its share of a core however busy the
  // machine is; one that sleeps takes next to nothing.
  const double before = ProcessCpuSeconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_LT(ProcessCpuSeconds() - before, 0.02);
  ASSERT_TRUE(socket.SetBlocking(false, nullptr));
  EXPECT_EQ(NextEvent(socket), TcpSocket::kClose);
}

TEST(TcpSocket, ClosedPortReportsTheConnectError) {
  uint16_t port = 0;
  {
    Listener unused;
    port = unused.Port();
  }
  TcpSocket socket(CurrentThreadId(), kSocketMessage);
  ASSERT_TRUE(socket.Create("", 0, nullptr));
  int error = 0;
  const auto result = socket.Connect("127.0.0.1", port, &error);
  if (result == TcpSocket::ConnectResult::kPending) {
    EXPECT_EQ(NextEvent(socket, &error), TcpSocket::kConnect);
  } else {
    EXPECT_EQ(result, TcpSocket::ConnectResult::kFailed);
  }
  EXPECT_EQ(error, ECONNREFUSED);
  EXPECT_FALSE(SocketErrorText(error).empty());
}

TEST(TcpSocket, UnknownHostFailsToCreateOrConnect) {
  TcpSocket socket(CurrentThreadId(), kSocketMessage);
  EXPECT_FALSE(socket.Create("no.such.host.invalid", 0, nullptr));
  EXPECT_EQ(socket.Connect("127.0.0.1", 1, nullptr), TcpSocket::ConnectResult::kFailed);
}

// Threads cannot be had while it lives: each asks for a stack larger than
// any address space.
class CNoThreads {
 public:
  CNoThreads() {
    pthread_getattr_default_np(&m_saved);
    pthread_attr_t huge;
    pthread_attr_init(&huge);
    pthread_attr_setstacksize(&huge, size_t{1} << 60);
    pthread_setattr_default_np(&huge);
    pthread_attr_destroy(&huge);
  }
  ~CNoThreads() {
    pthread_setattr_default_np(&m_saved);
    pthread_attr_destroy(&m_saved);
  }

 private:
  pthread_attr_t m_saved;
};

// Bytes the owner never read do not make the close a reset: what it sent
// before reaches the peer whole.
TEST(TcpSocket, ACloseWithUnreadBytesKeepsWhatWasSent) {
  Listener listener;
  TcpSocket socket(CurrentThreadId(), kSocketMessage);
  int peer = -1;
  ASSERT_NO_FATAL_FAILURE(ConnectToListener(listener, socket, peer));
  ASSERT_EQ(send(peer, "unread", 6, MSG_NOSIGNAL), 6);
  // Little enough for the system's buffers: it has all gone to them.
  const std::string sent(size_t{1} << 17, 'x');
  for (size_t at = 0; at < sent.size();) {
    const ssize_t n = socket.Send(sent.data() + at, sent.size() - at, nullptr);
    ASSERT_GT(n, 0);
    at += static_cast<size_t>(n);
  }
  usleep(50000);  // the peer's bytes have come, unread
  socket.Close();
  size_t received = 0;
  char buffer[1 << 16];
  ssize_t n = 0;
  while ((n = recv(peer, buffer, sizeof buffer, 0)) > 0) received += static_cast<size_t>(n);
  EXPECT_EQ(n, 0) << "the close reset the link: " << errno;
  EXPECT_EQ(received, sent.size());
}

// A connection whose watcher thread cannot be started fails with the
// reason, as any other failed connect, and ends nothing.
TEST(TcpSocket, ConnectWithoutAThreadFailsWithTheReason) {
  Listener listener;
  TcpSocket socket(CurrentThreadId(), kSocketMessage);
  ASSERT_TRUE(socket.Create("127.0.0.1", 0, nullptr));
  int error = 0;
  TcpSocket::ConnectResult result;
  {
    CNoThreads noThreads;
    result = socket.Connect("127.0.0.1", listener.Port(), &error);
  }
  EXPECT_EQ(result, TcpSocket::ConnectResult::kFailed);
  EXPECT_EQ(error, EAGAIN);
  EXPECT_TRUE(socket.LackedThread());
}

}  // namespace
}  // namespace platform
