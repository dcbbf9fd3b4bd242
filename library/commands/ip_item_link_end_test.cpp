// IP items past the end of a connection: a close while the peer talks, a
// message the end of its connection cuts, a reconnect after RESET, what a
// close at its deadline names; and the message at the front read while
// memory cannot join what came behind it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cwchar>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "library/commands/ip_item_peer_test_support.h"
#include "library/interpreter/interpreter_test_support.h"
#include "platform/memory/allocation_count.h"
#include "platform/net/tcp_socket.h"
#include "shell/core/shell_env.h"

namespace ip_item_link_end_test {

using namespace ip_item_peers;

// 40 SENDs without W of 64 KiB each, then RESET or the macro's plain end.
const char kTalkingPeerMacro[] = "[MACRO talking #port #then]\n" ZEQ_CONNECT_AND_SEND_FIRST("0") ZEQ_DOUBLED_TEXT(16) R"(#failed := 0
FOR #i := 0 TO $#i < 40 STEP #i := EVAL $#i + 1
  i SEND '$#s' * * *
  IF $RC != 0 THEN
    #failed := EVAL $#failed + 1
  END
END
WRITELOG 'failed: $#failed'
IF '$#then' == 'reset' THEN
  i RESET
  WRITELOG 'reset: $RC i[!EMSG]'
END
EXIT 0
)";

// The peer sends all the time and reads nothing for 2.5 s: what it sends
// while the item closes must not make the system throw away what the SENDs
// handed over.
TEST(IpItemLinkEnd, SendsGoWholeWhenTheItemClosesWhileThePeerTalks) {
  std::string expected = std::string("first\n\0", 7);
  for (int i = 0; i < 40; ++i) expected += std::string(size_t{1} << 16, 'x') + std::string("\n\0", 2);
  const std::pair<const wchar_t*, std::vector<std::wstring>> cases[] = {
      {L"reset", {L"failed: 0", L"reset: 0 "}},
      {L"end", {L"failed: 0"}},
  };
  for (const auto& [then, said] : cases) {
    CInterpreterFixture fixture;
    std::string received;
    Peer peer([&](int client) {
      std::thread talker([client] {
        const std::string chunk(1000, 't');
        while (send(client, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0) {
        }
      });
      std::this_thread::sleep_for(std::chrono::milliseconds(2500));
      received = ReadToEnd(client);
      shutdown(client, SHUT_RDWR);
      talker.join();
    });
    ASSERT_TRUE(fixture.Load(kTalkingPeerMacro));
    EXPECT_EQ(fixture.Run(L"talking " + peer.Port() + L" " + then), said);
    peer.Join();
    EXPECT_EQ(received.size(), expected.size()) << then;
    EXPECT_TRUE(received == expected) << then;
    EXPECT_TRUE(fixture.Env().End().empty()) << then;
  }
}

// 8 MiB queued by a SEND without W, then a SEND with W of as much, which
// the peer's reset cuts.
const char kCutWaitMacro[] = "[MACRO cutwait #port]\n" ZEQ_CONNECT_AND_SEND_FIRST("10000") ZEQ_DOUBLED_TEXT(23) R"(i SEND '$#s' * * *
WRITELOG 'queued: $RC'
x := i SEND '$#s' * * * /W
WRITELOG 'cut: $x i[!EMSG]'
EXIT 0
)";

