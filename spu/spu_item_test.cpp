// SPU items driven by macros in a real shell, with the test atoms.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "library/interpreter/interpreter_test_support.h"
#include "spu/shell_spu.h"
#include "spu/test_atoms_test_support.h"

namespace {

// As the expectations below show, COUNTER gives 1, 2, 3 and so on and is done at LIMIT, where 0
// sets no end. SINK records the values it is fed, and FAILING fails on request.
constexpr const char* kCircuits = R"(
[SPU COUNTER LIMIT OUT Y]
c=TESTCOUNT
c $LIMIT
Y=c.Y
[SPU SINK A]
r=TESTRECORD
r $A
[SPU FAILING AT]
f=TESTFAIL
f 1 $AT
)";

class SpuItem : public testing::Test {
 protected:
  SpuItem() { RegisterTestAtoms(); }
  ~SpuItem() override { DeleteAtomPrototypes(); }

  // Runs the macro body (statements, one a line) and gives the log.
  std::vector<std::wstring> RunMacro(const std::string& body) {
    // ASSERT cannot be used in a function that returns a value, hence EXPECT. The EXIT 0 added at
    // the end finishes the macro.
    EXPECT_TRUE(m_fixture.Load(std::string(kCircuits) + "[MACRO main]\n" + body + "\nEXIT 0\n"));
    return m_fixture.Run(L"main");
  }

  CInterpreterFixture m_fixture;
};

TEST_F(SpuItem, RunsInItsThreadAndTellsTheShell) {
  // MSG LOOP waits for the circuit's notice. The thread sets its state before it posts, so the
  // attributes read afterwards are settled and the macro needs no delay.
  std::vector<std::wstring> log = RunMacro(R"(NEW SPU s COUNTER 0
WRITELOG 'new: RC $RC'
WRITELOG 'attributes: s[!MODE] s[!NRUN] s[!MAXRUN] s[!CODE] s[!THREAD] s[!DONE] s[!MASTER] s[!FAILED] s[!NINPUT] s[!INPUTS] s[!NOUTPUT] <s[!OUTPUTS]> <s[!OUTPUTS,0]> <s[!OUTPUTS,1]> s[3]'
SET s RUN 10
WRITELOG 'run: RC $RC'
MSG LOOP
WRITELOG 'message: $#MSG'
WRITELOG 'after: s[!MODE] s[!NRUN] s[!MAXRUN]'
x := DELETE s
WRITELOG 'delete while stopped: $x'
x := DELETE s /S
WRITELOG 'soft: $x'
SET s EXIT
MSG LOOP
WRITELOG 'message: $#MSG'
WRITELOG 'exit: s[!MODE] <s[!NRUN]> <s[!CODE]> <s[!OUTPUTS]> s[!NOUTPUT]'
x := DELETE s
WRITELOG 'delete after EXIT: $x s[?]')");
  // LIMIT is followed by two blanks, one from the name list and one from the macro's text. The
  // EXIT notice still carries 10, the count of the last run.
  const std::vector<std::wstring> expected{
      L"NEW-SPU: initialization started",
      L"NEW-SPU: initialization finished - SPU thread activated",
      L"new: RC 0",
      L"attributes: STOP 0 0 COUNTER 1 0 1 0 1 LIMIT  1 <Y > <Y> <> COUNTER",
      L"run: RC 0",
      L"message: SPU s STOP 10",
      L"after: STOP 10 10",
      L"delete while stopped: 373",
      L"soft: 374",
      L"message: SPU s EXIT 10",
      L"exit: EXIT <0> <> <> 0",
      L"delete after EXIT: 0 *"};
  EXPECT_EQ(log, expected);
}

