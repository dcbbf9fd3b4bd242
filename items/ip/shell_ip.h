#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "items/ip/ip_framing.h"
#include "items/ip/received_queue.h"
#include "platform/net/tcp_socket.h"
#include "shell/items/item.h"
#include "shell/items/link_item_views.h"
#include "shell/items/shell_item.h"

class CShellTable;

// An IP item: a macro's TCP connection. It binds a local address and port,
// connects to a remote one, sends table fields as framed messages and keeps
// what arrives until RECEIVE unpacks it. Everything runs in its shell's
// thread; the socket's events arrive there as messages.
class CShellIP : public CItem, public CShellItem, public CIpView {
 public:
  static constexpr int kTypeCode = 12;

  CShellIP(CShell* shell, const std::wstring& localAddress, uint32_t localPort, const std::wstring& remoteAddress,
           uint32_t remotePort, int32_t sendTimeout);
  ~CShellIP() override;

  bool Connect();
  bool ConnectTo(const std::wstring& localAddress, uint32_t localPort, const std::wstring& remoteAddress,
                 uint32_t remotePort);
  // Closes the socket once what sends left has gone; false (reported as
  // the item's error) when some of it could not.
  bool Reset();
  // SEND and RECEIVE (CIpFraming options); false after reporting the error.
  // A RECEIVE ends early, unreported, when `shell`, which runs it, is told
  // to end.
  bool Send(const CShellTable& table, int32_t field, uint32_t options, bool blocking);
  // SEND of a text: the message of a plain table whose one entry holds it.
  bool SendText(std::wstring_view text, uint32_t options, bool blocking);
  bool ReceiveInto(const CShell& shell, CShellTable& table, int32_t field, uint32_t options);
  // RECEIVE /C: the oldest received block, or the whole message at the
  // front, in however many blocks it came, when memory refused its rows or
  // the join of its blocks, or it came whole behind a sound header but its
  // values do not fit its width or a delimiter is missing, or a RECEIVE read
  // its sound header while it was still arriving, or refused a header that
  // agrees with itself; what has not yet come of it is dropped as it
  // arrives. After a RECEIVE without a header, a block that holds the end
  // of a text message is freed up to that end only. The log names what it
  // frees where no RECEIVE refused it.
  void RemoveFirstBuffer();
  // RECEIVE /C /A: everything received; what has not yet come of such a
  // message at the front is dropped as it arrives.
  void RemoveAllBuffers();
  CIpFraming& Framing() { return m_framing; }
  // Sets the error (a system code's text, or the item's own with code -1)
  // and tells the shell.
  void ReportError(const std::wstring& text, int32_t code);

  // CItem
  int GetTypeCode() const override { return kTypeCode; }
  int32_t RunCommand(CShell& shell, std::span<const CommandWord> words, std::span<const OptionEntry> options) override;
  void AppendAttribute(CShell& shell, const std::vector<std::wstring>& args, std::wstring& text) override;
  int32_t Finish(CShell& shell, std::wstring& problem) override;
  void Destroy(CShell& shell) override { ReleaseFrom(shell); }
  bool OnMessage(CShell& shell, const platform::ThreadMessage& msg) override;
  bool ReportOutOfMemory(CShell& shell) override;
  void Describe(std::wstring& text) override;

  // CIpView
  std::wstring GetLocalAddress() const override { return m_strLocalAddress; }
  int32_t GetLocalPort() const override { return static_cast<int32_t>(m_nLocalPort); }
  std::wstring GetRemoteAddress() const override { return m_strRemoteAddress; }
  int32_t GetRemotePort() const override { return static_cast<int32_t>(m_nRemotePort); }
  int32_t GetBufferCount() const override { return static_cast<int32_t>(m_received.BlockCount()); }
  int32_t GetReceivedBuffer(int32_t n) const override;
  bool IsConnected() const override { return m_bConnected; }
  int32_t GetLastCode() const override { return m_nErrorCode; }
  std::wstring GetLastError() const override { return m_strError; }