// The line counts what the peer acknowledged, which it holds unread.
TEST(IpItemLinkEnd, ASendWithWThePeersResetCutsSaysWhatWentAndWhatEarlierSendsLost) {
  CInterpreterFixture fixture;
  int held = 0;
  Peer peer([&](int client) {
    fixture.WaitForLines(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ioctl(client, FIONREAD, &held);
    const linger reset{1, 0};
    setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  });
  ASSERT_TRUE(fixture.Load(kCutWaitMacro));
  const std::vector<std::wstring> lines = fixture.Run(L"cutwait " + peer.Port());
  EXPECT_EQ(lines[0], L"queued: 0");
  // Where busy cores let the SEND with W begin only after the reset, it
  // takes the end as the events would, sends nothing, and answers 7 with
  // the count of what the queued message left.
  if (lines.size() == 2) {
    unsigned long long left = 0;
    EXPECT_EQ(std::swscanf(lines[1].c_str(), L"cut: 7 %llu bytes not sent to 127.0.0.1 port", &left), 1) << lines[1];
    EXPECT_LE(left, (size_t{1} << 23) + 2);
    return;
  }
  ASSERT_EQ(lines.size(), 3u);
  const std::wstring message = std::to_wstring((size_t{1} << 23) + 2);
  unsigned long long ofIt = 0, earlier = 0;
  ASSERT_EQ(std::swscanf(lines[1].c_str(),
                         (L"i: the link broke during the SEND with W; the peer acknowledged %llu of its " + message +
                          L" bytes, and %llu bytes of earlier SENDs did not go")
                             .c_str(),
                         &ofIt, &earlier),
            2)
      << lines[1];
  EXPECT_TRUE(lines[2] == L"cut: 7 Connection reset by peer" || lines[2] == L"cut: 7 Broken pipe") << lines[2];
  // "first" and the queued message went before it.
  const unsigned long long before = 7 + (size_t{1} << 23) + 2;
  ASSERT_LE(earlier, before);
  const unsigned long long acknowledged = before - earlier + ofIt;
  EXPECT_TRUE(ofIt == 0 || earlier == 0);
  // The last bytes held may not have been acknowledged yet.
  EXPECT_LE(acknowledged, static_cast<unsigned long long>(held));
  EXPECT_GE(acknowledged + (256u << 10), static_cast<unsigned long long>(held));
}

// The peer's first connection ends within a message; the item connects
// again and the second brings two whole messages. RECEIVE runs once all of
// them came: with /H the cut message is refused (and freed with /C), without
// it its text comes back alone; then the second connection's messages.
const char kCutMessageMacro[] = R"([MACRO cutmessage #port #h #next]
NEW IP i 127.0.0.1 0 127.0.0.1 $#port 1000
NEW TABLE r
WHILE '$#MSG' != 'IP i ERROR connection closed by the peer'
  MSG LOOP
END
i CONNECT
WRITELOG 'connect: $RC'
#total := 0
WHILE $#total < $#next
  MSG LOOP
  IF '$(WORD 1 $#MSG) $(WORD 2 $#MSG)' == 'i RECEIVE' THEN
    #total := EVAL $#total + $(WORD 3 $#MSG)
  END
END
IF '$#h' == 'H' THEN
  x := i RECEIVE r * * * /H
ELSE
  x := i RECEIVE r * * *
END
WRITELOG 'first: $x r[] <r[0]> i[!EMSG]'
IF $x != 0 THEN
  i RECEIVE /C
  WRITELOG 'freed: i[!NBYTES] of the next'
END
IF '$#h' == 'H' THEN
  x := i RECEIVE r * * * /H /A
ELSE
  x := i RECEIVE r * * * /A
END
WRITELOG 'next: $x r[] <r[0]> <r[1]>'
EXIT 0
)";

