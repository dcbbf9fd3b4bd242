// How an IP item's messages go out: as the socket takes them, blocking
// within the send time-out, and what sends left before the item closes or
// goes, within its send time-out or, once a signal ends the program, while
// any peer takes bytes.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <vector>

#include "items/ip/shell_ip.h"
#include "platform/net/tcp_socket.h"
#include "platform/process/end_signal.h"
#include "shell/core/shell.h"
#include "shell/core/shell_messages.h"

namespace {

using RestClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long what sends left may take where the item's send time-out sets no
// limit.
constexpr milliseconds kRestLimit{10000};
// Once a signal ends the program, the sends stop when no byte has moved for
// this long, and this long after the signal at the latest.
constexpr milliseconds kSignalQuiet{1000};
constexpr milliseconds kSignalLimit{3000};
// How often a wait on a peer looks for the signal.
constexpr milliseconds kSignalLook{100};

// After a signal the sends of every item in every shell go on together:
// they share when the first of them saw it and when a byte last moved.
class CSignalRestClock {
 public:
  void Start(RestClock::time_point now) {
    std::lock_guard lock(m_lock);
    if (m_bStarted) return;
    m_bStarted = true;
    m_seen = m_moved = now;
  }
  void Moved(RestClock::time_point now) {
    std::lock_guard lock(m_lock);
    m_moved = std::max(m_moved, now);
  }
  bool Over(RestClock::time_point now) {
    std::lock_guard lock(m_lock);
    return now - m_moved >= kSignalQuiet || now - m_seen >= kSignalLimit;
  }

 private:
  std::mutex m_lock;
  bool m_bStarted = false;
  RestClock::time_point m_seen, m_moved;
};

CSignalRestClock& SignalRestClock() {
  static CSignalRestClock clock;
  return clock;
}

}  // namespace

bool CShellIP::CloseAfterSends() {
  std::wstring problem;
  const bool sent = SendRest(GetShell(), problem);
  CloseSocket();
  if (!sent) {
    ReportError(problem, kOwnError);
    // A signal ends the program: no macro reads the error, so the end names
    // what did not go, as for the items still there then.
    if (CShell* shell = GetShell(); shell && platform::GetEndSignal()) shell->NoteUnfinishedItem(Name(), problem);
  }
  return sent;
}

bool CShellIP::SendUnsent(bool blocking) {
  if (!m_pSocket) return true;
  int code = 0;
  if (HandOver(blocking, true, code) >= 0) return true;
  // After a signal what did not go stays for the end, which names it.
  const bool ending = platform::GetEndSignal() != 0;
  if (blocking && !ending && code == 0 && m_unsent.back().sent != 0) {
    // The send time-out cut the message: its rest stays queued and goes
    // before the next one, so that the peer gets whole messages only.
    const SUnsent& cut = m_unsent.back();
    if (CShell* shell = GetShell())
      shell->LogLine(Name() + L": " + std::to_wstring(cut.sent) + L" of " + std::to_wstring(cut.bytes.size()) +
                     L" bytes went; the rest goes before the next message");
    ReportError(L"Send: not all bytes were sent", kOwnError);
    return false;
  }
  if (blocking && !ending && (code == 0 || code == EWOULDBLOCK)) {
    // Nothing of it went within the time-out: it is dropped, so that a
    // macro that sends it again does not send it twice; what earlier sends
    // left stays queued.
    m_unsent.pop_back();
    ReportSystemError(EWOULDBLOCK, L"Send: Unknown socket error");
    return false;
  }
  const size_t unsent = UnsentBytes();
  if (blocking && !ending && code != 0) NoteCutSend();
  if (!ending) m_unsent.clear();
  if (!blocking)
    // Bytes of earlier SENDs are lost here, long after those answered 0.
    ReportError(UnsentProblem(unsent) + L": " + platform::SocketErrorText(code), kOwnError);
  else if (code != 0)
    ReportSystemError(code, L"Send: Unknown socket error");
  else
    ReportError(L"Send: not all bytes were sent", kOwnError);
  return false;
}

void CShellIP::NoteCutSend() {
  CShell* shell = GetShell();
  uint64_t acknowledged = 0;
  if (!shell || !m_pSocket->AcknowledgedBytes(acknowledged)) return;
  // The socket's bytes run from the first SEND on: those before this one's
  // are earlier SENDs', as are the queued ones it waited behind.
  const SUnsent& cut = m_unsent.back();
  const uint64_t before = m_pSocket->SentBytes() - cut.sent;
  const uint64_t ofIt = acknowledged > before ? std::min<uint64_t>(acknowledged - before, cut.sent) : 0;
  const uint64_t earlier = before - std::min(acknowledged, before) + UnsentBytes() - (cut.bytes.size() - cut.sent);
  shell->LogLine(Name() + L": the link broke during the SEND with W; the peer acknowledged " + std::to_wstring(ofIt) +
                 L" of its " + std::to_wstring(cut.bytes.size()) + L" bytes, and " + std::to_wstring(earlier) +
                 L" bytes of earlier SENDs did not go");
  m_bLossNamed = true;
}

size_t CShellIP::UnsentBytes() const {
  size_t unsent = 0;
  for (const SUnsent& message : m_unsent) unsent += message.bytes.size() - message.sent;
  return unsent;
}

