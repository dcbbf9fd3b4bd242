// IP items against peers that read slowly, close, or send more than the macro
// receives, driven by macros.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cwchar>
#include <future>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "items/table/shell_table.h"
#include "library/interpreter/interpreter_test_support.h"
#include "platform/memory/allocation_count.h"
#include "platform/memory/allocation_probe.h"
#include "library/commands/ip_item_peer_test_support.h"
#include "shell/core/shell_env.h"

namespace ip_item_peer_test {

using namespace ip_item_peers;

// #s becomes 8 MiB of "x"; then ZEQ_CONNECT_AND_SEND_FIRST.
#define ZEQ_FIRST_SEND(timeout) ZEQ_DOUBLED_TEXT(23) ZEQ_CONNECT_AND_SEND_FIRST(timeout)

// An 8 MiB text goes out in one SEND without W to a peer that reads only
// after two more SENDs: the socket cannot take it at once.
const char kSlowPeerMacro[] = "[MACRO slowpeer #port]\n" ZEQ_FIRST_SEND("1000") R"(i SEND '$#s' * * *
#big := $RC
i SEND last * * *
WRITELOG 'sent: $#big $RC'
IF $#big == 0 THEN
  #n := 0
  WHILE $#n < 3
    MSG LOOP
    IF '$(WORD 2 $#MSG)' == 'SEND' THEN
      #n := EVAL $#n + 1
      WRITELOG 'SEND $(WORD 3 $#MSG)'
    END
  END
END
EXIT 0
)";

TEST(IpItemPeers, ASendTheSocketCannotTakeAtOnceGoesWholeBeforeTheNextOne) {
  CInterpreterFixture fixture;
  std::string received;
  Peer peer([&](int client) {
    fixture.WaitForLines(1);
    received = ReadToEnd(client);
  });
  ASSERT_TRUE(fixture.Load(kSlowPeerMacro));
  const std::string big(size_t{1} << 23, 'x');
  const std::vector<std::wstring> expected = {L"sent: 0 0", L"SEND 7", L"SEND " + std::to_wstring(big.size() + 2),
                                              L"SEND 6"};
  EXPECT_EQ(fixture.Run(L"slowpeer " + peer.Port()), expected);
  const std::string stream = std::string("first\n\0", 7) + big + std::string("\n\0last\n\0", 8);
  // The item's socket closes when the macro ends: the peer has read it all.
  peer.Join();
  EXPECT_EQ(received.size(), stream.size());
  EXPECT_TRUE(received == stream);
}

// A SEND with W of 16 MiB that the send time-out cuts, one with W of which
// nothing goes, and one without W; with #then read the peer reads once it
// has been told, and the macro waits until the last has gone.
const char kCutSendMacro[] = "[MACRO cutsend #port #then]\n" ZEQ_FIRST_SEND("1000") R"(#s := '$#s$#s'
x := i SEND '$#s' * * * /W
WRITELOG 'cut: $x i[!EMSG]'
x := i SEND again * * * /W
WRITELOG 'again: $x i[!EMSG]'
i SEND afterwards * * *
WRITELOG 'afterwards: $RC'
IF '$#then' == 'read' THEN
  WHILE '$#MSG' != 'IP i SEND 12'
    MSG LOOP
  END
END
DELETE i
WRITELOG 'delete: $RC $EMSG'
EXIT 0
)";

// The rest of the cut message stays queued and goes before the next one,
// or DELETE names it; the one of which nothing went is dropped. The peer
// gets whole messages only.
TEST(IpItemPeers, ASendWithWCutByItsTimeOutSendsItsRestBeforeTheNextMessage) {
  const std::string big(size_t{1} << 24, 'x');
  for (const std::wstring then : {L"read", L"stall"}) {
    CInterpreterFixture fixture;
    std::string received;
    std::atomic<bool> done{false};
    Peer peer([&](int client) {
      fixture.WaitForLines(4);
      if (then == L"read") received = ReadToEnd(client);
      while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    ASSERT_TRUE(fixture.Load(kCutSendMacro));
    const std::vector<std::wstring> lines = fixture.Run(L"cutsend " + peer.Port() + L" " + then);
    done = true;
    ASSERT_EQ(lines.size(), 5u) << then;
    // "i: N of M bytes went; the rest goes before the next message"
    const std::wstring total = std::to_wstring(big.size() + 2);
    const std::wstring said = L" of " + total + L" bytes went; the rest goes before the next message";
    ASSERT_TRUE(lines[0].starts_with(L"i: ") && lines[0].ends_with(said)) << lines[0];
    const size_t went = std::stoul(lines[0].substr(3));
    EXPECT_GT(went, 0u);
    EXPECT_LT(went, big.size());
    EXPECT_EQ(lines[1], L"cut: 7 Send: not all bytes were sent");
    EXPECT_EQ(lines[2], L"again: 7 Resource temporarily unavailable");
    EXPECT_EQ(lines[3], L"afterwards: 0");
    if (then == L"read") {
      EXPECT_EQ(lines[4], L"delete: 0 ");
      peer.Join();
      EXPECT_TRUE(received == std::string("first\n\0", 7) + big + std::string("\n\0afterwards\n\0", 14));
    } else {
      // The rest and "afterwards" (12 bytes), and what the socket took but
      // the peer, which reads nothing, never acknowledged.
      const std::wstring prefix = L"delete: 7 command error - not/partially executed: i: ";
      ASSERT_TRUE(lines[4].starts_with(prefix) && lines[4].ends_with(L" bytes not sent to 127.0.0.1 port " +
                                                                      peer.Port() + L" within 1000 ms"))
          << lines[4];
      const size_t unsent = std::stoul(lines[4].substr(prefix.size()));
      EXPECT_GT(unsent, big.size() + 2 - went + 12);
      EXPECT_LE(unsent, big.size() + 2 + 12);
    }
  }
}

// The peer resets the link while most of a SEND waits to go.
const char kResettingPeerMacro[] = "[MACRO resettingpeer #port]\n" ZEQ_FIRST_SEND("1000") R"(WHILE '$(WORD 2 $#MSG)' != 'SEND'
  MSG LOOP
END
i SEND '$#s' * * *
WRITELOG 'sent: $RC'
WHILE '$(WORD 2 $#MSG)' != 'ERROR'
  MSG LOOP
END
WRITELOG 'an error follows'
EXIT 0
)";

TEST(IpItemPeers, ASendThatFailsLaterComesAsAnError) {
  CInterpreterFixture fixture;
  Peer peer([&](int client) {
    fixture.WaitForLines(1);
    const linger reset{1, 0};
    setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  });
  ASSERT_TRUE(fixture.Load(kResettingPeerMacro));
  const std::vector<std::wstring> expected = {L"sent: 0", L"an error follows"};
  EXPECT_EQ(fixture.Run(L"resettingpeer " + peer.Port()), expected);
}

// A SEND of a table whose message is larger than the memory to be had. The
// ERRORs of SENDs tried before the link was up (a busy machine) are read
// away first: the one told is the refusal's.
const char kBigSendMacro[] = "[MACRO bigsend #port]\n" ZEQ_CONNECT_AND_SEND_FIRST("1000") R"(MSG LOOP /N
WHILE '$#MSG' != ''
  MSG LOOP /N
END
i SEND big * * *
WRITELOG 'big: $RC'
WHILE '$(WORD 2 $#MSG)' != 'ERROR'
  MSG LOOP
END
WRITELOG '$#MSG'
i SEND after * * *
WRITELOG 'after: $RC'
EXIT 0
)";

// It is refused with 7 and the item's error, sends nothing, and the item
// sends on.
TEST(IpItemPeers, AMessageLargerThanMemoryIsRefused) {
  CInterpreterFixture fixture;
  std::string received;
  Peer peer([&](int client) { received = ReadToEnd(client); });
  ASSERT_TRUE(fixture.Load(kBigSendMacro));
  CShell* shell = fixture.Start();
  // 16 rows of 1 MiB of text, no block above 8 MiB.
  auto* big = new CShellTable(shell, 1, 0u, 16, 16);
  int32_t row = 0;
  ASSERT_TRUE(big->AppendRows(row, 16));
  const std::wstring text(size_t{1} << 20, L'x');
  int code = 0;
  for (int32_t r = 0; r < 16; ++r) EXPECT_TRUE(big->SetCellText(r, 0, text, &code));
  shell->AddItem(L"big", big, CShell::kTable);
  g_nLargestAllocation = std::size_t{8} << 20;
  const std::vector<std::wstring> lines = fixture.Run(L"bigsend " + peer.Port());
  g_nLargestAllocation = SIZE_MAX;
  const std::vector<std::wstring> expected = {L"big: 7", L"IP i ERROR Could not allocate enough memory", L"after: 0"};
  EXPECT_EQ(lines, expected);
  peer.Join();
  EXPECT_TRUE(received == std::string("first\n\0after\n\0", 14));
}

// The peer sends part of a message and closes.
const char kClosingPeerMacro[] = R"([MACRO closingpeer #port]
NEW IP i 127.0.0.1 0 127.0.0.1 $#port 1000
NEW TABLE r
#w := ''
WHILE '$#w' != 'ERROR'
  MSG LOOP
  #w := $(WORD 2 $#MSG)
  WRITELOG '$#MSG'