TEST(IpItemLinkEnd, NoMessageIsMadeOfTwoConnectionsBytes) {
  const std::string framed = TextMessage(std::string(2000, 'm') + "\n");
  const std::string next = TextMessage("n1\n") + TextMessage("n2\n");
  const std::wstring nextSize = std::to_wstring(next.size());
  const struct {
    const wchar_t* h;
    std::string cut;  // what the first connection sends
    std::string next;
    std::vector<std::wstring> said;
  } cases[] = {
      {L"H", framed.substr(0, 1012), next,
       {L"connect: 0",
        L"IP i RECEIVE: the end of its connection cut a message of " + std::to_wstring(framed.size()) +
            L" bytes after 1012 bytes; they stay received",
        L"first: 7 0 <> Receive: message cut by the end of its connection", L"freed: " + nextSize + L" of the next",
        L"next: 0 2 <n1> <n2>"}},
      {L"H", framed.substr(0, 9), next,
       {L"connect: 0", L"IP i RECEIVE: the end of its connection cut a message after 9 bytes; they stay received",
        L"first: 7 0 <> Receive: message cut by the end of its connection", L"freed: " + nextSize + L" of the next",
        L"next: 0 2 <n1> <n2>"}},
      {L"-", "abc", std::string("n1\n\0n2\n\0", 8),
       {L"connect: 0", L"first: 0 1 <abc> connection closed by the peer", L"next: 0 2 <n1> <n2>"}},
  };
  for (const auto& c : cases) {
    SerialPeer peer(2, [&](int client, int n) {
      WriteAll(client, n == 0 ? c.cut : c.next);
      if (n == 1) ReadToEnd(client);
    });
    CInterpreterFixture fixture;
    ASSERT_TRUE(fixture.Load(kCutMessageMacro));
    EXPECT_EQ(fixture.Run(L"cutmessage " + peer.Port() + L" " + c.h + L" " + std::to_wstring(c.next.size())),
              c.said)
        << c.cut.size();
  }
}

// A header that agrees with nothing loses the framing of its connection;
// more of its bytes come after the /C that says so. RESET frees them, and
// the next connection's message is read.
const char kLostFramingMacro[] = R"([MACRO lostframing #port #more]
NEW IP i 127.0.0.1 0 127.0.0.1 $#port 1000
NEW TABLE r
WHILE '$(WORD 1 $#MSG) $(WORD 2 $#MSG)' != 'i RECEIVE'
  MSG LOOP
END
x := i RECEIVE r * * * /H
WRITELOG 'refused: $x'
i RECEIVE /C
#total := 0
WHILE $#total < $#more
  MSG LOOP
  IF '$(WORD 1 $#MSG) $(WORD 2 $#MSG)' == 'i RECEIVE' THEN
    #total := EVAL $#total + $(WORD 3 $#MSG)
  END
END
i RESET
WRITELOG 'reset: $RC'
i CONNECT 127.0.0.1 0 127.0.0.1 $#port
#total := 0
WHILE $#total == 0
  MSG LOOP
  IF '$(WORD 1 $#MSG) $(WORD 2 $#MSG)' == 'i RECEIVE' THEN
    #total := $(WORD 3 $#MSG)
  END
END
i RECEIVE r * * * /H
WRITELOG 'next: $RC r[] <r[0]>'
EXIT 0
)";

TEST(IpItemLinkEnd, ResetFreesWhatAConnectionWhoseFramingWasLostLeft) {
  const std::string garbage(20, '\xFF'), more = TextMessage("old\n");
  CInterpreterFixture fixture;
  SerialPeer peer(2, [&](int client, int n) {
    if (n == 0) {
      WriteAll(client, garbage);
      fixture.WaitForLines(2);
    }
    WriteAll(client, n == 0 ? more : TextMessage("ok\n"));
    ReadToEnd(client);
  });
  ASSERT_TRUE(fixture.Load(kLostFramingMacro));
  const std::vector<std::wstring> expected = {
      L"refused: 7",
      L"IP i RECEIVE /C: freed 20 bytes, the block that a wrong header begins, which tells no length to trust; whole "
      L"messages with a header the item accepts among them: 0, and the framing of every later message is lost until "
      L"RESET",
      L"IP i RESET: freed " + std::to_wstring(more.size()) + L" bytes that the connection whose framing was lost left",
      L"reset: 0", L"next: 0 1 <ok>"};
  EXPECT_EQ(fixture.Run(L"lostframing " + peer.Port() + L" " + std::to_wstring(more.size())), expected);
}

