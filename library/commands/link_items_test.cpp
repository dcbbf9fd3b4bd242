// IP items against a TCP peer on the loopback address, driven by a macro.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <string>
#include <thread>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QTimer>
#include <memory>

#include "library/interpreter/interpreter_test_support.h"
#include "platform/automation/automation_test_support.h"
#include "platform/dde/dde_bus_name.h"
#include "platform/dde/dde_client_conversation.h"
#include "platform/memory/allocation_count.h"
#include "platform/net/loopback_listener_test_support.h"

namespace {

const char kIpMacro[] = R"([MACRO ipmain #port]
NEW TABLE t
SET t * 12
SET t * 7
NEW TABLE r
NEW IP i 127.0.0.1 0 127.0.0.1 $#port 1000
// The connection is made while the shell waits for the ticks of v; each
// refused SEND reports its error as a message too.
NEW VALUE v on 10
#rc := 7
WHILE $#rc != 0
  MSG LOOP
  i SEND t * * *
  #rc := $RC
END
DELETE v
WRITELOG 'sent'
#w := ''
WHILE '$#w' != 'RECEIVE'
  MSG LOOP
  #w := $(WORD 2 $#MSG)
END
WRITELOG 'received, buffers i[!NBUF]'
i RECEIVE r < ; > /A
WRITELOG 'received RC $RC: r[] entries <r[0]> <r[1]> <r[2]>, buffers i[!NBUF]'
i RESET
x := i SEND t * * *
WRITELOG 'after RESET: $x i[!EMSG] i[!RC]'
x := i RECEIVE r < ; >
WRITELOG 'nothing to receive: $x i[!EMSG]'
EXIT 0
)";

// Accepts one client, reads its six-byte message, answers with two framed
// messages in one write and closes.
class Peer {
 public:
  Peer() : m_thread([this] { Serve(); }) {}
  ~Peer() {
    m_listener.Stop();
    m_thread.join();
  }
  int Port() const { return m_listener.Port(); }
  std::string received;

 private:
  void Serve() {
    const int client = m_listener.Accept();
    if (client < 0) return;
    char buffer[64];
    while (received.size() < 6) {
      const ssize_t n = read(client, buffer, sizeof buffer);
      if (n <= 0) break;
      received.append(buffer, static_cast<size_t>(n));
    }
    const std::string answer("<a;b;>\0<c;>\0", 12);
    [[maybe_unused]] ssize_t written = write(client, answer.data(), answer.size());
    close(client);
  }

  platform::LoopbackListener m_listener;
  std::thread m_thread;
};

// The partners of the bus tests are served by Qt's events in this thread.
class LinkItems : public testing::Test {
 protected:
  void SetUp() override {
    if (!QCoreApplication::instance()) m_pApp = std::make_unique<QCoreApplication>(m_argc, nullptr);
  }
  static bool HasSessionBus() { return QDBusConnection::sessionBus().isConnected(); }

 private:
  int m_argc = 0;
  std::unique_ptr<QCoreApplication> m_pApp;
};

TEST_F(LinkItems, IpItemSendsAndReceivesFramedMessages) {
  Peer peer;
  CInterpreterFixture fixture;
  ASSERT_TRUE(fixture.Load(kIpMacro));
  const std::vector<std::wstring> expected = {
      L"sent",
      L"received, buffers 1",
      L"received RC 0: 3 entries <a> <b> <c>, buffers 0",
      L"after RESET: 7 Send: Not connected -1",
      L"nothing to receive: 7 Receive: no data to receive",
  };
  EXPECT_EQ(fixture.Run(L"ipmain " + std::to_wstring(peer.Port())), expected);
  EXPECT_EQ(peer.received, std::string("12\n7\n\0", 6));
}

const char kDcomMacro[] = R"([MACRO dcommain #object]
x := NEW DCOM c
WRITELOG 'too few $RC'
NEW DCOM c '$#object'
c SETDATA n 3.5 /C
c SETDATA s abc /C
c GETDATA n nv
c GETDATA s sv
WRITELOG 'literals: $nv $sv'
c INVOKEMETHOD Scale n 4
c GETDATA n nv
WRITELOG 'scaled: $nv'
x := c INVOKEMETHOD Unknown
WRITELOG 'unknown method $x'
NEW TABLE t 2
SET t DEFINE 0 NUM a
SET t DEFINE 1 NUM b
SET t * a 1 b 10
SET t * a 2 b 20
SET t * a 3 b 30
SET t * a 4 b 40
c SETDATA v t
c SETDATA m t a 2
c GETDATA v vt
WRITELOG 'vector into a new table $vt: $vt[] rows, $vt[3,0]'
NEW TABLE back 2
SET back DEFINE 0 NUM x
SET back DEFINE 1 NUM y
c GETDATA m back
WRITELOG 'matrix into a table: back[] rows, back[2,x] back[2,y]'
x := c SETDATA m t a x
WRITELOG 'bad count $x'
x := c GETDATA missing v
WRITELOG 'missing symbol $x'
EXIT 0
)";