END
WRITELOG 'ready i[!READY], rc i[!RC]'
i RECEIVE r < ; >
WRITELOG 'received RC $RC: r[] entries <r[0]> <r[1]>'
EXIT 0
)";

TEST(IpItemPeers, APeersCloseComesAsAnErrorAfterItsData) {
  Peer peer([](int client) { WriteAll(client, "<a;b"); });
  CInterpreterFixture fixture;
  ASSERT_TRUE(fixture.Load(kClosingPeerMacro));
  const std::vector<std::wstring> expected = {
      L"IP i RECEIVE 4",
      L"IP i ERROR connection closed by the peer",
      L"ready 0, rc -1",
      L"received RC 0: 2 entries <a> <b>",
  };
  EXPECT_EQ(fixture.Run(L"closingpeer " + peer.Port()), expected);
}

// Counts the bytes of i's RECEIVE messages while the macro waits for a
// message.
#define ZEQ_COUNT_RECEIVED                                          \
  "  MSG LOOP\n"                                                    \
  "  IF '$(WORD 1 $#MSG) $(WORD 2 $#MSG)' == 'i RECEIVE' THEN\n"    \
  "    #total := EVAL $#total + $(WORD 3 $#MSG)\n"                  \
  "  END\n"

// i connects to the peer at #port, r is a new table, and the macro counts
// in #total the bytes whose arrival i tells, while $#total is below `bytes`.
#define ZEQ_RECEIVE_BELOW(bytes)                  \
  "NEW IP i 127.0.0.1 0 127.0.0.1 $#port 1000\n"  \
  "NEW TABLE r\n"                                 \
  "#total := 0\n"                                 \
  "WHILE $#total < " bytes "\n" ZEQ_COUNT_RECEIVED \
  "END\n"

// The peer sends 192 MiB; the macro receives nothing until the peer, on
// another link, tells it that its writes have stopped; then it receives all.
const char kFloodMacro[] = "[MACRO flood #port #control]\n"
                           "NEW IP c 127.0.0.1 0 127.0.0.1 $#control 1000\n"
                           ZEQ_RECEIVE_BELOW("67108864")
                           "WRITELOG 'held'\n"
                           "WHILE '$(WORD 1 $#MSG) $(WORD 2 $#MSG)' != 'c RECEIVE'\n" ZEQ_COUNT_RECEIVED
                           "END\n"
                           "WRITELOG 'held before receiving: $(EVAL $#total <= 67108864)'\n"
                           "i RECEIVE /C /A\n"
                           "WHILE $#total < 201326592\n" ZEQ_COUNT_RECEIVED
                           "  i RECEIVE /C /A\n"
                           "END\n"
                           "WRITELOG 'received $#total'\n"
                           "EXIT 0\n";

TEST(IpItemPeers, DataNoReceiveTakesWaitInTheSystemBeyondTheLimit) {
  constexpr size_t kChunk = size_t{1} << 20, kChunks = 192;
  std::atomic<size_t> written{0};
  Peer sender([&](int client) {
    const std::string chunk(kChunk, 'd');
    for (size_t i = 0; i < kChunks; ++i) {
      WriteAll(client, chunk);
      written += kChunk;
    }
  });
  CInterpreterFixture fixture;
  size_t stalledAt = 0;
  Peer control([&](int client) {
    fixture.WaitForLines(1);
    // The sender has stopped when its count stays the same for a second.
    for (int quiet = 0; quiet < 10 && written < kChunk * kChunks;) {
      const size_t before = written;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      quiet = written == before ? quiet + 1 : 0;
    }
    stalledAt = written;
    WriteAll(client, std::string("go\0", 3));
    ReadToEnd(client);
  });
  ASSERT_TRUE(fixture.Load(kFloodMacro));
  const std::vector<std::wstring> expected = {L"held", L"held before receiving: 1", L"received 201326592"};
  EXPECT_EQ(fixture.Run(L"flood " + sender.Port() + L" " + control.Port()), expected);
  control.Join();
  // 64 MiB held, and what the system buffers on both sides.
  EXPECT_LT(stalledAt, kChunk * kChunks);
  EXPECT_EQ(written, kChunk * kChunks);
}

// Counts what arrives in blocks and the largest block; once all has come,
// /C frees the first block alone.
const char kBlocksMacro[] = "[MACRO blocks #port #length]\n"
                            "NEW IP i 127.0.0.1 0 127.0.0.1 $#port 1000\n"
                            "#total := 0\n"
                            "#largest := 0\n"
                            "WHILE $#total < $#length\n" ZEQ_COUNT_RECEIVED
                            "  IF '$(WORD 1 $#MSG) $(WORD 2 $#MSG)' == 'i RECEIVE' THEN\n"
                            "    IF $(WORD 3 $#MSG) > $#largest THEN\n"
                            "      #largest := $(WORD 3 $#MSG)\n"
                            "    END\n"
                            "  END\n"
                            "END\n"
                            "#blocks := i[!NBUF]\n"
                            "#first := i[!NBYTES]\n"
                            "i RECEIVE /C\n"
                            "WRITELOG 'at most 64 KiB: $(EVAL $#largest <= 65536) $(EVAL $#first <= 65536), "
                            "blocks: $(EVAL $#blocks >= 64), /C frees $(EVAL $#blocks - i[!NBUF])'\n"
                            "EXIT 0\n";

// However large the socket's buffer grows, what arrives is kept in blocks
// of at most 64 KiB, so that /C of a message of unknown length frees no
// more than that at a time. No RECEIVE refused it: the log names it.
TEST(IpItemPeers, WhatArrivesIsKeptInBlocksOfAtMost64KiB) {
  constexpr size_t kLength = size_t{4} << 20;
  Peer peer([&](int client) {
    WriteAll(client, std::string(kLength, 'b'));
    ReadToEnd(client);
  });
  CInterpreterFixture fixture;
  ASSERT_TRUE(fixture.Load(kBlocksMacro));
  const std::vector<std::wstring> lines = fixture.Run(L"blocks " + peer.Port() + L" " + std::to_wstring(kLength));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with(L"IP i RECEIVE /C: freed ") &&
              lines[0].ends_with(L" bytes that no RECEIVE had refused"))
      << lines[0];
  EXPECT_EQ(lines[1], L"at most 64 KiB: 1 1, blocks: 1, /C frees 1");
}

// A message whose header announces more than the limit: the first RECEIVE
// finds it incomplete; once the rest has come (#length bytes), the next
// reads it whole, and once the message behind it has come too (#all
// bytes; the limit held it in the socket until then), that one.
const char kLongMessageMacro[] = "[MACRO longmessage #port #length #all]\n"
                                 ZEQ_RECEIVE_BELOW("67108864")
                                 "NEW TABLE big\n"
                                 "x := i RECEIVE big * * * /H\n"
                                 "WRITELOG 'early: $x i[!EMSG]'\n"
                                 "WHILE $#total < $#length\n" ZEQ_COUNT_RECEIVED
                                 "END\n"
                                 "i RECEIVE big * * * /H\n"
                                 "WRITELOG 'whole: $RC big[] <big[0]>'\n"
                                 "WHILE $#total < $#all\n" ZEQ_COUNT_RECEIVED
                                 "END\n"
                                 "i RECEIVE r * * * /H\n"
                                 "WRITELOG 'next: $RC r[] <r[0]>, buffers i[!NBUF]'\n"
                                 "EXIT 0\n";

// The log of `macro` run as `command` with the port of a peer that sends
// `message` and a message "ok" behind it, and the length of `message`,
// while memory gives no block above `largest`.
std::vector<std::wstring> RunAgainstMessageAndOk(const char* macro, const std::wstring& command,
                                                 const std::string& message, size_t largest) {
  Peer peer([&](int client) {
    WriteAll(client, message);
    WriteAll(client, TextMessage("ok\n"));
    ReadToEnd(client);
  });
  CInterpreterFixture fixture;
  if (!fixture.Load(macro)) return {L"the macro did not load"};
  g_nLargestAllocation = largest;
  std::vector<std::wstring> lines = fixture.Run(command + L" " + peer.Port() + L" " + std::to_wstring(message.size()));
  g_nLargestAllocation = SIZE_MAX;
  return lines;
}

TEST(IpItemPeers, AMessageLongerThanTheLimitIsReadWhole) {
  // One value; the zero byte that ends the text comes early, so the long
  // rest is read past without a row for each byte.
  const std::string message = TextMessage("1\n" + std::string(size_t{72} << 20, '\0')), next = TextMessage("ok\n");
  Peer peer([&](int client) {
    WriteAll(client, message);
    WriteAll(client, next);
    ReadToEnd(client);
  });
  CInterpreterFixture fixture;
  ASSERT_TRUE(fixture.Load(kLongMessageMacro));
  const std::vector<std::wstring> expected = {L"early: 7 Receive: incomplete message", L"whole: 0 1 <1>",
                                              L"next: 0 1 <ok>, buffers 0"};
  EXPECT_EQ(fixture.Run(L"longmessage " + peer.Port() + L" " + std::to_wstring(message.size()) + L" " +
                        std::to_wstring(message.size() + next.size())),
            expected);
}

