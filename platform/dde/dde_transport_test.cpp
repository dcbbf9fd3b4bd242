#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#include <unistd.h>

#include "platform/dde/dde_bus_name.h"
#include "platform/dde/dde_client_conversation.h"
#include "platform/dde/dde_server_endpoint.h"
#include "platform/memory/allocation_count.h"
#include "platform/ui/event_loop_test_support.h"

namespace platform {
namespace dde_transport_test {

TEST(DdeBusName, FoldsCaseAndEscapesWhatABusNameCannotHold) {
  struct Case {
    const wchar_t* service;
    const char* name;
  } cases[] = {{L"ZEQ", "org.zeq.dde.zeq"},
               {L"Excel", "org.zeq.dde.excel"},
               {L"my_app-2", "org.zeq.dde.my_5fapp_2d2"},
               {L"2go", "org.zeq.dde._32go"},
               {L"Grüße", "org.zeq.dde.gr_c3_bc_c3_9fe"},
               {L"", "org.zeq.dde._"}};
  for (const Case& c : cases) EXPECT_EQ(DdeBusName(c.service), c.name);
}

// A server with one topic "T" whose item "x" holds a text.
class FakeServer : public DdeServerHandler {
 public:
  bool HasTopic(const std::wstring& topic) override { return topic == L"T" || topic == L"t"; }
  void OnConnect(uint32_t, const std::wstring&) override { ++connects; }
  void OnDisconnect(uint32_t) override { ++disconnects; }
  bool OnExecute(const std::wstring&, const std::wstring& command) override {
    inGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    executed = command;
    return command != L"refuse";
  }
  bool OnPoke(const std::wstring&, const std::wstring& item, const std::wstring&, const std::string& data) override {
    if (item != L"x") return false;
    value = data;
    return true;
  }
  bool OnRequest(uint32_t, const std::wstring&, const std::wstring& item, const std::wstring& format,
                 std::string& data) override {
    if ((item != L"x" && item != L"X") || format != L"TEXT") return false;
    data = value;
    return true;
  }
  bool CanAdvise(const std::wstring&, const std::wstring& item, const std::wstring&) override {
    return item == L"x" || item == L"X";
  }

  int connects = 0;
  int disconnects = 0;
  bool inGuiThread = false;
  std::wstring executed;
  std::string value = "start";
};

class Listener : public DdeClientListener {
 public:
  void OnAdviseData(const std::wstring& item, const std::wstring&, bool hasData, const std::string& data) override {
    updates += item + L"=" + (hasData ? std::wstring(data.begin(), data.end()) : L"-") + L";";
  }
  void OnDisconnected() override { ++disconnected; }
  std::wstring updates;
  std::atomic<int> disconnected{0};
};

// Serves events until the condition holds, at most two seconds.
bool ServeUntil(const std::function<bool()>& condition) { return RunEventLoopUntil(condition, std::chrono::seconds(2)); }

class DdeTransport : public testing::Test {
 protected:
  void SetUp() override {
    if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no session bus";
    StartDdeClient();
    std::wstring error;
    ASSERT_TRUE(m_endpoint.Start(Service(L"ZeqTest"), &m_server, error)) << QString::fromStdWString(error).toStdString();
  }

  // The service name in the given case, with the process id, so that tests
  // running side by side on one bus do not meet.
  static std::wstring Service(const std::wstring& name) { return name + std::to_wstring(getpid()); }

