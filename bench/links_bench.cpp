// External links: IP text frames from an item to a loopback peer (the
// sender's shell taking its SEND message after each one), frames with a
// header from a peer into an item (many short ones, one of many short rows,
// and one larger than the receive limit), RECEIVEs that find a message
// still arriving, the round trip of a DDE REQUEST through the session bus,
// and the DDE table conversions.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "items/dde/dde_table_conversion.h"
#include "items/table/shell_table.h"
#include "items/table/table_row.h"
#include "library/interpreter/interpreter_test_support.h"
#include "platform/dde/dde_client_conversation.h"
#include "platform/dde/dde_server_endpoint.h"
#include "platform/net/loopback_listener_test_support.h"

namespace {

constexpr int kMessages = 100000;

const char kSender[] = R"([MACRO sender #port #n]
NEW TABLE t
SET t * hello
NEW IP i 127.0.0.1 0 127.0.0.1 $#port 1000
NEW VALUE v on 10
#rc := 7
WHILE $#rc != 0
  MSG LOOP
  i SEND t * * *
  #rc := $RC
END
DELETE v
MSG LOOP
#k := 1
WHILE $#k < $#n
  i SEND t * * *
  MSG LOOP
  #k := $(EVAL $#k + 1)
END
EXIT 0
)";

// Accepts one client and reads until it closes.
class SinkPeer {
 public:
  SinkPeer()
      : m_thread([this] {
          const int client = m_listener.Accept();
          char buffer[65536];
          while (client >= 0 && read(client, buffer, sizeof buffer) > 0) {
          }
          if (client >= 0) close(client);
        }) {}
  ~SinkPeer() {
    m_listener.Stop();
    m_thread.join();
  }
  int Port() const { return m_listener.Port(); }

 private:
  platform::LoopbackListener m_listener;
  std::thread m_thread;
};

void IpTextFrames(benchmark::State& state) {
  for (auto _ : state) {
    SinkPeer peer;
    CInterpreterFixture fixture;
    fixture.Load(kSender);
    fixture.Run(L"sender " + std::to_wstring(peer.Port()) + L" " + std::to_wstring(kMessages));
  }
  state.counters["messages_per_second"] =
      benchmark::Counter(static_cast<double>(kMessages) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(IpTextFrames)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// #s becomes 2^#d bytes of "x"; once i is connected to the peer, between
// the lines "go" and "done", either a SEND of #s without W or the copy of
// #s that expanding it in a statement makes.
const char kBigSender[] = R"([MACRO bigsender #port #d #how]
#s := x
FOR #k := 0 TO $#k < $#d STEP #k := EVAL $#k + 1
  #s := '$#s$#s'
END
NEW IP i 127.0.0.1 0 127.0.0.1 $#port 10000
NEW VALUE v on 10
#rc := 7
WHILE $#rc != 0
  MSG LOOP
  i SEND first * * *
  #rc := $RC
END
DELETE v
WRITELOG go
IF '$#how' == 'send' THEN
  i SEND '$#s' * * *
ELSE
  #t := '$#s'
END
WRITELOG 'done $RC'
EXIT 0
)";

// A SEND without W of a 64 MiB variable against the copy of it that
// expanding it makes: the SEND should cost the same order.
void IpBigVariableSend(benchmark::State& state) {
  const bool send = state.range(0) != 0;
  for (auto _ : state) {
    SinkPeer peer;
    CInterpreterFixture fixture;
    fixture.Load(kBigSender);
    std::chrono::steady_clock::time_point start, end;
    std::thread clock([&] {
      fixture.WaitForLines(1);
      start = std::chrono::steady_clock::now();
      fixture.WaitForLines(2);
      end = std::chrono::steady_clock::now();
    });
    const auto lines = fixture.Run(L"bigsender " + std::to_wstring(peer.Port()) + L" 26 " + (send ? L"send" : L"copy"));
    clock.join();
    if (lines != std::vector<std::wstring>{L"go", L"done 0"}) state.SkipWithError("the statement failed");
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.SetLabel(send ? "SEND without W" : "#t := '$#s'");
}
BENCHMARK(IpBigVariableSend)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// Receives header frames into r until #n rows came; each RECEIVE reads all
// that has come whole.
const char kReceiver[] = R"([MACRO receiver #port #n]
NEW IP i 127.0.0.1 0 127.0.0.1 $#port 1000
NEW TABLE r
#k := 0
WHILE $#k < $#n
  MSG LOOP
  IF '$(WORD 2 $#MSG)' == 'RECEIVE' THEN
    i RECEIVE r * * * /H /A
    #k := EVAL $#k + r[]
  END
END
WRITELOG 'rows $#k'
EXIT 0
)";

// Waits until i's RECEIVE messages have counted `until` bytes in #total.
#define ZEQ_AWAIT_RECEIVED(until)                  \
  "WHILE $#total < " until "\n"                    \
  "  MSG LOOP\n"                                   \
  "  IF '$(WORD 2 $#MSG)' == 'RECEIVE' THEN\n"     \
  "    #total := EVAL $#total + $(WORD 3 $#MSG)\n" \
  "  END\n"                                        \
  "END\n"

// One message that has all come, read by one RECEIVE.
const char kRowsReceiver[] = R"([MACRO rowsreceiver #port #length]
NEW IP i 127.0.0.1 0 127.0.0.1 $#port 1000
NEW TABLE r
#total := 0
)" ZEQ_AWAIT_RECEIVED("$#length") R"(i RECEIVE r * * * /H
WRITELOG 'rows $RC r[]'
EXIT 0
)";

