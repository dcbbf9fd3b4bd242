#include "items/ip/shell_ip.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cwchar>
#include <new>
#include <optional>
#include <utility>

#include "items/table/shell_table.h"
#include "platform/memory/allocation_probe.h"
#include "platform/memory/out_of_memory.h"
#include "platform/messages/thread_messages.h"
#include "platform/text/utf8.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/core/shell_messages.h"
#include "shell/items/link_item_attributes.h"

namespace {

// The most received bytes kept until RECEIVE consumes them; a peer that
// sends more waits in the system's buffers. A message whose header announces
// more raises the limit to its length once a RECEIVE has asked for it and
// made room for it.
constexpr size_t kMaxPending = 64u << 20;
// The most one block takes of what arrives, whatever the socket's buffer
// grows to: RECEIVE /C frees a message of unknown length block by block.
constexpr size_t kMaxBlock = size_t{64} << 10;
// The one text of a peer's orderly close.
constexpr wchar_t kClosedByPeer[] = L"connection closed by the peer";
// The one text of an allocation that failed; a macro that frees a refused
// message with /C where EMSG says so reads it whole.
constexpr wchar_t kNoMemory[] = L"Could not allocate enough memory";
// Memory refused a block for what arrives: nothing is refused that /C
// could free, and the text says so after the same words.
constexpr wchar_t kNoMemoryForArrival[] = L"Could not allocate enough memory for what arrives; it waits in the socket";
// Memory held while a RECEIVE stores rows and given back when one finds
// none: rows that took all there was would leave none for the refusal's
// texts, the log's thread and the statements after it. It is larger than
// any block the C library keeps in its heaps, so that it goes back to the
// system, for every thread; never written, it costs no pages. Held only
// for received data of a size whose rows could take much memory.
constexpr size_t kRefusalRoom = size_t{33} << 20;
constexpr size_t kRoomFrom = size_t{1} << 20;

// Throws std::bad_alloc where that room is not to be had. The allocation
// function is called directly: a compiler may leave out a new-expression
// whose memory is never used.
void ProbeRefusalRoom() { ::operator delete(::operator new(kRefusalRoom)); }

std::string Narrow(const std::wstring& text) { return platform::ToUtf8(text); }
std::wstring Wide(const std::string& text) { return platform::FromUtf8(text); }

}  // namespace

CShellIP::CShellIP(CShell* shell, const std::wstring& localAddress, uint32_t localPort,
                   const std::wstring& remoteAddress, uint32_t remotePort, int32_t sendTimeout)
    : CShellItem(shell),
      m_strLocalAddress(localAddress),
      m_nLocalPort(localPort),
      m_nAskedLocalPort(localPort),
      m_strRemoteAddress(remoteAddress),
      m_nRemotePort(remotePort),
      m_nSendTimeout(sendTimeout) {}

CShellIP::~CShellIP() { CloseSocket(); }

void CShellIP::CloseSocket() {
  m_pSocket.reset();
  m_bConnected = m_bReadyToSend = m_bReceivingPaused = m_bPausedForMemory = false;
  m_unsent.clear();
  m_nDropLeft = 0;
  m_bLossNamed = false;
  // No message is made of two connections' bytes.
  m_received.EndConnection();
}

void CShellIP::Post(uint32_t message, uintptr_t wParam) {
  if (CShell* shell = GetShell()) shell->PostMessage(this, message, wParam);
}

void CShellIP::ReportError(const std::wstring& text, int32_t code) {
  m_strError = text;
  m_nErrorCode = code;
  PostError(text);
}

void CShellIP::PostError(const std::wstring& text) {
  // The message carries a copy: a later error must not change what the macro reads.
  if (CShell* shell = GetShell()) shell->PostMessage(this, shell_msg::kIpError, shell_msg::SText{text});
}

void CShellIP::ReportRefusal(const std::wstring& text) {
  ReportError(text, kOwnError);
  m_bRefusalStands = m_bFrontRefused = true;
}

void CShellIP::ReportLinkError(int error, const wchar_t* fallback) {
  // A macro that tests EMSG after a refusal frees the refused message; the
  // link's fault has its own ERROR message.
  if (!m_bRefusalStands)
    ReportSystemError(error, fallback);
  else
    PostError(error != 0 ? platform::SocketErrorText(error) : std::wstring(fallback));
}