// RESET, then CONNECT without words: the item binds the port it was asked
// for (any), not the one its last connection had, which the system holds
// for a while; its local port is then the new connection's.
const char kReconnectMacro[] = "[MACRO reconnect #port]\n" ZEQ_CONNECT_AND_SEND_FIRST("1000") R"(#old := i[!LPORT]
i RESET
WRITELOG 'reset: $RC'
i CONNECT
#rc := $RC
WRITELOG 'connect: $#rc i[!EMSG]'
IF $#rc != 0 THEN
  EXIT 0
END
WHILE '$(WORD 1 $#MSG) $(WORD 2 $#MSG)' != 'i RECEIVE'
  MSG LOOP
END
NEW TABLE r
i RECEIVE r * * *
WRITELOG 'received: $RC <r[0]>, a new bound port: $(EVAL i[!LPORT] != $#old) $(EVAL i[!LPORT] > 0)'
EXIT 0
)";

TEST(IpItemLinkEnd, ConnectAfterResetConnects) {
  SerialPeer peer(2, [](int client, int n) {
    if (n == 1) WriteAll(client, std::string("ok\n\0", 4));
    ReadToEnd(client);
  });
  CInterpreterFixture fixture;
  ASSERT_TRUE(fixture.Load(kReconnectMacro));
  const std::vector<std::wstring> expected = {L"reset: 0", L"connect: 0 ", L"received: 0 <ok>, a new bound port: 1 1"};
  EXPECT_EQ(fixture.Run(L"reconnect " + peer.Port()), expected);
}

// A SEND with W turns the notifications off; the peer reads it, sends a
// message, which waits in the item's socket, ends the link (a reset or a
// plain close) and then says "go" on the control link c. The CONNECT or
// SEND right after takes the end as the item's events would: the message
// is read first, the end is the item's ERROR, and the statement answers 7
// with its words; RESET then CONNECT connects, and the message is read.
const char kDeafEndMacro[] = R"([MACRO deafend #port #control #op]
NEW IP c 127.0.0.1 0 127.0.0.1 $#control 1000
)" ZEQ_CONNECT_AND_SEND_FIRST("1000") R"(i SEND waited * * * /W
WRITELOG 'sent: $RC'
WHILE '$(WORD 1 $#MSG) $(WORD 2 $#MSG)' != 'c RECEIVE'
  MSG LOOP
END
IF '$#op' == 'connect' THEN
  x := i CONNECT
ELSE
  x := i SEND lost * * *
END
WRITELOG '$#op: $x i[!EMSG], ready i[!READY]'
i RESET
x := i CONNECT
WRITELOG 'reset, connect: $x'
NEW TABLE r
x := i RECEIVE r * * *
WRITELOG 'received: $x <r[0]>'
EXIT 0
)";

TEST(IpItemLinkEnd, AStatementAfterAnEndTheItemHasNotTakenTakesItAndFails) {
  const char kSent[] = "first\n\0waited\n";
  const std::string sent(kSent, sizeof kSent);
  const struct {
    bool reset;
    const wchar_t* op;
    const wchar_t* answer;
  } cases[] = {
      {true, L"connect", L"connect: 7 Connection reset by peer, ready 0"},
      {false, L"connect", L"connect: 7 connection closed by the peer, ready 0"},
      {true, L"send", L"send: 7 Connection reset by peer, ready 0"},
      {false, L"send", L"send: 7 connection closed by the peer, ready 0"},
  };
  for (const auto& c : cases) {
    std::promise<void> ended;
    std::string second;
    {  // the peers end before `second` is read
      SerialPeer peer(2, [&](int client, int n) {
        if (n == 1) return static_cast<void>(second = ReadToEnd(client));
        std::string received;
        char buffer[64];
        for (ssize_t got; received.size() < sent.size() && (got = read(client, buffer, sizeof buffer)) > 0;)
          received.append(buffer, static_cast<size_t>(got));
        WriteAll(client, std::string("before\n\0", 8));
        // The link's last descriptor closes, without lingering for a reset.
        if (c.reset) {
          const linger now{1, 0};
          setsockopt(client, SOL_SOCKET, SO_LINGER, &now, sizeof now);
        }
        const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
        dup2(nothing, client);
        close(nothing);
        // The end reaches the item's socket at once on the loopback.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ended.set_value();
      });
      Peer control([&](int client) {
        ended.get_future().wait();
        WriteAll(client, std::string("go\0", 3));
        ReadToEnd(client);
      });
      CInterpreterFixture fixture;
      ASSERT_TRUE(fixture.Load(kDeafEndMacro));
      const std::vector<std::wstring> expected = {L"sent: 0", c.answer, L"reset, connect: 0", L"received: 0 <before>"};
      EXPECT_EQ(fixture.Run(L"deafend " + peer.Port() + L" " + control.Port() + L" " + c.op), expected) << c.answer;
    }
    // Nothing was sent on the dead link; the new one carries nothing.
    EXPECT_EQ(second, "") << c.answer;
  }
}