std::wstring CShellIP::UnsentProblem(size_t bytes) const {
  return std::to_wstring(bytes) + L" bytes not sent to " + m_strRemoteAddress + L" port " +
         std::to_wstring(m_nRemotePort);
}

ssize_t CShellIP::HandOver(bool blocking, bool tell, int& code) {
  // With W the socket blocks for the send time-out (without end where that
  // is 0), in slices that look for the signal.
  const RestClock::time_point deadline = RestClock::now() + milliseconds(std::max(m_nSendTimeout, 0));
  ssize_t moved = 0;
  while (!m_unsent.empty()) {
    SUnsent& front = m_unsent.front();
    code = 0;
    if (blocking) {
      const milliseconds left = std::chrono::ceil<milliseconds>(deadline - RestClock::now());
      const milliseconds slice = m_nSendTimeout > 0 ? std::min(kSignalLook, left) : kSignalLook;
      if (slice.count() <= 0 || platform::GetEndSignal()) {
        // A message cut short fails as such; one the socket took nothing of
        // fails as the system's time-out.
        code = moved > 0 ? 0 : EWOULDBLOCK;
        return -1;
      }
      if (!m_pSocket->SetSendTimeout(static_cast<uint32_t>(slice.count()), &code)) return -1;
    }
    const ssize_t sent = m_pSocket->Send(front.bytes.data() + front.sent, front.bytes.size() - front.sent, &code);
    if (sent < 0 && (code == EWOULDBLOCK || (blocking && code == EINTR))) {
      // Without W a full socket keeps the rest until it can take more.
      if (!blocking) break;
      continue;
    }
    if (sent < 0) return -1;
    front.sent += static_cast<size_t>(sent);
    moved += sent;
    // Only a send the socket refuses arms its write event: the loop goes on.
    if (front.sent < front.bytes.size()) continue;
    if (tell) Post(shell_msg::kIpSend, static_cast<uintptr_t>(front.bytes.size()));
    m_unsent.pop_front();
  }
  return moved;
}

bool CShellIP::SendRest(CShell* shell, std::wstring& problem) {
  if (!m_pSocket) return true;
  const milliseconds limit = m_nSendTimeout > 0 ? milliseconds(m_nSendTimeout) : kRestLimit;
  const RestClock::time_point deadline = RestClock::now() + limit;
  // This item first; after a signal the shell's other items with sends
  // left join it, so that their waits do not add up.
  std::vector<CShellIP*> items{this};
  int code = 0;
  bool open = m_pSocket->SetBlocking(false, &code);
  int signal = 0;
  bool stoppedBySignal = false;
  while (open) {
    if (!signal && (signal = platform::GetEndSignal()) != 0) {
      SignalRestClock().Start(RestClock::now());
      for (SItemNode* node = shell ? shell->GetItemTable().GetHead() : nullptr; node; node = node->m_pNext) {
        if (node->m_pValue == this || node->m_pValue->GetTypeCode() != kTypeCode) continue;
        auto* other = static_cast<CShellIP*>(node->m_pValue);
        int ignored = 0;
        if (other->m_pSocket && !other->m_unsent.empty() && other->GetShareCount() <= 1 &&
            other->m_pSocket->SetBlocking(false, &ignored))
          items.push_back(other);
      }
    }
    ssize_t moved = 0;
    for (auto each = items.begin(); each != items.end();) {
      int error = 0;
      const ssize_t sent = (*each)->HandOver(false, false, error);
      moved += std::max<ssize_t>(sent, 0);
      if (*each == this) {
        if (sent < 0) {
          code = error;
          open = false;
        }
        ++each;
      } else if (sent < 0 || (*each)->m_unsent.empty()) {
        // Done, or failed: its own end says what it could not send.
        each = items.erase(each);
      } else {
        ++each;
      }
    }
    if (!open || m_unsent.empty()) break;
    const RestClock::time_point now = RestClock::now();
    if (signal) {
      if (moved > 0) SignalRestClock().Moved(now);
      if ((stoppedBySignal = SignalRestClock().Over(now))) break;
    }
    if (now >= deadline) break;
    std::vector<platform::TcpSocket*> sockets;
    for (CShellIP* item : items) sockets.push_back(item->m_pSocket.get());
    platform::TcpSocket::WaitUntilWritable(
        sockets, std::min(kSignalLook, std::chrono::ceil<milliseconds>(deadline - now)));
  }
  size_t unsent = UnsentBytes();
  m_unsent.clear();
  // What the socket took goes once the peer has acknowledged it, within the
  // same time.
  size_t acknowledgedLeft = 0;
  if (open && !m_bLossNamed) {
    acknowledgedLeft = m_pSocket->FinishSending(
        deadline,
        [&](size_t left) {
          if (!signal && (signal = platform::GetEndSignal()) != 0) SignalRestClock().Start(RestClock::now());
          if (!signal) return false;
          if (left != acknowledgedLeft) SignalRestClock().Moved(RestClock::now());
          acknowledgedLeft = left;
          return stoppedBySignal = SignalRestClock().Over(RestClock::now());
        },
        &code);
    open = code == 0;
  }
  unsent += acknowledgedLeft;
  if (unsent == 0) return true;
  problem = UnsentProblem(unsent);
  if (!open)
    problem += L": " + platform::SocketErrorText(code);
  else if (stoppedBySignal)
    problem += L" when signal " + std::to_wstring(signal) + L" ended the program";
  else
    problem += L" within " + std::to_wstring(limit.count()) + L" ms";
  return false;
}
