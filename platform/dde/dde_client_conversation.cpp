#include "platform/dde/dde_client_conversation.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QThread>
#include <map>
#include <mutex>
#include <new>
#include <vector>

#include "platform/dde/bus_call.h"
#include "platform/dde/bus_thread.h"
#include "platform/dde/dde_bus_name.h"
#include "platform/dde/dde_wire.h"

namespace platform {

namespace {

// Clients speak on a connection of their own, so that a request to this
// program's own server travels through the bus and is answered in the GUI
// thread like any other client's.
QDBusConnection ClientBus() {
  return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("zeq-dde-client"));
}

}  // namespace

// Routes the servers' signals to their conversations. Lives in the GUI
// thread; conversations register from any thread.
class DdeClientRouter : public QObject {
  Q_OBJECT

 public:
  // Made by StartDdeClient in the GUI thread, so that the bus delivers the
  // servers' signals there; null before.
  static DdeClientRouter*& Instance() {
    static DdeClientRouter* router = nullptr;
    return router;
  }
  static void Start() {
    if (!Instance()) Instance() = new DdeClientRouter();
  }

  // Subscribes to the servers' signals before the first conversation starts:
  // a run that never speaks to a server opens no client connection. From
  // any thread.
  // A mutex and flags, not std::call_once: an allocation Qt D-Bus fails
  // meanwhile must unwind to the statement, and an exception that crosses
  // pthread_once needs an unwinder glibc loads only then, with memory it no
  // longer has. Each subscription is made once; a failed one is tried again.
  void Listen() {
    std::lock_guard lock(m_listenMutex);
    if (m_bListeningData && m_bListeningEnds) return;
    QDBusConnection bus = ClientBus();
    if (!m_bListeningData)
      m_bListeningData =
          bus.connect(QString(), kDdeObjectPath, kDdeInterface, "AdviseData", this, SLOT(OnAdviseData(QDBusMessage)));
    if (!m_bListeningEnds)
      m_bListeningEnds = bus.connect(QString(), kDdeObjectPath, kDdeInterface, "Disconnected", this,
                                     SLOT(OnDisconnected(QDBusMessage)));
  }

  // Keeps what the server sends before its answer to a connect has reached
  // the connecting thread, so that a conversation it ends at once is told:
  // call before the connect; then Add with the answer, or Forget.
  uint64_t Expect(const std::string& server) {
    std::lock_guard lock(m_mutex);
    m_expected[++m_nLastExpected].server = server;
    return m_nLastExpected;
  }

  void Forget(uint64_t expected) {
    std::lock_guard lock(m_mutex);
    m_expected.erase(expected);
  }

  // Registers the conversation and tells it what came for it while it was
  // expected; what came for other conversations is dropped.
  void Add(uint64_t expected, uint32_t id, DdeClientConversation* conversation) {
    std::lock_guard lock(m_mutex);
    Expected early = std::move(m_expected.at(expected));
    m_expected.erase(expected);
    const std::string& server = early.server;
    m_conversations[{server, id}] = conversation;
    for (const Notice& notice : early.notices)
      if (notice.id == id) Tell(m_conversations.find({server, id}), notice);
    QMetaObject::invokeMethod(this, [this, name = QString::fromStdString(server)] {
      if (m_watcher->connection().name().isEmpty()) m_watcher->setConnection(ClientBus());
      // A watched server's leaving is still to be told, if it left.
      if (m_watcher->watchedServices().contains(name)) return;
      m_watcher->addWatchedService(name);
      // The server may have left between its answer and now, unseen by the
      // watch: the bus says so once.
      IfGoneFromBus(m_watcher->connection(), name, this, [this, name] { ServerLeft(name.toStdString()); });
    });
  }

  void Remove(const std::string& server, uint32_t id) {
    std::lock_guard lock(m_mutex);
    m_conversations.erase({server, id});
  }