std::wstring CShellIP::Name() const {
  const CShell* shell = GetShell();
  const SItemNode* node = shell ? shell->FindItemByValue(this) : nullptr;
  return node ? std::wstring(node->GetKey()) : std::wstring();
}

void CShellIP::ReportSystemError(int error, const wchar_t* fallback) {
  if (error != 0)
    ReportError(platform::SocketErrorText(error), error);
  else
    ReportError(fallback, kOwnError);
}

bool CShellIP::TakeWaitingEnd() { return m_pSocket && m_bConnected && m_pSocket->HasEnded() && TakeEndReached(); }

bool CShellIP::TakeEndReached() {
  // Whole messages that came before the end stay readable; where receiving
  // waits for memory or the limit, the end waits behind what is unread.
  if (!m_bReceivingPaused) OnReceive();
  int error = 0;
  if (!m_pSocket || !m_pSocket->EndReached(&error)) return false;
  TakeEnd(error);
  return true;
}

void CShellIP::TakeEnd(int error) {
  ReportLinkError(error, kClosedByPeer);
  // The peer may still read: what sends left goes first, as at DELETE.
  CloseAfterSends();
}

bool CShellIP::Connect() {
  // A link that ended is not kept: the macro learns of its end, and RESET
  // then CONNECT connects again.
  if (TakeWaitingEnd()) return false;
  if (m_pSocket && m_bConnected) {
    std::string local, peer;
    uint16_t localPort = 0, peerPort = 0;
    int error = 0;
    if (!m_pSocket->GetLocalName(local, localPort, &error) || !m_pSocket->GetPeerName(peer, peerPort, &error)) {
      ReportSystemError(error, L"Connect: Unknown error getting socket/peer name");
      return false;
    }
    if (Wide(local) == m_strLocalAddress && localPort == m_nLocalPort && Wide(peer) == m_strRemoteAddress &&
        peerPort == m_nRemotePort)
      return true;
  }
  // Other endpoints: what sends left goes on the old connection first.
  CloseAfterSends();
  // Events reach the thread that connects: the shell's own.
  m_pSocket = std::make_unique<platform::TcpSocket>(platform::CurrentThreadId(), shell_msg::kSocketEvent);
  int error = 0;
  // The port the macro asked for: the one the last connection was given
  // stays the system's a while after its close.
  if (m_nAskedLocalPort > 0xFFFF || m_nRemotePort > 0xFFFF ||
      !m_pSocket->Create(Narrow(m_strLocalAddress), static_cast<uint16_t>(m_nAskedLocalPort), &error)) {
    CloseSocket();
    ReportSystemError(error, L"Connect: Unknown error creating socket");
    return false;
  }
  const auto result = m_pSocket->Connect(Narrow(m_strRemoteAddress), static_cast<uint16_t>(m_nRemotePort), &error);
  if (result == platform::TcpSocket::ConnectResult::kFailed) {
    const bool noThread = m_pSocket->LackedThread();
    CloseSocket();
    if (noThread)
      ReportError(L"Connect: no thread could be started for the connection: " + platform::SocketErrorText(error),
                  error);
    else
      ReportSystemError(error, L"Connect: Unknown error connecting");
    return false;
  }
  if (!m_pSocket->SetSendTimeout(static_cast<uint32_t>(std::max(m_nSendTimeout, 0)), &error)) {
    CloseSocket();
    ReportSystemError(error, L"Connect: Unknown error connecting");
    return false;
  }
  if (result == platform::TcpSocket::ConnectResult::kConnected) NoteConnected();
  return true;
}

void CShellIP::NoteConnected() {
  m_bConnected = true;
  // The endpoints the item holds are the connection's, also where it bound
  // any port: a CONNECT to them keeps the connection and what waits to go on it.
  std::string local;
  uint16_t port = 0;
  if (m_pSocket->GetLocalName(local, port, nullptr)) {
    m_strLocalAddress = Wide(local);
    m_nLocalPort = port;
  }
}

bool CShellIP::ConnectTo(const std::wstring& localAddress, uint32_t localPort, const std::wstring& remoteAddress,
                         uint32_t remotePort) {
  m_strLocalAddress = localAddress;
  m_nLocalPort = m_nAskedLocalPort = localPort;
  m_strRemoteAddress = remoteAddress;
  m_nRemotePort = remotePort;
  return Connect();
}

