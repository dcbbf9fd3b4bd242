/*
 * Runs SPU items against a fake host and checks creation, name resolution, runs with and without a
 * thread, failures and lock-step between items. The fixture's New creates an item and enters it in
 * the shared m_world, where later circuits find its outputs by name. Threaded tests post a command
 * and then poll the notices or the run count, since the circuit works in its own thread;
 * threadless tests can check as soon as PostCommand returns. Test atoms that count, record or fail
 * on request make the number of cycles visible.
 */
#include "spu/shell_spu.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "spu/spu_test_support.h"
#include "spu/test_atoms_test_support.h"

namespace {

using namespace std::chrono_literals;

// Owns the fake world and the items made in it. The pointers that New hands out stay valid until
// m_spus lets go of the item.
class ShellSpu : public testing::Test {
 protected:
  ShellSpu() {
    RegisterTestAtoms();
    // The record is shared by all atoms of the class, so values left by an earlier test are
    // dropped here.
    TestRecordAtom::Take();
  }
  ~ShellSpu() override {
    // Items go first: their circuits hold working atoms, and a threaded one may still be running
    // when the test ends. The prototypes are deleted after that.
    m_spus.clear();
    DeleteAtomPrototypes();
  }

  // ASSERT_TRUE needs a function returning void, and its failure leaves Load but not the calling
  // test.
  void Load(const wchar_t* pszText) { ASSERT_TRUE(m_world.Add(pszText)) << pszText; }
  // A failed creation gives nullptr and leaves the world's item list as it was; the code is handed
  // out in both cases.
  CShellSPU* New(std::vector<std::wstring> words, bool bNoThread = false, int32_t* pCode = nullptr,
                 std::wstring* pWhy = nullptr) {
    int32_t nCode = 0;
    std::unique_ptr<CShellSPU> pSpu =
        CShellSPU::Create(words, std::make_unique<CFakeSpuHost>(m_world), bNoThread, &nCode, pWhy);
    if (pCode) *pCode = nCode;
    if (!pSpu) return nullptr;
    // Makes the item known by its name, so that a circuit created later can take "m.Y" as an input
    // value. Producers therefore have to be created before their readers.
    m_world.spus[words[1]] = pSpu.get();
    return m_spus.emplace_back(std::move(pSpu)).get();
  }
  // Waits for the notice of an instance; its wParam, or -2 after 5 s.
  intptr_t WaitNotice(const CShellSPU* pSpu, uint32_t nMessage) {
    for (auto deadline = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < deadline;) {
      for (const auto& notice : m_world.Notices())
        if (notice.pSender == pSpu && notice.nMessage == nMessage) return notice.wParam;
      std::this_thread::sleep_for(1ms);
    }
    // Not -1, which is what the EXIT notice of a reader carries.
    return -2;
  }
  size_t CountNotices(const CShellSPU* pSpu) {
    size_t n = 0;
    for (const auto& notice : m_world.Notices()) n += notice.pSender == pSpu;
    return n;
  }
  // An unknown name gives -1.0, and so does every name once the item is in EXIT, where it has no
  // outputs.
  double OutputValue(CShellSPU* pSpu, const wchar_t* pszOutput) {
    CSPOut* pOutput = pSpu->GetOutputPort(pSpu->FindOutput(pszOutput));
    return pOutput ? pOutput->GetValue().GetScalar() : -1.0;
  }