// Serves Qt's events in this thread until the shell has ended.
void ServeUntilEnded(CShell& shell) {
  while (!shell.IsEnded()) {
    QTimer::singleShot(20, [] {});
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

// Runs the macro's entry with the served calculator's identifier; its log.
std::vector<std::wstring> RunWithCalculator(const platform::ServedTestCalculator& served, const char* macro,
                                            const std::wstring& entry) {
  CInterpreterFixture fixture;
  if (!fixture.Load(macro)) return {L"the macro did not load"};
  CShell* shell = fixture.Start();
  shell->PostCommand(entry + L" " + served.Identifier());
  ServeUntilEnded(*shell);
  return fixture.Lines();
}

TEST_F(LinkItems, DcomItemMovesValuesBetweenObjectAndShell) {
  if (!HasSessionBus()) GTEST_SKIP() << "no session bus";
  platform::ServedTestCalculator served;
  ASSERT_TRUE(served.Registered());
  const std::vector<std::wstring> expected = {
      L"too few 2",
      L"literals: 3.5 abc",
      L"scaled: 14",
      L"unknown method 263",
      L"vector into a new table T#0: 4 rows, 4",
      L"matrix into a table: 4 rows, 3 30",
      L"bad count 69",
      L"missing symbol 267",
  };
  EXPECT_EQ(RunWithCalculator(served, kDcomMacro, L"dcommain"), expected);
}

// A word that reads as a number goes as one; one that is more than a plain
// decimal number is named in the log, since the object may have wanted the
// text, which a text VALUE sends as it stands.
const char kDcomNumberWordsMacro[] = R"([MACRO dcomwords #object]
NEW DCOM c '$#object'
c SETDATA a '007' /C
c SETDATA b '2024-01-15' /C
c SETDATA d 'e' /C
c SETDATA f ' 42 ' /C
#h := 0x1F
c SETDATA g #h
c SETDATA p1 1.5 /C
c SETDATA p2 -2 /C
c SETDATA p3 1.50 /C
c SETDATA p4 1e3 /C
c SETDATA p5 0.25 /C
NEW VALUE tv
SET tv OUTPUT '007' /S
c SETDATA t tv
c GETDATA g gv
c GETDATA p4 pv
c GETDATA t tvv
WRITELOG 'values: $gv $pv $tvv'
EXIT 0
)";

TEST_F(LinkItems, DcomNamesWordsThatAreMoreThanPlainNumbers) {
  if (!HasSessionBus()) GTEST_SKIP() << "no session bus";
  platform::ServedTestCalculator served;
  ASSERT_TRUE(served.Registered());
  const std::vector<std::wstring> expected = {
      L"DCOM c SETDATA: '007' went as the number 7",
      L"DCOM c SETDATA: '2024-01-15' went as the number 2008",
      L"DCOM c SETDATA: 'e' went as the number 2.718281828459045",
      L"DCOM c SETDATA: ' 42 ' went as the number 42",
      L"DCOM c SETDATA: '0x1F' went as the number 31",
      L"values: 31 1000 007",
  };
  EXPECT_EQ(RunWithCalculator(served, kDcomNumberWordsMacro, L"dcomwords"), expected);
}

// A value that goes otherwise than the macro has it is named in the log: a
// number beyond a double's range, and a cell that holds nothing and goes as
// 0 (only the first such cell).
const char kDcomAlteredValuesMacro[] = R"([MACRO dcomaltered #object]
NEW DCOM c '$#object'
c SETDATA big '1e400' /C
#small := '-1e400'
c SETDATA small #small
NEW TABLE t 2
SET t DEFINE 0 NUM a
SET t DEFINE 1 NUM b
SET t * a 1 b 10
SET t * b 20
SET t * a 3
c SETDATA m t a 2
c SETDATA vb t b
c GETDATA big bv
c GETDATA m mt
WRITELOG 'values: $bv, $mt[1,0] $mt[2,1]'
EXIT 0
)";

