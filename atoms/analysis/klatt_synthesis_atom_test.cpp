/*
 * Runs the KLATTSYN atom in a harness over small in-memory tables and compares its error texts,
 * counters and samples with what Setup and Compute should give. A test builds its tables, binds
 * them under the names that TCONFIG and TFRAME hold, may overwrite single arguments, and only then
 * calls Prepare and Run. The tables stay owned by the test and are declared before the harness, so
 * they outlive it. Sound is judged by comparing two runs or two frames, not against stored
 * samples.
 */
#include <memory>
#include <string>
#include <vector>

#include "atoms/analysis/analysis_atoms_test_support.h"
#include "items/table/table_test_support.h"

namespace {

// A row is one text with the cells in the order ID;NumVal;StrVal, so "F1;700;" sets a number and
// "glsource;;impulsive" a word. Without rows the atom keeps its default settings and fixes no
// parameter.
std::unique_ptr<CShellTable> Configuration(std::initializer_list<const wchar_t*> rows = {}) {
  auto table = MakeTable({{kFieldString, L"ID"}, {kFieldNum, L"NumVal"}, {kFieldString, L"StrVal"}});
  for (const wchar_t* row : rows) AddRow(*table, row);
  return table;
}

// The atom finds these columns by name, so their order is free. "100;500;60" means F0 100 Hz,
// which the atom passes on as 1000 tenths, F1 500 and AV 60; parameters without a column reach the
// engine as -1.
std::unique_ptr<CShellTable> Frames(std::initializer_list<const wchar_t*> rows) {
  auto table = MakeTable({{kFieldNum, L"F0"}, {kFieldNum, L"F1"}, {kFieldNum, L"AV"}});
  for (const wchar_t* row : rows) AddRow(*table, row);
  return table;
}

class KlattSynthesis : public AnalysisAtoms {
 protected:
  std::unique_ptr<CAtomHarness> Atom(CShellTable& config, CShellTable& frames, const wchar_t* pszMode = L"list") {
    auto h = std::make_unique<CAtomHarness>(L"KLATTSYN");
    h->AddItem(L"cfg", CShellTable::kTypeCode, &config);
    h->AddItem(L"frames", CShellTable::kTypeCode, &frames);
    // 100 samples at 10000 Hz make a frame of 0.01 s, on which the expected values of T rest.
    h->SetConstant(L"SR", 10000.0);
    h->SetConstant(L"N", 100.0);
    h->SetConstant(L"SYNMODE", std::wstring(pszMode));
    h->SetConstant(L"OUTMODE", std::wstring(L"all"));
    h->SetConstant(L"TCONFIG", std::wstring(L"cfg"));
    h->SetConstant(L"TFRAME", std::wstring(L"frames"));
    return h;
  }
};

// Takes the lock as shell 7 without keeping it, so the probe leaves the table as it was. A lock
// still held for another owner makes the attempt fail.
bool IsUnlocked(CShellTable& table) {
  bool bAlready = false;
  if (!table.TryLock(LockOwnerOf(FakeShell(7)), &bAlready, 0, false)) return false;
  table.Unlock(false);
  return true;
}

TEST_F(KlattSynthesis, RefusalsSayWhichArgument) {
  struct SCase {
    const wchar_t* pszInput;
    double number;
    const wchar_t* pszText;
    const wchar_t* pszError;
  };
  // Each case spoils one argument and leaves the others valid, so the error must come from that
  // argument. A null text selects the number; beside a text, NAN is only a filler.
  const SCase cases[] = {
      {L"SR", 0.0, nullptr, L"Argument SR must be a number"},
      {L"SR", NAN, L"fast", L"Argument SR must be a number"},
      {L"N", -1.0, nullptr, L"Argument N must be a number"},
      {L"SYNMODE", 1.0, nullptr, L"Argument SYNMODE must be a string"},
      {L"OUTMODE", 0.0, nullptr, L"Argument OUTMODE must be a string"},
      {L"SYNMODE", NAN, L"", L"Illegal value for argument SYNMODE"},
      {L"OUTMODE", NAN, L"loud", L"Illegal value for argument OUTMODE"},
      {L"TCONFIG", NAN, L"none", L"Argument TCONFIG must be a Zeq shell table item"},
      {L"TCONFIG", NAN, L"plain", L"Argument TCONFIG must be a extended table"},
      {L"TCONFIG", NAN, L"four", L"Argument TCONFIG must have 3 fields: ID,NumVal,StrVal"},
      {L"TCONFIG", NAN, L"renamed", L"Argument TCONFIG must have 3 fields: ID,NumVal,StrVal"},
      {L"TFRAME", NAN, L"none", L"Argument TFRAME must be a Zeq shell table item"},
  };
  auto config = Configuration();
  auto frames = Frames({});
  auto plain = MakeTable({{kFieldString, L"ID"}}, 0);  // one field: not extended
  // Has all three required names and fails on the field count alone; the next table has three
  // fields but no NumVal.
  auto four = MakeTable({{kFieldString, L"ID"}, {kFieldNum, L"NumVal"}, {kFieldString, L"StrVal"}, {kFieldNum, L"X"}});
  auto renamed = MakeTable({{kFieldString, L"ID"}, {kFieldNum, L"Number"}, {kFieldString, L"StrVal"}});
  for (const SCase& c : cases) {
    auto h = Atom(*config, *frames);
    h->AddItem(L"plain", CShellTable::kTypeCode, plain.get());
    h->AddItem(L"four", CShellTable::kTypeCode, four.get());
    h->AddItem(L"renamed", CShellTable::kTypeCode, renamed.get());
    if (c.pszText) h->SetConstant(c.pszInput, std::wstring(c.pszText));
    else h->SetConstant(c.pszInput, c.number);
    EXPECT_FALSE(h->Prepare()) << c.pszError;
    EXPECT_EQ(h->Error(), c.pszError);
  }
  // The refusals leave ReadConfiguration while its lock object is alive, so this shows that the
  // early returns unlock too.
  for (CShellTable* table : {config.get(), plain.get(), four.get(), renamed.get()}) EXPECT_TRUE(IsUnlocked(*table));
}

TEST_F(KlattSynthesis, ListModeRendersEachRowThenFinishes) {
  auto config = Configuration();
  auto frames = Frames({L"100;500;60", L"120;600;60", L"0;700;0"});
  // Mode words may be shortened: "li" does not fit "loop" and so selects "list".
  auto h = Atom(*config, *frames, L"li");
  ASSERT_TRUE(h->Prepare());
  EXPECT_EQ(h->Run(1), 1);
  EXPECT_EQ(h->Output(L"I").GetScalar(), 1.0);
  EXPECT_DOUBLE_EQ(h->Output(L"T").GetScalar(), 0.01);
  // Ten cycles are asked for, but only two rows are left before the atom reports itself done.
  EXPECT_EQ(h->Run(10), 2);
  EXPECT_TRUE(h->IsDone());
  EXPECT_EQ(h->Output(L"I").GetScalar(), 3.0);
  EXPECT_DOUBLE_EQ(h->Output(L"T").GetScalar(), 0.03);
  // One share is the test's own, the other the atom's, which must go when the harness is
  // destroyed.
  EXPECT_EQ(frames->GetShareCount(), 2);
  h.reset();
  EXPECT_EQ(frames->GetShareCount(), 1);
}

TEST_F(KlattSynthesis, FramesMayComeFromAPlainOneColumnTable) {
  // A table of one column is plain unless made extended: either kind names
  // a parameter by its column.
  auto config = Configuration();
  auto extended = MakeTable({{kFieldNum, L"F0"}}, CShellTable::kExtended);
  auto plain = MakeTable({{kFieldNum, L"F0"}}, 0);
  for (CShellTable* table : {extended.get(), plain.get()})
    for (const wchar_t* row : {L"100", L"120"}) AddRow(*table, row);
  auto a = Atom(*config, *extended);
  auto b = Atom(*config, *plain);
  ASSERT_TRUE(a->Prepare());
  ASSERT_TRUE(b->Prepare()) << b->Error();
  ASSERT_EQ(a->Run(1), 1);
  ASSERT_EQ(b->Run(1), 1);
  EXPECT_EQ(ValuesOf(a->Output(L"Y")), ValuesOf(b->Output(L"Y")));
  EXPECT_EQ(b->Run(5), 1);  // the second row, then the list is done
  EXPECT_TRUE(b->IsDone());
}

// The rows of the first atom differ from the fixed F0 and F1, those of the second hold these
// values themselves. Equal samples in both frames show that the fixed values win.
TEST_F(KlattSynthesis, ConfigurationValueOverridesEveryRow) {
  auto fixed = Configuration({L"F1;700;", L"F0;120;"});
  auto frames = Frames({L"100;300;60", L"90;400;60"});
  auto same = Configuration();
  auto given = Frames({L"120;700;60", L"120;700;60"});
  auto a = Atom(*fixed, *frames);
  auto b = Atom(*same, *given);
  ASSERT_TRUE(a->Prepare());
  ASSERT_TRUE(b->Prepare());
  for (int n = 0; n < 2; ++n) {
    a->Run(1);
    b->Run(1);
    EXPECT_EQ(ValuesOf(a->Output(L"Y")), ValuesOf(b->Output(L"Y"))) << n;
  }
}

TEST_F(KlattSynthesis, LoopModeFollowsRowZeroAndAllocatesNothing) {
  auto config = Configuration({L"synthesismodel;;CascadeParallel", L"nfcascade;6;", L"glsource;;impulsive"});
  auto frames = Frames({L"100;500;60"});
  // "l" fits both mode words; "loop" stands first in the list and is taken.
  auto h = Atom(*config, *frames, L"l");
  ASSERT_TRUE(h->Prepare());
  ASSERT_TRUE(h->RunSteady(20));
  EXPECT_FALSE(h->IsDone());
  EXPECT_EQ(h->Output(L"I").GetScalar(), 20.0);
  // At 10000 Hz an F0 of 100 Hz has a period of 100 samples, exactly N, so frames repeat once the
  // filters have settled.
  const std::vector<double> settled = ValuesOf(h->Output(L"Y"));
  h->Run(1);
  EXPECT_LT(MaxDifference(ValuesOf(h->Output(L"Y")), settled), 1e-9);
  // Row 0 is read again in each cycle, so moving F1 from 500 to 800 is heard in the next frame
  // without a new Prepare.
  EXPECT_FALSE(frames->SetRowFromText(0, L"100;800;60").Any());
  h->Run(1);
  EXPECT_GT(MaxDifference(ValuesOf(h->Output(L"Y")), settled), 1e-3);
}

TEST_F(KlattSynthesis, NoSamplesStillCountsFrames) {
  auto config = Configuration();
  auto frames = Frames({});
  auto h = Atom(*config, *frames);
  h->SetConstant(L"N", 0.0);
  ASSERT_TRUE(h->Prepare());
  // The frame counter is raised before it is compared with the row count, so it is 1 at the first
  // comparison and cannot equal 0.
  EXPECT_EQ(h->Run(3), 3);
  EXPECT_FALSE(h->IsDone());  // a table without rows never finishes
  EXPECT_EQ(h->Output(L"I").GetScalar(), 3.0);
  EXPECT_EQ(h->Output(L"T").GetScalar(), 0.0);
}

}  // namespace