  // Declared before m_spus and so destroyed after it: the items' hosts refer to this world.
  CFakeSpuHost::SWorld m_world;
  std::vector<std::unique_ptr<CShellSPU>> m_spus;
};

struct SFailCase {
  const wchar_t* source;  // loaded, with the name S unless empty
  std::vector<std::wstring> words;
  int32_t nCode;
  std::vector<std::wstring> traces;  // between the start and failure lines; the first says why
};

// Test names show the words and the circuit text.
void PrintTo(const SFailCase& c, std::ostream* os) {
  for (size_t i = 0; i < c.words.size(); ++i) *os << (i ? " " : "") << platform::ToUtf8(c.words[i]);
  if (*c.source) *os << " with " << SpuTextOnOneLine(c.source);
}

class ShellSpuCreation : public ShellSpu, public testing::WithParamInterface<SFailCase> {};

// Each failure has to leave three things behind: its code, the first trace line as the reason, and
// sources that no element uses any more.
TEST_P(ShellSpuCreation, FailsWithCodeAndTrace) {
  const SFailCase& c = GetParam();
  if (*c.source) Load(c.source);
  // Starts at a value no case expects, so a code that was never written shows up.
  int32_t nCode = -1;
  std::wstring why;
  EXPECT_EQ(New(c.words, false, &nCode, &why), nullptr);
  EXPECT_EQ(nCode, c.nCode);
  EXPECT_EQ(why, c.traces.empty() ? L"" : c.traces[0]);
  std::vector<std::wstring> expected{L"NEW-SPU: initialization started"};
  expected.insert(expected.end(), c.traces.begin(), c.traces.end());
  expected.push_back(L"NEW-SPU: initialization failed");
  EXPECT_EQ(m_world.TakeTraces(), expected);
  for (auto& [name, pCode] : m_world.sources) EXPECT_EQ(pCode->GetUseCount(), 0u) << name;
}

// The codes tell how far creation came: 98 and 99 fail before the tree is built, 100 while
// building it, 101 while preparing the atoms. The output that names no port of f fails without a
// trace line, so its reason is empty.
INSTANTIATE_TEST_SUITE_P(
    Failures, ShellSpuCreation,
    testing::Values(
        SFailCase{L"", {L"S"}, 98, {L"no sourcecode specified"}},
        SFailCase{L"", {L"TESTPASS", L"s", L"1"}, 99, {L"sourcecode TESTPASS not loaded"}},
        SFailCase{L"[SPU S A]\nf=NOPE\nf A", {L"S", L"s", L"1"}, 100, {L"atom/spu NOPE not found"}},
        SFailCase{L"[SPU S A]\nf=s\nf A", {L"S", L"s", L"1"}, 100, {L"recursive use of spu s"}},
        SFailCase{L"[SPU S A OUT Y]\nf=TESTPASS\nf A\nY=f.NOPE", {L"S", L"s", L"1"}, 100, {}},
        // A value the atom cannot take is its refusal, with the input it names.
        SFailCase{L"[SPU S A]\nf=TESTPASS\nf A 2",
                  {L"S", L"s", L"1"},
                  101,
                  {L"prepare step 1 of atom f failed --> atom TESTPASS, value 2 has no input, the atom has 1",
                   L"prepare step 1 of spu f failed"}},
        SFailCase{L"[SPU S A]\nf=TESTPASS\nf X=A",
                  {L"S", L"s", L"1"},
                  101,
                  {L"prepare step 1 of atom f failed --> atom TESTPASS, X is no input of the atom",
                   L"prepare step 1 of spu f failed"}}));

// P uses Q and Q uses P, so the name repeats only at the third level. The trace checked is entry
// 1, because entry 0 is the start line. Both sources were in use when building stopped, and both
// have to be released.
TEST_F(ShellSpu, IndirectRecursionFailsAndLeavesUseCounts) {
  Load(L"[SPU P A]\nq=Q\nq A");
  Load(L"[SPU Q A]\np=P\np A");
  int32_t nCode = 0;
  EXPECT_EQ(New({L"P", L"s", L"1"}, true, &nCode), nullptr);
  EXPECT_EQ(nCode, 100);
  EXPECT_EQ(m_world.TakeTraces()[1], L"recursive use of spu P");
  EXPECT_EQ(m_world.sources[L"P"]->GetUseCount(), 0u);
  EXPECT_EQ(m_world.sources[L"Q"]->GetUseCount(), 0u);
}

// The atom refuses in step 2, and each enclosing element adds a line on the way out: first the
// atom with its reason, then its element bad, then n, which holds INNER.
TEST_F(ShellSpu, FailureTwoLevelsDeepGivesThreeTraceLines) {
  Load(L"[SPU INNER A]\nbad=TESTFAIL\nbad 0");
  Load(L"[SPU S A]\nn=INNER\nn A");
  int32_t nCode = 0;
  EXPECT_EQ(New({L"S", L"s", L"1"}, true, &nCode), nullptr);
  EXPECT_EQ(nCode, 101);
  EXPECT_EQ(m_world.TakeTraces(),
            (std::vector<std::wstring>{L"NEW-SPU: initialization started",
                                       L"prepare step 2 of atom bad failed --> atom TESTFAIL, refused to prepare",
                                       L"prepare step 2 of spu bad failed", L"prepare step 2 of spu n failed",
                                       L"NEW-SPU: initialization failed"}));
}

// c exists only in S, while the references to it are used inside nested circuits. For n1, $A
// stands for c.Y; for n2, $A.Y becomes c.Y because A is c. Both must find the counter of S and
// read 3 after three cycles.
TEST_F(ShellSpu, NestedReferencesResolveInTheScopeWhereTheyWereWritten) {
  Load(L"[SPU BYNAME A OUT Y]\np=TESTPASS\np $A\nY=p.Y");
  Load(L"[SPU BYPORT A OUT Y]\np=TESTPASS\np $A.Y\nY=p.Y");
  Load(L"[SPU DEFAULTS A B=7 OUT Y Z]\np=TESTPASS\np $B\nY=p.Y\nq=TESTPASS\nq A=*\nZ=q.Y");
  Load(
      L"[SPU S K OUT Y1 Y2 Y3 Y4]\nc=TESTCOUNT\nc\n"
      L"n1=BYNAME\nn1 c.Y\nn2=BYPORT\nn2 c\nn3=DEFAULTS\nn3 A=$K\nn4=BYNAME\nn4 $K\n"
      L"Y1=n1.Y\nY2=n2.Y\nY3=n3.Y\nY4=n4.Y");
  CShellSPU* pSpu = New({L"S", L"s", L"0.5"}, true);
  ASSERT_NE(pSpu, nullptr);
  // n1 and n4 both use BYNAME, which makes two uses.
  EXPECT_EQ(m_world.sources[L"BYNAME"]->GetUseCount(), 2u);
  EXPECT_EQ(m_world.sources[L"S"]->GetUseCount(), 1u);
  ASSERT_TRUE(pSpu->PostCommand(this, CShellSPU::kMsgRun, 3));
  EXPECT_EQ(OutputValue(pSpu, L"Y1"), 3.0);
  EXPECT_EQ(OutputValue(pSpu, L"Y2"), 3.0);
  EXPECT_EQ(OutputValue(pSpu, L"Y3"), 7.0);  // the default of B
  EXPECT_EQ(OutputValue(pSpu, L"Y4"), 0.5);  // the NEW value of K, two levels down
  // Deleting the item has to release the nested sources as well as its own.
  m_spus.clear();
  EXPECT_EQ(m_world.sources[L"BYNAME"]->GetUseCount(), 0u);
  EXPECT_EQ(m_world.sources[L"S"]->GetUseCount(), 0u);
}

TEST_F(ShellSpu, OutputsOfTheItemCountAsReadWithoutAConnection) {
  // Macros read them with EVAL only while nothing is connected: atoms must
  // not skip their values.
  Load(L"[SPU S A OUT Y]\nc=TESTCOUNT\nc\nY=c.Y");
  CShellSPU* pSpu = New({L"S", L"s", L"0"}, true);
  ASSERT_NE(pSpu, nullptr);
  const CSPOut* pOutput = pSpu->GetOutputPort(1);
  ASSERT_NE(pOutput, nullptr);
  EXPECT_EQ(pOutput->GetFirstInput(), nullptr);
  EXPECT_TRUE(pOutput->IsRead());
  // The contrast: an output that is neither published nor connected does not count as read.
  EXPECT_FALSE(CSPOut().IsRead());
}

// The atom reports done at its third cycle. RUN 2 stops short of that, at the command's own limit;
// RUN 0 sets no limit, so the atom ends the run with the count at 3. Once done, a further RUN is
// refused.
TEST_F(ShellSpu, ThreadlessRunsInsideTheCommandUntilDone) {
  Load(L"[SPU S LIMIT OUT Y]\nc=TESTCOUNT\nc $LIMIT\nY=c.Y");
  CShellSPU* pSpu = New({L"S", L"s", L"3"}, true);
  ASSERT_NE(pSpu, nullptr);
  EXPECT_FALSE(pSpu->HasThread());
  EXPECT_TRUE(pSpu->PostCommand(this, CShellSPU::kMsgRun, 2));
  EXPECT_EQ(pSpu->GetRunCount(false), 2);
  EXPECT_EQ(pSpu->GetStateName(), L"STOP");
  EXPECT_FALSE(pSpu->IsDone());
  EXPECT_TRUE(pSpu->PostCommand(this, CShellSPU::kMsgRun, 0));
  EXPECT_EQ(pSpu->GetRunCount(false), 3);
  EXPECT_TRUE(pSpu->IsDone());
  EXPECT_FALSE(pSpu->PostCommand(this, CShellSPU::kMsgRun, 5));
  // Without a thread the caller learns the outcome from PostCommand itself, so no notice is sent.
  EXPECT_EQ(CountNotices(pSpu), 0u);
  EXPECT_TRUE(pSpu->PostCommand(this, CShellSPU::kMsgExit, 0));
  EXPECT_EQ(pSpu->GetState(), CShellSPU::kExit);
  // The circuit had one output; the count reads 0 because EXIT hides the code.
  EXPECT_EQ(pSpu->GetOutputCount(), 0);
  EXPECT_EQ(pSpu->GetCodeName(), L"");
}

TEST_F(ShellSpu, ThreadlessRunStopsWhenItsShellIsToldToEnd) {
  Load(L"[SPU S A OUT Y]\nc=TESTCOUNT\nc\nY=c.Y");
  CShellSPU* pSpu = New({L"S", L"s", L"0"}, true);
  ASSERT_NE(pSpu, nullptr);
  // PostCommand runs the circuit in the test's own thread and does not return before the run ends,
  // so another thread has to raise the stop.
  std::thread stopper([this] {
    std::this_thread::sleep_for(20ms);
    m_world.bShellStopping = true;
  });
  // Without the shell's end the run would never end: no atom sets done.
  EXPECT_TRUE(pSpu->PostCommand(this, CShellSPU::kMsgRun, 0));
  stopper.join();
  EXPECT_GT(pSpu->GetRunCount(false), 0);
  // The counter and the run count agree, so the stop fell between two cycles and not within one.
  EXPECT_EQ(OutputValue(pSpu, L"Y"), pSpu->GetRunCount(false));
  EXPECT_EQ(pSpu->GetStateName(), L"STOP");
  EXPECT_FALSE(pSpu->IsDone());
}

// Both notices carry the number of cycles, 10: STOP when the limit is reached and EXIT when the
// thread ends. After EXIT the item takes no further command.
TEST_F(ShellSpu, ThreadedRunNotifiesStopThenExit) {
  Load(L"[SPU S A OUT Y]\nc=TESTCOUNT\nc\nY=c.Y");
  CShellSPU* pSpu = New({L"S", L"s", L"0"});
  ASSERT_NE(pSpu, nullptr);
  EXPECT_EQ(pSpu->GetStateName(), L"STOP");
  ASSERT_TRUE(pSpu->PostCommand(this, CShellSPU::kMsgRun, 10));
  EXPECT_EQ(WaitNotice(pSpu, CShellSPU::kMsgStop), 10);
  EXPECT_EQ(pSpu->GetStateName(), L"STOP");
  EXPECT_EQ(pSpu->GetRunCount(false), 10);
  EXPECT_EQ(pSpu->GetRunCount(true), 10);
  // Settling turns only threadless items to EXIT; this one has a thread and stays in STOP.
  EXPECT_EQ(pSpu->QueryState(true), CShellSPU::kStop);
  ASSERT_TRUE(pSpu->PostCommand(this, CShellSPU::kMsgExit, 0));
  EXPECT_EQ(WaitNotice(pSpu, CShellSPU::kMsgExit), 10);
  EXPECT_EQ(pSpu->GetState(), CShellSPU::kExit);
  EXPECT_FALSE(pSpu->PostCommand(this, CShellSPU::kMsgRun, 1));
}

// A running master takes STOP only: EXIT and RUN are posted (SET answers 0)
// and discarded with a trace line, and the run goes on until STOP.
TEST_F(ShellSpu, RunningMasterDiscardsCommandsButStopWithATraceLine) {
  Load(L"[SPU S A OUT Y]\nc=TESTCOUNT\nc\nY=c.Y");
  const struct {
    uint32_t nMessage;
    const wchar_t* pszLine;
  } kCases[] = {
      {CShellSPU::kMsgExit, L"SPU s: SET s EXIT discarded while the circuit runs: SET s STOP comes first"},
      {CShellSPU::kMsgRun, L"SPU s: SET s RUN discarded while the circuit runs: SET s STOP comes first"},
  };
  CShellSPU* pSpu = New({L"S", L"s", L"0"});
  ASSERT_NE(pSpu, nullptr);
  for (const auto& c : kCases) {
    SCOPED_TRACE(platform::ToUtf8(c.pszLine));
    {
      // The circuit's thread adds notices to the same list, hence the lock. Without the clearing,
      // the second case would find the STOP notice of the first.
      std::lock_guard lock(m_world.mutex);
      m_world.notices.clear();
    }
    ASSERT_TRUE(pSpu->PostCommand(this, CShellSPU::kMsgRun, 0));
    while (pSpu->GetRunCount(false) < 3) std::this_thread::yield();
    // Drops the lines traced so far, so that the next one to appear belongs to the command under
    // test.
    m_world.TakeTraces();
    EXPECT_TRUE(pSpu->PostCommand(this, c.nMessage, 7));
    std::vector<std::wstring> traces;
    for (auto deadline = std::chrono::steady_clock::now() + 5s;
         traces.empty() && std::chrono::steady_clock::now() < deadline; traces = m_world.TakeTraces())
      std::this_thread::sleep_for(1ms);
    EXPECT_EQ(traces, std::vector<std::wstring>{c.pszLine});
    // Three more cycles after the trace line show that the run went on and did not merely end
    // late.
    const int32_t nRuns = pSpu->GetRunCount(false);
    while (pSpu->GetRunCount(false) < nRuns + 3) std::this_thread::yield();
    EXPECT_EQ(pSpu->GetStateName(), L"RUN");
    // The run limit is still 0, so the 7 sent with the discarded command was not taken over.
    EXPECT_EQ(pSpu->GetRunCount(true), 0);
    ASSERT_TRUE(pSpu->PostCommand(this, CShellSPU::kMsgStop, 0));
    EXPECT_GE(WaitNotice(pSpu, CShellSPU::kMsgStop), nRuns + 3);
    EXPECT_EQ(m_world.TakeTraces(), std::vector<std::wstring>{});
  }
  ASSERT_TRUE(pSpu->PostCommand(this, CShellSPU::kMsgExit, 0));
  EXPECT_GE(WaitNotice(pSpu, CShellSPU::kMsgExit), 0);
  EXPECT_EQ(pSpu->GetState(), CShellSPU::kExit);
}

// AT is 3, so the run fails in its third cycle and the count stays at the two that were completed.
// The failure also marks the item as done.
TEST_F(ShellSpu, FailedCycleEndsTheRunAndKeepsTheFirstError) {
  Load(L"[SPU S AT]\nf=TESTFAIL\nf 1 $AT\ng=TESTFAIL\ng 1 $AT");
  CShellSPU* pSpu = New({L"S", L"s", L"3"});
  ASSERT_NE(pSpu, nullptr);
  ASSERT_TRUE(pSpu->PostCommand(this, CShellSPU::kMsgRun, 0));
  // The STOP notice comes after a failed run too, so the shell need not look for failures in
  // another way.
  EXPECT_EQ(WaitNotice(pSpu, CShellSPU::kMsgStop), 2);
  std::wstring error;
  EXPECT_TRUE(pSpu->GetErrorText(&error));
  EXPECT_EQ(error, L"atom TESTFAIL, failed on request");
  EXPECT_TRUE(pSpu->HasFailed());
  EXPECT_TRUE(pSpu->IsDone());
  EXPECT_EQ(pSpu->Describe(),
            L"code=S, mode=STOP, step=2, max-step=0, thread=yes, done=yes, master=yes, "
            L"emsg=atom TESTFAIL, failed on request");
}

// An atom that runs out of memory in the circuit's thread ends the run as
// its refusal would, with the reason, and the program goes on.
TEST_F(ShellSpu, CycleOutOfMemoryEndsTheRunWithTheReason) {
  // The third value makes the atom run out of memory instead of refusing. f stands before c in the
  // circuit, and this order is what the check of Y relies on.
  Load(L"[SPU S AT OUT Y]\nf=TESTFAIL\nf 1 $AT 1\nc=TESTCOUNT\nc\nY=c.Y");
  CShellSPU* pSpu = New({L"S", L"s", L"3"});
  ASSERT_NE(pSpu, nullptr);
  ASSERT_TRUE(pSpu->PostCommand(this, CShellSPU::kMsgRun, 0));
  EXPECT_EQ(WaitNotice(pSpu, CShellSPU::kMsgStop), 2);
  std::wstring error;
  EXPECT_TRUE(pSpu->GetErrorText(&error));
  EXPECT_EQ(error, L"atom TESTFAIL, ran out of memory");
  EXPECT_TRUE(pSpu->HasFailed());
  // The atoms after it were not run on the failed cycle.
  EXPECT_EQ(OutputValue(pSpu, L"Y"), 2.0);
}

// The reader gets its input from another item, so it takes no commands itself and runs when its
// master does. Its record has to hold each value of the master once and in order.
TEST_F(ShellSpu, ReaderFollowsItsMasterCycleByCycle) {
  Load(L"[SPU SOURCE A OUT Y]\nc=TESTCOUNT\nc\nY=c.Y");
  Load(L"[SPU SINK A]\nr=TESTRECORD\nr $A");
  CShellSPU* pMaster = New({L"SOURCE", L"m", L"0"});
  CShellSPU* pReader = New({L"SINK", L"r", L"m.Y"});
  ASSERT_TRUE(pMaster && pReader);
  EXPECT_TRUE(pMaster->IsMaster());
  EXPECT_FALSE(pReader->IsMaster());
  EXPECT_FALSE(pReader->PostCommand(this, CShellSPU::kMsgRun, 1));
  for (int nRun = 0; nRun < 2; ++nRun) {
    // Otherwise WaitNotice would find the STOP of the first round at once, before the second run
    // had ended.
    m_world.notices.clear();
    ASSERT_TRUE(pMaster->PostCommand(this, CShellSPU::kMsgRun, 3));
    EXPECT_EQ(WaitNotice(pMaster, CShellSPU::kMsgStop), 3);
    // Take also empties the record, so the second round shows 1, 2, 3 again only if the counter
    // restarts with the run.
    EXPECT_EQ(TestRecordAtom::Take(), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(pReader->GetRunCount(false), 3);
    // A reader's stop is not reported; the shell hears of the end of the run from the master
    // alone.
    EXPECT_EQ(CountNotices(pReader), 0u);
  }
  ASSERT_TRUE(pMaster->PostCommand(this, CShellSPU::kMsgExit, 0));
  EXPECT_EQ(WaitNotice(pMaster, CShellSPU::kMsgExit), 3);
  // Ending the master ends its reader as well. The reader's notice has -1 in place of a cycle
  // count.
  EXPECT_EQ(WaitNotice(pReader, CShellSPU::kMsgExit), -1);
}

// Two refusals with the same code: a reader without a thread of its own cannot follow a master,
// and a master that is already running takes no new reader. Between them, r1 shows that the same
// circuit is accepted with a thread while the master stands still.
TEST_F(ShellSpu, ReaderWithoutThreadOrOfARunningMasterIsRefused) {
  Load(L"[SPU SOURCE A OUT Y]\nc=TESTCOUNT\nc\nY=c.Y");
  Load(L"[SPU SINK A]\nr=TESTRECORD\nr $A");
  CShellSPU* pMaster = New({L"SOURCE", L"m", L"0"});
  ASSERT_NE(pMaster, nullptr);
  int32_t nCode = 0;
  EXPECT_EQ(New({L"SINK", L"r", L"m.Y"}, true, &nCode), nullptr);
  EXPECT_EQ(nCode, 101);
  CShellSPU* pReader = New({L"SINK", L"r1", L"m.Y"});
  ASSERT_TRUE(pReader);
  ASSERT_TRUE(pMaster->PostCommand(this, CShellSPU::kMsgRun, 0));
  while (pMaster->GetRunCount(false) < 5) std::this_thread::yield();
  // The master is still running when the test ends; the fixture stops it by deleting the item.
  EXPECT_EQ(New({L"SINK", L"r2", L"m.Y"}, false, &nCode), nullptr);
  EXPECT_EQ(nCode, 101);
}

// The master has no limit, so it stops only because its reader drops out. f fails in cycle 4, but
// r comes before it in the circuit and has recorded the 4 by then.
TEST_F(ShellSpu, ReaderThatFailsReleasesItsMaster) {
  Load(L"[SPU SOURCE A OUT Y]\nc=TESTCOUNT\nc\nY=c.Y");
  Load(L"[SPU SINK A]\nr=TESTRECORD\nr $A\nf=TESTFAIL\nf 1 4");
  CShellSPU* pMaster = New({L"SOURCE", L"m", L"0"});
  CShellSPU* pReader = New({L"SINK", L"r", L"m.Y"});
  ASSERT_TRUE(pMaster && pReader);
  ASSERT_TRUE(pMaster->PostCommand(this, CShellSPU::kMsgRun, 0));
  // At least 4, not exactly 4: the check leaves room for the master to go further before it stops.
  EXPECT_GE(WaitNotice(pMaster, CShellSPU::kMsgStop), 4);
  EXPECT_EQ(TestRecordAtom::Take(), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_TRUE(pReader->HasFailed());
}

// The circuits are deleted in mid-run with no STOP or EXIT sent, so the destructors have to end
// the threads themselves. The time limit catches a master that goes on waiting for a reader
// already gone.
TEST_F(ShellSpu, DeletingRunningCircuitsReturnsPromptly) {
  Load(L"[SPU SOURCE A OUT Y]\nc=TESTCOUNT\nc\nY=c.Y");
  Load(L"[SPU SINK A]\nr=TESTPASS\nr $A");
  CShellSPU* pMaster = New({L"SOURCE", L"m", L"0"});
  ASSERT_TRUE(New({L"SINK", L"r", L"m.Y"}));
  ASSERT_TRUE(pMaster->PostCommand(this, CShellSPU::kMsgRun, 0));
  while (pMaster->GetRunCount(false) < 100) std::this_thread::yield();
  const auto start = std::chrono::steady_clock::now();
  // Readers go first, as a shell deletes its newest items first.
  while (!m_spus.empty()) m_spus.pop_back();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

}  // namespace
