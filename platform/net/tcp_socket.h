#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>

#include "platform/messages/thread_messages.h"

namespace platform {

// A TCP client socket whose events reach its owner thread as posted thread
// messages, so that the owner handles them in its own message loop: wParam is
// the socket's id, lParam an event bit with the error number (0 for none)
// shifted left by 16. A read event is posted once and again only after the
// owner has received; a write event once after the connection is made and
// again after a send found the buffer full.
class TcpSocket {
 public:
  enum : uint32_t { kRead = 1, kWrite = 2, kConnect = 16, kClose = 32 };
  enum class ConnectResult { kConnected, kPending, kFailed };
  // The most unread bytes Close reads away before it closes.
  static constexpr size_t kMostUnreadAtClose = size_t{64} << 20;
  // The bytes sent that the system still holds: those the peer has not
  // acknowledged, and of them those it has not sent yet; a FIN aside.
  struct SSendQueue {
    size_t unacknowledged = 0;
    size_t notSent = 0;
  };
  // How the socket reads those counts (false where it cannot): the
  // system's reader, or a test's in its place.
  using SendQueueReader = bool (*)(int fd, bool halfClosed, SSendQueue& queue);
  static bool ReadSystemSendQueue(int fd, bool halfClosed, SSendQueue& queue);
  // Null: the system's reader again.
  static void SetSendQueueReader(SendQueueReader reader);

  // Events go to `owner` as message `message`.
  TcpSocket(ThreadId owner, uint32_t message);
  ~TcpSocket();
  TcpSocket(const TcpSocket&) = delete;
  TcpSocket& operator=(const TcpSocket&) = delete;

  // A process-wide number, never reused, that names the socket in its events.
  uintptr_t Id() const { return m_nId; }
  bool IsOpen() const { return m_fd >= 0; }

  // A new non-blocking stream socket bound to the address ("" or "0.0.0.0":
  // any) and port (0: any), which sends what it is given at once (no
  // Nagle's algorithm: a send hands over a whole message, and a small one
  // held back until the peer acknowledged the last would come a message
  // late). On failure *error holds an errno value.
  bool Create(const std::string& address, uint16_t port, int* error);
  ConnectResult Connect(const std::string& address, uint16_t port, int* error);
  bool SetSendTimeout(uint32_t milliseconds, int* error);
  bool GetLocalName(std::string& address, uint16_t& port, int* error) const;
  bool GetPeerName(std::string& address, uint16_t& port, int* error) const;
  bool GetReceiveBufferSize(int& size, int* error) const;
  // Blocking sends switch the events off; non-blocking ones on again.
  bool SetBlocking(bool blocking, int* error);
  // Whether the events are off for blocking sends.
  bool IsBlocking() const { return m_bBlocking; }
  // The last Connect failed because no thread could be started to watch
  // the connection.
  bool LackedThread() const { return m_bLackedThread; }
  // Bytes read (0: the peer closed), or -1 with *error (EWOULDBLOCK when
  // nothing is waiting). Re-arms the read event.
  ssize_t Receive(void* buffer, size_t size, int* error);
  // Whether the link has ended (the peer's close or reset): told by the
  // watcher, or asked of the socket without reading where the watcher
  // does not look (the events are off, or a read event waits for the
  // owner): what the peer sent before its end waits unread then, and a
  // peek would read that first.
  bool HasEnded() {
    if (m_fd < 0) return false;
    if (m_bEndTold.load(std::memory_order_relaxed)) return true;
    // While the events are on and a read is awaited, the watcher looks at
    // the socket and tells an end as it comes: no system call is needed.
    if (m_bEventsOn.load(std::memory_order_relaxed) && m_bReadArmed.load(std::memory_order_relaxed) &&
        !m_bConnecting.load(std::memory_order_relaxed))
      return false;
    return PollEnded();
  }
  // The end as the events take it: only where nothing unread waits before
  // it; *error then holds 0 for the peer's close, else its errno value (a
  // reset). False while bytes wait or the link lives.
  bool EndReached(int* error);
  // Bytes sent, or -1 with *error; never raises SIGPIPE.
  ssize_t Send(const void* data, size_t size, int* error);
  // All bytes Send handed to the system on this connection, and how many of
  // them the peer acknowledged (false where the system does not tell).
  uint64_t SentBytes() const { return m_nSent; }
  bool AcknowledgedBytes(uint64_t& acknowledged) const;
  // Where the system still holds bytes the peer has not acknowledged:
  // half-closes, and reads away (and drops) what arrives, since unread
  // bytes at the close make the system reset the link and throw those away,
  // until the peer has acknowledged them all, `deadline` has passed,
  // `giveUp` (told the bytes left) says so, a read fails or the peer
  // resets (*error then holds its errno value). The events stop. The bytes
  // that do not go: those the peer's reset left unacknowledged, or, where
  // the time ran out, those not sent yet, which the close (resetting the
  // link then) throws away; 0 at once where nothing was unacknowledged.
  size_t FinishSending(std::chrono::steady_clock::time_point deadline, const std::function<bool(size_t)>& giveUp,
                       int* error);
  void Close();
  // Waits until one of the open sockets can take more bytes or has failed,
  // at most `timeout`.
  static void WaitUntilWritable(std::span<TcpSocket* const> sockets, std::chrono::milliseconds timeout);

 private:
  // Asks the socket whether the peer closed or reset the link, reading nothing.
  bool PollEnded() const;
  // False, with the reason in *error, when no thread could be started.
  bool StartWatcher(int* error);
  void StopWatcher();
  void Watch();
  // False when the event could not be posted (memory, a gone owner).
  bool Post(uint32_t event, int error);
  void Wake();
  bool ReadSendQueue(SSendQueue& queue) const;
  // Bytes the system holds that the peer has not acknowledged, a FIN aside.
  size_t Unacknowledged() const;
  // The connection was reset (*error holds why); false while it lives.
  bool IsReset(int* error) const;
  // Closes the socket so that the link is reset; the bytes that then never go.
  size_t Abandon();

  const ThreadId m_owner;
  const uint32_t m_nMessage;
  const uintptr_t m_nId;
  int m_fd = -1;
  uint64_t m_nSent = 0;
  // The system's count of acknowledged bytes before the first byte was sent.
  uint64_t m_nAcknowledgedBefore = 0;
  bool m_bHalfClosed = false;
  int m_wake[2] = {-1, -1};
  std::thread m_watcher;
  std::mutex m_mutex;  // guards the armed events and the stop flag
  // Changed under the mutex; HasEnded reads them without it, so that a
  // SEND asks whether the watcher looks at no more than a few loads' cost.
  std::atomic<bool> m_bConnecting{false};
  std::atomic<bool> m_bReadArmed{false};
  bool m_bWriteArmed = false;
  std::atomic<bool> m_bEventsOn{true};
  bool m_bBlocking = false;  // the owner's mode; only the owner thread reads it
  bool m_bStop = false;
  bool m_bLackedThread = false;
  // The end the watcher told (its peek took a reset's error), which the
  // owner may take before the event reaches it.
  std::atomic<bool> m_bEndTold{false};
  int m_nEndError = 0;  // guarded by m_mutex
};

// The system's text for an errno value.
std::wstring SocketErrorText(int error);

}  // namespace platform
