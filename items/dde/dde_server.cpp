/*
 * Routes a DDE transport's calls to topics found by name and reports each connect, disconnect,
 * execute and request, and each failure, through Status. Create fills the System topic before it
 * starts the transport, and Shutdown stops the transport again. Topics are held as plain pointers
 * that the server does not own, so they must outlive their use here. Format names become local ids
 * on the way to a topic.
 */
#include "items/dde/dde_server.h"

#include <algorithm>

#include "items/dde/dde_formats.h"
#include "shell/core/key_compare.h"
#include "shell/language/code_pages.h"

CDDEServer::CDDEServer() {
  m_systemTopic.SetName(L"System");
  m_topicList.SetName(L"Topics");
  m_systemItemList.SetName(L"SysItems");
  m_topicItemList.SetName(L"TopicItemList");
  m_formatList.SetName(L"Formats");
}

// Stops the transport while the topics and items it calls into still exist.
CDDEServer::~CDDEServer() { Shutdown(); }

bool CDDEServer::Create(const std::wstring& service, platform::DdeServerTransport* transport) {
  // A server that already runs refuses a second Create; Shutdown must come first.
  if (m_pTransport || !transport) return false;
  m_strService = service;
  AddTopic(&m_systemTopic);
  for (CDDEItem* item : std::initializer_list<CDDEItem*>{&m_topicList, &m_systemItemList, &m_topicItemList, &m_formatList})
    m_systemTopic.AddItem(item);
  std::wstring error;
  // The System topic is complete by now, so calls that arrive as soon as the transport starts find
  // it.
  if (!transport->Start(service, this, error)) {
    Status(error);
    return false;
  }
  // Set only after a successful start, so until then PostAdvise and Shutdown do nothing. OnCreate
  // runs with it set and can already post advises.
  m_pTransport = transport;
  return OnCreate();
}

void CDDEServer::Shutdown() {
  if (!m_pTransport) return;
  m_pTransport->Stop();
  m_pTransport = nullptr;
}

bool CDDEServer::AddTopic(CDDETopic* topic) {
  // Adding the same topic twice keeps one entry, but the server link and the shared items are set
  // again.
  if (std::find(m_topics.begin(), m_topics.end(), topic) == m_topics.end()) m_topics.push_back(topic);
  topic->SetServer(this);
  topic->AddItem(&m_topicItemList);
  topic->AddItem(&m_formatList);
  return true;
}

CDDETopic* CDDEServer::FindTopic(const std::wstring& name) const {
  // When two topics have names that differ only in case, the one added first is found.
  for (CDDETopic* topic : m_topics)
    if (EqualNoCase(topic->GetName(), name)) return topic;
  return nullptr;
}

void CDDEServer::PostAdvise(const std::wstring& topic, const std::wstring& item) {
  if (m_pTransport) m_pTransport->PostAdvise(topic, item);
}

bool CDDEServer::HasTopic(const std::wstring& topic) { return FindTopic(topic) != nullptr; }

void CDDEServer::OnConnect(uint32_t, const std::wstring& topic) { Status(L"Connect to " + topic); }

void CDDEServer::OnDisconnect(uint32_t conversation) {
  // Forgets what was logged for this conversation, so the list does not keep growing and a later
  // conversation with the same number logs its losses afresh.
  std::erase_if(m_lossLogged, [conversation](const SLossLogged& l) { return l.m_nConversation == conversation; });
  Status(L"Disconnect");
}

bool CDDEServer::OnExecute(const std::wstring& topic, const std::wstring& command) {
  Status(L"Exec");
  CDDETopic* found = FindTopic(topic);
  if (found && found->Exec(command)) return true;
  Status(L"Exec failed");
  return false;
}

bool CDDEServer::OnPoke(const std::wstring& topic, const std::wstring& item, const std::wstring& format,
                        const std::string& data) {
  CDDETopic* found = FindTopic(topic);
  // The format comes as a name because ids above 0xC000 are private to each process; a name not
  // seen before gets an id here.
  if (found && found->Poke(dde_format::Register(format), item, data)) return true;
  Status(L"Poke " + topic + L"|" + item + L" failed");
  return false;
}

bool CDDEServer::OnRequest(uint32_t conversation, const std::wstring& topic, const std::wstring& item,
                           const std::wstring& format, std::string& data) {
  Status(L"Request " + topic + L"|" + item);
  CDDETopic* found = FindTopic(topic);
  // Stays 0 unless the encoder had to replace a character, so it also serves as the flag for the
  // log below.
  wchar_t lost = 0;
  if (!found || !found->Request(dde_format::Register(format), item, data, lost)) {
    Status(L"Request " + topic + L"|" + item + L" failed");
    return false;
  }
  // If conversation 7 asks for "Price" and later "PRICE", only the first lossy answer is logged;
  // conversation 8 gets its own line. The request succeeds either way.
  if (lost && std::none_of(m_lossLogged.begin(), m_lossLogged.end(), [&](const SLossLogged& l) {
        return l.m_nConversation == conversation && EqualNoCase(l.m_strItem, item);
      })) {
    m_lossLogged.push_back({conversation, item});
    Log(L"DDE answer " + topic + L"|" + item + L" in " + format + L": " + LostWindows1252Note(lost));
  }
  return true;
}

bool CDDEServer::CanAdvise(const std::wstring& topic, const std::wstring& item, const std::wstring& format) {
  CDDETopic* found = FindTopic(topic);
  if (found && found->CanAdvise(dde_format::Register(format), item)) return true;
  Status(L"Can't advise on " + topic + L"|" + item);
  return false;
}

bool CDDEServer::SystemTopic::Request(uint32_t format, const std::wstring& item, std::string& data,
                                      wchar_t& lost) {
  if (GetServer()) GetServer()->Status(L"System topic request: " + item);
  return CDDETopic::Request(format, item, data, lost);
}