  FakeServer m_server;
  DdeServerEndpoint m_endpoint;
};

TEST_F(DdeTransport, TransactionsReachTheServerInTheGuiThread) {
  Listener listener;
  DdeClientConversation conversation(&listener);
  RunInServedThread([&] {
    std::wstring status;
    EXPECT_FALSE(conversation.Connect(Service(L"zeqtest"), L"nosuch", status));
    EXPECT_EQ(status.rfind(L"Failed to connect to " + Service(L"zeqtest") + L"|nosuch. Error ", 0), 0u);
    EXPECT_NE(conversation.GetFailure().find(L"no such topic"), std::wstring::npos);
    EXPECT_FALSE(conversation.Connect(L"nobody", L"T", status));
    EXPECT_EQ(conversation.GetFailure(), L"no such service on the session bus");
    ASSERT_TRUE(conversation.Connect(Service(L"zeqtest"), L"T", status));
    EXPECT_TRUE(conversation.Execute(L"WRITELOG hi"));
    EXPECT_FALSE(conversation.Execute(L"refuse"));
    std::string data;
    EXPECT_TRUE(conversation.Request(L"x", L"TEXT", 1000, data));
    EXPECT_EQ(data, "start");
    EXPECT_FALSE(conversation.Request(L"y", L"TEXT", 1000, data));
    EXPECT_TRUE(conversation.Poke(L"x", L"TEXT", std::string("new\0", 4)));
    EXPECT_FALSE(conversation.Poke(L"y", L"TEXT", "v"));
  });
  EXPECT_TRUE(m_server.inGuiThread);
  EXPECT_EQ(m_server.executed, L"refuse");
  EXPECT_EQ(m_server.value, std::string("new\0", 4));
  EXPECT_EQ(m_server.connects, 1);
  RunInServedThread([&] { EXPECT_TRUE(conversation.Disconnect()); });
  EXPECT_TRUE(ServeUntil([&] { return m_server.disconnects == 1; }));
  EXPECT_EQ(listener.disconnected, 0);
}

TEST_F(DdeTransport, AdviseLoopsSendHotDataAndWarmNotices) {
  Listener hot, warm;
  DdeClientConversation a(&hot), b(&warm);
  RunInServedThread([&] {
    std::wstring status;
    ASSERT_TRUE(a.Connect(Service(L"ZEQTEST"), L"T", status));
    ASSERT_TRUE(b.Connect(Service(L"ZeqTest"), L"t", status));
    EXPECT_TRUE(a.Advise(L"x", L"TEXT", true));
    EXPECT_TRUE(b.Advise(L"X", L"TEXT", false));
    EXPECT_FALSE(a.Advise(L"y", L"TEXT", true));
    // A second loop on the item and format shares the first one's updates,
    // which the client hands to each of its loops.
    EXPECT_TRUE(a.Advise(L"x", L"TEXT", false));
  });
  m_server.value = "v1";
  m_endpoint.PostAdvise(L"t", L"X");
  EXPECT_TRUE(ServeUntil([&] { return !hot.updates.empty() && !warm.updates.empty(); }));
  EXPECT_EQ(hot.updates, L"x=v1;");
  EXPECT_EQ(warm.updates, L"X=-;");
  // A poke serves the loops too; a stopped loop hears nothing more.
  RunInServedThread([&] {
    EXPECT_TRUE(b.Unadvise(L"X", L"TEXT", false));
    EXPECT_FALSE(b.Unadvise(L"X", L"TEXT", false));
    EXPECT_TRUE(b.Poke(L"x", L"TEXT", "v2"));
  });
  EXPECT_TRUE(ServeUntil([&] { return hot.updates == L"x=v1;x=v2;"; }));
  EXPECT_EQ(warm.updates, L"X=-;");
}

// A client of the server on a bus connection of its own, which starts the
// loops it is told to and writes down the updates that come.
class RawClient : public QObject {
  Q_OBJECT

 public:
  explicit RawClient(const std::wstring& service)
      : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("zeq-raw-client"))),
        m_service(QString::fromStdString(DdeBusName(service))) {
    m_bus.connect(QString(), kDdeObjectPath, kDdeInterface, "AdviseData", this, SLOT(OnAdviseData(QDBusMessage)));
  }
  ~RawClient() override { QDBusConnection::disconnectFromBus(m_bus.name()); }

  // The answer's first argument, or an invalid value.
  QVariant Call(const char* method, const QList<QVariant>& args) {
    QDBusMessage call = QDBusMessage::createMethodCall(m_service, kDdeObjectPath, kDdeInterface, method);
    call.setArguments(args);
    const QDBusMessage answer = m_bus.call(call);
    return answer.arguments().isEmpty() ? QVariant() : answer.arguments()[0];
  }

  std::wstring updates;

 public slots:
  void OnAdviseData(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    updates += args[1].toString().toStdWString() + L"=" +
               (args[3].toBool() ? QString::fromLatin1(args[4].toByteArray()).toStdWString() : L"-") + L";";
  }

 private:
  QDBusConnection m_bus;
  QString m_service;
};

