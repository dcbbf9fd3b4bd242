/*
 * Serves DDE conversations over the session bus: Start exports a virtual object and then claims
 * the service's bus name, and Stop undoes both. Calls arrive in handleMessage, which checks their
 * argument types, puts them to the DdeServerHandler and sends the reply. Conversations and advise
 * loops stand in two lists joined by the conversation id, and EndConversation takes an id out of
 * both. Updates leave through Advise, after an accepted poke or when PostAdvise is called. The
 * lists have no lock, so the calls that touch them must not run at the same time.
 */
#include "platform/dde/dde_server_endpoint.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QObject>

#include <algorithm>
#include <vector>

#include "platform/dde/bus_call.h"
#include "platform/dde/bus_thread.h"
#include "platform/dde/dde_bus_name.h"
#include "platform/dde/dde_wire.h"

namespace platform {

namespace {

// Only describes the interface to tools that ask. The calls are checked against the signatures in
// handleMessage, so a change to a method has to be made in both places.
const char kIntrospection[] = R"(  <interface name="org.zeq.Dde1">
    <method name="Connect"><arg direction="in" type="s" name="topic"/><arg direction="out" type="u" name="conversation"/></method>
    <method name="Disconnect"><arg direction="in" type="u" name="conversation"/></method>
    <method name="Execute"><arg direction="in" type="s" name="topic"/><arg direction="in" type="s" name="command"/><arg direction="out" type="b" name="acknowledged"/></method>
    <method name="Poke"><arg direction="in" type="s" name="topic"/><arg direction="in" type="s" name="item"/><arg direction="in" type="s" name="format"/><arg direction="in" type="ay" name="data"/><arg direction="out" type="b" name="acknowledged"/></method>
    <method name="Request"><arg direction="in" type="s" name="topic"/><arg direction="in" type="s" name="item"/><arg direction="in" type="s" name="format"/><arg direction="out" type="b" name="answered"/><arg direction="out" type="ay" name="data"/></method>
    <method name="Advise"><arg direction="in" type="u" name="conversation"/><arg direction="in" type="s" name="item"/><arg direction="in" type="s" name="format"/><arg direction="in" type="b" name="withData"/><arg direction="out" type="b" name="started"/></method>
    <method name="Unadvise"><arg direction="in" type="u" name="conversation"/><arg direction="in" type="s" name="item"/><arg direction="in" type="s" name="format"/><arg direction="out" type="b" name="stopped"/></method>
    <signal name="AdviseData"><arg type="u" name="conversation"/><arg type="s" name="item"/><arg type="s" name="format"/><arg type="b" name="hasData"/><arg type="ay" name="data"/></signal>
    <signal name="Disconnected"><arg type="u" name="conversation"/></signal>
  </interface>
)";

// The id comes from one counter for the whole object, so two clients do not share a number.
struct Conversation {
  uint32_t id;
  QString client;  // the client's unique bus name
  std::wstring topic;
};

// Equal entries may stand side by side: a client that starts the same loop twice gets two updates
// for each change and has to stop it twice.
struct AdviseLoop {
  uint32_t conversation;
  std::wstring item;
  std::wstring format;
  bool withData;
};

}  // namespace

// Holds the state of one started service. The handler is not owned and must outlive the object,
// since ending the conversations still calls it.
class DdeServerEndpoint::Object : public QDBusVirtualObject {
 public:
  Object(QDBusConnection connection, DdeServerHandler* handler)
      : m_connection(std::move(connection)),
        m_handler(handler),
        m_watcher(QString(), m_connection, QDBusServiceWatcher::WatchForUnregistration) {
    // The lambda may keep `this` because the watcher that calls it is a member and goes with the
    // object.
    QObject::connect(&m_watcher, &QDBusServiceWatcher::serviceUnregistered, [this](const QString& name) {
      ClientLeft(name);
    });
  }