// One message longer than the receive limit: a first RECEIVE once the limit
// is reached raises it to the message's length, a second reads it whole.
const char kLongReceiver[] = R"([MACRO longreceiver #port #length]
NEW IP i 127.0.0.1 0 127.0.0.1 $#port 1000
NEW TABLE r
#total := 0
#until := 67108864
GOSUBX arrived
i RECEIVE r * * * /H
#until := $#length
GOSUBX arrived
i RECEIVE r * * * /H
WRITELOG 'whole: $RC'
EXIT 0
arrived:
WHILE $#total < $#until
  MSG LOOP
  IF '$(WORD 2 $#MSG)' == 'RECEIVE' THEN
    #total := EVAL $#total + $(WORD 3 $#MSG)
  END
END
EXIT
)";

// A text frame with a header for the default delimiters.
std::string HeaderFrame(const std::string& body) {
  const uint32_t header = 15, length = static_cast<uint32_t>(header + body.size() + 1);
  std::string frame;
  for (const uint32_t value : {header, length})
    for (int shift = 0; shift < 32; shift += 8) frame += static_cast<char>((value >> shift) & 0xFF);
  frame += std::string("\0\0\0\1\n\1\0", 7);
  return frame + body + '\0';
}

// Accepts one client, writes the bytes and waits until it closes.
class SourcePeer {
 public:
  explicit SourcePeer(std::string bytes)
      : m_bytes(std::move(bytes)), m_thread([this] {
          const int client = m_listener.Accept();
          if (client < 0) return;
          for (size_t at = 0; at < m_bytes.size();) {
            const ssize_t n = send(client, m_bytes.data() + at, m_bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0) break;
            at += static_cast<size_t>(n);
          }
          char buffer[256];
          while (read(client, buffer, sizeof buffer) > 0) {
          }
          close(client);
        }) {}
  ~SourcePeer() {
    m_listener.Stop();
    m_thread.join();
  }
  int Port() const { return m_listener.Port(); }

 private:
  std::string m_bytes;
  platform::LoopbackListener m_listener;
  std::thread m_thread;
};

