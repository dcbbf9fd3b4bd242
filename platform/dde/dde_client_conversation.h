#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace platform {

// Readies the client side; call once in the GUI thread, where the servers'
// notices are then delivered. Conversations fail to connect before it.
void StartDdeClient();

// Hears what a server sends a conversation on its own; called in the GUI
// thread (what came before the connect was answered: in the connecting
// thread, as the connect ends), so it must only post onwards.
class DdeClientListener {
 public:
  virtual ~DdeClientListener() = default;
  // An advise loop's update; a warm link's update carries no data.
  virtual void OnAdviseData(const std::wstring& item, const std::wstring& format, bool hasData,
                            const std::string& data) = 0;
  // The server ended the conversation or left the bus.
  virtual void OnDisconnected() = 0;
};

// A client conversation with a DDE service on the session bus. Transactions
// block the calling thread (never the GUI thread's business) up to their
// time-out and return false when they fail or time out; GetFailure then says
// why.
class DdeClientConversation {
 public:
  static constexpr uint32_t kDefaultTimeout = 10000;

  explicit DdeClientConversation(DdeClientListener* listener);
  // Disconnects without telling the listener.
  ~DdeClientConversation();
  DdeClientConversation(const DdeClientConversation&) = delete;
  DdeClientConversation& operator=(const DdeClientConversation&) = delete;

  // False with a status text when the service does not answer or has no
  // such topic; GetFailure then says why.
  bool Connect(const std::wstring& service, const std::wstring& topic, std::wstring& status);
  // False when not connected; the listener hears nothing of it.
  bool Disconnect();
  bool IsConnected() const;
  const std::wstring& GetService() const { return m_service; }
  const std::wstring& GetTopic() const { return m_topic; }

  bool Execute(const std::wstring& command);
  bool Poke(const std::wstring& item, const std::wstring& format, const std::string& data);
  bool Request(const std::wstring& item, const std::wstring& format, uint32_t timeout, std::string& data);
  // Starts one of the caller's advise loops on the item and format. A hot
  // link sends its data with every update, a warm link only tells. The
  // caller's loops on one item and format (the item's name in any case)
  // share one loop of the server, asked for by the first and hot while any
  // of them is hot, so that each update comes once whichever way the server
  // counts its loops. A hot loop that joins a warm loop of the server
  // restarts it hot; where the server refuses, it starts it warm again and
  // this fails. A warm loop that joins a hot loop of the server that no hot
  // loop of the caller needs any more tries to restart it warm, and starts
  // whether or not the server takes that. GetLoopChange tells what became of
  // the server's loop.
  bool Advise(const std::wstring& item, const std::wstring& format, bool hot);
  // Stops one of those loops; the last one ends the server's loop (where the
  // server refuses, this fails and the loop stays), the last hot one beside
  // warm ones tries to restart it warm and stops whether or not the server
  // takes that. False for a loop not started.
  bool Unadvise(const std::wstring& item, const std::wstring& format, bool hot);
  // What the last Advise or Unadvise did beyond the one loop it was asked for.
  struct LoopChange {
    // The server refused to change its loop's kind, which stays as it was:
    // what it refused and why; empty when nothing was refused.
    std::wstring kept;
    // The server refused to start its loop again after it ended it for a
    // change of kind: every loop of the caller on the item and format
    // ended, the reason in `kept`.
    bool ended = false;
  };
  const LoopChange& GetLoopChange() const { return m_change; }
  // Why the last transaction failed: no answer in time, the partner left,
  // its error and text, an answer of the wrong type, or a refusal.
  const std::wstring& GetFailure() const { return m_failure; }

  // Called by the signal router in the GUI thread.
  void Deliver(bool disconnected, const std::wstring& item, const std::wstring& format, bool hasData,
               const std::string& data);

 private:
  // The caller's loops that share one loop of the server, and that loop.
  struct SharedLoop {
    std::wstring serverItem;  // the item's name as the server's loop was asked for
    int hot = 0;
    int warm = 0;
    bool serverHot = false;  // the kind of the server's loop
  };
  // Item and format names compared without regard to case.
  struct NameLess {
    bool operator()(const std::pair<std::wstring, std::wstring>& a,
                    const std::pair<std::wstring, std::wstring>& b) const;
  };
  using SharedLoops = std::map<std::pair<std::wstring, std::wstring>, SharedLoop, NameLess>;
  // Asks the server to end its loop and start it again of the other kind;
  // false, with the refusal in m_change, when it refuses either. Where it
  // refuses the new start it starts the loop again as it was; where it
  // refuses that too, its loop is gone and so are the caller's loops on it.
  bool ChangeKind(SharedLoops::iterator it, const std::wstring& format);
  bool AdviseServer(const std::wstring& item, const std::wstring& format, bool hot);
  bool UnadviseServer(const std::wstring& item, const std::wstring& format);

  DdeClientListener* m_pListener;
  std::wstring m_service;
  std::wstring m_topic;
  std::string m_serverName;  // the server's unique bus name; empty when not connected
  uint32_t m_nConversation = 0;
  std::atomic<bool> m_bEnded{false};  // the server ended the conversation
  SharedLoops m_loops;  // by item and format
  std::wstring m_failure;
  LoopChange m_change;
};

}  // namespace platform