// Once i holds something, RECEIVE /H reads it into r, the log names it,
// and the macro ends.
#define ZEQ_READ_NEXT                  \
  "WHILE i[!NBUF] == 0\n"              \
  "  MSG LOOP\n"                       \
  "END\n"                              \
  "i RECEIVE r * * * /H\n"             \
  "WRITELOG 'next: $RC r[] <r[0]>'\n" \
  "EXIT 0\n"

// Once #part bytes of a message have come, RECEIVE /H finds it incomplete
// and /C (/C /A when #clear is A) frees it while still arriving; the peer
// sends the rest, and a message behind it, only once told so by the log.
const char kFreeArrivingMacro[] = "[MACRO freearriving #port #part #clear]\n"
                                  ZEQ_RECEIVE_BELOW("$#part")
                                  "x := i RECEIVE r * * * /H\n"
                                  "WRITELOG 'early: $x i[!EMSG]'\n"
                                  "IF '$#clear' == 'A' THEN\n"
                                  "  i RECEIVE /C /A\n"
                                  "ELSE\n"
                                  "  i RECEIVE /C\n"
                                  "END\n"
                                  "WRITELOG 'freed: $RC, i[!NBUF] buffers'\n"
                                  ZEQ_READ_NEXT;

// The message leaves whole by the length its header announced, in however
// many blocks it has come: one longer than the limit, which has its room
// made by that RECEIVE, and one shorter. What has not come of it is dropped
// as it arrives, as for a refused message: the rest would read as wrong
// headers, and the message behind it would go with them.
TEST(IpItemPeers, AMessageFreedWhileArrivingLeavesWhole) {
  const struct {
    const char* name;
    size_t length;  // of the message's zero bytes after its one value
    size_t part;    // sent before the RECEIVE
    size_t counted;  // what the macro waits for
  } cases[] = {
      {"into its room", size_t{72} << 20, size_t{66} << 20, size_t{64} << 20},
      {"by its header", size_t{20} << 20, size_t{4} << 20, size_t{4} << 20},
  };
  for (const auto& c : cases) {
    const std::string message = TextMessage("1\n" + std::string(c.length, '\0'));
    for (const wchar_t* clear : {L"C", L"A"}) {
      CInterpreterFixture fixture;
      Peer peer([&](int client) {
        WriteAll(client, std::string_view(message).substr(0, c.part));
        fixture.WaitForLines(2);
        WriteAll(client, std::string_view(message).substr(c.part));
        WriteAll(client, TextMessage("ok\n"));
        ReadToEnd(client);
      });
      ASSERT_TRUE(fixture.Load(kFreeArrivingMacro));
      const std::vector<std::wstring> expected = {L"early: 7 Receive: incomplete message", L"freed: 0, 0 buffers",
                                                  L"next: 0 1 <ok>"};
      EXPECT_EQ(fixture.Run(L"freearriving " + peer.Port() + L" " + std::to_wstring(c.counted) + L" " + clear),
                expected)
          << c.name << " " << clear;
    }
  }
}

// Waits for i's next RECEIVE message.
#define ZEQ_WAIT_RECEIVED                    \
  "#w := ''\n"                               \
  "WHILE '$#w' != 'RECEIVE'\n"               \
  "  MSG LOOP\n"                             \
  "  #w := $(WORD 2 $#MSG)\n"                \
  "END\n"

// A message that arrives in two parts, the first inside its header; then
// a RECEIVE into a NUMBER field, which cannot take its texts.
const char kSplitMessageMacro[] = "[MACRO splitmessage #port]\n"
                                  "NEW IP i 127.0.0.1 0 127.0.0.1 $#port 1000\n"
                                  "NEW TABLE nums 1\n"
                                  "SET nums DEFINE 0 NUMBER v\n"
                                  "NEW TABLE r\n" ZEQ_WAIT_RECEIVED
                                  "x := i RECEIVE r * * * /H\n"
                                  "WRITELOG 'part: $x i[!EMSG]'\n" ZEQ_WAIT_RECEIVED
                                  "x := i RECEIVE nums * * * v /H\n"
                                  "WRITELOG 'number field: $x i[!EMSG], nums[] rows, i[!NBUF] buffers wait'\n"
                                  "i RECEIVE r * * * /H\n"
                                  "WRITELOG 'text field: $RC r[] <r[0]> <r[1]> <r[2]>, i[!NBUF] buffers'\n"
                                  "EXIT 0\n";

TEST(IpItemPeers, AMessageSplitInItsHeaderWaitsAndATextStaysForATextField) {
  const std::string message = TextMessage("1.5\n2\n3\n");
  for (size_t cut : {5, 13}) {
    CInterpreterFixture fixture;
    Peer peer([&](int client) {
      WriteAll(client, message.substr(0, cut));
      fixture.WaitForLines(1);
      WriteAll(client, message.substr(cut));
      ReadToEnd(client);
    });
    ASSERT_TRUE(fixture.Load(kSplitMessageMacro));
    const std::vector<std::wstring> expected = {
        L"part: 7 Receive: incomplete message",
        L"number field: 7 Receive: invalid field type, 0 rows, 2 buffers wait",
        L"text field: 0 3 <1.5> <2> <3>, 0 buffers",
    };
    EXPECT_EQ(fixture.Run(L"splitmessage " + peer.Port()), expected) << cut;
  }
}

// Once all has come: a message, one that cannot be read, asked for three
// times, then /C and the messages behind it.
const char kMisfitMacro[] = "[MACRO misfit #port #length #start]\n"
                            ZEQ_RECEIVE_BELOW("$#length")
                            "i RECEIVE r $#start * * /H\n"
                            "WRITELOG 'first: $RC <r[0]>'\n"
                            "FOR #k := 0 TO $#k < 3 STEP #k := EVAL $#k + 1\n"
                            "  x := i RECEIVE r $#start * * /H\n"
                            "  WRITELOG 'refused: $x i[!EMSG]'\n"
                            "END\n"
                            "i RECEIVE /C\n"
                            "i RECEIVE r $#start * * /H /A\n"
                            "WRITELOG 'next: $RC r[] <r[0]> <r[1]>, i[!NBUF] buffers'\n"
                            "EXIT 0\n";

// A message that has all come behind a sound header, 27 bytes with 13 value
// bytes at width 4 or one without its start or end delimiter, is not
// incomplete, for no later arrival mends it. Each RECEIVE says so, the log
// names it once, and /C frees it by its header's length alone, so that the
// messages that came in the same block behind it are read. So does /C for
// a refused header that agrees with itself (start "<" where the item has
// none), also where its length lies and takes the next message in: the log
// gives the length trusted and the messages that went. A header that does
// not agree with itself (width 8) tells no length: /C frees the block, and
// the log says how many bytes, the messages behind it in that block that
// went with it, and that the framing is lost.
TEST(IpItemPeers, AWholeMessageThatCannotBeReadIsFreedByItsLength) {
  const std::string cut = std::string("\x0d\0\0\0\x1b\0\0\0\x04\0\0\x01\0", 13) + std::string(13, '\x01') + '\0';
  std::string wide = cut;
  wide[8] = '\x08';
  std::string startless = TextMessage("1\n", "<");
  startless[16] = 'x';
  const std::string odd = TextMessage("odd\n", "<");
  std::string lying = odd;
  lying[4] = static_cast<char>(odd.size() + TextMessage("ok\n").size());
  const std::wstring freed = L"IP i RECEIVE /C: freed ";
  const std::wstring accepted = L"; whole messages with a header the item accepts among them: ";
  const struct {
    const char* name;
    std::string start;  // the delimiter of every message
    std::string message;
    std::wstring said;    // what RECEIVE says of it
    std::wstring logged;  // by the first RECEIVE, or by /C
    std::wstring next;    // what RECEIVE /A reads after /C
  } cases[] = {
      {"values", "", cut, L"Receive: data invalid - value bytes not whole values of the width",
       L"IP i RECEIVE: the values of a message of 27 bytes are not whole values of its width; it stays received",
       L"next: 0 2 <ok> <more>, 0 buffers"},
      {"end", "", std::string("\x0d\0\0\0\x10\0\0\0\x01\0\0\x01\0\x05\x06\x07", 16),
       L"Receive: data invalid - end delimiter missing",
       L"IP i RECEIVE: the end delimiter of a message of 16 bytes is missing; it stays received",
       L"next: 0 2 <ok> <more>, 0 buffers"},
      {"start", "<", startless, L"Receive: data invalid - start delimiter missing",
       L"IP i RECEIVE: the start delimiter of a message of 20 bytes is missing; it stays received",
       L"next: 0 2 <ok> <more>, 0 buffers"},
      {"agrees with itself", "", odd, L"Receive: invalid header",
       freed + L"22 bytes, the length the refused header gives" + accepted + L"0", L"next: 0 2 <ok> <more>, 0 buffers"},
      {"its length lies", "", lying, L"Receive: invalid header",
       freed + L"41 bytes, the length the refused header gives" + accepted + L"1", L"next: 0 1 <more> <>, 0 buffers"},
      // It all came in one block: it and the two behind it, 67 bytes.
      {"width 8", "", wide, L"Receive: invalid header",
       freed + L"67 bytes, the block that a wrong header begins, which tells no length to trust" + accepted +
           L"2, and the framing of every later message is lost until RESET",
       L"next: 7 0 <> <>, 0 buffers"},
  };
  for (const auto& c : cases) {
    const std::string behind = TextMessage("ok\n", c.start) + TextMessage("more\n", c.start);
    const std::string stream = TextMessage("a\n", c.start) + c.message + behind;
    Peer peer([&](int client) {
      WriteAll(client, stream);
      ReadToEnd(client);
    });
    CInterpreterFixture fixture;
    ASSERT_TRUE(fixture.Load(kMisfitMacro));
    const std::wstring said = L"refused: 7 " + c.said;
    std::vector<std::wstring> expected = {L"first: 0 <a>"};
    if (c.logged.starts_with(freed))
      expected.insert(expected.end(), {said, said, said, c.logged, c.next});
    else
      expected.insert(expected.end(), {c.logged, said, said, said, c.next});
    const std::wstring start = c.start.empty() ? L"*" : std::wstring(c.start.begin(), c.start.end());
    EXPECT_EQ(fixture.Run(L"misfit " + peer.Port() + L" " + std::to_wstring(stream.size()) + L" " + start), expected)
        << c.name;
  }
}