// A RECEIVE that finds nothing, then the peer's close: each queues an
// ERROR message, which a macro tells apart by its text.
const char kErrorTextsMacro[] = "[MACRO errortexts #port]\n" ZEQ_CONNECT_AND_SEND_FIRST("1000") R"(NEW TABLE r
x := i RECEIVE r * * *
i SEND close * * *
#n := 0
WHILE $#n < 2
  MSG LOOP
  IF '$(WORD 1 $#MSG) $(WORD 2 $#MSG)' == 'i ERROR' THEN
    IF '$(WORD 3 $#MSG)' == 'Receive:' THEN
      WRITELOG 'receive: $#MSG'
    ELSE
      WRITELOG 'link, ready i[!READY]: $#MSG'
    END
    #n := EVAL $#n + 1
  END
END
EXIT 0
)";

TEST(IpItemLinkEnd, AFailedReceiveAndThePeersCloseQueueErrorsTheirTextsTellApart) {
  const char kSent[] = "first\n\0close\n";
  const std::string sent(kSent, sizeof kSent);
  Peer peer([&](int client) {
    std::string received;
    char buffer[64];
    for (ssize_t got; received.size() < sent.size() && (got = read(client, buffer, sizeof buffer)) > 0;)
      received.append(buffer, static_cast<size_t>(got));
  });
  CInterpreterFixture fixture;
  ASSERT_TRUE(fixture.Load(kErrorTextsMacro));
  const std::vector<std::wstring> expected = {L"receive: IP i ERROR Receive: no data to receive",
                                              L"link, ready 0: IP i ERROR connection closed by the peer"};
  EXPECT_EQ(fixture.Run(L"errortexts " + peer.Port()), expected);
}

// A whole small message, then 1 MiB of a long text still arriving; memory
// then gives no block above 256 KiB. RECEIVE reads the small message, which
// lies in one block, joining nothing of the text behind it.
const char kSmallFrontMacro[] = R"([MACRO smallfront #port #control #length]
NEW IP c 127.0.0.1 0 127.0.0.1 $#control 1000
NEW IP i 127.0.0.1 0 127.0.0.1 $#port 1000
NEW TABLE r
#total := 0
WHILE $#total < $#length
  MSG LOOP
  IF '$(WORD 1 $#MSG) $(WORD 2 $#MSG)' == 'i RECEIVE' THEN
    #total := EVAL $#total + $(WORD 3 $#MSG)
  END
END
WRITELOG 'arrived'
WHILE '$(WORD 1 $#MSG) $(WORD 2 $#MSG)' != 'c RECEIVE'
  MSG LOOP
END
x := i RECEIVE r * * *
WRITELOG 'small: $x r[] <r[0]>'
c SEND over * * *
EXIT 0
)";