TEST_F(LinkItems, DcomNamesValuesThatWentOtherwise) {
  if (!HasSessionBus()) GTEST_SKIP() << "no session bus";
  platform::ServedTestCalculator served;
  ASSERT_TRUE(served.Registered());
  const std::vector<std::wstring> expected = {
      L"DCOM c SETDATA: '1e400' went as inf",
      L"DCOM c SETDATA: '-1e400' went as -inf",
      L"DCOM c SETDATA: row 1, field a holds text or nothing and went as 0",
      L"DCOM c SETDATA: row 2, field b holds text or nothing and went as 0",
      L"values: inf, 0 0",
  };
  EXPECT_EQ(RunWithCalculator(served, kDcomAlteredValuesMacro, L"dcomaltered"), expected);
}

const char kDcomFailureMacro[] = R"([MACRO dcomfail #object]
NEW DCOM c '$#object'
#ev := before
x := c GETDATA emptyaad #ev
WRITELOG 'no rows $x, target $#ev'
c GETDATA missing v
WRITELOG '$RC $EMSG'
c GETDATA flag v
WRITELOG '$RC $EMSG'
c INVOKEMETHOD Scale missing 2
WRITELOG '$RC $EMSG'
EXIT 0
)";

// A failed GETDATA leaves its target alone, and EMSG says what the object
// answered: its error and text, or a value of no type a macro holds.
TEST_F(LinkItems, DcomFailuresSayWhy) {
  if (!HasSessionBus()) GTEST_SKIP() << "no session bus";
  platform::ServedTestCalculator served;
  ASSERT_TRUE(served.Registered());
  qDBusRegisterMetaType<QList<QList<double>>>();
  served.calculator.symbols[QStringLiteral("emptyaad")] = QVariant::fromValue(QList<QList<double>>());
  served.calculator.symbols[QStringLiteral("flag")] = true;
  const std::vector<std::wstring> expected = {
      L"no rows 68, target before",
      L"267 cannot get DCOM variable: the partner answered with an error: org.freedesktop.DBus.Error.InvalidArgs: no",
      L"267 cannot get DCOM variable: the partner answered with no text, number, vector or matrix: 'b'",
      L"263 invoking DCOM method failed: the partner answered with an error: "
      L"org.freedesktop.DBus.Error.InvalidArgs: no",
  };
  EXPECT_EQ(RunWithCalculator(served, kDcomFailureMacro, L"dcomfail"), expected);
}

// A DDE server on a bus connection of its own, by that connection's name.
class DdePartner : public QDBusVirtualObject {
 public:
  // Holds no handle of the connection, so that leaving the bus closes it.
  DdePartner(std::wstring service, QString connection) : m_service(std::move(service)), m_connection(connection) {
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connection);
    m_registered = bus.isConnected() && bus.registerVirtualObject(platform::kDdeObjectPath, this) &&
                   bus.registerService(QString::fromStdString(platform::DdeBusName(m_service)));
  }
  ~DdePartner() override { QDBusConnection::disconnectFromBus(m_connection); }
  bool Registered() const { return m_registered; }
  const std::wstring& Service() const { return m_service; }
  QString introspect(const QString&) const override { return QString(); }

 private:
  std::wstring m_service;
  QString m_connection;
  bool m_registered = false;
};

// A DDE server that fails each transaction in its own way, by the item or
// command it is given: never answers, answers with an error, with the wrong
// type, says no, or leaves the bus.
class FailingDdePartner : public DdePartner {
 public:
  explicit FailingDdePartner(std::wstring service)
      : DdePartner(std::move(service), QStringLiteral("failing-partner")) {}

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const QList<QVariant> args = message.arguments();
    const QString what = args.value(1).toString();
    if (message.member() == QLatin1String("Connect")) {
      connection.send(message.createReply(QVariant::fromValue(1u)));
    } else if (what == QLatin1String("slow") || what == QLatin1String("hang")) {
      m_unanswered.append(message);  // kept, never answered
    } else if (what == QLatin1String("error")) {
      connection.send(message.createErrorReply(QStringLiteral("org.zeq.Test.Busy"), QStringLiteral("busy printing")));
    } else if (what == QLatin1String("wrong")) {
      connection.send(message.createReply(QStringLiteral("not a flag")));
    } else if (what == QLatin1String("die")) {
      QMetaObject::invokeMethod(QCoreApplication::instance(),
                                [] { QDBusConnection::disconnectFromBus(QStringLiteral("failing-partner")); },
                                Qt::QueuedConnection);
    } else if (message.member() == QLatin1String("Request")) {
      connection.send(message.createReply({false, QByteArray()}));
    } else if (message.member() != QLatin1String("Disconnect")) {
      connection.send(message.createReply(false));
    }
    return true;
  }

 private:
  QList<QDBusMessage> m_unanswered;
};