// The server serves each advise loop once, with the data when it is hot,
// also where one client has several loops on one item and format.
TEST_F(DdeTransport, TheServerSendsAnUpdatePerLoop) {
  RawClient client(Service(L"ZeqTest"));
  RunInServedThread([&] {
    const QVariant id = client.Call("Connect", {QStringLiteral("T")});
    ASSERT_TRUE(id.isValid());
    for (const auto& [item, hot] : {std::pair{"x", true}, {"X", false}, {"x", false}})
      EXPECT_TRUE(client.Call("Advise", {id, QString::fromLatin1(item), QStringLiteral("TEXT"), hot}).toBool());
  });
  m_server.value = "v";
  m_endpoint.PostAdvise(L"T", L"x");
  EXPECT_TRUE(ServeUntil([&] { return std::count(client.updates.begin(), client.updates.end(), L';') >= 3; }));
  EXPECT_EQ(client.updates, L"x=v;X=-;x=-;");
}

TEST_F(DdeTransport, StoppingTheServerEndsItsConversations) {
  Listener listener;
  DdeClientConversation conversation(&listener);
  RunInServedThread([&] {
    std::wstring status;
    ASSERT_TRUE(conversation.Connect(Service(L"zeqtest"), L"T", status));
  });
  m_endpoint.Stop();
  EXPECT_TRUE(ServeUntil([&] { return listener.disconnected == 1; }));
  EXPECT_FALSE(conversation.IsConnected());
  RunInServedThread([&] { EXPECT_FALSE(conversation.Execute(L"x")); });
}

// Memory that refuses the notice to the server while a conversation ends
// with its owner ends nothing else: the end goes on without throwing.
TEST_F(DdeTransport, AConversationEndsWithItsOwnerWhereMemoryRefusesTheNotice) {
  Listener listener;
  RunInServedThread([&] {
    auto conversation = std::make_unique<DdeClientConversation>(&listener);
    std::wstring status;
    ASSERT_TRUE(conversation->Connect(Service(L"zeqtest"), L"T", status));
    g_nAllocationsBeforeRefusal = 0;
    conversation.reset();
    EXPECT_EQ(g_nAllocationsBeforeRefusal, -1) << "nothing was refused";
    g_nAllocationsBeforeRefusal = -1;
  });
}

TEST_F(DdeTransport, ASecondServerOfTheSameNameIsRefused) {
  FakeServer other;
  DdeServerEndpoint second;
  std::wstring error;
  EXPECT_FALSE(second.Start(Service(L"zeqtest"), &other, error));
  EXPECT_NE(error.find(L"taken"), std::wstring::npos);
}

// A server on a bus connection of its own, which leaves the bus as a program
// that ends does, without a word to its clients.
class VanishingServer : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() != QLatin1String("Connect")) return false;
    return connection.send(message.createReply(QVariant::fromValue(7u)));
  }
};

TEST_F(DdeTransport, AServerThatLeavesTheBusEndsItsConversations) {
  const QString connectionName = QStringLiteral("zeq-vanishing-server");
  VanishingServer server;
  {
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
    ASSERT_TRUE(bus.registerVirtualObject(kDdeObjectPath, &server));
    ASSERT_TRUE(bus.registerService(QString::fromStdString(DdeBusName(Service(L"Vanishing")))));
  }
  Listener listener;
  DdeClientConversation conversation(&listener);
  RunInServedThread([&] {
    std::wstring status;
    ASSERT_TRUE(conversation.Connect(Service(L"Vanishing"), L"T", status));
  });
  QDBusConnection::disconnectFromBus(connectionName);
  EXPECT_TRUE(ServeUntil([&] { return listener.disconnected == 1; }));
  EXPECT_FALSE(conversation.IsConnected());
}

// Whether the bus has an owner for the name; asked of the bus from this thread.
bool OnBus(const QString& name) { return QDBusConnection::sessionBus().interface()->isServiceRegistered(name); }

// Waits until the bus has dropped the name, at most two seconds.
bool GoneFromBus(const QString& name) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (OnBus(name))
    if (std::chrono::steady_clock::now() > end) return false;
  return true;
}