// Once #part bytes of a message have come, RECEIVE /H refuses its header
// and /C frees it; then every message read as it comes, with A, until the
// rows number #count or the peer has closed.
const char kBurstMacro[] = "[MACRO burst #port #part #count]\n"
                           ZEQ_RECEIVE_BELOW("$#part")
                           "x := i RECEIVE r * * * /H\n"
                           "WRITELOG 'odd: $x i[!EMSG]'\n"
                           "i RECEIVE /C\n"
                           "WRITELOG 'freed: $RC'\n"
                           "#rows := 0\n"
                           "WHILE $#rows < $#count AND '$(WORD 3 $#MSG)' != 'connection'\n"
                           "  MSG LOOP\n"
                           "  IF '$(WORD 1 $#MSG) $(WORD 2 $#MSG)' == 'i RECEIVE' THEN\n"
                           "    i RECEIVE r * * * /H /A\n"
                           "    #rows := EVAL $#rows + r[]\n"
                           "  END\n"
                           "END\n"
                           "WRITELOG 'rows: $#rows'\n"
                           "EXIT 0\n";

// A refused header that agrees with itself, on a message still arriving over
// several blocks: /C frees what came and drops the rest as it arrives, and
// the burst of messages behind it, over several blocks too, is read whole.
TEST(IpItemPeers, ARefusedHeaderThatAgreesWithItselfLosesNoMessageBehindIt) {
  const std::string odd = TextMessage("odd\n" + std::string(size_t{300} << 10, 'o') + "\n", "<");
  constexpr size_t kPart = size_t{100} << 10;
  constexpr int kCount = 3000;
  std::string burst;
  for (int i = 0; i < kCount; ++i) burst += TextMessage(std::to_string(i) + "\n");
  CInterpreterFixture fixture;
  Peer peer([&](int client) {
    WriteAll(client, std::string_view(odd).substr(0, kPart));
    fixture.WaitForLines(3);
    WriteAll(client, odd.substr(kPart) + burst);
  });
  ASSERT_TRUE(fixture.Load(kBurstMacro));
  const std::vector<std::wstring> expected = {
      L"odd: 7 Receive: invalid header",
      L"IP i RECEIVE /C: freed " + std::to_wstring(kPart) + L" bytes, of the " + std::to_wstring(odd.size()) +
          L" the refused header gives, the rest as it arrives; whole messages with a header the item accepts "
          L"among them: 0",
      L"freed: 0", L"rows: 3000"};
  EXPECT_EQ(fixture.Run(L"burst " + peer.Port() + L" " + std::to_wstring(kPart) + L" " + std::to_wstring(kCount)),
            expected);
}

// A message longer than the limit, then RECEIVE until a message is read or
// the peer has closed.
const char kRefusedMessageMacro[] = "[MACRO refusedmessage #port]\n"
                                    "NEW IP i 127.0.0.1 0 127.0.0.1 $#port 1000\n"
                                    "NEW TABLE r\n" ZEQ_WAIT_RECEIVED
                                    "x := i RECEIVE r * * * /H\n"
                                    "WRITELOG 'long: $x i[!EMSG]'\n"
                                    "#rc := 7\n"
                                    "#done := 0\n"
                                    "WHILE $#done == 0\n"
                                    "  MSG LOOP\n"
                                    "  IF '$(WORD 2 $#MSG)' == 'RECEIVE' THEN\n"
                                    "    i RECEIVE r * * * /H\n"
                                    "    #rc := $RC\n"
                                    "    IF $#rc == 0 THEN\n"
                                    "      #done := 1\n"
                                    "    END\n"
                                    "  END\n"
                                    "  IF '$(WORD 3 $#MSG)' == 'connection' THEN\n"
                                    "    #done := 1\n"
                                    "  END\n"
                                    "END\n"
                                    "WRITELOG 'next: $#rc r[] rows'\n"
                                    "EXIT 0\n";

// The room for a message longer than the limit is taken by the RECEIVE
// that finds it incomplete. When memory refuses it, that RECEIVE fails with
// the item's error, the log names the length, and the message's bytes are
// dropped as they come: the next message is read whole; a peer that closes
// before the message is all there is an error as ever.
TEST(IpItemPeers, AMessageTheMemoryCannotHoldIsRefusedAndTheNextOneIsRead) {
  const std::string message = TextMessage("1\n" + std::string(size_t{96} << 20, '\0'));
  const std::wstring said = L"IP i RECEIVE: no memory for a message of " + std::to_wstring(message.size()) +
                            L" bytes; it is dropped as it arrives";
  const struct {
    const char* name;
    size_t sent;  // of the long message, before "ok" and the close
    std::vector<std::wstring> expected;
  } cases[] = {
      {"whole", message.size(), {said, L"long: 7 Could not allocate enough memory", L"next: 0 1 rows"}},
      {"cut short", size_t{1} << 20, {said, L"long: 7 Could not allocate enough memory", L"next: 7 0 rows"}},
  };
  for (const auto& c : cases) {
    CInterpreterFixture fixture;
    Peer peer([&](int client) {
      WriteAll(client, std::string_view(message).substr(0, c.sent));
      if (c.sent == message.size()) WriteAll(client, TextMessage("ok\n"));
      // The close, an error of the item too, comes once the refusal's text
      // is logged: before, it could take the place of that text in EMSG.
      fixture.WaitForLines(2);
    });
    ASSERT_TRUE(fixture.Load(kRefusedMessageMacro));
    // Less than the message, more than the limit's worth of arrivals.
    g_nLargestAllocation = std::size_t{80} << 20;
    const std::vector<std::wstring> lines = fixture.Run(L"refusedmessage " + peer.Port());
    g_nLargestAllocation = SIZE_MAX;
    EXPECT_EQ(lines, c.expected) << c.name;
  }
}

// A message longer than the limit comes whole; RECEIVE reads it twice, frees
// it with /C and reads the one behind it, telling each ERROR it sees.
const char kRowlessMessageMacro[] = "[MACRO rowless #port #length]\n"
                                    ZEQ_RECEIVE_BELOW("67108864")
                                    "i RECEIVE r * * * /H\n"
                                    "WHILE $#total < $#length\n" ZEQ_COUNT_RECEIVED
                                    "END\n"
                                    "FOR #k := 0 TO $#k < 2 STEP #k := EVAL $#k + 1\n"
                                    "  x := i RECEIVE r * * * /H\n"
                                    "  WRITELOG 'whole: $x i[!EMSG], r[] rows, i[!NBUF] buffers'\n"
                                    "END\n"
                                    "i RECEIVE /C\n"
                                    "#w := ''\n"
                                    "WHILE '$#w' != 'RECEIVE'\n"
                                    "  MSG LOOP\n"
                                    "  #w := $(WORD 2 $#MSG)\n"
                                    "  IF '$#w' == 'ERROR' THEN\n"
                                    "    WRITELOG '$#MSG'\n"
                                    "  END\n"
                                    "END\n"
                                    "i RECEIVE r * * * /H\n"
                                    "WRITELOG 'next: $RC r[] <r[0]>'\n"
                                    "EXIT 0\n";

// Memory makes room for the message, but not for its row, whose text takes
// several times its bytes: each RECEIVE fails with the item's error, the
// log names the message once, and the message stays as it came, one block
// that /C frees; then the next one is read.
TEST(IpItemPeers, AMessageWhoseRowsTheMemoryCannotHoldStaysForRemoval) {
  const std::string message = TextMessage(std::string(size_t{72} << 20, 'x') + "\n");
  // The message's room, not its row's wide text.
  const std::vector<std::wstring> lines =
      RunAgainstMessageAndOk(kRowlessMessageMacro, L"rowless", message, std::size_t{100} << 20);
  const std::wstring whole = L"whole: 7 Could not allocate enough memory, 0 rows, 1 buffers";
  const std::wstring error = L"IP i ERROR Could not allocate enough memory";
  const std::vector<std::wstring> expected = {
      L"IP i RECEIVE: no memory for the rows of a message of " + std::to_wstring(message.size()) +
          L" bytes; it stays received",
      whole, whole, error, error, L"next: 0 1 <ok>"};
  EXPECT_EQ(lines, expected);
}