bool CShellIP::Reset() {
  const bool lost = m_received.FramingLost();
  const bool sent = CloseAfterSends();
  if (!lost) return sent;
  // Nothing a connection whose framing was lost left can be read as
  // messages.
  const size_t freed = m_received.FreeLostFraming();
  if (freed != 0) m_bFrontRefused = m_bRefusalStands = false;
  if (CShell* shell = GetShell())
    shell->LogLine(L"IP " + Name() + L" RESET: freed " + std::to_wstring(freed) +
                   L" bytes that the connection whose framing was lost left");
  return sent;
}

bool CShellIP::Send(const CShellTable& table, int32_t field, uint32_t options, bool blocking) {
  return SendBuilt(blocking, [&](std::string& message, std::wstring& error) {
    return m_framing.Build(table, field, options, message, error);
  });
}

bool CShellIP::SendText(std::wstring_view text, uint32_t options, bool blocking) {
  return SendBuilt(blocking, [&](std::string& message, std::wstring& error) {
    return m_framing.BuildText(text, options, message, error);
  });
}

bool CShellIP::SendBuilt(bool blocking, const std::function<bool(std::string&, std::wstring&)>& build) {
  if (!m_pSocket || !m_bConnected) {
    ReportError(L"Send: Not connected", kOwnError);
    return false;
  }
  // A message on a link that ended would be lost behind an answer of 0.
  if (m_pSocket->HasEnded() && TakeEndReached()) [[unlikely]]
    return false;
  if (!m_bReadyToSend) {
    ReportError(L"Send: Not ready to send", kOwnError);
    return false;
  }
  std::string message;
  std::wstring error;
  try {
    if (!build(message, error)) {
      ReportError(error, kOwnError);
      return false;
    }
  } catch (const std::bad_alloc&) {
    // A message larger than memory is refused as the other faults are.
    ReportError(kNoMemory, kOwnError);
    return false;
  }
  int code = 0;
  if (!m_pSocket->SetBlocking(blocking, &code)) {
    ReportSystemError(code, L"Send: Unknown error");
    return false;
  }
  if (!blocking) {
    m_bDeafNamed = false;
    // What waited in the socket meanwhile is read on (a refusal of memory
    // for it is the item's error, not the SEND's).
    ResumeReceiving();
  }
  // Messages queued by earlier sends go first.
  m_unsent.push_back({std::move(message), 0});
  return SendUnsent(blocking);
}

int32_t CShellIP::Finish(CShell& shell, std::wstring& problem) {
  // While another shell shares the item, the connection stays, and so does
  // what waits to go on it.
  if (GetShareCount() > 1) return 0;
  return SendRest(&shell, problem) ? 0 : rc::kNotExecuted;
}

bool CShellIP::ReceiveInto(const CShell& shell, CShellTable& table, int32_t field, uint32_t options) {
  m_bRefusalStands = m_bFrontRefused = false;
  if (!m_received.Empty()) m_received.Front().headerWrong = false;
  m_bReadWithoutHeader = !(options & CIpFraming::kHeader);
  m_nDropping = 0;
  NoteDeafness();
  try {
    return ReadMessages(shell, table, field, options);
  } catch (...) {
    // The statement ran out of memory reading the message at the front
    // (its rows may stand in the table): it stays, refused, for /C.
    if (platform::IsOutOfMemory() && !m_received.Empty()) m_bFrontRefused = true;
    throw;
  }
}

