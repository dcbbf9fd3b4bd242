#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "items/dde/dde_system_items.h"
#include "items/dde/dde_topic.h"
#include "platform/dde/dde_server_endpoint.h"

// A DDE server: its topics, the "System" topic with the items "Topics",
// "SysItems", "TopicItemList" and "Formats", and the status reports of every
// transaction. It answers the transport's calls in the GUI thread.
class CDDEServer : public platform::DdeServerHandler {
 public:
  CDDEServer();
  ~CDDEServer() override;
  CDDEServer(const CDDEServer&) = delete;
  CDDEServer& operator=(const CDDEServer&) = delete;

  // Serves the service through the transport; false (with a status) when it
  // cannot. OnCreate's answer is the result.
  bool Create(const std::wstring& service, platform::DdeServerTransport* transport);
  void Shutdown();
  bool IsCreated() const { return m_pTransport != nullptr; }

  virtual bool OnCreate() { return true; }
  // A report of what the server did; nothing here.
  virtual void Status(const std::wstring&) {}
  // A line for the user's log; nothing here.
  virtual void Log(const std::wstring&) {}
  // Appends the topic unless present and puts the shared "TopicItemList"
  // and "Formats" items into it.
  bool AddTopic(CDDETopic* topic);
  CDDETopic* FindTopic(const std::wstring& name) const;
  const std::vector<CDDETopic*>& GetTopics() const { return m_topics; }
  // Serves the advise loops on the topic and item again.
  void PostAdvise(const std::wstring& topic, const std::wstring& item);

  // The transport's calls.
  bool HasTopic(const std::wstring& topic) override;
  void OnConnect(uint32_t conversation, const std::wstring& topic) override;
  void OnDisconnect(uint32_t conversation) override;
  bool OnExecute(const std::wstring& topic, const std::wstring& command) override;
  bool OnPoke(const std::wstring& topic, const std::wstring& item, const std::wstring& format,
              const std::string& data) override;
  // An answer that lost characters to its code page is logged once per
  // item and conversation, not at every request of a client that polls.
  bool OnRequest(uint32_t conversation, const std::wstring& topic, const std::wstring& item,
                 const std::wstring& format, std::string& data) override;
  bool CanAdvise(const std::wstring& topic, const std::wstring& item, const std::wstring& format) override;

 private:
  // The "System" topic reports every request before it answers.
  class SystemTopic : public CDDETopic {
   public:
    bool Request(uint32_t format, const std::wstring& item, std::string& data, wchar_t& lost) override;
  };

  // The items, by conversation, whose answers were logged as lossy.
  struct SLossLogged {
    uint32_t m_nConversation;
    std::wstring m_strItem;  // compared regardless of case, as items are found
  };

  std::wstring m_strService;
  platform::DdeServerTransport* m_pTransport = nullptr;
  std::vector<CDDETopic*> m_topics;
  SystemTopic m_systemTopic;
  CDDESystemItem_TopicList m_topicList;
  CDDESystemItem_ItemList m_systemItemList;
  CDDESystemItem_ItemList m_topicItemList;
  CDDESystemItem_FormatList m_formatList;
  std::vector<SLossLogged> m_lossLogged;
};