 public slots:
  void OnAdviseData(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    if (!MatchArgs(args, "ussbay")) return;
    Route(message.service().toStdString(), {args[0].toUInt(), false, args[1].toString().toStdWString(),
                                            args[2].toString().toStdWString(), args[3].toBool(), ToBytes(args[4])});
  }

  void OnDisconnected(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    if (MatchArgs(args, "u")) Route(message.service().toStdString(), {args[0].toUInt(), true, {}, {}, false, {}});
  }

 private:
  // The watcher is a child, so that it moves to the GUI thread with the router;
  // it is given the client connection with its first service.
  DdeClientRouter() : m_watcher(new QDBusServiceWatcher(this)) {
    m_watcher->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString& name) {
      ServerLeft(name.toStdString());
    });
  }

  // A server's signal for one of its conversations.
  struct Notice {
    uint32_t id;
    bool disconnected;
    std::wstring item;
    std::wstring format;
    bool hasData;
    std::string data;
  };
  // What a server sent while a connect to it waited for its answer.
  struct Expected {
    std::string server;
    std::vector<Notice> notices;
  };
  using Conversations = std::map<std::pair<std::string, uint32_t>, DdeClientConversation*>;

  void Route(const std::string& server, const Notice& notice) {
    std::lock_guard lock(m_mutex);
    auto it = m_conversations.find({server, notice.id});
    if (it != m_conversations.end()) return Tell(it, notice);
    for (auto& [key, expected] : m_expected)
      if (expected.server == server) expected.notices.push_back(notice);
  }

  // With the mutex held.
  void Tell(Conversations::iterator it, const Notice& notice) {
    DdeClientConversation* conversation = it->second;
    if (notice.disconnected) m_conversations.erase(it);
    conversation->Deliver(notice.disconnected, notice.item, notice.format, notice.hasData, notice.data);
  }

  void ServerLeft(const std::string& server) {
    std::lock_guard lock(m_mutex);
    for (auto it = m_conversations.begin(); it != m_conversations.end();) {
      if (it->first.first != server) {
        ++it;
        continue;
      }
      DdeClientConversation* conversation = it->second;
      it = m_conversations.erase(it);
      conversation->Deliver(true, {}, {}, false, {});
    }
    m_watcher->removeWatchedService(QString::fromStdString(server));
  }

  std::mutex m_listenMutex;
  bool m_bListeningData = false;
  bool m_bListeningEnds = false;
  std::mutex m_mutex;  // guards the conversations; held while one is told, so it cannot go meanwhile
  Conversations m_conversations;
  std::map<uint64_t, Expected> m_expected;  // the connects waiting for their answer
  uint64_t m_nLastExpected = 0;
  QDBusServiceWatcher* m_watcher;
};

namespace {

// One method call on the server: its answer, or an error answer with the
// reason in `failure`.
QDBusMessage Call(const std::string& server, const char* method, const QList<QVariant>& args, uint32_t timeout,
                  std::wstring& failure) {
  if (server.empty()) {
    failure = L"not connected";
    return QDBusMessage::createError(QDBusError::Disconnected, QString());
  }
  QDBusMessage call = QDBusMessage::createMethodCall(QString::fromStdString(server), kDdeObjectPath, kDdeInterface,
                                                     QString::fromLatin1(method));
  call.setArguments(args);
  return CallOnBus(ClientBus(), call, static_cast<int>(timeout), failure);
}

// True when the call was answered with the types of `signature` (as
// MatchArgs reads them); false, with the reason, otherwise.
bool Answered(const QDBusMessage& answer, const char* signature, std::wstring& failure) {
  if (answer.type() != QDBusMessage::ReplyMessage) return false;
  if (MatchArgs(answer.arguments(), signature)) return true;
  failure = WrongAnswer(answer, signature);
  return false;
}

// A call answered by a flag: false, with the reason, when the call fails, the
// answer is of another type or the partner says no.
bool CallForBool(const std::string& server, const char* method, const QList<QVariant>& args, std::wstring& failure) {
  const QDBusMessage answer = Call(server, method, args, DdeClientConversation::kDefaultTimeout, failure);
  if (!Answered(answer, "b", failure)) return false;
  if (answer.arguments()[0].toBool()) return true;
  failure = L"the partner refused";
  return false;
}

QString Q(const std::wstring& text) { return ToWireText(text); }

}  // namespace