// The client's watch of the server is put in place by this (the GUI)
// thread; here the server answers the connect from a thread of its own and
// leaves the bus while this thread serves nothing, so the watch comes after
// the server has gone.
TEST_F(DdeTransport, AServerGoneBeforeItsWatchIsInPlaceEndsItsConversations) {
  struct ServerThread {
    QThread thread;
    VanishingServer server;
    ServerThread() {
      server.moveToThread(&thread);
      thread.start();
    }
    ~ServerThread() {
      thread.quit();
      thread.wait();
    }
  } serverThread;
  const QString connectionName = QStringLiteral("zeq-early-leaving-server");
  QString unique;
  {
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
    ASSERT_TRUE(bus.registerVirtualObject(kDdeObjectPath, &serverThread.server));
    ASSERT_TRUE(bus.registerService(QString::fromStdString(DdeBusName(Service(L"EarlyLeaving")))));
    unique = bus.baseService();
  }
  Listener listener;
  DdeClientConversation conversation(&listener);
  std::thread([&] {
    std::wstring status;
    EXPECT_TRUE(conversation.Connect(Service(L"EarlyLeaving"), L"T", status));
  }).join();
  QDBusConnection::disconnectFromBus(connectionName);
  ASSERT_TRUE(GoneFromBus(unique));
  EXPECT_TRUE(ServeUntil([&] { return listener.disconnected == 1; }));
  EXPECT_FALSE(conversation.IsConnected());
}

// The server's watch of a client: the client's connect is on its way to
// the server (the bus has it) when the client leaves, before the server,
// busy elsewhere, takes the call and watches the client.
TEST_F(DdeTransport, AClientGoneBeforeTheServerWatchesItEndsItsConversations) {
  const QString connectionName = QStringLiteral("zeq-early-leaving-client");
  QString unique;
  {
    QDBusConnection client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
    ASSERT_TRUE(client.isConnected());
    unique = client.baseService();
    QDBusMessage connect = QDBusMessage::createMethodCall(QString::fromStdString(DdeBusName(Service(L"ZeqTest"))),
                                                          kDdeObjectPath, kDdeInterface, QStringLiteral("Connect"));
    connect << QStringLiteral("T");
    ASSERT_TRUE(client.send(connect));
    // The bus answers a later question of the same connection after it has
    // passed the connect on.
    EXPECT_TRUE(client.interface()->isServiceRegistered(unique).value());
  }
  QDBusConnection::disconnectFromBus(connectionName);
  ASSERT_TRUE(GoneFromBus(unique));
  EXPECT_TRUE(ServeUntil([&] { return m_server.connects == 1 && m_server.disconnects == 1; }));
}

// A partner on a bus connection of its own that counts its advise loops one
// way or the other: an update per loop it was asked for, or one per item
// and format of each conversation. It logs what it was asked and may refuse
// hot loops, warm loops, every loop after its first, or to end a loop.
class CountingPartner : public QDBusVirtualObject {
 public:
  CountingPartner(QString connectionName, bool updatePerLoop)
      : m_connectionName(std::move(connectionName)), m_bPerLoop(updatePerLoop) {}

  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const QList<QVariant> args = message.arguments();
    QVariant answer;
    if (message.member() == QLatin1String("Connect")) {
      m_client = message.service();
      answer = QVariant::fromValue(1u);
    } else if (message.member() == QLatin1String("Advise")) {
      const Loop loop{args[1].toString(), args[2].toString(), args[3].toBool()};
      calls += "+" + loop.item.toStdString() + (loop.hot ? " hot" : " warm");
      const bool refused = (loop.hot ? refuseHot : refuseWarm) || (startsOnce && m_bStarted);
      m_bStarted = true;
      calls += refused ? " refused;" : ";";
      if (!refused) m_loops.push_back(loop);
      answer = !refused;
    } else if (message.member() == QLatin1String("Unadvise")) {
      calls += "-" + args[1].toString().toStdString() + (refuseEnd ? " refused;" : ";");
      auto it = std::find_if(m_loops.begin(), m_loops.end(), [&](const Loop& loop) {
        return loop.item == args[1].toString() && loop.format == args[2].toString();
      });
      answer = it != m_loops.end() && !refuseEnd;
      if (it != m_loops.end() && !refuseEnd) m_loops.erase(it);
    } else {
      return false;
    }
    return connection.send(message.createReply(answer));
  }

  // Serves the loops on the item with `data`, then sends an update of the
  // item "end" that no loop asked for: once it has come, all before it have.
  void Update(const QString& item, const QByteArray& data) {
    std::vector<Loop> sent;
    for (const Loop& loop : m_loops) {
      if (loop.item != item) continue;
      auto same = std::find_if(sent.begin(), sent.end(), [&](const Loop& s) { return s.format == loop.format; });
      if (!m_bPerLoop && same != sent.end()) {
        same->hot = same->hot || loop.hot;
        continue;
      }
      sent.push_back(loop);
    }
    for (const Loop& loop : sent) Send(loop.item, loop.format, loop.hot, loop.hot ? data : QByteArray());
    Send(QStringLiteral("end"), QStringLiteral("TEXT"), false, {});
  }

  std::string calls;
  bool refuseHot = false;
  bool refuseWarm = false;
  bool startsOnce = false;
  bool refuseEnd = false;

 private:
  struct Loop {
    QString item;
    QString format;
    bool hot;
  };
  void Send(const QString& item, const QString& format, bool hasData, const QByteArray& data) {
    QDBusMessage signal = QDBusMessage::createTargetedSignal(m_client, kDdeObjectPath, kDdeInterface, "AdviseData");
    signal << QVariant::fromValue(1u) << item << format << hasData << data;
    QDBusConnection(m_connectionName).send(signal);
  }

  QString m_connectionName;
  bool m_bPerLoop;
  QString m_client;
  std::vector<Loop> m_loops;
  bool m_bStarted = false;  // a loop was asked for
};

