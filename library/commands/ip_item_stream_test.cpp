// An IP item in a stream at an instrument's rate: the peer sends a message
// every 20 ms (now and then two at once), the macro answers each with a
// small SEND, and every answer reaches the peer before it sends on.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "library/commands/ip_item_peer_test_support.h"
#include "library/interpreter/interpreter_test_support.h"

namespace ip_item_stream_test {

using namespace ip_item_peers;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Answers each message with its first row, logging each answer once its
// SEND has handed it over; ends after #n answers or at the peer's close.
const char kAnswerMacro[] = "[MACRO answer #port #n]\n" ZEQ_CONNECT_AND_SEND_FIRST("1000") R"(NEW TABLE r
#k := 0
WHILE $#k < $#n
  MSG LOOP
  IF '$(WORD 1 $#MSG) $(WORD 2 $#MSG)' == 'i RECEIVE' THEN
    x := i RECEIVE r * * * /H
    WHILE $x == 0
      i SEND 'r[0]' * * *
      WRITELOG 'answered r[0] $RC'
      #k := EVAL $#k + 1
      x := i RECEIVE r * * * /H
    END
  END
  IF '$(WORD 2 $#MSG) $(WORD 3 $#MSG)' == 'ERROR connection' THEN
    #k := $#n
  END
END
EXIT 0
)";

constexpr int kMessages = 100;
constexpr milliseconds kRate{20};
// How long an answer the macro has handed over may take to reach the peer:
// on the loopback it is there when the SEND returns; the system's delayed
// acknowledgement, which frees an answer held back, takes 40 ms at least.
constexpr milliseconds kDelivery{10};

// Message k: its number and 29 rows of readings.
std::string Message(int k) {
  std::string body = std::to_string(k) + "\n";
  for (int row = 0; row < 29; ++row) body += "0.125 3.5 -17.25\n";
  return TextMessage(body);
}

std::string Answer(int k) { return std::to_string(k) + std::string("\n\0", 2); }

// Reads what has come within `wait`, or until `expected` is all there.
void ReadFor(int fd, std::string& received, const std::string& expected, milliseconds wait) {
  const Clock::time_point deadline = Clock::now() + wait;
  char buffer[4096];
  while (received.size() < expected.size()) {
    const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now());
    pollfd readable{fd, POLLIN, 0};
    if (poll(&readable, 1, static_cast<int>(std::max<milliseconds::rep>(left.count(), 0))) <= 0) return;
    const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n <= 0) return;
    received.append(buffer, static_cast<size_t>(n));
  }
}

// One run of the stream: the messages whose answers had not come when the
// peer sent on (by the time the macro had answered them and the rate said),
// or "broken" where the stream broke off.
std::vector<std::string> RunStream() {
  std::vector<std::string> late;
  CInterpreterFixture fixture;
  const auto answered = [&fixture](int count) {
    // The macro's log: one line per answer handed over.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
    while (fixture.Lines().size() < static_cast<size_t>(count))
      if (Clock::now() >= deadline) return false;
      else std::this_thread::sleep_for(milliseconds(1));
    return true;
  };
  Peer peer([&](int client) {
    std::string received, expected = "first" + std::string("\n\0", 2);
    ReadFor(client, received, expected, std::chrono::seconds(20));
    for (int k = 0; k < kMessages; ++k) {
      const Clock::time_point sent = Clock::now();
      // Now and then two come at once, as from an instrument that jitters.
      const int last = k % 10 == 5 && k + 1 < kMessages ? k + 1 : k;
      std::string bytes;
      for (int m = k; m <= last; ++m) {
        bytes += Message(m);
        expected += Answer(m);
      }
      WriteAll(client, bytes);
      k = last;
      if (!answered(k + 1)) {
        late.push_back("broken");
        break;
      }
      std::this_thread::sleep_until(sent + kRate);
      ReadFor(client, received, expected, kDelivery);
      if (received != expected) late.push_back(std::to_string(k));
    }
    ReadToEnd(client);
  });
  if (!fixture.Load(kAnswerMacro)) return {"the macro did not load"};
  const std::vector<std::wstring> lines = fixture.Run(L"answer " + peer.Port() + L" " + std::to_wstring(kMessages));
  peer.Join();
  if (lines.size() != static_cast<size_t>(kMessages) || lines.back() != L"answered " + std::to_wstring(kMessages - 1) + L" 0")
    late.push_back("the macro logged " + std::to_string(lines.size()) + " lines");
  return late;
}

// Nagle's algorithm would hold a small answer back while the one before
// is unacknowledged, until the peer's next message acknowledges it: from
// then on each answer comes a message late.
TEST(IpItemStream, EachSmallAnswerReachesThePeerBeforeItsNextMessage) {
  for (int run = 0; run < 3; ++run) {
    const std::vector<std::string> late = RunStream();
    std::string named;
    for (const std::string& k : late) named += " " + k;
    EXPECT_TRUE(late.empty()) << "run " << run << ", answers late to messages" << named;
  }
}

}  // namespace ip_item_stream_test