void StartDdeClient() { DdeClientRouter::Start(); }

DdeClientConversation::DdeClientConversation(DdeClientListener* listener) : m_pListener(listener) {}

DdeClientConversation::~DdeClientConversation() {
  try {
    Disconnect();
  } catch (const std::bad_alloc&) {
    // The server is not told where memory refuses the notice: it ends the
    // conversation once this program's bus connection ends.
  }
}

bool DdeClientConversation::Connect(const std::wstring& service, const std::wstring& topic, std::wstring& status) {
  Disconnect();
  m_service = service;
  m_topic = topic;
  if (!DdeClientRouter::Instance()) {
    m_failure = L"the DDE client is not started";
    status = L"Failed to connect to " + service + L"|" + topic + L". The DDE client is not started";
    return false;
  }
  if (!BusThreadAvailable(m_failure)) {
    status = L"Failed to connect to " + service + L"|" + topic + L". " + m_failure;
    return false;
  }
  QDBusConnection bus = ClientBus();
  DdeClientRouter::Instance()->Listen();
  const QString name = QString::fromStdString(DdeBusName(service));
  const auto owner = bus.isConnected() ? bus.interface()->serviceOwner(name) : QDBusReply<QString>();
  const std::string server = owner.isValid() ? owner.value().toStdString() : std::string();
  m_failure = !bus.isConnected() ? L"no connection to the session bus" : L"no such service on the session bus";
  // The server may end the conversation as soon as it answers: its signal
  // is kept from before the call.
  const uint64_t expected = DdeClientRouter::Instance()->Expect(server);
  const QDBusMessage answer =
      owner.isValid() ? Call(server, "Connect", {Q(topic)}, kDefaultTimeout, m_failure) : QDBusMessage();
  if (!Answered(answer, "u", m_failure)) {
    DdeClientRouter::Instance()->Forget(expected);
    status = L"Failed to connect to " + service + L"|" + topic + L". Error " +
             (bus.isConnected() ? std::to_wstring(static_cast<int>(bus.lastError().type())) : L"0");
    return false;
  }
  m_serverName = server;
  m_nConversation = answer.arguments()[0].toUInt();
  DdeClientRouter::Instance()->Add(expected, m_nConversation, this);
  return true;
}

bool DdeClientConversation::Disconnect() {
  if (m_serverName.empty()) return false;
  DdeClientRouter::Instance()->Remove(m_serverName, m_nConversation);
  // Sent without waiting for the answer: the GUI thread may disconnect from
  // this program's own server, which answers in the GUI thread.
  if (!m_bEnded) {
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromStdString(m_serverName), kDdeObjectPath,
                                                       kDdeInterface, QStringLiteral("Disconnect"));
    call << m_nConversation;
    call.setAutoStartService(false);
    ClientBus().send(call);
  }
  m_serverName.clear();
  m_loops.clear();
  m_bEnded = false;
  return true;
}

bool DdeClientConversation::IsConnected() const { return !m_serverName.empty() && !m_bEnded; }

bool DdeClientConversation::Execute(const std::wstring& command) {
  return CallForBool(m_serverName, "Execute", {Q(m_topic), Q(command)}, m_failure);
}

bool DdeClientConversation::Poke(const std::wstring& item, const std::wstring& format, const std::string& data) {
  return CallForBool(m_serverName, "Poke", {Q(m_topic), Q(item), Q(format), FromBytes(data)}, m_failure);
}

bool DdeClientConversation::Request(const std::wstring& item, const std::wstring& format, uint32_t timeout,
                                    std::string& data) {
  data.clear();
  const QDBusMessage answer = Call(m_serverName, "Request", {Q(m_topic), Q(item), Q(format)}, timeout, m_failure);
  if (!Answered(answer, "bay", m_failure)) return false;
  if (!answer.arguments()[0].toBool()) {
    m_failure = L"the partner refused";
    return false;
  }
  data = ToBytes(answer.arguments()[1]);
  return true;
}