// The loops of a conversation on one item and format share one loop of the
// partner, hot while any of them is hot, so that each update comes once
// whichever way the partner counts.
TEST_F(DdeTransport, LoopsOnOneItemAndFormatShareOnePartnerLoop) {
  for (const bool perLoop : {true, false}) {
    SCOPED_TRACE(perLoop ? "an update per loop" : "an update per item and format");
    const QString connectionName = QStringLiteral("zeq-counting-partner");
    CountingPartner partner(connectionName, perLoop);
    {
      QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
      ASSERT_TRUE(bus.registerVirtualObject(kDdeObjectPath, &partner));
      ASSERT_TRUE(bus.registerService(QString::fromStdString(DdeBusName(Service(L"Counting")))));
    }
    Listener listener;
    DdeClientConversation conversation(&listener);
    // What the partner was asked, and what came of one update, after each step.
    auto step = [&](const std::function<void()>& work, const char* calls, const wchar_t* updates) {
      partner.calls.clear();
      listener.updates.clear();
      RunInServedThread(work);
      EXPECT_EQ(partner.calls, calls);
      partner.Update(QStringLiteral("x"), "v");
      EXPECT_TRUE(ServeUntil([&] { return listener.updates.ends_with(L"end=-;"); }));
      EXPECT_EQ(listener.updates, updates);
    };
    step([&] {
      std::wstring status;
      ASSERT_TRUE(conversation.Connect(Service(L"Counting"), L"T", status));
      EXPECT_TRUE(conversation.Advise(L"x", L"TEXT", false));
      EXPECT_TRUE(conversation.Advise(L"x", L"TEXT", false));
    }, "+x warm;", L"x=-;end=-;");
    // A hot loop the partner refuses fails alone: the warm ones go on.
    partner.refuseHot = true;
    step([&] { EXPECT_FALSE(conversation.Advise(L"x", L"TEXT", true)); }, "-x;+x hot refused;+x warm;",
         L"x=-;end=-;");
    partner.refuseHot = false;
    step([&] {
      EXPECT_TRUE(conversation.Advise(L"x", L"TEXT", true));
      EXPECT_TRUE(conversation.Advise(L"x", L"TEXT", true));
    }, "-x;+x hot;", L"x=v;end=-;");
    step([&] {
      EXPECT_TRUE(conversation.Unadvise(L"x", L"TEXT", true));
      EXPECT_TRUE(conversation.Unadvise(L"x", L"TEXT", false));
    }, "", L"x=v;end=-;");
    // The last hot loop leaves the warm one a warm loop of the partner.
    step([&] {
      EXPECT_TRUE(conversation.Unadvise(L"x", L"TEXT", true));
      EXPECT_FALSE(conversation.Unadvise(L"x", L"TEXT", true));
    }, "-x;+x warm;", L"x=-;end=-;");
    step([&] {
      EXPECT_TRUE(conversation.Unadvise(L"x", L"TEXT", false));
      EXPECT_FALSE(conversation.Unadvise(L"x", L"TEXT", false));
    }, "-x;", L"end=-;");
    RunInServedThread([&] { conversation.Disconnect(); });
    QDBusConnection::disconnectFromBus(connectionName);
  }
}