// A message of many short rows arrives in several blocks, then one more;
// once c's peer says that memory is short, RECEIVE reads the first twice,
// tells each ERROR that came before c's SEND, frees it with one /C and reads
// the one behind it.
const char kShortRowsMacro[] = "[MACRO shortrows #port #control #part #length]\n"
                               "NEW IP c 127.0.0.1 0 127.0.0.1 $#control 1000\n"
                               ZEQ_RECEIVE_BELOW("$#part")
                               "WRITELOG 'a part came'\n"
                               "WHILE $#total < $#length\n" ZEQ_COUNT_RECEIVED
                               "END\n"
                               "WRITELOG 'in several blocks: $(EVAL i[!NBUF] > 1)'\n"
                               "WHILE '$(WORD 1 $#MSG) $(WORD 2 $#MSG)' != 'c RECEIVE'\n"
                               "  MSG LOOP\n"
                               "END\n"
                               "FOR #k := 0 TO $#k < 2 STEP #k := EVAL $#k + 1\n"
                               "  x := i RECEIVE r * * * /H\n"
                               "  WRITELOG 'refused: $x i[!EMSG], r[] rows'\n"
                               "END\n"
                               "c SEND mark * * *\n"
                               "WHILE '$(WORD 1 $#MSG) $(WORD 2 $#MSG)' != 'c SEND'\n"
                               "  MSG LOOP\n"
                               "  IF '$(WORD 1 $#MSG) $(WORD 2 $#MSG)' == 'i ERROR' THEN\n"
                               "    WRITELOG '$#MSG'\n"
                               "  END\n"
                               "END\n"
                               "i RECEIVE /C\n"
                               "x := i RECEIVE r * * * /H\n"
                               "WRITELOG 'next: $x r[] <r[0]>, i[!NBUF] buffers'\n"
                               "EXIT 0\n";

// A row the table cannot take refuses the message's rows at once, as a row
// whose text finds no memory does; so does memory that cannot join its
// blocks: 7, the item's error, one line in the log, the rows taken before
// stay in the table, and the message stays, all its blocks, until one
// RECEIVE /C frees it.
TEST(IpItemPeers, AMessageOfShortRowsTheTableCannotTakeIsRefusedAndFreedWhole) {
  // 1.5 million rows of "r": 3 MiB.
  const std::string message = TextMessage([] {
    std::string rows;
    for (int i = 0; i < 1536 * 1024; ++i) rows += "r\n";
    return rows;
  }());
  const std::string next = TextMessage("ok\n");
  const std::wstring length = std::to_wstring(message.size());
  const int64_t messageRows = 1536 * 1024;
  const struct {
    const char* name;
    size_t cap;
    int64_t headroom;  // the live bytes memory holds beyond those at "go"; -1: no limit
    std::wstring said;
    bool rowsTaken;
  } cases[] = {
      // RECEIVE joins the blocks (3 MiB) and keeps its room for the words
      // of a refusal (33 MiB); the rows fill the rest, far from all of them.
      {"rows", SIZE_MAX, int64_t{40} << 20, L"no memory for the rows of a message of " + length + L" bytes", true},
      {"join", size_t{1} << 20, -1, L"no memory to join the blocks of a message of " + length + L" bytes", false},
  };
  for (const auto& c : cases) {
    CInterpreterFixture fixture;
    Peer sender([&](int client) {
      WriteAll(client, std::string_view(message).substr(0, size_t{1} << 20));
      fixture.WaitForLines(1);
      WriteAll(client, std::string_view(message).substr(size_t{1} << 20));
      WriteAll(client, next);
      ReadToEnd(client);
    });
    // Memory is short only once all has come: no arrival is read into a
    // block the cap refuses.
    Peer control([&](int client) {
      fixture.WaitForLines(2);
      g_nLargestAllocation = c.cap;
      if (c.headroom >= 0) g_nLiveBytesLimit = g_nLiveBytes + c.headroom;
      WriteAll(client, std::string("go\0", 3));
      ReadToEnd(client);
    });
    ASSERT_TRUE(fixture.Load(kShortRowsMacro));
    const std::vector<std::wstring> lines =
        fixture.Run(L"shortrows " + sender.Port() + L" " + control.Port() + L" " +
                    std::to_wstring(size_t{1} << 20) + L" " + std::to_wstring(message.size() + next.size()));
    g_nLargestAllocation = SIZE_MAX;
    g_nLiveBytesLimit = INT64_MAX;
    // Each refusal keeps the rows it took: some, or none where the join failed.
    const std::wstring refused = L"refused: 7 Could not allocate enough memory, ";
    const auto rowsKept = [&](size_t line) -> int64_t {
      if (line >= lines.size() || !lines[line].starts_with(refused)) return -1;
      return std::wcstoll(lines[line].c_str() + refused.size(), nullptr, 10);
    };
    const int64_t first = rowsKept(3);
    const int64_t second = rowsKept(4);
    for (const int64_t kept : {first, second}) {
      if (c.rowsTaken) {
        EXPECT_GT(kept, 0) << c.name;
        EXPECT_LT(kept, messageRows) << c.name;
      } else {
        EXPECT_EQ(kept, 0) << c.name;
      }
    }
    const std::wstring error = L"IP i ERROR Could not allocate enough memory";
    const std::vector<std::wstring> expected = {L"a part came",
                                                L"in several blocks: 1",
                                                L"IP i RECEIVE: " + c.said + L"; it stays received",
                                                refused + std::to_wstring(first) + L" rows",
                                                refused + std::to_wstring(second) + L" rows",
                                                error,
                                                error,
                                                L"next: 0 1 <ok>, 0 buffers"};
    EXPECT_EQ(lines, expected) << c.name;
  }
}

// A message without header whose rows memory refuses comes whole, and /C
// frees it; what arrives then is read the same, where memory lets only
// blocks smaller than the socket's receive buffer be had, as the pieces
// the refused rows leave behind do. The macro asks at every message of i
// and frees where memory refused RECEIVE, as a macro that waits for the
// text behind a large one does; ten such refusals end its wait.
const char kPiecesMacro[] = "[MACRO pieces #port #length]\n"
                            ZEQ_RECEIVE_BELOW("$#length")
                            "x := i RECEIVE r * * *\n"
                            "WRITELOG 'refused: $x i[!EMSG]'\n"
                            "i RECEIVE /C\n"
                            "WRITELOG 'freed: $RC i[!NBUF]'\n"
                            "#tries := 0\n"
                            "#read := ''\n"
                            "WHILE '$#read' == '' AND $#tries < 10\n"
                            "  MSG LOOP\n"
                            "  IF '$(WORD 1 $#MSG)' == 'i' THEN\n"
                            "    x := i RECEIVE r * * *\n"
                            "    IF $x == 0 THEN\n"
                            "      #read := 'r[0]'\n"
                            "    END\n"
                            "    IF $x != 0 AND 'i[!EMSG]' == 'Could not allocate enough memory' THEN\n"
                            "      #tries := EVAL $#tries + 1\n"
                            "      i RECEIVE /C\n"
                            "    END\n"
                            "  END\n"
                            "END\n"
                            "WRITELOG 'next: <$#read>'\n"
                            "EXIT 0\n";

TEST(IpItemPeers, WhatArrivesWhileMemoryLiesInPiecesIsReadInSmallerBlocks) {
  // A million rows of "r", taken in by blocks of any size.
  std::string message;
  for (int i = 0; i < 1024 * 1024; ++i) message += "r\n";
  message += '\0';
  // Below the receive buffer of a socket, above the block that memory in
  // pieces still gives.
  constexpr size_t kPieces = size_t{96} << 10;
  std::atomic<int> buffer{0};
  CInterpreterFixture fixture;
  Peer peer([&](int client) {
    int size = 0;
    socklen_t length = sizeof size;
    getsockopt(client, SOL_SOCKET, SO_RCVBUF, &size, &length);
    buffer = size;
    WriteAll(client, message);
    fixture.WaitForLines(3);
    g_nLargestAllocation = kPieces;
    WriteAll(client, std::string("ok\n\0", 4));
    ReadToEnd(client);
  });
  platform::RefuseAllocations(platform::EAllocationSite::kIpRows, 1);
  ASSERT_TRUE(fixture.Load(kPiecesMacro));
  const std::vector<std::wstring> lines =
      fixture.Run(L"pieces " + peer.Port() + L" " + std::to_wstring(message.size()));
  g_nLargestAllocation = SIZE_MAX;
  platform::RefuseAllocations(platform::EAllocationSite::kIpRows, 0);
  if (static_cast<size_t>(buffer) <= kPieces) GTEST_SKIP() << "a receive buffer of " << buffer << " bytes";
  const std::vector<std::wstring> expected = {
      L"IP i RECEIVE: no memory for the rows of a message of " + std::to_wstring(message.size()) +
          L" bytes; it stays received",
      L"refused: 7 Could not allocate enough memory", L"freed: 0 0", L"next: <ok>"};
  EXPECT_EQ(lines, expected);
}