void IpFramesReceived(benchmark::State& state) {
  std::string frames;
  for (int i = 0; i < kMessages; ++i) frames += HeaderFrame("hello\n");
  for (auto _ : state) {
    SourcePeer peer(frames);
    CInterpreterFixture fixture;
    fixture.Load(kReceiver);
    const auto lines = fixture.Run(L"receiver " + std::to_wstring(peer.Port()) + L" " + std::to_wstring(kMessages));
    if (lines != std::vector<std::wstring>{L"rows " + std::to_wstring(kMessages)}) state.SkipWithError("rows lost");
  }
  state.counters["messages_per_second"] =
      benchmark::Counter(static_cast<double>(kMessages) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(IpFramesReceived)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// One message of two million rows of three characters: the time is mostly
// the rows' way into the table.
void IpShortRowsReceived(benchmark::State& state) {
  constexpr int kRows = 2000000;
  std::string body;
  body.reserve(size_t{4} * kRows);
  for (int i = 0; i < kRows; ++i) body += "row\n";
  const std::string frame = HeaderFrame(body);
  for (auto _ : state) {
    SourcePeer peer(frame);
    CInterpreterFixture fixture;
    fixture.Load(kRowsReceiver);
    const auto lines =
        fixture.Run(L"rowsreceiver " + std::to_wstring(peer.Port()) + L" " + std::to_wstring(frame.size()));
    if (lines != std::vector<std::wstring>{L"rows 0 " + std::to_wstring(kRows)}) state.SkipWithError("rows lost");
  }
  state.counters["rows_per_second"] = benchmark::Counter(
      static_cast<double>(kRows) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(IpShortRowsReceived)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// One value, then zero bytes: the text ends early, so the time is the
// message's way in, not its rows.
void IpLongFrameReceived(benchmark::State& state) {
  const std::string frame = HeaderFrame("1\n" + std::string(size_t{128} << 20, '\0'));
  for (auto _ : state) {
    SourcePeer peer(frame);
    CInterpreterFixture fixture;
    fixture.Load(kLongReceiver);
    const auto lines =
        fixture.Run(L"longreceiver " + std::to_wstring(peer.Port()) + L" " + std::to_wstring(frame.size()));
    if (lines != std::vector<std::wstring>{L"whole: 0"}) state.SkipWithError("the message was not read");
  }
  state.counters["MiB_per_second"] = benchmark::Counter(
      static_cast<double>(frame.size()) / (1 << 20) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(IpLongFrameReceived)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A table of 100,000 rows in INTEGER, NUMBER and STRING fields, every
// tenth number empty, written as XlTable and CSV and read into another.
void DdeTableConversions(benchmark::State& state) {
  constexpr int32_t kRows = 100000;
  auto make = [] {
    auto table = std::make_unique<CShellTable>(nullptr, 3, CShellTable::kExtended, 0, 0);
    table->DefineField(false, nullptr, 0, kFieldInt, L"n", 0, 0);
    table->DefineField(false, nullptr, 1, kFieldNum, L"x", 0, 0);
    table->DefineField(false, nullptr, 2, kFieldString, L"s", 0, 0);
    return table;
  };
  auto table = make(), back = make();
  int32_t first = 0;
  // A bench table takes what it is given.
  (void)table->AppendRows(first, kRows);
  for (int32_t row = 0; row < kRows; ++row) {
    table->SetCellNumber(row, 0, row, nullptr);
    if (row % 10 != 0) table->SetCellNumber(row, 1, row * 0.25, nullptr);
    // A bench table takes what it is given.
    (void)table->SetCellText(row, 2, L"cell " + std::to_wstring(row), nullptr);
  }
  std::string xl, csv;
  SDdeWriteLoss written;
  SDdeReadLoss read;
  for (auto _ : state) {
    TableToXlTable(*table, nullptr, xl, written);
    XlTableToTable(*back, nullptr, xl, read);
    TableToCsv(*table, nullptr, csv, written);
    CsvToTable(*back, nullptr, csv, read);
  }
  if (back->GetRowCount() != kRows) state.SkipWithError("the rows did not come back");
}
BENCHMARK(DdeTableConversions)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Once #part bytes of a message have come on i and c's peer has said go,
// 20 RECEIVEs that find it incomplete.
const char kPendingReceiver[] = R"([MACRO pendingreceiver #port #control #part]
NEW IP c 127.0.0.1 0 127.0.0.1 $#control 1000
NEW IP i 127.0.0.1 0 127.0.0.1 $#port 1000
NEW TABLE r
#total := 0
)" ZEQ_AWAIT_RECEIVED("$#part") R"(WRITELOG arrived
WHILE '$(WORD 1 $#MSG) $(WORD 2 $#MSG)' != 'c RECEIVE'
  MSG LOOP
END
FOR #k := 0 TO $#k < 20 STEP #k := EVAL $#k + 1
  x := i RECEIVE r * * * /H
END
WRITELOG 'asked: $x'
EXIT 0
)";

// The time from the go to the 20 RECEIVEs' end (the go's way in is the
// same in both cases), with the first range(0) KiB of a message 1 KiB
// longer pending (below the limit, so that no room is made for it): asking
// again while a message arrives should cost little more for 60 MiB
// pending than for 1 KiB.
void IpReceivesWhileArriving(benchmark::State& state) {
  const size_t part = static_cast<size_t>(state.range(0)) << 10;
  const std::string frame = HeaderFrame(std::string(part + 1024, 'x'));
  for (auto _ : state) {
    SourcePeer peer(frame.substr(0, part));
    CInterpreterFixture fixture;
    fixture.Load(kPendingReceiver);
    std::chrono::steady_clock::time_point asking, asked;
    platform::LoopbackListener control;
    std::thread clock([&] {
      const int client = control.Accept();
      if (client < 0) return;
      fixture.WaitForLines(1);
      asking = std::chrono::steady_clock::now();
      [[maybe_unused]] const ssize_t n = send(client, "go", 3, MSG_NOSIGNAL);
      fixture.WaitForLines(2);
      asked = std::chrono::steady_clock::now();
      close(client);
    });
    const auto lines = fixture.Run(L"pendingreceiver " + std::to_wstring(peer.Port()) + L" " +
                                   std::to_wstring(control.Port()) + L" " + std::to_wstring(part));
    control.Stop();
    clock.join();
    if (lines != std::vector<std::wstring>{L"arrived", L"asked: 7"}) state.SkipWithError("not incomplete");
    state.SetIterationTime(std::chrono::duration<double>(asked - asking).count());
  }
}
BENCHMARK(IpReceivesWhileArriving)->Arg(1)->Arg(60 << 10)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

class AnsweringServer : public platform::DdeServerHandler {
 public:
  bool HasTopic(const std::wstring&) override { return true; }
  void OnConnect(uint32_t, const std::wstring&) override {}
  void OnDisconnect(uint32_t) override {}
  bool OnExecute(const std::wstring&, const std::wstring&) override { return true; }
  bool OnPoke(const std::wstring&, const std::wstring&, const std::wstring&, const std::string&) override {
    return true;
  }
  bool OnRequest(uint32_t, const std::wstring&, const std::wstring&, const std::wstring&, std::string& data) override {
    data = "value";
    return true;
  }
  bool CanAdvise(const std::wstring&, const std::wstring&, const std::wstring&) override { return true; }
};

// The client speaks on its own bus connection, so every request crosses the
// bus daemon to the server's connection and is answered in this (the GUI)
// thread, as a request from another program would be.
void DdeRequestRoundTrip(benchmark::State& state) {
  platform::StartDdeClient();
  AnsweringServer handler;
  platform::DdeServerEndpoint endpoint;
  std::wstring error;
  if (!endpoint.Start(L"zeqbench" + std::to_wstring(getpid()), &handler, error)) {
    state.SkipWithError("the bench service name is taken");
    return;
  }
  constexpr int kRequests = 2000;
  for (auto _ : state) {
    std::atomic<bool> done{false};
    std::thread client([&] {
      platform::DdeClientConversation conversation(nullptr);
      std::wstring status;
      std::string data;
      if (conversation.Connect(L"zeqbench" + std::to_wstring(getpid()), L"T", status))
        for (int i = 0; i < kRequests; ++i) conversation.Request(L"x", L"TEXT", 1000, data);
      done = true;
      QMetaObject::invokeMethod(QCoreApplication::instance(), [] {});
    });
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    client.join();
  }
  state.counters["ms_per_request"] = benchmark::Counter(
      static_cast<double>(kRequests) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Counts the updates a conversation hears.
class UpdateCounter : public platform::DdeClientListener {
 public:
  void OnAdviseData(const std::wstring&, const std::wstring&, bool, const std::string&) override { ++updates; }
  void OnDisconnected() override {}
  std::atomic<int> updates{0};
};

// DDE advise updates to a client's two hot loops on one item: the server
// posts them in this (the GUI) thread; each crosses the bus daemon to the
// client's connection and is routed to its conversation here.
void DdeAdviseUpdates(benchmark::State& state) {
  platform::StartDdeClient();
  AnsweringServer handler;
  platform::DdeServerEndpoint endpoint;
  std::wstring error;
  const std::wstring service = L"zeqbenchadvise" + std::to_wstring(getpid());
  if (!endpoint.Start(service, &handler, error)) {
    state.SkipWithError("the bench service name is taken");
    return;
  }
  UpdateCounter counter;
  platform::DdeClientConversation conversation(&counter);
  std::atomic<bool> done{false};
  bool ready = false;
  std::thread client([&] {
    std::wstring status;
    ready = conversation.Connect(service, L"T", status) && conversation.Advise(L"x", L"TEXT", true) &&
            conversation.Advise(L"x", L"TEXT", true);
    done = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] {});
  });
  while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  client.join();
  if (!ready) {
    state.SkipWithError("the advise loops did not start");
    return;
  }
  constexpr int kUpdates = 2000;
  for (auto _ : state) {
    counter.updates = 0;
    for (int i = 0; i < kUpdates; ++i) endpoint.PostAdvise(L"T", L"x");
    while (counter.updates < kUpdates) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  }
  state.counters["ms_per_update"] = benchmark::Counter(
      static_cast<double>(kUpdates) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  BuildCommandTable();
  benchmark::Initialize(&argc, argv);
  // Without a session bus the D-Bus case is left out, not reported as a failure.
  if (QDBusConnection::sessionBus().isConnected()) {
    benchmark::RegisterBenchmark("DdeRequestRoundTrip", DdeRequestRoundTrip)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseRealTime();
    benchmark::RegisterBenchmark("DdeAdviseUpdates", DdeAdviseUpdates)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseRealTime();
  } else {
    std::fprintf(stderr, "the DDE cases skipped: no session bus (run under dbus-run-session)\n");
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