// The partner's loop changes its kind only as the loops that share it need
// (a hot one joins a hot loop unasked), and is never left standing without
// a loop of the caller nor the caller's loops without it: where the partner
// refuses a change it keeps its loop as it was, and where it refuses to
// start it again, the loops on it end. Loops on one item in any case share it.
TEST_F(DdeTransport, ThePartnerLoopChangesKindOnlyWhereTheLoopsNeedIt) {
  enum Partner { kTakesAll, kHotOnly, kStartsOnce, kNeverEnds };
  struct Step {
    char op;  // '+' Advise, '-' Unadvise
    const wchar_t* item;
    bool hot;
    bool ok;
    const char* calls;     // what the partner was asked
    const wchar_t* kept;   // the start of what GetLoopChange says was refused
    bool ended;
  };
  const struct {
    const char* name;
    Partner partner;
    std::vector<Step> steps;
  } cases[] = {
      {"hot loops only", kHotOnly,
       {{'+', L"x", true, true, "+x hot;", L"", false},
        {'+', L"x", false, true, "", L"", false},
        // The last hot loop stops; the partner's stays hot for the warm one.
        {'-', L"x", true, true, "-x;+x warm refused;+x hot;", L"the partner refused a warm loop", false},
        // A warm loop tries the change again; a hot one joins unasked.
        {'+', L"x", false, true, "-x;+x warm refused;+x hot;", L"the partner refused a warm loop", false},
        {'+', L"x", true, true, "", L"", false},
        {'-', L"x", false, true, "", L"", false},
        {'-', L"x", true, true, "-x;+x warm refused;+x hot;", L"the partner refused a warm loop", false},
        {'-', L"x", false, true, "-x;", L"", false}}},
      {"no warm restart after a hot join", kStartsOnce,
       {{'+', L"x", false, true, "+x warm;", L"", false},
        {'+', L"x", false, true, "", L"", false},
        {'+', L"x", true, false, "-x;+x hot refused;+x warm refused;", L"the partner refused a hot loop", true},
        {'-', L"x", false, false, "", L"", false}}},
      {"no warm restart after a hot loop stops", kStartsOnce,
       {{'+', L"x", true, true, "+x hot;", L"", false},
        {'+', L"X", false, true, "", L"", false},
        {'-', L"x", true, true, "-x;+x warm refused;+x hot refused;", L"the partner refused a warm loop", true},
        {'-', L"X", false, false, "", L"", false}}},
      {"never ends a loop", kNeverEnds,
       {{'+', L"x", true, true, "+x hot;", L"", false},
        {'+', L"x", false, true, "", L"", false},
        {'-', L"x", true, true, "-x refused;", L"the partner refused to end its loop", false},
        {'-', L"x", false, false, "-x refused;", L"", false},
        {'+', L"x", true, true, "", L"", false}}},
      {"one item in two cases", kTakesAll,
       {{'+', L"x", false, true, "+x warm;", L"", false},
        {'+', L"X", true, true, "-x;+x hot;", L"", false},
        {'-', L"x", false, true, "", L"", false},
        {'-', L"x", false, false, "", L"", false},
        {'-', L"X", true, true, "-x;", L"", false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString connectionName = QStringLiteral("zeq-choosy-partner");
    CountingPartner partner(connectionName, true);
    partner.refuseWarm = c.partner == kHotOnly;
    partner.startsOnce = c.partner == kStartsOnce;
    partner.refuseEnd = c.partner == kNeverEnds;
    {
      QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
      ASSERT_TRUE(bus.registerVirtualObject(kDdeObjectPath, &partner));
      ASSERT_TRUE(bus.registerService(QString::fromStdString(DdeBusName(Service(L"Choosy")))));
    }
    Listener listener;
    DdeClientConversation conversation(&listener);
    RunInServedThread([&] {
      std::wstring status;
      ASSERT_TRUE(conversation.Connect(Service(L"Choosy"), L"T", status));
    });
    // The partner answers in this thread: what it was asked is read here.
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      SCOPED_TRACE(i);
      partner.calls.clear();
      bool ok = false;
      RunInServedThread([&] {
        ok = step.op == '+' ? conversation.Advise(step.item, L"TEXT", step.hot)
                            : conversation.Unadvise(step.item, L"TEXT", step.hot);
      });
      EXPECT_EQ(ok, step.ok);
      EXPECT_EQ(partner.calls, step.calls);
      const DdeClientConversation::LoopChange& change = conversation.GetLoopChange();
      EXPECT_TRUE(change.kept.starts_with(step.kept));
      EXPECT_EQ(change.kept.empty(), *step.kept == 0);
      EXPECT_EQ(change.ended, step.ended);
    }
    RunInServedThread([&] { conversation.Disconnect(); });
    QDBusConnection::disconnectFromBus(connectionName);
  }
}

// A partner that ends a conversation as it opens it: its Disconnected
// signal reaches the client's router, which serves the bus in this thread,
// before the connecting thread has the answer, because the partner answers
// only once this thread has taken a signal it sent after that one.
class EarlyEndingPartner : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() != QLatin1String("Connect")) return false;
    if (endedId != 0) {
      QDBusMessage ended =
          QDBusMessage::createTargetedSignal(message.service(), kDdeObjectPath, kDdeInterface, "Disconnected");
      ended << QVariant::fromValue(endedId.load());
      connection.send(ended);
      connection.send(QDBusMessage::createTargetedSignal(message.service(), QStringLiteral("/test"),
                                                         QStringLiteral("org.zeq.Test"), QStringLiteral("Ping")));
      std::unique_lock lock(m_mutex);
      m_pinged.wait_for(lock, std::chrono::seconds(10), [this] { return m_bPinged; });
      m_bPinged = false;
    }
    return connection.send(answerId != 0 ? message.createReply(QVariant::fromValue(answerId.load()))
                                         : message.createErrorReply(QDBusError::AccessDenied, "refused"));
  }
  void Pinged() {
    std::lock_guard lock(m_mutex);
    m_bPinged = true;
    m_pinged.notify_all();
  }

  std::atomic<uint32_t> endedId{0};  // the conversation it ends at once; 0 none
  std::atomic<uint32_t> answerId{0};  // the conversation it opens; 0 refuses

 private:
  std::mutex m_mutex;
  std::condition_variable m_pinged;
  bool m_bPinged = false;
};