// Part of a message has come in several blocks; once c's peer says that
// memory is short, RECEIVE (/H when #header is H) is refused twice, /C
// (/C /A when #clear is A) frees, c tells its peer that the refusal is
// over, and with /H the next message is read.
const char kJoinPartMacro[] = "[MACRO joinpart #port #control #part #header #clear]\n"
                              "NEW IP c 127.0.0.1 0 127.0.0.1 $#control 1000\n"
                              ZEQ_RECEIVE_BELOW("$#part")
                              "#blocks := i[!NBUF]\n"
                              "WRITELOG 'in several blocks: $(EVAL $#blocks > 1)'\n"
                              "WHILE '$(WORD 1 $#MSG) $(WORD 2 $#MSG)' != 'c RECEIVE'\n"
                              "  MSG LOOP\n"
                              "END\n"
                              "FOR #k := 0 TO $#k < 2 STEP #k := EVAL $#k + 1\n"
                              "  IF '$#header' == 'H' THEN\n"
                              "    x := i RECEIVE r * * * /H\n"
                              "  ELSE\n"
                              "    x := i RECEIVE r * * *\n"
                              "  END\n"
                              "  WRITELOG 'refused: $x i[!EMSG], r[] rows'\n"
                              "END\n"
                              "IF '$#clear' == 'A' THEN\n"
                              "  i RECEIVE /C /A\n"
                              "ELSE\n"
                              "  i RECEIVE /C\n"
                              "END\n"
                              "WRITELOG 'freed: all $(EVAL i[!NBUF] == 0), one $(EVAL $#blocks - i[!NBUF] == 1)'\n"
                              "c SEND over * * *\n"
                              "IF '$#header' == 'H' THEN\n"
                              "  WHILE '$(WORD 1 $#MSG) $(WORD 2 $#MSG)' != 'i RECEIVE'\n"
                              "    MSG LOOP\n"
                              "  END\n"
                              "  i RECEIVE r * * * /H\n"
                              "  WRITELOG 'next: $RC r[] <r[0]>, i[!NBUF] buffers'\n"
                              "END\n"
                              "WRITELOG 'blocks: $#blocks'\n"
                              "EXIT 0\n";

// Memory that cannot join the blocks of a message that has not all come
// refuses it without a header, and the log names it once; /C frees one
// block. With a header, RECEIVE joins nothing of a message still arriving:
// it is incomplete, and /C and /C /A free what came and drop what is
// still to come of it as it arrives, so that the message behind it is read.
TEST(IpItemPeers, AMessageArrivingInBlocksMemoryCannotJoinIsFreedWhole) {
  constexpr size_t kPart = size_t{1} << 20;
  const std::string body = std::string(size_t{3} << 20, 'x') + "\n";
  const std::string withHeader = TextMessage(body);
  const std::wstring refused = L"refused: 7 Could not allocate enough memory, 0 rows";
  const std::wstring incomplete = L"refused: 7 Receive: incomplete message, 0 rows";
  const struct {
    const wchar_t* header;
    const wchar_t* clear;
    std::string message;
    std::vector<std::wstring> said;  // "#" for the count of blocks
  } cases[] = {
      {L"H", L"-", withHeader,
       {incomplete, incomplete, L"freed: all 1, one 0", L"next: 0 1 <ok>, 0 buffers"}},
      {L"H", L"A", withHeader,
       {incomplete, incomplete, L"freed: all 1, one 0", L"next: 0 1 <ok>, 0 buffers"}},
      {L"-", L"-", body + '\0',
       {L"IP i RECEIVE: no memory to join the " + std::to_wstring(kPart) +
            L" bytes received in # blocks; they stay received",
        refused, refused, L"freed: all 0, one 1"}},
  };
  for (const auto& c : cases) {
    std::promise<void> over;
    CInterpreterFixture fixture;
    Peer sender([&](int client) {
      WriteAll(client, std::string_view(c.message).substr(0, kPart));
      over.get_future().wait();
      WriteAll(client, std::string_view(c.message).substr(kPart));
      WriteAll(client, TextMessage("ok\n"));
      ReadToEnd(client);
    });
    // Memory is short from the first line until the macro says that the
    // refused message is freed: no arrival comes in between.
    ShortMemoryControl control(fixture, kPart / 2, [&] { over.set_value(); });
    ASSERT_TRUE(fixture.Load(kJoinPartMacro));
    std::vector<std::wstring> lines = fixture.Run(L"joinpart " + sender.Port() + L" " + control.Port() + L" " +
                                                  std::to_wstring(kPart) + L" " + c.header + L" " + c.clear);
    g_nLargestAllocation = SIZE_MAX;
    ASSERT_FALSE(lines.empty());
    const std::wstring blocks = lines.back().substr(lines.back().find(L' ') + 1);
    lines.pop_back();
    std::vector<std::wstring> expected = {L"in several blocks: 1"};
    for (std::wstring said : c.said) {
      if (const size_t at = said.find(L'#'); at != std::wstring::npos) said.replace(at, 1, blocks);
      expected.push_back(said);
    }
    EXPECT_EQ(lines, expected) << c.header << c.clear;
  }
}

// After a RECEIVE without a header, a message and the next one arrive in
// one block; /C frees the first up to its terminating zero, which no
// RECEIVE refused (the log names it), and the next RECEIVE reads the other.
const char kSkipOneMacro[] = "[MACRO skipone #port #start #separator #end]\n"
                             "NEW IP i 127.0.0.1 0 127.0.0.1 $#port 1000\n"
                             "NEW TABLE r\n"
                             "WHILE '$(WORD 1 $#MSG) $(WORD 2 $#MSG)' != 'i RECEIVE'\n"
                             "  MSG LOOP\n"
                             "END\n"
                             "i RECEIVE r $#start $#separator $#end\n"
                             "WRITELOG 'first: $RC <r[0]>'\n"
                             "#w := ''\n"
                             "WHILE '$#w' != 'i RECEIVE'\n"
                             "  MSG LOOP\n"
                             "  #w := '$(WORD 1 $#MSG) $(WORD 2 $#MSG)'\n"
                             "END\n"
                             "WRITELOG 'blocks: i[!NBUF]'\n"
                             "i RECEIVE /C\n"
                             "x := i RECEIVE r $#start $#separator $#end\n"
                             "WRITELOG 'after /C: $x <r[0]>'\n"
                             "EXIT 0\n";

TEST(IpItemPeers, ClearOfABlockKeepsWhatCameBehindTheEndOfItsMessage) {
  const struct {
    const wchar_t* delimiters;
    std::string first, block;
    const wchar_t* freed;
  } cases[] = {
      {L"* * *", std::string("first\n\0", 7), std::string("skip\n\0ok\n\0", 10), L"6"},
      {L"< ; >", std::string("<first;>\0", 9), std::string("<skip;>\0<ok;>\0", 14), L"8"},
  };
  for (const auto& c : cases) {
    CInterpreterFixture fixture;
    Peer peer([&](int client) {
      WriteAll(client, c.first);
      fixture.WaitForLines(1);
      WriteAll(client, c.block);
      ReadToEnd(client);
    });
    ASSERT_TRUE(fixture.Load(kSkipOneMacro));
    const std::vector<std::wstring> expected = {
        L"first: 0 <first>", L"blocks: 1",
        L"IP i RECEIVE /C: freed " + std::wstring(c.freed) + L" bytes that no RECEIVE had refused", L"after /C: 0 <ok>"};
    EXPECT_EQ(fixture.Run(L"skipone " + peer.Port() + L" " + c.delimiters), expected) << c.delimiters;
  }
}

// A message in several blocks and one behind it have come; once c's peer
// says that memory is short, RECEIVE is refused, c tells its peer so, and
// after i's peer has closed the macro frees the message where EMSG names
// the refusal, then reads the next one.
const char kRefusalThenCloseMacro[] = "[MACRO refusalclose #port #control #length]\n"
                                      "NEW IP c 127.0.0.1 0 127.0.0.1 $#control 1000\n"
                                      ZEQ_RECEIVE_BELOW("$#length")
                                      "WRITELOG 'all came'\n"
                                      "WHILE '$(WORD 1 $#MSG) $(WORD 2 $#MSG)' != 'c RECEIVE'\n"
                                      "  MSG LOOP\n"
                                      "END\n"
                                      "x := i RECEIVE r * * * /H\n"
                                      "WRITELOG 'refused: $x'\n"
                                      "c SEND refused * * *\n"
                                      "WHILE '$(WORD 3 $#MSG)' != 'connection'\n"
                                      "  MSG LOOP\n"
                                      "END\n"
                                      "WRITELOG '$#MSG; EMSG i[!EMSG]'\n"
                                      "IF 'i[!EMSG]' == 'Could not allocate enough memory' THEN\n"
                                      "  i RECEIVE /C\n"
                                      "END\n"
                                      "i RECEIVE r * * * /H\n"
                                      "WRITELOG 'next: $RC r[] <r[0]>, i[!NBUF] buffers'\n"
                                      "EXIT 0\n";