TEST(IpItemLinkEnd, TheFrontMessageIsReadWhereMemoryCannotJoinWhatCameBehindIt) {
  const std::string stream = std::string("s0\n\0", 4) + std::string(size_t{1} << 20, 'x');
  std::promise<void> over;
  CInterpreterFixture fixture;
  Peer sender([&](int client) {
    WriteAll(client, stream);
    over.get_future().wait();
  });
  ShortMemoryControl control(fixture, size_t{256} << 10, [&] { over.set_value(); });
  ASSERT_TRUE(fixture.Load(kSmallFrontMacro));
  const std::vector<std::wstring> lines =
      fixture.Run(L"smallfront " + sender.Port() + L" " + control.Port() + L" " + std::to_wstring(stream.size()));
  g_nLargestAllocation = SIZE_MAX;
  const std::vector<std::wstring> expected = {L"arrived", L"small: 0 1 <s0>"};
  EXPECT_EQ(lines, expected);
}

// When the send time-out passes, the system holds 3,800 bytes it sent that
// the peer has not acknowledged yet (on an idle loopback the peer
// acknowledges at once, so the test's reader of the counts adds them) and
// 1,200 it never sent.
constexpr size_t kSentUnacknowledged = 3800, kNeverSent = 1200;

bool HoldBack(int fd, bool halfClosed, platform::TcpSocket::SSendQueue& queue) {
  if (!platform::TcpSocket::ReadSystemSendQueue(fd, halfClosed, queue)) return false;
  queue.unacknowledged += kSentUnacknowledged + kNeverSent;
  queue.notSent += kNeverSent;
  return true;
}

const char kHeldBackMacro[] = "[MACRO heldback #port #then]\n" ZEQ_CONNECT_AND_SEND_FIRST("300") R"(IF '$#then' == 'delete' THEN
  DELETE i
  WRITELOG 'delete: $RC $EMSG'
END
IF '$#then' == 'reset' THEN
  x := i RESET
  WRITELOG 'reset: $x i[!EMSG]'
END
EXIT 0
)";

// The close at the deadline resets the link, which throws away only what
// the system never sent: what it sent the peer may have read. RESET,
// DELETE and the end name those bytes alone.
TEST(IpItemLinkEnd, ACloseAtItsDeadlineNamesOnlyTheBytesTheSystemNeverSent) {
  struct SReader {
    SReader() { platform::TcpSocket::SetSendQueueReader(HoldBack); }
    ~SReader() { platform::TcpSocket::SetSendQueueReader(nullptr); }
  } reader;
  for (const std::wstring then : {L"reset", L"delete", L"end"}) {
    CInterpreterFixture fixture;
    // It reads all and keeps its end open: the item's close ends the link.
    std::promise<void> over;
    Peer peer([&](int client) {
      ReadToEnd(client);
      over.get_future().wait();
    });
    ASSERT_TRUE(fixture.Load(kHeldBackMacro));
    const std::vector<std::wstring> lines = fixture.Run(L"heldback " + peer.Port() + L" " + then);
    const std::vector<CShellEnv::SUnwritten> unwritten = fixture.Env().End();
    over.set_value();
    const std::wstring named = std::to_wstring(kNeverSent) + L" bytes not sent to 127.0.0.1 port " + peer.Port() +
                               L" within 300 ms";
    std::vector<std::wstring> said;
    for (const CShellEnv::SUnwritten& item : unwritten) said.push_back(item.m_strWhat + L": " + item.m_strProblem);
    if (then == L"end") {
      EXPECT_TRUE(lines.empty());
    } else {
      said = lines;
      ASSERT_TRUE(unwritten.empty()) << then;
    }
    const std::wstring expected = then == L"reset"    ? L"reset: 7 " + named
                                  : then == L"delete" ? L"delete: 7 command error - not/partially executed: i: " + named
                                                      : L"item i: " + named;
    EXPECT_EQ(said, std::vector<std::wstring>{expected}) << then;
  }
}

}  // namespace ip_item_link_end_test
