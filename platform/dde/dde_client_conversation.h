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

  // False with a status text when the service does not answer or has no such topic.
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
  // caller's loops on one item and format (both as written) share one loop
  // of the server, asked for by the first and hot while any of them is hot,
  // so that each update comes once whichever way the server counts its
  // loops: a hot loop that joins warm ones restarts the server's loop hot,
  // and where the server refuses, starts it warm again and fails.
  bool Advise(const std::wstring& item, const std::wstring& format, bool hot);
  // Stops one of those loops; the last one ends the server's loop, the last
  // hot one beside warm ones restarts it warm (where the server refuses, it
  // stays hot and this fails). False for a loop not started.
  bool Unadvise(const std::wstring& item, const std::wstring& format, bool hot);
  // Why the last transaction failed: no answer in time, the partner left,
  // its error and text, an answer of the wrong type, or a refusal.
  const std::wstring& GetFailure() const { return m_failure; }

  // Called by the signal router in the GUI thread.
  void Deliver(bool disconnected, const std::wstring& item, const std::wstring& format, bool hasData,
               const std::string& data);

 private:
  // The caller's loops that share one loop of the server.
  struct SharedLoop {
    int hot = 0;
    int warm = 0;
  };
  // Asks the server to end its loop and start it again hot or warm; when
  // it refuses the new start, starts it again as it was and fails.
  bool Restart(const std::wstring& item, const std::wstring& format, bool hot);
  bool AdviseServer(const std::wstring& item, const std::wstring& format, bool hot);
  bool UnadviseServer(const std::wstring& item, const std::wstring& format);

  DdeClientListener* m_pListener;
  std::wstring m_service;
  std::wstring m_topic;
  std::string m_serverName;  // the server's unique bus name; empty when not connected
  uint32_t m_nConversation = 0;
  std::atomic<bool> m_bEnded{false};  // the server ended the conversation
  std::map<std::pair<std::wstring, std::wstring>, SharedLoop> m_loops;  // by item and format
  std::wstring m_failure;
};

}  // namespace platform