// The peer's close after a refusal has its ERROR message, and EMSG still
// names the refusal, so that the macro frees the refused message.
TEST(IpItemPeers, ARefusalStaysTheItemsErrorWhenThePeerClosesMeanwhile) {
  // One value; the zero byte that ends the text comes early.
  const std::string message = TextMessage("1\n" + std::string(size_t{3} << 20, '\0'));
  const std::string next = TextMessage("ok\n");
  std::promise<void> close;
  CInterpreterFixture fixture;
  Peer sender([&](int client) {
    WriteAll(client, message);
    WriteAll(client, next);
    close.get_future().wait();
  });
  // Memory is short from the first line until the macro says that RECEIVE
  // was refused.
  ShortMemoryControl control(fixture, size_t{1} << 19, [&] { close.set_value(); });
  ASSERT_TRUE(fixture.Load(kRefusalThenCloseMacro));
  const std::vector<std::wstring> lines = fixture.Run(L"refusalclose " + sender.Port() + L" " + control.Port() +
                                                      L" " + std::to_wstring(message.size() + next.size()));
  g_nLargestAllocation = SIZE_MAX;
  const std::vector<std::wstring> expected = {
      L"all came",
      L"IP i RECEIVE: no memory to join the blocks of a message of " + std::to_wstring(message.size()) +
          L" bytes; it stays received",
      L"refused: 7", L"IP i ERROR connection closed by the peer; EMSG Could not allocate enough memory",
      L"next: 0 1 <ok>, 0 buffers"};
  EXPECT_EQ(lines, expected);
}

// The item's error where memory refuses a block for what arrives, and the
// line of a /C meanwhile.
#define ZEQ_ARRIVAL_REFUSED "Could not allocate enough memory for what arrives; it waits in the socket"
constexpr wchar_t kArrivalRefused[] = L"" ZEQ_ARRIVAL_REFUSED;
constexpr wchar_t kFreedNothing[] =
    L"IP i RECEIVE /C: freed nothing; memory refused a block for what arrives, which waits in the socket until a "
    L"RECEIVE finds memory for it";

// i takes a message and the first bytes of the next; then memory refuses
// the block for the rest and a third message. RECEIVE /H reads the first
// and answers 7 for the refused block; a macro that frees with /C at any
// 7 frees nothing there. Once c's peer
// says memory is whole again, a RECEIVE takes up receiving and, once the
// rest came, RECEIVE /H /A reads both messages whole.
const char kArrivalRefusedMacro[] = "[MACRO arrivalrefused #port #control #length #rest]\n"
                                    "NEW IP c 127.0.0.1 0 127.0.0.1 $#control 1000\n"
                                    ZEQ_RECEIVE_BELOW("$#length")
                                    "WRITELOG took\n"
                                    "WHILE '$(WORD 1 $#MSG) $(WORD 2 $#MSG)' != 'i ERROR'\n"
                                    "  MSG LOOP\n"
                                    "END\n"
                                    "WRITELOG '$#MSG'\n"
                                    "x := i RECEIVE r * * * /H\n"
                                    "WRITELOG 'receive: $x r[] <r[0]> i[!EMSG]'\n"
                                    "IF $x != 0 THEN\n"
                                    "  i RECEIVE /C\n"
                                    "  WRITELOG 'free: $RC'\n"
                                    "END\n"
                                    "WHILE '$(WORD 1 $#MSG) $(WORD 2 $#MSG)' != 'c RECEIVE'\n"
                                    "  MSG LOOP\n"
                                    "END\n"
                                    "x := i RECEIVE r * * * /H\n"
                                    "WRITELOG 'at once: $x i[!EMSG]'\n"
                                    "#total := 0\n"
                                    "WHILE $#total < $#rest\n" ZEQ_COUNT_RECEIVED
                                    "END\n"
                                    "x := i RECEIVE r * * * /H /A\n"
                                    "WRITELOG 'then: $x r[] <r[0]> <r[2]>'\n"
                                    "EXIT 0\n";

TEST(IpItemPeers, FreeingAfterARefusedArrivalBlockKeepsTheFraming) {
  const std::string first = TextMessage("a\n"), second = TextMessage("b1\nb2\n"), third = TextMessage("c\n");
  constexpr size_t kPart = 5;
  CInterpreterFixture fixture;
  Peer sender([&](int client) {
    WriteAll(client, first + second.substr(0, kPart));
    fixture.WaitForLines(1);
    // Below the socket's receive buffer, which each arrival is read into.
    g_nLargestAllocation = std::size_t{4} << 10;
    WriteAll(client, second.substr(kPart) + third);
    ReadToEnd(client);
  });
  Peer control([&](int client) {
    fixture.WaitForLines(5);
    g_nLargestAllocation = SIZE_MAX;
    WriteAll(client, std::string("go\0", 3));
    ReadToEnd(client);
  });
  ASSERT_TRUE(fixture.Load(kArrivalRefusedMacro));
  const std::vector<std::wstring> lines =
      fixture.Run(L"arrivalrefused " + sender.Port() + L" " + control.Port() + L" " +
                  std::to_wstring(first.size() + kPart) + L" " + std::to_wstring(second.size() - kPart + third.size()));
  g_nLargestAllocation = SIZE_MAX;
  const std::wstring refused(kArrivalRefused);
  const std::vector<std::wstring> expected = {L"took",
                                              L"IP i ERROR " + refused,
                                              L"receive: 7 1 <a> " + refused,
                                              kFreedNothing,
                                              L"free: 0",
                                              L"at once: 7 Receive: incomplete message",
                                              L"then: 0 3 <b1> <c>"};
  EXPECT_EQ(lines, expected);
}

// What arrives on i while the test keeps memory short; with #still S, a
// RECEIVE and a RECEIVE /C while it still is; then, once c's peer says that
// it no longer is, what RECEIVE finds, and once i tells that the rest came
// (or c's peer gave up waiting and closed), what the next one finds.
const char kShortMemoryMacro[] = "[MACRO shortmemory #port #control #still]\n"
                                 "NEW IP c 127.0.0.1 0 127.0.0.1 $#control 1000\n"
                                 "NEW IP i 127.0.0.1 0 127.0.0.1 $#port 1000\n"
                                 "NEW TABLE r\n"
                                 "WRITELOG ready\n"
                                 "WHILE '$(WORD 1 $#MSG) $(WORD 2 $#MSG)' != 'i ERROR'\n"
                                 "  MSG LOOP\n"
                                 "END\n"
                                 "WRITELOG '$#MSG'\n"
                                 "IF '$#still' == 'S' THEN\n"
                                 "  x := i RECEIVE r * * *\n"
                                 "  WRITELOG 'still short: $x i[!EMSG]'\n"
                                 "  i RECEIVE /C\n"
                                 "  WRITELOG 'free: $RC'\n"
                                 "END\n"
                                 "WHILE '$(WORD 1 $#MSG) $(WORD 2 $#MSG)' != 'c RECEIVE'\n"
                                 "  MSG LOOP\n"
                                 "END\n"
                                 "x := i RECEIVE r * * *\n"
                                 "WRITELOG 'at once: $x i[!EMSG]'\n"
                                 "#w := ''\n"
                                 "WHILE '$#w' != 'i RECEIVE' AND '$#w' != 'c ERROR'\n"
                                 "  MSG LOOP\n"
                                 "  #w := '$(WORD 1 $#MSG) $(WORD 2 $#MSG)'\n"
                                 "END\n"
                                 "i RECEIVE r * * *\n"
                                 "WRITELOG 'then: $RC r[] <r[0]>'\n"
                                 "EXIT 0\n";

// Taking a socket's event runs between statements, outside every
// statement's net: an allocation that fails there is the item's error, and
// what arrived waits in the socket until a RECEIVE asks for it. A RECEIVE
// takes up receiving too: where memory still refuses the block for what
// waits, receiving pauses again, the RECEIVE answers 7 with the item's
// error saying why, and /C answers 0, freeing nothing.
TEST(IpItemPeers, MemoryRunningOutAsDataArriveIsTheItemsError) {
  const std::wstring error = L"IP i ERROR " + std::wstring(kArrivalRefused);
  const std::vector<std::wstring> after = {L"at once: 7 Receive: no data to receive", L"then: 0 1 <data>"};
  const struct {
    const wchar_t* still;
    std::vector<std::wstring> expected;
  } cases[] = {
      {L"-", {L"ready", error}},
      {L"S", {L"ready", error, L"still short: 7 " + std::wstring(kArrivalRefused), kFreedNothing, L"free: 0"}},
  };
  for (const auto& c : cases) {
    CInterpreterFixture fixture;
    Peer sender([&](int client) {
      fixture.WaitForLines(1);
      // Below the socket's receive buffer, which each arrival is read into.
      g_nLargestAllocation = std::size_t{4} << 10;
      WriteAll(client, std::string("data\n\0", 7));
      ReadToEnd(client);
    });
    Peer control([&](int client) {
      fixture.WaitForLines(c.expected.size());
      g_nLargestAllocation = SIZE_MAX;
      WriteAll(client, std::string("go\0", 3));
      // Where the rest never comes, the close ends the macro's wait.
      fixture.WaitForLines(c.expected.size() + after.size());
    });
    ASSERT_TRUE(fixture.Load(kShortMemoryMacro));
    const std::vector<std::wstring> lines =
        fixture.Run(L"shortmemory " + sender.Port() + L" " + control.Port() + L" " + c.still);
    g_nLargestAllocation = SIZE_MAX;
    std::vector<std::wstring> expected = c.expected;
    expected.insert(expected.end(), after.begin(), after.end());
    EXPECT_EQ(lines, expected) << c.still;
  }
}