 private:
  // The error code of the item's own errors.
  static constexpr int32_t kOwnError = -1;
  void ReportSystemError(int error, const wchar_t* fallback);
  // Tells the shell an error without making it the item's.
  void PostError(const std::wstring& text);
  // The item's error for a message RECEIVE refuses: it stays what EMSG
  // names until the next RECEIVE, whatever the link reports meanwhile.
  void ReportRefusal(const std::wstring& text);
  // An error of the link (the peer's close, a socket's fault), as
  // ReportSystemError: the item's, unless a refusal stands.
  void ReportLinkError(int error, const wchar_t* fallback);
  void Post(uint32_t message, uintptr_t wParam);
  // Where the link has ended and the item has not taken its end (its events
  // are off, or the shell has not taken them yet), takes it as the events
  // would: what the peer sent before it is read first, then the end is
  // the item's error and the item closes once what sends left has gone.
  // True when it took the end.
  bool TakeWaitingEnd();
  // The same, once the socket told that the link has ended.
  bool TakeEndReached();
  // The peer's close (error 0) or the link's fault, which ends it.
  void TakeEnd(int error);
  // The connection is made: the item holds its local endpoint.
  void NoteConnected();
  // The item's name in its shell; empty once it has left the table.
  std::wstring Name() const;
  // Reads what arrived; false when memory refused a block for it, which
  // pauses receiving and is the item's error.
  bool OnReceive();
  // Queues the message `build` makes (false with the error text) and hands
  // the queue to the socket; false after reporting the error.
  bool SendBuilt(bool blocking, const std::function<bool(std::string&, std::wstring&)>& build);
  // The first RECEIVE that finds nothing while a SEND with W has the
  // socket's notifications off logs why and how to turn them on.
  void NoteDeafness();
  // Memory refused a block for what arrives: the bytes wait in the socket
  // until a RECEIVE asks again, and a /C meanwhile frees nothing that a
  // RECEIVE has not framed.
  void PauseForMemory();
  // RECEIVE's reading of the messages at the front, which ReceiveInto
  // wraps.
  bool ReadMessages(const CShell& shell, CShellTable& table, int32_t field, uint32_t options);
  // The bytes read leave the blocks from the front.
  void ConsumeReceived(size_t bytes);
  // After a read that failed: where the message at the front came whole
  // behind a sound header, /C frees it by that length, and the log names it
  // once; where its header is wrong, /C names what it frees.
  void NoteReadRefusal();
  // The message at the front came whole, but memory refused its rows: the
  // item's error, and a line in the log the first time.
  void RefuseRows();
  // Memory refused joining the blocks of the message at the front, of
  // `length` where its header tells (/C frees it then): the item's error,
  // and a line in the log the first time.
  void RefuseJoin(size_t length);
  // The end of its connection cut the message at the front (its header
  // announced `announced` bytes, 0: its header was cut): the item's error,
  // and a line in the log the first time; /C frees what came of it.
  void RefuseCut(size_t announced);
  // Notes that /C frees the message at the front by `length` (0: one
  // block), before anything that memory may refuse; true the first time
  // for that message, where the log is to say why.
  bool NoteRefusedFront(size_t length);
  void LogReceive(const std::wstring& line);
  // The line of a /C that frees a message whose header was refused.
  void NoteFreedWrongHeader();
  // Frees the message at the front by the length RECEIVE /C frees it by;
  // what has not come of it is dropped as it arrives.
  void FreeFrontMessage();
  // Makes room for the whole message at the front, whose start has come, in
  // one block that what arrives fills. When memory refuses it, the message
  // is dropped as it arrives and the refusal is the item's error; false then.
  bool ReserveMessage(size_t length);
  // Reads the socket again when received data were consumed below the
  // limit; false when memory refused a block for it.
  bool ResumeReceiving();
  size_t ReceivedBytes() const;
  size_t ReceiveLimit() const;
  // Hands the queued messages to the socket, oldest first; each that has
  // gone whole tells the shell. False after reporting a failure.
  bool SendUnsent(bool blocking);
  size_t UnsentBytes() const;
  // A SEND with W that the link's failure cut logs how much of it the peer
  // acknowledged and what earlier SENDs lost.
  void NoteCutSend();
  // "N bytes not sent to" the peer: how what could not go is named.
  std::wstring UnsentProblem(size_t bytes) const;
  // Hands the queued messages to the socket, oldest first, until it takes
  // no more (blocking: until all went, or the send time-out or a signal cut
  // one short); with `tell` each that has gone whole tells the shell. The
  // bytes it took, or -1 with the socket's error (0 for a message cut
  // short); the rest stays.
  ssize_t HandOver(bool blocking, bool tell, int& code);
  // Sends what sends left, and waits until the peer has acknowledged what
  // the socket took, within the send time-out (or a limit of its own where
  // that sets none). Once a signal ends the program it goes on while
  // the peers of all items take bytes, with the other items of `shell`
  // together; false with what did not go and why.
  bool SendRest(CShell* shell, std::wstring& problem);
  // What sends left goes before the socket closes; what cannot go is the
  // item's error.
  bool CloseAfterSends();
  void CloseSocket();

  std::wstring m_strLocalAddress;
  uint32_t m_nLocalPort;  // the bound port once connected
  uint32_t m_nAskedLocalPort;  // the port the macro asked for (0: any)
  std::wstring m_strRemoteAddress;
  uint32_t m_nRemotePort;
  int32_t m_nSendTimeout;
  std::wstring m_strError;
  int32_t m_nErrorCode = 0;
  std::unique_ptr<platform::TcpSocket> m_pSocket;
  bool m_bConnected = false;
  bool m_bReadyToSend = false;
  // What the socket took and the peer did not acknowledge was named lost.
  bool m_bLossNamed = false;
  CReceivedQueue m_received;
  size_t m_nDropLeft = 0;              // bytes of a refused message still to arrive
  // Not 0: the length of a message refused its room, dropped as it arrives,
  // that no RECEIVE or /C has followed; /C then frees nothing more.
  size_t m_nDropping = 0;
  bool m_bDeafNamed = false;  // the log said that the notifications are off
  bool m_bRefusalStands = false;     // the item's error is a refusal no RECEIVE has followed
  // The last RECEIVE refused the message at the front (or found it
  // incomplete), and no /C has followed.
  bool m_bFrontRefused = false;
  // The last RECEIVE read without a header: a message ends at its terminating zero.
  bool m_bReadWithoutHeader = false;
  bool m_bReceivingPaused = false;     // the limit was reached; the rest waits in the socket
  bool m_bPausedForMemory = false;     // memory refused a block for what arrives
  // Messages of sends without W that the socket could not take whole, oldest
  // first; later sends queue behind them so that no message is cut.
  struct SUnsent {
    std::string bytes;
    size_t sent = 0;
  };
  std::deque<SUnsent> m_unsent;
  CIpFraming m_framing;
};