TEST_F(DdeTransport, AConversationEndedAsItOpensIsToldSo) {
  struct ServerThread {
    QThread thread;
    EarlyEndingPartner partner;
    ServerThread() {
      partner.moveToThread(&thread);
      thread.start();
    }
    ~ServerThread() {
      thread.quit();
      thread.wait();
    }
  } serverThread;
  EarlyEndingPartner& partner = serverThread.partner;
  const QString connectionName = QStringLiteral("zeq-early-ending-server");
  {
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
    ASSERT_TRUE(bus.registerVirtualObject(kDdeObjectPath, &partner));
    ASSERT_TRUE(bus.registerService(QString::fromStdString(DdeBusName(Service(L"EarlyEnding")))));
  }
  // The ping comes on the client's own connection, after the partner's
  // Disconnected signal; the timer takes it in this thread.
  QTimer ping;
  ping.setSingleShot(true);
  ping.setInterval(0);
  QObject::connect(&ping, &QTimer::timeout, [&] { partner.Pinged(); });
  ASSERT_TRUE(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("zeq-dde-client"))
                  .connect(QString(), QStringLiteral("/test"), QStringLiteral("org.zeq.Test"), QStringLiteral("Ping"),
                           &ping, SLOT(start())));
  struct Case {
    const char* name;
    uint32_t endedId;
    uint32_t answerId;
    bool connects;
    int told;
  } cases[] = {{"its own conversation ended", 7, 7, true, 1},
               {"another conversation ended", 8, 7, true, 0},
               {"the connect refused", 7, 0, false, 0},
               {"then a connect that nothing ends", 0, 7, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    partner.endedId = c.endedId;
    partner.answerId = c.answerId;
    Listener listener;
    DdeClientConversation conversation(&listener);
    RunInServedThread([&] {
      std::wstring status;
      EXPECT_EQ(conversation.Connect(Service(L"EarlyEnding"), L"T", status), c.connects);
    });
    EXPECT_EQ(listener.disconnected, c.told);
    EXPECT_EQ(conversation.IsConnected(), c.connects && c.told == 0);
  }
  QDBusConnection::disconnectFromBus(connectionName);
}

}  // namespace
}  // namespace platform

#include "dde_transport_test.moc"
