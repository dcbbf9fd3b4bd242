#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace platform {

// Readies the client side; call once in the GUI thread, where the servers'
// notices are then delivered. Conversations fail to connect before it.
void StartDdeClient();

// Hears what a server sends a conversation on its own; called in the GUI
// thread, so it must only post onwards.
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
  // A hot link sends its data with every update, a warm link only tells.
  bool Advise(const std::wstring& item, const std::wstring& format, bool hot);
  bool Unadvise(const std::wstring& item, const std::wstring& format);
  // Why the last transaction failed: no answer in time, the partner left,
  // its error and text, an answer of the wrong type, or a refusal.
  const std::wstring& GetFailure() const { return m_failure; }

  // Called by the signal router in the GUI thread.
  void Deliver(bool disconnected, const std::wstring& item, const std::wstring& format, bool hasData,
               const std::string& data);

 private:
  DdeClientListener* m_pListener;
  std::wstring m_service;
  std::wstring m_topic;
  std::string m_serverName;  // the server's unique bus name; empty when not connected
  uint32_t m_nConversation = 0;
  std::atomic<bool> m_bEnded{false};  // the server ended the conversation
  std::wstring m_failure;
};

}  // namespace platform