  QString introspect(const QString&) const override { return QString::fromLatin1(kIntrospection); }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() == QLatin1String("org.freedesktop.DBus.Introspectable")) {
      connection.send(message.createReply(QStringLiteral("<node>") + introspect(QString()) + QStringLiteral("</node>")));
      return true;
    }
    // False leaves the message unhandled, and Qt D-Bus answers it with an error.
    if (message.interface() != QLatin1String(kDdeInterface)) return false;
    const QList<QVariant> args = message.arguments();
    const QString method = message.member();
    QList<QVariant> reply;
    if (method == "Connect" && MatchArgs(args, "s")) {
      const std::wstring topic = args[0].toString().toStdWString();
      // Asked before an id is drawn, so a refused topic leaves no trace in the lists.
      if (!m_handler->HasTopic(topic)) {
        connection.send(message.createErrorReply("org.zeq.Dde1.Error.NoTopic", "no such topic"));
        return true;
      }
      // The first id is 1, which leaves 0 free to mean no conversation.
      const uint32_t id = ++m_nLastId;
      // Recorded before the watch is set, so that ClientLeft finds the conversation if the client
      // is already gone.
      m_conversations.push_back({id, message.service(), topic});
      Watch(message.service());
      m_handler->OnConnect(id, topic);
      reply << QVariant::fromValue(id);
    } else if (method == "Disconnect" && MatchArgs(args, "u")) {
      // An id that is no longer known gets the same empty reply.
      EndConversation(args[0].toUInt(), false);
    } else if (method == "Execute" && MatchArgs(args, "ss")) {
      reply << m_handler->OnExecute(args[0].toString().toStdWString(), args[1].toString().toStdWString());
    } else if (method == "Poke" && MatchArgs(args, "sssay")) {
      const std::wstring topic = args[0].toString().toStdWString();
      const std::wstring item = args[1].toString().toStdWString();
      const bool ok = m_handler->OnPoke(topic, item, args[2].toString().toStdWString(), ToBytes(args[3]));
      reply << ok;
      // The updates are sent before the reply to the poke, and the poking client's own loops get
      // them too.
      if (ok) Advise(topic, item);
    } else if (method == "Request" && MatchArgs(args, "sss")) {
      const std::wstring topic = args[0].toString().toStdWString();
      std::string data;
      // A request needs no conversation: the handler then gets id 0.
      const bool ok = m_handler->OnRequest(ConversationOf(message.service(), topic), topic,
                                           args[1].toString().toStdWString(), args[2].toString().toStdWString(), data);
      // The data goes along even with a refusal, because the client expects a flag and a byte
      // array in either case.
      reply << ok << FromBytes(data);
    } else if (method == "Advise" && MatchArgs(args, "ussb")) {
      reply << StartAdvise(message.service(), args[0].toUInt(), args[1].toString().toStdWString(),
                           args[2].toString().toStdWString(), args[3].toBool());
    } else if (method == "Unadvise" && MatchArgs(args, "uss")) {
      reply << StopAdvise(args[0].toUInt(), args[1].toString().toStdWString(), args[2].toString().toStdWString());
    } else {
      // A known method with the wrong argument types ends here too, as each branch tests both.
      connection.send(message.createErrorReply(QDBusError::UnknownMethod, "unknown method or arguments"));
      return true;
    }
    connection.send(message.createReply(reply));
    return true;
  }

  // One update for each loop on the topic and item, with the data when
  // the loop is hot.
  void Advise(const std::wstring& topic, const std::wstring& item) {
    // Walks a copy, so that a change to m_loops while the handler answers does not upset the
    // iteration.
    for (const AdviseLoop& loop : std::vector<AdviseLoop>(m_loops)) {
      const Conversation* conversation = Find(loop.conversation);
      if (!conversation || !SameName(conversation->topic, topic) || !SameName(loop.item, item)) continue;
      std::string data;
      bool hasData = false;
      // A hot loop whose data the handler declines goes out with hasData false, like a warm one.
      if (loop.withData) hasData = m_handler->OnRequest(loop.conversation, topic, loop.item, loop.format, data);
      QDBusMessage signal = QDBusMessage::createTargetedSignal(conversation->client, kDdeObjectPath, kDdeInterface,
                                                               "AdviseData");
      // Names the item as the loop was started with, not as the caller of Advise spelled it.
      signal << loop.conversation << ToWireText(loop.item) << ToWireText(loop.format)
             << hasData << FromBytes(data);
      m_connection.send(signal);
    }
  }

  // EndConversation removes the front entry before it tells the handler, so each pass shortens the
  // list.
  void EndAll() {
    while (!m_conversations.empty()) EndConversation(m_conversations.front().id, true);
  }

 private:
  // The pointer leads into the vector and holds only until a conversation is added or removed.
  const Conversation* Find(uint32_t id) const {
    auto it = std::find_if(m_conversations.begin(), m_conversations.end(),
                           [id](const Conversation& c) { return c.id == id; });
    return it == m_conversations.end() ? nullptr : &*it;
  }

  // The client's first conversation on the topic, 0 when it has none.
  uint32_t ConversationOf(const QString& client, const std::wstring& topic) const {
    for (const Conversation& c : m_conversations)
      if (c.client == client && SameName(c.topic, topic)) return c.id;
    return 0;
  }

  bool StartAdvise(const QString& client, uint32_t id, const std::wstring& item, const std::wstring& format,
                   bool withData) {
    const Conversation* conversation = Find(id);
    // A loop can be started only by the client that owns the conversation, and the handler is
    // asked only after that check.
    if (!conversation || conversation->client != client || !m_handler->CanAdvise(conversation->topic, item, format))
      return false;
    m_loops.push_back({id, item, format, withData});
    return true;
  }

  bool StopAdvise(uint32_t id, const std::wstring& item, const std::wstring& format) {
    // Takes the first match only: of two equal loops one remains.
    auto it = std::find_if(m_loops.begin(), m_loops.end(), [&](const AdviseLoop& loop) {
      return loop.conversation == id && SameName(loop.item, item) && SameName(loop.format, format);
    });
    if (it == m_loops.end()) return false;
    m_loops.erase(it);
    return true;
  }

  // Ends a conversation; `tellClient` when the server ends it.
  void EndConversation(uint32_t id, bool tellClient) {
    auto it = std::find_if(m_conversations.begin(), m_conversations.end(),
                           [id](const Conversation& c) { return c.id == id; });
    if (it == m_conversations.end()) return;
    // Copied because the erase below destroys the entry, and the signal still needs the address.
    const QString client = it->client;
    m_conversations.erase(it);
    // Loops go with their conversation, so none is left that refers to an ended id.
    std::erase_if(m_loops, [id](const AdviseLoop& loop) { return loop.conversation == id; });
    if (tellClient) {
      QDBusMessage signal = QDBusMessage::createTargetedSignal(client, kDdeObjectPath, kDdeInterface, "Disconnected");
      signal << id;
      m_connection.send(signal);
    }
    // Told last, when neither list holds the id any more.
    m_handler->OnDisconnect(id);
  }

  // Ends the client's conversations when it leaves the bus, also when it
  // left before the watch was in place, with its call still on the way.
  void Watch(const QString& client) {
    // One watch serves a client however many conversations it has.
    if (m_watcher.watchedServices().contains(client)) return;
    m_watcher.addWatchedService(client);
    IfGoneFromBus(m_connection, client, &m_watcher, [this, client] { ClientLeft(client); });
  }

  void ClientLeft(const QString& client) {
    // The ids are gathered first, since EndConversation erases from the list being searched. A
    // second report of the same leaving finds none and does nothing.
    std::vector<uint32_t> ids;
    for (const Conversation& c : m_conversations)
      if (c.client == client) ids.push_back(c.id);
    for (uint32_t id : ids) EndConversation(id, false);
    // The watch is dropped here and not with the client's last conversation, so a client that
    // connects again finds it in place.
    m_watcher.removeWatchedService(client);
  }

  // Must stay declared before m_watcher, whose initializer uses it.
  QDBusConnection m_connection;
  DdeServerHandler* m_handler;
  QDBusServiceWatcher m_watcher;
  std::vector<Conversation> m_conversations;
  std::vector<AdviseLoop> m_loops;
  uint32_t m_nLastId = 0;
};

