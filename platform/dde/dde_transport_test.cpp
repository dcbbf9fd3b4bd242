#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QThread>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <unistd.h>

#include "platform/dde/dde_bus_name.h"
#include "platform/dde/dde_client_conversation.h"
#include "platform/dde/dde_server_endpoint.h"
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

// Runs `work` in a thread of its own while this (the GUI) thread serves the bus.
void InWorker(const std::function<void()>& work) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    work();
    done = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] {});  // wakes the loop below
  });
  while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  worker.join();
}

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
  InWorker([&] {
    std::wstring status;
    EXPECT_FALSE(conversation.Connect(Service(L"zeqtest"), L"nosuch", status));
    EXPECT_EQ(status.rfind(L"Failed to connect to " + Service(L"zeqtest") + L"|nosuch. Error ", 0), 0u);
    EXPECT_FALSE(conversation.Connect(L"nobody", L"T", status));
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
  InWorker([&] { EXPECT_TRUE(conversation.Disconnect()); });
  EXPECT_TRUE(ServeUntil([&] { return m_server.disconnects == 1; }));
  EXPECT_EQ(listener.disconnected, 0);
}

TEST_F(DdeTransport, AdviseLoopsSendHotDataAndWarmNotices) {
  Listener hot, warm;
  DdeClientConversation a(&hot), b(&warm);
  InWorker([&] {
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
  InWorker([&] {
    EXPECT_TRUE(b.Unadvise(L"x", L"text"));
    EXPECT_FALSE(b.Unadvise(L"x", L"TEXT"));
    EXPECT_TRUE(b.Poke(L"x", L"TEXT", "v2"));
  });
  EXPECT_TRUE(ServeUntil([&] { return hot.updates == L"x=v1;x=v2;"; }));
  EXPECT_EQ(warm.updates, L"X=-;");
}

TEST_F(DdeTransport, StoppingTheServerEndsItsConversations) {
  Listener listener;
  DdeClientConversation conversation(&listener);
  InWorker([&] {
    std::wstring status;
    ASSERT_TRUE(conversation.Connect(Service(L"zeqtest"), L"T", status));
  });
  m_endpoint.Stop();
  EXPECT_TRUE(ServeUntil([&] { return listener.disconnected == 1; }));
  EXPECT_FALSE(conversation.IsConnected());
  InWorker([&] { EXPECT_FALSE(conversation.Execute(L"x")); });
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
  InWorker([&] {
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

}  // namespace
}  // namespace platform