bool CShellIP::ReadMessages(const CShell& shell, CShellTable& table, int32_t field, uint32_t options) {
  std::wstring error;
  bool ok = false;
  bool refused = false;
  size_t arriving = 0;
  for (;;) {
    std::string joined;
    std::string_view data;
    size_t length = 0;
    CReceivedQueue::EFront front = CReceivedQueue::EFront::kReadable;
    try {
      front = m_received.FrontMessage(m_framing, options, joined, data, length);
    } catch (...) {
      if (!platform::IsOutOfMemory()) throw;
      RefuseJoin(length);
      ResumeReceiving();
      return false;
    }
    // A message still arriving is incomplete by its header alone: a macro
    // that asks at every arrival joins nothing of what came.
    if (front == CReceivedQueue::EFront::kArriving) {
      arriving = length;
      ok = false;
      error = L"Receive: incomplete message";
      break;
    }
    if (front == CReceivedQueue::EFront::kCut) {
      RefuseCut(length);
      ResumeReceiving();
      return false;
    }
    // Bytes that end before their segment does end where a message does.
    const bool segmentGoesOn = data.size() < m_received.FrontSize();
    size_t consumed = 0;
    std::unique_ptr<char[]> room(data.size() >= kRoomFrom ? new (std::nothrow) char[kRefusalRoom] : nullptr);
    try {
      ok = m_framing.Read(data, table, field, options, consumed, error, [&shell] { return shell.IsStopping(); });
    } catch (...) {
      if (!platform::IsOutOfMemory()) throw;
      room.reset();
      // The messages read before it leave; the one whose rows found no
      // memory stays as it came, for RECEIVE /C to free whole.
      ConsumeReceived(consumed);
      RefuseRows();
      ResumeReceiving();
      return false;
    }
    ConsumeReceived(consumed);
    // The whole messages of the first block are read; the one it cuts
    // follows.
    if (!ok && m_framing.AwaitedBytes() != 0 && segmentGoesOn) continue;
    // A header the end of its connection cut.
    if (!ok && m_framing.AwaitedBytes() != 0 && m_received.FrontEnded()) {
      RefuseCut(0);
      ResumeReceiving();
      return false;
    }
    if (!ok) NoteReadRefusal();
    // Told to end in the midst of a message: it stays, and nobody reads an error.
    if (!ok && error.empty()) return false;
    refused = !ok && m_framing.Refused() != CIpFraming::Refusal::kNone;
    if (!ok || !(options & CIpFraming::kAll) || m_received.Empty()) break;
  }
  if (arriving != 0) m_received.Front().length = arriving;
  // A message longer than the limit gets its room now, under the statement,
  // or is refused, never later as it arrives.
  if (arriving > kMaxPending && m_received.Front().reserved == 0 && !ReserveMessage(arriving)) {
    ResumeReceiving();
    return false;
  }
  if (!ok) {
    // What it did not read is named: a /C frees it.
    m_bFrontRefused = !m_received.Empty();
    // Several texts (a header's fault, then the receive's) are each reported.
    size_t start = 0;
    for (size_t end; (end = error.find(L'\n', start)) != std::wstring::npos; start = end + 1)
      ReportError(error.substr(start, end - start), kOwnError);
    if (refused)
      ReportRefusal(error.substr(start));
    else
      ReportError(error.substr(start), kOwnError);
  }
  // Memory that refuses what arrives meanwhile fails the statement, with
  // the item's error saying why.
  return ResumeReceiving() && ok;
}

void CShellIP::NoteDeafness() {
  if (!m_pSocket || !m_pSocket->IsBlocking() || !m_received.Empty() || m_bDeafNamed) return;
  m_bDeafNamed = true;
  if (CShell* shell = GetShell())
    shell->LogLine(L"IP " + Name() + L" RECEIVE: nothing received since a SEND with W turned the socket's "
                   L"notifications off; what arrives waits in the socket until a SEND without W turns them on");
}

bool CShellIP::NoteRefusedFront(size_t length) {
  CReceivedQueue::SFront& front = m_received.Front();
  front.length = length;
  // A macro that asks again at every message learns it each time; the log
  // names the message once.
  return !std::exchange(front.named, true);
}

void CShellIP::LogReceive(const std::wstring& line) {
  if (CShell* shell = GetShell()) shell->LogLine(L"IP " + Name() + L" RECEIVE: " + line);
}

void CShellIP::NoteReadRefusal() {
  const size_t length = m_framing.MessageLength();
  const auto note = [&](const wchar_t* what, const wchar_t* fault) {
    if (NoteRefusedFront(length))
      LogReceive(std::wstring(what) + L" a message of " + std::to_wstring(length) + L" bytes " + fault +
                 L"; it stays received");
  };
  switch (m_framing.Refused()) {
    case CIpFraming::Refusal::kValuesCut:
      note(L"the values of", L"are not whole values of its width");
      break;
    case CIpFraming::Refusal::kStartMissing:
      note(L"the start delimiter of", L"is missing");
      break;
    case CIpFraming::Refusal::kEndMissing:
      note(L"the end delimiter of", L"is missing");
      break;
    case CIpFraming::Refusal::kWrongHeader:
      // A header that agrees with itself tells the length /C frees; the
      // item's delimiters are what it disagrees with.
      m_received.Front().headerWrong = true;
      m_received.Front().length = CIpFraming::SelfConsistentLength(m_received.FrontBytes(CIpFraming::kLongestHeader));
      break;
    case CIpFraming::Refusal::kNone:
      break;
  }
}

