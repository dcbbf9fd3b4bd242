#include "platform/net/tcp_socket.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

constexpr uint32_t kSocketMessage = WM_USER + 77;

// A listening socket on the loopback address with an ephemeral port.
class Listener {
 public:
  Listener() {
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
  ~Listener() {
    if (m_peer >= 0) close(m_peer);
    close(m_fd);
  }
  uint16_t Port() const { return m_port; }
  int Accept() { return m_peer = accept(m_fd, nullptr, nullptr); }
  void ClosePeer() {
    close(m_peer);
    m_peer = -1;
  }

 private:
  int m_fd;
  int m_peer = -1;
  uint16_t m_port = 0;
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

}  // namespace
}  // namespace platform