const char kDdeFailureMacro[] = R"([MACRO ddefail #service]
NEW DDECONV d '$#service' T
d REQUEST slow TEXT v 300
WRITELOG '$RC $EMSG'
d REQUEST error TEXT v
WRITELOG '$RC $EMSG'
d REQUEST wrong TEXT v
WRITELOG '$RC $EMSG'
d REQUEST refuse TEXT v
WRITELOG '$RC $EMSG'
d POKE error TEXT x
WRITELOG '$RC $EMSG'
d EXECUTE hang
WRITELOG '$RC $EMSG'
d EXECUTE die
WRITELOG '$RC $EMSG'
EXIT 0
)";

// Every failed transaction keeps its code, and EMSG says which failure it
// was: a time-out, the partner's error and text, an answer of the wrong
// type, a refusal, or a partner that left. Waits the ten seconds an
// EXECUTE is given.
TEST_F(LinkItems, DdeConvFailuresSayWhy) {
  if (!HasSessionBus()) GTEST_SKIP() << "no session bus";
  platform::StartDdeClient();
  FailingDdePartner partner(L"failing" + std::to_wstring(getpid()));
  ASSERT_TRUE(partner.Registered());
  CInterpreterFixture fixture;
  ASSERT_TRUE(fixture.Load(kDdeFailureMacro));
  CShell* shell = fixture.Start();
  shell->PostCommand(L"ddefail " + partner.Service());
  ServeUntilEnded(*shell);
  const std::vector<std::wstring> expected = {
      L"270 DDE request failed: the partner did not answer within 300 ms",
      L"270 DDE request failed: the partner answered with an error: org.zeq.Test.Busy: busy printing",
      L"270 DDE request failed: the partner answered with the wrong type: 's' for 'bay'",
      L"270 DDE request failed: the partner refused",
      L"269 cannot poke data to DDE service item: the partner answered with an error: org.zeq.Test.Busy: busy printing",
      L"273 DDE execute failed: the partner did not answer within 10000 ms",
      L"273 DDE execute failed: the partner left without answering",
  };
  EXPECT_EQ(fixture.Lines(), expected);
}


// A DDE server that answers requests and starts advise loops with the CSV
// or XlTable data its items hold; an advise loop gets its data at once.
class TableDdePartner : public DdePartner {
 public:
  TableDdePartner(std::wstring service, std::map<QString, QByteArray> items)
      : DdePartner(std::move(service), QStringLiteral("table-partner")), m_items(std::move(items)) {}

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const QList<QVariant> args = message.arguments();
    if (message.member() == QLatin1String("Connect")) {
      connection.send(message.createReply(QVariant::fromValue(1u)));
    } else if (message.member() == QLatin1String("Request")) {
      const auto item = m_items.find(args.value(1).toString());
      connection.send(item == m_items.end() ? message.createReply({false, QByteArray()})
                                            : message.createReply({true, item->second}));
    } else if (message.member() == QLatin1String("Advise")) {
      const auto item = m_items.find(args.value(1).toString());
      connection.send(message.createReply(item != m_items.end()));
      if (item == m_items.end()) return true;
      QDBusMessage data = QDBusMessage::createTargetedSignal(
          message.service(), QString::fromLatin1(platform::kDdeObjectPath),
          QString::fromLatin1(platform::kDdeInterface), QStringLiteral("AdviseData"));
      data << args.value(0) << args.value(1) << args.value(2) << true << item->second;
      connection.send(data);
    } else if (message.member() != QLatin1String("Disconnect")) {
      connection.send(message.createReply(true));
    }
    return true;
  }

 private:
  std::map<QString, QByteArray> m_items;
};