void CShellIP::RefuseRows() {
  if (NoteRefusedFront(m_framing.MessageLength()))
    LogReceive(L"no memory for the rows of a message of " + std::to_wstring(m_framing.MessageLength()) +
               L" bytes; it stays received");
  ReportRefusal(kNoMemory);
}

void CShellIP::RefuseJoin(size_t length) {
  // A header names the message to free; its few bytes need no join.
  if (NoteRefusedFront(length))
    LogReceive(length != 0 ? L"no memory to join the blocks of a message of " + std::to_wstring(length) +
                                 L" bytes; it stays received"
                           : L"no memory to join the " + std::to_wstring(m_received.FrontSize()) +
                                 L" bytes received in " + std::to_wstring(m_received.FrontBlocks()) +
                                 L" blocks; they stay received");
  ReportRefusal(kNoMemory);
}

void CShellIP::RefuseCut(size_t announced) {
  const size_t came = m_received.FrontSize();
  if (NoteRefusedFront(came))
    LogReceive(L"the end of its connection cut a message" +
               (announced != 0 ? L" of " + std::to_wstring(announced) + L" bytes" : std::wstring()) + L" after " +
               std::to_wstring(came) + L" bytes; they stay received");
  ReportRefusal(L"Receive: message cut by the end of its connection");
}

void CShellIP::ConsumeReceived(size_t bytes) { m_received.Consume(bytes); }

bool CShellIP::ReserveMessage(size_t length) {
  try {
    platform::ProbeAllocation(platform::EAllocationSite::kIpMessageRoom);
    m_received.Reserve(length);
  } catch (...) {
    if (!platform::IsOutOfMemory()) throw;
    // What came of it goes now, the rest as it arrives: the message behind
    // it is read as ever.
    m_nDropLeft = length - m_received.FrontSize();
    ConsumeReceived(m_received.FrontSize());
    m_nDropping = length;
    if (CShell* shell = GetShell())
      shell->LogLine(L"IP " + Name() + L" RECEIVE: no memory for a message of " + std::to_wstring(length) +
                     L" bytes; it is dropped as it arrives");
    ReportRefusal(kNoMemory);
    return false;
  }
  return true;
}

void CShellIP::FreeFrontMessage() {
  const size_t length = m_received.FrontLength(), received = m_received.FrontSize();
  // The rest of a message its connection cut never comes.
  const bool live = !m_received.FrontEnded();
  ConsumeReceived(std::min(length, received));
  if (length > received && live) m_nDropLeft = length - received;
}

void CShellIP::RemoveFirstBuffer() {
  const bool named = std::exchange(m_bFrontRefused, false);
  m_bRefusalStands = false;
  // A message refused its room is dropped as it arrives already: whatever
  // came behind it by now is the next message, not part of it.
  if (m_nDropping != 0) {
    if (CShell* shell = GetShell())
      shell->LogLine(L"IP " + Name() + L" RECEIVE /C: the message of " + std::to_wstring(m_nDropping) +
                     L" bytes at the front is being dropped as it arrives; nothing more is freed");
    m_nDropping = 0;
    return;
  }
  // While memory refuses a block for what arrives, the rest waits in the
  // socket: a block freed now could be the start of a message whose rest
  // waits there, and every later message would read as a wrong header.
  // Only a message whose length a RECEIVE read leaves, whole.
  if (m_bPausedForMemory && !(named && m_received.FrontLength() != 0)) {
    if (CShell* shell = GetShell())
      shell->LogLine(L"IP " + Name() + L" RECEIVE /C: freed nothing; memory refused a block for what arrives, which "
                     L"waits in the socket until a RECEIVE finds memory for it");
    return;
  }
  const size_t before = ReceivedBytes();
  if (!m_received.Empty() && m_received.Front().headerWrong) NoteFreedWrongHeader();
  // A message of known length leaves whole: what is left of it would be
  // read as a message of its own.
  if (m_received.FrontLength() != 0) {
    FreeFrontMessage();
  } else if (!m_received.Empty()) {
    // Where the block holds the end of the message at the front, what came
    // behind it is the next message, for the next RECEIVE.
    const size_t end = m_bReadWithoutHeader ? m_framing.TextMessageEnd(m_received.FirstBlock())
                                            : std::string_view::npos;
    if (end != std::string_view::npos)
      ConsumeReceived(end);
    else
      m_received.PopFirstBlock();
  }
  // A macro that frees where no RECEIVE refused (after "no data", or on
  // EMSG alone) frees a message it never saw: the log names it.
  if (const size_t freed = before - ReceivedBytes(); !named && freed != 0 && GetShell())
    GetShell()->LogLine(L"IP " + Name() + L" RECEIVE /C: freed " + std::to_wstring(freed) +
                        L" bytes that no RECEIVE had refused");
  if (!m_received.Empty()) m_received.Front() = {};
  ResumeReceiving();
}