TEST_F(SpuItem, CommandsAndTheirCodes) {
  // With /N a run is over when SET returns, so no MSG LOOP is needed. RUN without a count gives
  // NRUN 3 after R 2, not 1, because a run starts again from zero. It ends by itself at LIMIT 3,
  // and the done circuit then refuses RUN 1 with 332.
  std::vector<std::wstring> log = RunMacro(R"(NEW SPU s COUNTER 3 /N
SET s R 2
WRITELOG 'R 2: $RC s[!NRUN] s[!MODE]'
SET s ''
WRITELOG 'empty: $RC'
SET s *
WRITELOG 'star: $RC'
SET s RUN x
WRITELOG 'no count: $RC'
SET s RUN
WRITELOG 'until done: $RC s[!NRUN] s[!DONE]'
SET s RUN 1
WRITELOG 'after done: $RC $EMSG'
SET s S
WRITELOG 'stop: $RC'
NEW SPU f FAILING 2 /N
SET f RUN
WRITELOG 'failed: $RC s[!NRUN] f[!FAILED] <f[!EMSG]>'
NEW SPU few COUNTER
WRITELOG 'no input: $RC'
x := DELETE s
WRITELOG 'threadless deleted: $x')");
  const std::vector<std::wstring> expected{
      L"NEW-SPU: initialization started",
      L"NEW-SPU: initialization finished - no thread started",
      L"R 2: 0 2 STOP",
      L"empty: 65",
      L"star: 65",
      L"no count: 66",
      L"until done: 0 3 1",
      L"after done: 332 cannot post SPU message (no reason given)",
      L"stop: 0",
      L"NEW-SPU: initialization started",
      L"NEW-SPU: initialization finished - no thread started",
      L"failed: 332 3 1 <atom TESTFAIL, failed on request>",
      L"no input: 2",
      L"threadless deleted: 0"};
  EXPECT_EQ(log, expected);
}

TEST_F(SpuItem, ReaderIsDrivenByTheOutputOfAnotherItem) {
  // Drops values an earlier test may have left in the shared record.
  TestRecordAtom::Take();
  // The counter m comes first because r's input names its output. Being driven, r is no master and
  // refuses commands, and t fails because AddProducer accepts only threaded readers.
  std::vector<std::wstring> log = RunMacro(R"(NEW SPU m COUNTER 0
NEW SPU r SINK m.Y
WRITELOG 'reader: $RC r[!MASTER] m[!MASTER]'
SET r RUN 1
WRITELOG 'command to a reader: $RC'
NEW SPU t SINK m.Y /N
WRITELOG 'threadless reader: $RC'
SET m RUN 3
MSG LOOP
WRITELOG 'message: $#MSG r[!NRUN]'
SET m EXIT
MSG LOOP
WRITELOG 'exit: $#MSG'
MSG LOOP
WRITELOG 'exit: $#MSG')");
  std::vector<std::wstring> messages;
  for (const std::wstring& line : log)
    if (!line.starts_with(L"NEW-SPU")) messages.push_back(line);
  const std::vector<std::wstring> expected{L"reader: 0 0 1", L"command to a reader: 332",
                                           L"prepare step 1 of atom r failed --> atom TESTRECORD, A cannot follow "
                                           L"the circuit m.Y",
                                           L"prepare step 1 of spu r failed", L"threadless reader: 101",
                                           L"message: SPU m STOP 3 3", L"exit: SPU m EXIT 3",
                                           L"exit: SPU r EXIT -1"};
  // The two EXIT notices may come in either order.
  std::sort(messages.end() - 2, messages.end());
  // The reader r sets its EXIT state before it posts, and m waits only for that state, so m's
  // notice can overtake r's. A reader reports -1 in place of a run count.
  EXPECT_EQ(messages, expected);
  // Values arrive once and in order, since m waits for r after a pass before it starts the next.
  EXPECT_EQ(TestRecordAtom::Take(), (std::vector<double>{1, 2, 3}));
}

TEST_F(SpuItem, ShellThatEndsDuringEndlessRunEndsPromptly) {
  const auto start = std::chrono::steady_clock::now();
  // RUN 0 sets no limit and LIMIT 0 no end, so the circuits are still running when the macro
  // exits.
  RunMacro(R"(NEW SPU m COUNTER 0
NEW SPU r SINK m.Y
SET m RUN 0)");
  // Destroying the items joins their threads, so a circuit that did not leave its run would hold
  // up this call.
  m_fixture.Env().DeleteShell(nullptr);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  // Emptied without a check, as the number of values depends on timing.
  TestRecordAtom::Take();
}

}  // namespace
