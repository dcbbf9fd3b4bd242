// Statements that start a thread, where none can be had: each keeps its
// code, and the log gives the system's reason, which nothing else tells (the
// IP item goes with its EMSG, the codes of SHELL and NEW SPU say no more
// than that it failed; a circuit's creation traces its steps in the log).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/interpreter/interpreter_test_support.h"
#include "platform/files/error_text.h"
#include "platform/net/loopback_listener_test_support.h"
#include "platform/sync/thread_refusal_test_support.h"
#include "spu/atom_registry.h"
#include "spu/test_atoms_test_support.h"

namespace {

const char kMacro[] = R"([SPU COUNTER LIMIT OUT Y]
c=TESTCOUNT
c $LIMIT
Y=c.Y
[MACRO main #port]
SHELL child
WRITELOG 'SHELL: $RC'
NEW IP i 127.0.0.1 0 127.0.0.1 $#port 1000
WRITELOG 'NEW IP: $RC $EMSG'
NEW SPU s COUNTER 0
WRITELOG 'NEW SPU: $RC $EMSG'
NEW SPU s COUNTER 0 /S
WRITELOG 'NEW SPU /S: $RC'
NEW SPU q COUNTER 0 /N
WRITELOG 'NEW SPU without a thread: $RC'
EXIT 0
[MACRO child]
EXIT 0
)";

TEST(ThreadRefusal, StatementsKeepTheirCodesAndLogWhy) {
  RegisterTestAtoms();
  platform::LoopbackListener listener;
  CInterpreterFixture fixture;
  ASSERT_TRUE(fixture.Load(kMacro));
  fixture.Start();  // the shell's own thread runs before threads are refused
  CNoNewThreads none;
  if (none.Refusal() == 0) GTEST_SKIP() << "threads start here whatever stack they ask for";
  const std::wstring why = L"cannot start a thread: " + platform::ErrorText(none.Refusal());
  const std::vector<std::wstring> expected = {
      L"SHELL child: " + why,
      L"SHELL: 1",
      L"NEW IP i: Connect: no thread could be started for the connection: " + platform::ErrorText(none.Refusal()),
      L"NEW IP: 7 command error - not/partially executed",
      L"NEW-SPU: initialization started",
      why,
      L"NEW-SPU: initialization failed",
      L"NEW SPU: 348 cannot allocate item (no reason given)",
      L"NEW-SPU: initialization started",
      why,
      L"NEW-SPU: initialization failed",
      L"NEW SPU /S: 484",
      L"NEW-SPU: initialization started",
      L"NEW-SPU: initialization finished - no thread started",
      L"NEW SPU without a thread: 0",
  };
  EXPECT_EQ(fixture.Run(L"main " + std::to_wstring(listener.Port())), expected);
  DeleteAtomPrototypes();
}

}  // namespace