QByteArray XlTableOf(std::initializer_list<double> numbers) {
  QByteArray data("\x10\x00\x04\x00\x01\x00\x02\x00\x01\x00", 10);
  const auto bytes = static_cast<uint16_t>(8 * numbers.size());
  data.append(static_cast<char>(bytes & 0xFF)).append(static_cast<char>(bytes >> 8));
  for (double number : numbers) data.append(reinterpret_cast<const char*>(&number), 8);
  return data;
}

const char kDdeTableLossMacro[] = R"([MACRO ddelosses #service]
NEW DDECONV d '$#service' T
NEW TABLE u 2
SET u DEFINE 0 STRING s
SET u DEFINE 1 NAME m
NEW TABLE w 4
SET w DEFINE 0 INTEGER a
SET w DEFINE 1 INTEGER b
SET w DEFINE 2 STRING c
SET w DEFINE 3 STRING e
d REQUEST names CSV u 10000
WRITELOG 'names $RC: u[] <u[0,s]> <u[0,m]> <u[1,m]>'
d REQUEST xlname XLTABLE u 10000
WRITELOG 'xlname $RC: u[] <u[0,s]> <u[0,m]>'
d REQUEST lines CSV w 10000
WRITELOG 'lines $RC: w[] <w[0,e]> <w[1,c]> <w[1,e]> <w[2,a]>'
d ADVISE names CSV u /H
MSG LOOP
WRITELOG 'advise: <u[0,s]> <u[0,m]>'
EXIT 0
)";

// A NAME field takes only item names: the first cell of an exchange it
// refuses is named as LOAD names one, in CSV and XlTable, for REQUEST and
// advise data. CSV rows end at a bare LF too; the first row with fields
// past the table's is named with how many it lost.
TEST_F(LinkItems, DdeTableCellsAndFieldsTheTableRefusesAreNamed) {
  if (!HasSessionBus()) GTEST_SKIP() << "no session bus";
  platform::StartDdeClient();
  // The table record, the text "a", the number 1.5.
  const double fraction = 1.5;
  QByteArray xlname("\x10\x00\x04\x00\x01\x00\x02\x00\x02\x00\x02\x00\x01" "a\x01\x00\x08\x00", 18);
  xlname.append(reinterpret_cast<const char*>(&fraction), 8);
  TableDdePartner partner(
      L"losses" + std::to_wstring(getpid()),
      {{QStringLiteral("names"), QByteArray("\"a\",\"a b\"\r\n\"b\",\"ok\"")},
       {QStringLiteral("xlname"), xlname},
       {QStringLiteral("lines"), QByteArray("\"1\",\"2\",\"a\",\"b\",\"LOST\"\n\"3\",\"4\",\"c\",\"d\"\n5,,,,x,y\n")}});
  ASSERT_TRUE(partner.Registered());
  CInterpreterFixture fixture;
  ASSERT_TRUE(fixture.Load(kDdeTableLossMacro));
  CShell* shell = fixture.Start();
  shell->PostCommand(L"ddelosses " + partner.Service());
  ServeUntilEnded(*shell);
  const std::vector<std::wstring> expected = {
      L"DDE REQUEST of names into table u: row 0, field m: the field does not take 'a b'",
      L"names 0: 2 <a> <> <ok>",
      L"DDE REQUEST of xlname into table u: row 0, field m: the field does not take '1.5'",
      L"xlname 0: 1 <a> <>",
      L"DDE REQUEST of lines into table w: row 0: 1 field past the table's 4 dropped",
      L"lines 0: 3 <b> <c> <d> <5>",
      L"DDE advise data of names into table u: row 0, field m: the field does not take 'a b'",
      L"advise: <a> <>",
  };
  EXPECT_EQ(fixture.Lines(), expected);
}

const char kDdeRefusedRowsMacro[] = R"([MACRO dderows #service]
NEW DDECONV d '$#service' T
NEW TABLE v
d REQUEST rows CSV v 10000
WRITELOG 'CSV $RC: v[] rows <v[0]> <v[511]> <$EMSG>'
NEW TABLE x
d REQUEST blanks XLTABLE x 10000
WRITELOG 'XlTable $RC: x[] rows <$EMSG>'
EXIT 0
)";

