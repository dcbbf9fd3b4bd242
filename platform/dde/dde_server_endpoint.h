#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// What a DDE server answers. Every call comes in the GUI thread. Names are
// passed as the client wrote them; formats by their clipboard-format names
// ("TEXT", "UNICODETEXT", "XlTable", "CSV" ...).
class DdeServerHandler {
 public:
  virtual ~DdeServerHandler() = default;
  // True when the server has the topic.
  virtual bool HasTopic(const std::wstring& topic) = 0;
  virtual void OnConnect(uint32_t conversation, const std::wstring& topic) = 0;
  virtual void OnDisconnect(uint32_t conversation) = 0;
  virtual bool OnExecute(const std::wstring& topic, const std::wstring& command) = 0;
  virtual bool OnPoke(const std::wstring& topic, const std::wstring& item, const std::wstring& format,
                      const std::string& data) = 0;
  // conversation: the asking client's conversation on the topic (an advise
  // loop's own), 0 for a client that asks without one.
  virtual bool OnRequest(uint32_t conversation, const std::wstring& topic, const std::wstring& item,
                         const std::wstring& format, std::string& data) = 0;
  virtual bool CanAdvise(const std::wstring& topic, const std::wstring& item, const std::wstring& format) = 0;
};

// How a DDE server reaches its clients; the endpoint below, or a test double.
class DdeServerTransport {
 public:
  virtual ~DdeServerTransport() = default;
  virtual bool Start(const std::wstring& service, DdeServerHandler* handler, std::wstring& error) = 0;
  virtual void Stop() = 0;
  // Serves every advise loop on the topic and item again (the data changed).
  virtual void PostAdvise(const std::wstring& topic, const std::wstring& item) = 0;
};

// A DDE service on the session bus: owns its bus name, exports the object
// "/dde" and keeps the conversations and advise loops of its clients. A
// client that leaves the bus ends its conversations.
class DdeServerEndpoint : public DdeServerTransport {
 public:
  DdeServerEndpoint();
  ~DdeServerEndpoint() override;
  DdeServerEndpoint(const DdeServerEndpoint&) = delete;
  DdeServerEndpoint& operator=(const DdeServerEndpoint&) = delete;

  // Call in the GUI thread. False with a text when there is no session bus
  // or another program owns the name.
  bool Start(const std::wstring& service, DdeServerHandler* handler, std::wstring& error) override;
  // Tells every client its conversation ended and gives the name back.
  void Stop() override;
  void PostAdvise(const std::wstring& topic, const std::wstring& item) override;

 private:
  class Object;
  std::unique_ptr<Object> m_pObject;
  std::string m_serviceName;
};

}  // namespace platform