void CShellIP::NoteFreedWrongHeader() {
  CShell* shell = GetShell();
  if (!shell) return;
  const size_t length = m_received.FrontLength(), received = m_received.FrontSize();
  // What /C frees: the message by the length its header gives, or else the
  // first block.
  const size_t freed = length != 0 ? std::min(length, received) : m_received.FirstBlock().size();
  std::wstring line = L"IP " + Name() + L" RECEIVE /C: freed " + std::to_wstring(freed) + L" bytes, ";
  if (length == 0)
    line += L"the block that a wrong header begins, which tells no length to trust";
  else if (length > received)
    line += L"of the " + std::to_wstring(length) + L" the refused header gives, the rest as it arrives";
  else
    line += L"the length the refused header gives";
  // The messages a lying length, or the block, took with it.
  try {
    line += L"; whole messages with a header the item accepts among them: " +
            std::to_wstring(m_framing.CountAcceptedMessages(std::string_view(m_received.FrontBytes(freed)).substr(1)));
  } catch (const std::bad_alloc&) {
    line += L"; memory did not allow counting the whole messages among them";
  }
  if (length == 0) {
    line += L", and the framing of every later message is lost until RESET";
    m_received.LoseFraming();
  }
  shell->LogLine(line);
}

void CShellIP::RemoveAllBuffers() {
  m_bRefusalStands = m_bFrontRefused = false;
  m_nDropping = 0;
  if (m_received.FrontLength() != 0) FreeFrontMessage();
  m_received.Clear();
  ResumeReceiving();
}

size_t CShellIP::ReceivedBytes() const { return m_received.Bytes(); }

size_t CShellIP::ReceiveLimit() const { return std::max(kMaxPending, m_received.Reserved()); }

bool CShellIP::ResumeReceiving() {
  // While a SEND with W has the notifications off, what arrives waits in
  // the socket: the SEND without W that turns them on reads it.
  if (!m_bReceivingPaused || !m_pSocket || m_pSocket->IsBlocking() || ReceivedBytes() >= ReceiveLimit()) return true;
  m_bReceivingPaused = m_bPausedForMemory = false;
  return OnReceive();
}

// A headed message may announce up to 4 GiB: its size is told as at most
// 2147483647 bytes, as MEMORY tells a table's, never wrapped.
int32_t CShellIP::GetReceivedBuffer(int32_t n) const {
  return n >= 1 ? static_cast<int32_t>(std::min<size_t>(m_received.BlockSize(static_cast<size_t>(n - 1)), INT32_MAX))
                : 0;
}