// The peer sends #length bytes of a message and one behind it; the macro
// reads nothing until all has come or i tells an error, and then reads and
// frees as the README says.
const char kBacklogMacro[] = "[MACRO backlog #port #length]\n"
                             ZEQ_RECEIVE_BELOW("$#length AND '$(WORD 1 $#MSG) $(WORD 2 $#MSG)' != 'i ERROR'")
                             "WRITELOG 'ended by $(WORD 2 $#MSG): i[!EMSG]'\n"
                             "x := i RECEIVE r * * * /H\n"
                             "WRITELOG 'receive: $x i[!EMSG]'\n"
                             "IF $x != 0 AND 'i[!EMSG]' == '" ZEQ_ARRIVAL_REFUSED "' THEN\n"
                             "  i RECEIVE /C\n"
                             "END\n"
                             ZEQ_READ_NEXT;

// Blocks that took the last memory there is would leave none for the
// messages that tell the shell of them: it drops them, and a macro that
// waits for them waits for ever. Where memory does not also hold the room
// a RECEIVE needs (here: no block above 16 MiB), a backlog stops growing
// past its first MiB, and the refusal is told while it can be; the macro
// frees the message and reads the one behind it.
TEST(IpItemPeers, ABacklogStopsWhileMemoryStillHoldsTheRoomToTellAndFreeIt) {
  const std::string message = TextMessage("1\n" + std::string(size_t{4} << 20, '\0'));
  const std::vector<std::wstring> lines =
      RunAgainstMessageAndOk(kBacklogMacro, L"backlog", message, std::size_t{16} << 20);
  const std::wstring refused(kArrivalRefused);
  const std::vector<std::wstring> expected = {L"ended by ERROR: " + refused, L"receive: 7 " + refused,
                                              L"next: 0 1 <ok>"};
  EXPECT_EQ(lines, expected);
}

// Texts go in windows-1252: a character it lacks goes as "?", and the SEND
// names the first such one of its message (the delimiters' included) in a
// line of the log.
const char kOutside1252Macro[] = "[MACRO outside1252 #port]\n" ZEQ_FIRST_SEND("1000") R"(i SEND 'ab€ü' * * *
WRITELOG 'in windows-1252: $RC'
i SEND 'aőbЖ' * * *
WRITELOG 'outside: $RC'
i SEND x < ; Ж
WRITELOG 'delimiter: $RC'
EXIT 0
)";

TEST(IpItemPeers, ACharacterWindows1252LacksGoesAsAQuestionMarkAndIsNamed) {
  std::string received;
  Peer peer([&](int client) { received = ReadToEnd(client); });
  CInterpreterFixture fixture;
  ASSERT_TRUE(fixture.Load(kOutside1252Macro));
  const std::vector<std::wstring> expected = {
      L"in windows-1252: 0",
      L"IP i SEND: \u0151 (U+0151) is not in windows-1252 and went as ?",
      L"outside: 0",
      L"IP i SEND: \u0416 (U+0416) is not in windows-1252 and went as ?",
      L"delimiter: 0",
  };
  EXPECT_EQ(fixture.Run(L"outside1252 " + peer.Port()), expected);
  peer.Join();
  EXPECT_EQ(received, std::string("first\n\0ab\x80\xfc\n\0a?b?\n\0<x;?\0", 24));
}

// Integers go as their low bytes, and the SEND names the first that its
// width holds neither signed nor unsigned in a line of the log.
const char kCutIntegersMacro[] = "[MACRO cutintegers #port]\n" ZEQ_FIRST_SEND("1000") R"(NEW TABLE t
SET t * 255
SET t * 300
SET t * 70000
i SEND t * * * /1
WRITELOG 'one byte: $RC'
i SEND t * * * /2
WRITELOG 'two bytes: $RC'
NEW TABLE u
SET u * -32768
SET u * 65535
i SEND u * * * /2
WRITELOG 'within: $RC'
EXIT 0
)";

TEST(IpItemPeers, AnIntegerItsWidthCannotHoldGoesAsItsLowBytesAndIsNamed) {
  std::string received;
  Peer peer([&](int client) { received = ReadToEnd(client); });
  CInterpreterFixture fixture;
  ASSERT_TRUE(fixture.Load(kCutIntegersMacro));
  const std::vector<std::wstring> expected = {
      L"IP i SEND: 300 does not fit in 1 byte and went as 2C", L"one byte: 0",
      L"IP i SEND: 70000 does not fit in 2 bytes and went as 70 11", L"two bytes: 0", L"within: 0"};
  EXPECT_EQ(fixture.Run(L"cutintegers " + peer.Port()), expected);
  peer.Join();
  // Behind "first" and each header (13 bytes), the values and a zero byte.
  EXPECT_EQ(received.substr(7 + 13, 4), std::string("\xff\x2c\x70\0", 4));
  EXPECT_EQ(received.substr(7 + 17 + 13, 7), std::string("\xff\0\x2c\x01\x70\x11\0", 7));
}

// 8 MiB and a last message go out without W, the socket can take neither
// at once; then the item goes, by DELETE or at the macro's end, or its
// connection closes, by RESET or by a CONNECT to other endpoints (local
// port 0 is not the one it has), which finds the peer's listener again.
const char kSendRestMacro[] = "[MACRO sendrest #port #timeout #then]\n" ZEQ_FIRST_SEND("$#timeout") R"(i SEND '$#s' * * *
#big := $RC
i SEND after * * *
WRITELOG 'sent: $#big $RC'
IF '$#then' == 'delete' THEN
  DELETE i
  WRITELOG 'delete: RC $RC EMSG $EMSG'
END
IF '$#then' == 'reset' THEN
  i RESET
  WRITELOG 'reset: RC $RC EMSG $EMSG'
END
IF '$#then' == 'connect' THEN
  // A SEND tried before the link was up left its error: only a new one counts.
  #before := i[!RC] i[!EMSG]
  i CONNECT 127.0.0.1 0 127.0.0.1 $#port
  #rc := $RC
  IF 'i[!RC] i[!EMSG]' == '$#before' THEN
    WRITELOG 'connect: RC $#rc, no error of its own'
  ELSE
    WRITELOG 'connect: RC $#rc, item RC i[!RC] EMSG i[!EMSG]'
  END
END
EXIT 0
)";

TEST(IpItemPeers, WhatSendsLeftGoesBeforeTheItemGoesOrItsConnectionCloses) {
  const std::string stream = std::string("first\n\0", 7) + std::string(size_t{1} << 23, 'x') +
                             std::string("\n\0after\n\0", 9);
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {{L"delete", L"delete: RC 0 EMSG "},
                                                              {L"end", nullptr},
                                                              {L"reset", L"reset: RC 0 EMSG "},
                                                              {L"connect", L"connect: RC 0, no error of its own"}};
  for (const auto& [then, said] : cases) {
    CInterpreterFixture fixture;
    std::string received;
    // Reads 64 KiB a millisecond once the macro has sent.
    Peer peer([&](int client) {
      fixture.WaitForLines(1);
      received = ReadToEnd(client, std::chrono::milliseconds(1));
    });
    ASSERT_TRUE(fixture.Load(kSendRestMacro));
    std::vector<std::wstring> expected = {L"sent: 0 0"};
    if (said) expected.push_back(said);
    EXPECT_EQ(fixture.Run(L"sendrest " + peer.Port() + L" 60000 " + then), expected);
    peer.Join();
    EXPECT_EQ(received.size(), stream.size()) << then;
    EXPECT_TRUE(received == stream) << then;
    EXPECT_TRUE(fixture.Env().End().empty()) << then;
  }
}

// A peer that never reads: what could not go within the send time-out is
// the DELETE's or the RESET's failure, the item's error after a CONNECT
// that still connects, or noted for the program's end.
TEST(IpItemPeers, WhatCannotGoWithinTheSendTimeOutIsReported) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"delete", L"delete: RC 7 EMSG command error - not/partially executed: i: "},
      {L"end", nullptr},
      {L"reset", L"reset: RC 7 EMSG command error - not/partially executed: "},
      {L"connect", L"connect: RC 0, item RC -1 EMSG "}};
  for (const auto& [then, said] : cases) {
    CInterpreterFixture fixture;
    std::atomic<bool> done{false};
    Peer peer([&](int) {
      while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    ASSERT_TRUE(fixture.Load(kSendRestMacro));
    const std::vector<std::wstring> lines = fixture.Run(L"sendrest " + peer.Port() + L" 300 " + then);
    done = true;
    const std::wstring unsent = L" bytes not sent to 127.0.0.1 port " + peer.Port() + L" within 300 ms";
    const std::vector<CShellEnv::SUnwritten> unwritten = fixture.Env().End();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], L"sent: 0 0");
    if (said) {
      ASSERT_EQ(lines.size(), 2u) << then;
      const std::wstring prefix = said;
      EXPECT_EQ(lines[1].substr(0, prefix.size()), prefix);
      EXPECT_TRUE(lines[1].ends_with(unsent)) << lines[1];
      EXPECT_TRUE(unwritten.empty()) << then;
    } else {
      ASSERT_EQ(unwritten.size(), 1u);
      EXPECT_EQ(unwritten[0].m_strWhat, L"item i");
      EXPECT_TRUE(unwritten[0].m_strProblem.ends_with(unsent)) << unwritten[0].m_strProblem;
    }
  }
}

}  // namespace ip_item_peer_test