DdeServerEndpoint::DdeServerEndpoint() = default;

DdeServerEndpoint::~DdeServerEndpoint() { Stop(); }

bool DdeServerEndpoint::Start(const std::wstring& service, DdeServerHandler* handler, std::wstring& error) {
  // A running service ends first, so a Start that fails leaves the endpoint stopped.
  Stop();
  if (!BusThreadAvailable(error)) return false;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    error = L"no session bus: " + bus.lastError().message().toStdWString();
    return false;
  }
  const QString name = QString::fromStdString(DdeBusName(service));
  auto object = std::make_unique<Object>(bus, handler);
  // The object is in place before the name is claimed, so a client that sees the name can call it
  // at once.
  if (!bus.registerVirtualObject(kDdeObjectPath, object.get())) {
    error = L"the object /dde is taken";
    return false;
  }
  // Without queueing, a name in use fails here at once instead of being granted later; without
  // replacement, no other program can take it over while it is held.
  const auto reply = bus.interface()->registerService(name, QDBusConnectionInterface::DontQueueService,
                                                      QDBusConnectionInterface::DontAllowReplacement);
  if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
    // The local object is destroyed on return, so the bus must let go of it first.
    bus.unregisterObject(kDdeObjectPath);
    error = L"the bus name " + name.toStdWString() + L" is taken by another program";
    return false;
  }
  m_pObject = std::move(object);
  m_serviceName = name.toStdString();
  return true;
}

// Does nothing when not started, so Start and the destructor can call it freely. The conversations
// end first, while the name is still held, so clients get their Disconnected signals from a
// service that still stands.
void DdeServerEndpoint::Stop() {
  if (!m_pObject) return;
  m_pObject->EndAll();
  QDBusConnection bus = QDBusConnection::sessionBus();
  bus.unregisterObject(kDdeObjectPath);
  bus.interface()->unregisterService(QString::fromStdString(m_serviceName));
  m_pObject.reset();
}


// Works at once in the caller's thread: the handler is asked for the hot loops' data before this
// returns. Without a started service the update is dropped.
void DdeServerEndpoint::PostAdvise(const std::wstring& topic, const std::wstring& item) {
  if (m_pObject) m_pObject->Advise(topic, item);
}

}  // namespace platform