// Reads what arrived, one block of up to the receive-buffer size (64 KiB at
// most) at a time, into memory taken before the read and then cut to what
// came. A message that has its room fills it; a freed one's bytes are read
// past and tell nothing; neither takes memory. Each block kept tells the
// shell its byte count. At the limit it stops reading, which also stops the
// socket's read events, until RECEIVE has consumed data.
bool CShellIP::OnReceive() {
  int size = 0;
  int error = 0;
  if (!m_pSocket->GetReceiveBufferSize(size, &error) || size <= 0) {
    ReportLinkError(error, L"OnReceive: unknown socket error");
    return true;
  }
  size_t pending = ReceivedBytes();
  char dropped[size_t{64} << 10];
  try {
    for (;;) {
      const size_t limit = ReceiveLimit();
      if (pending >= limit) {
        m_bReceivingPaused = true;
        return true;
      }
      CReceivedBlock* room = m_received.Room();
      CReceivedBlock* fresh = nullptr;
      size_t wanted = std::min(static_cast<size_t>(size), limit - pending);
      char* into = dropped;
      if (m_nDropLeft != 0) {
        wanted = std::min({wanted, m_nDropLeft, sizeof dropped});
      } else if (room) {
        wanted = std::min(wanted, room->RoomLeft());
        into = room->Room();
      } else {
        wanted = std::min(wanted, kMaxBlock);
        // Blocks that took the last memory there is would leave none for
        // the messages that tell the shell of them, which it would then
        // drop, nor for the RECEIVE that frees them: a backlog grows to
        // each further MiB only while the room a RECEIVE holds for its rows
        // is also to be had.
        if ((pending + wanted) / kRoomFrom != pending / kRoomFrom) ProbeRefusalRoom();
        fresh = &m_received.NewBlock(wanted);
        into = fresh->Room();
      }
      const ssize_t n = m_pSocket->Receive(into, wanted, &error);
      if (n <= 0) {
        if (fresh) m_received.DropNewBlock();
        // 0: the peer closed; its event follows.
        if (n < 0 && error != EWOULDBLOCK) ReportLinkError(error, L"OnReceive: unknown socket error");
        return true;
      }
      const size_t got = static_cast<size_t>(n);
      if (m_nDropLeft != 0) {
        m_nDropLeft -= got;
      } else {
        CReceivedBlock& block = room ? *room : *fresh;
        block.Fill(got);
        if (fresh && got < wanted) block.Fit();
        pending += got;
        Post(shell_msg::kIpReceive, got);
      }
      if (got < wanted) return true;
    }
  } catch (...) {
    if (!platform::IsOutOfMemory()) throw;
    PauseForMemory();
    return false;
  }
}

void CShellIP::PauseForMemory() {
  m_bReceivingPaused = m_bPausedForMemory = true;
  try {
    // A refused message stays what EMSG names, for /C to free; the ERROR
    // message tells of the pause all the same.
    if (m_bRefusalStands)
      PostError(kNoMemoryForArrival);
    else
      ReportError(kNoMemoryForArrival, kOwnError);
  } catch (...) {
    if (!platform::IsOutOfMemory()) throw;  // the pause holds; a later RECEIVE meets the refusal again
  }
}

bool CShellIP::OnMessage(CShell&, const platform::ThreadMessage& msg) {
  if (msg.message != shell_msg::kSocketEvent || !m_pSocket || msg.wParam != m_pSocket->Id()) return false;
  const uint32_t event = static_cast<uint32_t>(msg.lParam) & 0xFFFF;
  const int error = static_cast<int>(static_cast<uint32_t>(msg.lParam) >> 16);
  if (error != 0) {
    // What sends left cannot go either: the item's error names how much.
    if (event == platform::TcpSocket::kConnect || event == platform::TcpSocket::kClose)
      TakeEnd(error);
    else
      ReportLinkError(error, L"");
    return true;
  }
  switch (event) {
    case platform::TcpSocket::kConnect:
      NoteConnected();
      break;
    case platform::TcpSocket::kWrite:
      m_bReadyToSend = true;
      SendUnsent(false);
      break;
    case platform::TcpSocket::kRead:
      if (!m_bReceivingPaused) OnReceive();
      break;
    case platform::TcpSocket::kClose:
      // Comes after every byte the peer sent was read: a macro waiting for
      // the rest of a message learns that none will come.
      TakeEnd(0);
      break;
    default:
      break;
  }
  return true;
}

bool CShellIP::ReportOutOfMemory(CShell&) {
  // What has not been read waits in the socket until RECEIVE asks again.
  PauseForMemory();
  return true;
}

void CShellIP::AppendAttribute(CShell& shell, const std::vector<std::wstring>& args, std::wstring& text) {
  std::wstring attribute;
  ReadIpAttribute(shell, attribute, static_cast<int>(args.size()), args.data(), *this);
  text += attribute;
}

void CShellIP::Describe(std::wstring& text) {
  wchar_t address[32];
  std::swprintf(address, 32, L"%p", static_cast<void*>(this));
  text = L"CShellIP " + std::wstring(address) + L", remote address \"" + m_strRemoteAddress + L"\", remote port " +
         std::to_wstring(m_nRemotePort) + L", usage count " + std::to_wstring(GetShareCount());
}