bool DdeClientConversation::NameLess::operator()(const std::pair<std::wstring, std::wstring>& a,
                                                 const std::pair<std::wstring, std::wstring>& b) const {
  const int items = CompareNames(a.first, b.first);
  return items != 0 ? items < 0 : CompareNames(a.second, b.second) < 0;
}

bool DdeClientConversation::Advise(const std::wstring& item, const std::wstring& format, bool hot) {
  m_change = {};
  auto it = m_loops.find({item, format});
  if (it == m_loops.end()) {
    if (!AdviseServer(item, format, hot)) return false;
    it = m_loops.emplace(std::pair(item, format), SharedLoop{item, 0, 0, hot}).first;
  } else if (hot != it->second.serverHot && (hot || it->second.hot == 0) && !ChangeKind(it, format)) {
    // A hot loop the server refuses fails alone; a warm one is served by
    // the server's hot loop, while it stands.
    if (hot || m_change.ended) return false;
  }
  ++(hot ? it->second.hot : it->second.warm);
  return true;
}

bool DdeClientConversation::Unadvise(const std::wstring& item, const std::wstring& format, bool hot) {
  m_change = {};
  auto it = m_loops.find({item, format});
  if (it == m_loops.end() || (hot ? it->second.hot : it->second.warm) == 0) {
    m_failure = L"no such advise loop";
    return false;
  }
  SharedLoop& loops = it->second;
  if (loops.hot + loops.warm == 1) {
    if (!UnadviseServer(loops.serverItem, format)) return false;
    m_loops.erase(it);
    return true;
  }
  --(hot ? loops.hot : loops.warm);
  // A refused change leaves the server's loop hot; the warm loops take
  // their notices from its updates.
  if (loops.hot == 0 && loops.serverHot) ChangeKind(it, format);
  return true;
}

bool DdeClientConversation::ChangeKind(SharedLoops::iterator it, const std::wstring& format) {
  SharedLoop& loop = it->second;
  const bool hot = !loop.serverHot;
  const wchar_t* const kind = hot ? L"hot" : L"warm";
  if (!UnadviseServer(loop.serverItem, format)) {
    m_change.kept = L"the partner refused to end its loop to start it " + std::wstring(kind) + L" (" + m_failure + L")";
    return false;
  }
  if (AdviseServer(loop.serverItem, format, hot)) {
    loop.serverHot = hot;
    return true;
  }
  const std::wstring refusal = m_failure;
  m_change.kept = L"the partner refused a " + std::wstring(kind) + L" loop (" + refusal + L")";
  if (!AdviseServer(loop.serverItem, format, !hot)) {
    m_change.kept += L" and to start its loop again (" + m_failure + L")";
    m_change.ended = true;
    m_loops.erase(it);
  }
  m_failure = refusal;
  return false;
}

bool DdeClientConversation::AdviseServer(const std::wstring& item, const std::wstring& format, bool hot) {
  return CallForBool(m_serverName, "Advise", {QVariant::fromValue(m_nConversation), Q(item), Q(format), hot},
                     m_failure);
}

bool DdeClientConversation::UnadviseServer(const std::wstring& item, const std::wstring& format) {
  return CallForBool(m_serverName, "Unadvise", {QVariant::fromValue(m_nConversation), Q(item), Q(format)}, m_failure);
}

void DdeClientConversation::Deliver(bool disconnected, const std::wstring& item, const std::wstring& format,
                                    bool hasData, const std::string& data) {
  if (disconnected) {
    m_bEnded = true;
    if (m_pListener) m_pListener->OnDisconnected();
  } else if (m_pListener) {
    m_pListener->OnAdviseData(item, format, hasData, data);
  }
}

}  // namespace platform

#include "dde_client_conversation.moc"
