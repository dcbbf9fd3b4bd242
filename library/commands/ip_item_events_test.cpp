// IP items as their socket's events reach them: a connection that is made
// after NEW returned, and events that a SEND with W turns off.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "library/commands/ip_item_peer_test_support.h"
#include "library/interpreter/interpreter_test_support.h"

namespace ip_item_events_test {

using namespace ip_item_peers;

// 8 MiB queued behind "first" while the peer reads nothing, then CONNECT
// to the endpoints the item has: the peer starts reading once the macro has
// logged.
const char kConnectAgainMacro[] = "[MACRO again #port]\n" ZEQ_CONNECT_AND_SEND_FIRST("2000") ZEQ_DOUBLED_TEXT(23) R"(i SEND '$#s' * * *
#queued := $RC
x := i CONNECT
WRITELOG 'connect: $#queued $x i[!READY] <i[!EMSG]>'
i SEND last * * *
WRITELOG 'last: $RC'
EXIT 0
)";

// The connection is made after NEW returned: CONNECT without arguments
// finds the same endpoints, keeps the link and what waits to go on it.
TEST(IpItemEvents, ConnectToTheSameEndpointsKeepsALinkMadeLaterAndItsQueue) {
  platform::LoopbackListener listener;
  CInterpreterFixture fixture;
  std::string received;
  std::thread peer([&] {
    const int client = listener.Accept();
    if (client < 0) return;
    fixture.WaitForLines(1);
    received = ReadToEnd(client);
    close(client);
  });
  ASSERT_TRUE(fixture.Load(kConnectAgainMacro));
  const std::vector<std::wstring> lines = fixture.Run(L"again " + std::to_wstring(listener.Port()));
  listener.Stop();
  peer.join();
  EXPECT_EQ(lines, (std::vector<std::wstring>{L"connect: 0 0 1 <>", L"last: 0"}));
  const std::string big(size_t{1} << 23, 'x');
  const std::string stream = std::string("first\n\0", 7) + big + std::string("\n\0last\n\0", 8);
  EXPECT_EQ(received.size(), stream.size());
  EXPECT_TRUE(received == stream);
}

// The peer sends "m1" and more than the 64 MiB an item holds unread; once
// the item holds 64 MiB, a SEND with W turns its events off, a RECEIVE
// reads "m1", and a SEND without W turns them on again. The blocks held
// (NBUF) after each.
const char kDeafMacro[] = "[MACRO deaf #port]\n" ZEQ_CONNECT_AND_SEND_FIRST("1000") R"(WRITELOG 'ready'
#got := 0
WHILE $#got < 67108864
  MSG LOOP
  IF '$(WORD 1 $#MSG) $(WORD 2 $#MSG)' == 'i RECEIVE' THEN
    #got := EVAL $#got + $(WORD 3 $#MSG)
  END
END
i SEND w * * * /W
NEW TABLE r
#held := i[!NBUF]
x := i RECEIVE r * * *
#more := EVAL i[!NBUF] - $#held
WRITELOG 'RECEIVE: $x r[0] $#more'
x := i SEND s * * *
#more := EVAL i[!NBUF] - $#held
WRITELOG 'SEND: $x $#more'
EXIT 0
)";

// While the events are off what arrives waits in the socket, also where a
// RECEIVE makes room below the limit; the SEND without W reads it on.
TEST(IpItemEvents, ADeafItemReadsOnAtTheSendWithoutWNotAtAReceive) {
  platform::LoopbackListener listener;
  CInterpreterFixture fixture;
  std::thread peer([&] {
    const int client = listener.Accept();
    if (client < 0) return;
    fixture.WaitForLines(1);
    // Beyond what the item holds: the rest waits in the sockets.
    WriteAll(client, std::string("m1\n\0", 4) + std::string((size_t{65} << 20), 'y'));
    // What the item sent is read, so that the link ends in order when it goes.
    ReadToEnd(client);
    close(client);
  });
  ASSERT_TRUE(fixture.Load(kDeafMacro));
  const std::vector<std::wstring> lines = fixture.Run(L"deaf " + std::to_wstring(listener.Port()));
  listener.Stop();
  peer.join();
  EXPECT_EQ(lines, (std::vector<std::wstring>{L"ready", L"RECEIVE: 0 m1 0", L"SEND: 0 1"}));
}

}  // namespace ip_item_events_test