// A row the memory cannot hold ends the conversion: the rows before it
// stay, the log names the table and the row, and the request answers 1
// with the same words in EMSG.
TEST_F(LinkItems, DdeTableRowsTheMemoryRefusesEndTheConversion) {
  if (!HasSessionBus()) GTEST_SKIP() << "no session bus";
  platform::StartDdeClient();
  QByteArray rows;
  for (int i = 0; i < 2000; ++i) rows.append("x\n");
  QByteArray blanks("\x10\x00\x04\x00\x01\x00\x01\x00", 8);
  for (int i = 0; i < 3; ++i) blanks.append("\x05\x00\x02\x00\xff\xff", 6);
  TableDdePartner partner(L"rows" + std::to_wstring(getpid()),
                          {{QStringLiteral("rows"), rows}, {QStringLiteral("blanks"), blanks}});
  ASSERT_TRUE(partner.Registered());
  CInterpreterFixture fixture;
  ASSERT_TRUE(fixture.Load(kDdeRefusedRowsMacro));
  // No block above 32 KiB: the 4 KB of rows and their copies pass, the
  // first of a table's chunks of cells doubles up to 512 rows of one cell,
  // and a full chunk of 1024 rows is refused.
  g_nLargestAllocation = std::size_t{32} << 10;
  CShell* shell = fixture.Start();
  shell->PostCommand(L"dderows " + partner.Service());
  ServeUntilEnded(*shell);
  g_nLargestAllocation = SIZE_MAX;
  const std::vector<std::wstring> expected = {
      L"DDE REQUEST of rows into table v: no memory for row 512; the data from it on are dropped",
      L"CSV 1: 512 rows <x> <x> <general memory allocation error: DDE REQUEST of rows into table v: no memory for "
      L"row 512; the data from it on are dropped>",
      L"DDE REQUEST of blanks into table x: no memory for row 512; the data from it on are dropped",
      L"XlTable 1: 512 rows <general memory allocation error: DDE REQUEST of blanks into table x: no memory for row "
      L"512; the data from it on are dropped>",
  };
  EXPECT_EQ(fixture.Lines(), expected);
}

const char kDdeTableMacro[] = R"([MACRO ddetables #service]
NEW DDECONV d '$#service' T
NEW TABLE t 2
SET t DEFINE 0 NUMBER x
SET t DEFINE 1 INTEGER i
d REQUEST matrix CSV t
WRITELOG 'REQUEST $RC: <t[0,x]> <t[0,i]> <t[1,x]> <t[1,i]> <t[2,x]> <t[2,i]>'
d REQUEST clean CSV t
WRITELOG 'clean $RC: <t[0,x]> <t[0,i]> <t[1,x]> <t[1,i]>'
d REQUEST xl XLTABLE t
WRITELOG 'XlTable $RC: <t[0,x]> <t[0,i]>'
d ADVISE matrix CSV t /H
MSG LOOP
WRITELOG 'advise: <t[0,x]> <t[0,i]>'
EXIT 0
)";

// A CSV or XlTable from the partner keeps its numbers ("nan", "inf" and
// "-inf" too); the log names the first cell of an exchange that a field
// does not hold as written, once, for REQUEST and advise data alike.
TEST_F(LinkItems, DdeTableCellsNotStoredAsWrittenAreNamed) {
  if (!HasSessionBus()) GTEST_SKIP() << "no session bus";
  platform::StartDdeClient();
  TableDdePartner partner(L"tables" + std::to_wstring(getpid()),
                          {{QStringLiteral("matrix"), QByteArray("nan,1.7\r\ninf,abc\r\n-inf,99999999999")},
                           {QStringLiteral("clean"), QByteArray("1.5,2\r\n\"-3\",\" 4 \"")},
                           {QStringLiteral("xl"), XlTableOf({0.5, 2.5})}});
  ASSERT_TRUE(partner.Registered());
  CInterpreterFixture fixture;
  ASSERT_TRUE(fixture.Load(kDdeTableMacro));
  CShell* shell = fixture.Start();
  shell->PostCommand(L"ddetables " + partner.Service());
  ServeUntilEnded(*shell);
  const std::vector<std::wstring> expected = {
      L"DDE REQUEST of matrix into table t: row 0, field i: '1.7' stored as 1",
      L"REQUEST 0: <nan> <1> <inf> <0> <-inf> <2147483647>",
      L"clean 0: <1.5> <2> <-3> <4>",
      L"DDE REQUEST of xl into table t: row 0, field i: '2.5' stored as 2",
      L"XlTable 0: <0.5> <2>",
      L"DDE advise data of matrix into table t: row 0, field i: '1.7' stored as 1",
      L"advise: <nan> <1>",
  };
  EXPECT_EQ(fixture.Lines(), expected);
}

}  // namespace
