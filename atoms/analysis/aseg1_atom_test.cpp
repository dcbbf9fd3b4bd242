/*
 * Drives the ASEG1 atom through a harness and compares the segments it writes to TabO with
 * expected ones. The fixture holds five tables: NewTables empties them, Rules appends rule rows,
 * Atom lends them to a harness, and Run feeds one value set per step, stops and reads TabO back.
 * Rules must be filled before Prepare, which is where broken ones are refused. With DT 1 a step's
 * index is also its time, so begins and ends read as step numbers.
 */
#include <string>
#include <vector>

#include "atoms/analysis/track_atoms_test_support.h"

namespace {

using Segments = std::vector<std::vector<double>>;  // (type, begin, end)

// ASEG1 at DT 1 over the parameters of P0 (and P1; none when not asked), with its rule tables
// filled from data texts ("a;b;c").
class ASeg1 : public TrackAtoms {
 protected:
  ASeg1() { NewTables(); }

  // Empty rule tables and TabO.
  void NewTables() {
    m_p = MakeTable({{kFieldNum, L"VALID"}, {kFieldNum, L"MISSING"}});
    m_c = MakeTable({{kFieldNum, L"P"}, {kFieldNum, L"MODE"}, {kFieldNum, L"LO"}, {kFieldNum, L"HI"}, {kFieldNum, L"RULE"}});
    m_s = MakeTable({{kFieldNum, L"MIN"}, {kFieldNum, L"GAP"}, {kFieldNum, L"LEAD"}, {kFieldNum, L"TAIL"}, {kFieldNum, L"N"}});
    // Patterns are text, since as a number "00" could not be told from "0".
    m_m = MakeTable({{kFieldString, L"PATTERN"}});
    m_o = MakeTable({{kFieldNum, L"TYPE"}, {kFieldNum, L"BEGIN"}, {kFieldNum, L"END"}});
  }
  // Rows are appended, so a second call without NewTables adds to the first. The order of m
  // matters: the types take their patterns from it in turn, each as many as its N.
  void Rules(const std::vector<std::wstring>& p, const std::vector<std::wstring>& c, const std::vector<std::wstring>& s,
             const std::vector<std::wstring>& m) {
    for (const auto& row : p) AddRow(*m_p, row);
    for (const auto& row : c) AddRow(*m_c, row);
    for (const auto& row : s) AddRow(*m_s, row);
    for (const auto& row : m) AddRow(*m_m, row);
  }
  std::unique_ptr<CAtomHarness> Atom(int nParameters) {
    auto h = std::make_unique<CAtomHarness>(L"ASEG1");
    h->SetConstant(L"DT", 1.0);
    const std::pair<const wchar_t*, CShellTable*> tables[] = {
        {L"TabP", m_p.get()}, {L"TabC", m_c.get()}, {L"TabS", m_s.get()}, {L"TabM", m_m.get()}, {L"TabO", m_o.get()}};
    for (const auto& [pszName, pTable] : tables) {
      h->AddItem(pszName, CShellTable::kTypeCode, pTable);
      // The input's text is the name of the item added above, which is how the atom gets from
      // input to table.
      h->SetConstant(pszName, std::wstring(pszName));
    }
    // The zeros only give Prepare a scalar to see; Run overwrites them at each step. With
    // nParameters 0 no parameter is fed, which Prepare refuses.
    if (nParameters > 0) h->Feed(L"P0").SetScalar(0.0);
    if (nParameters > 1) h->Feed(L"P1").SetScalar(0.0);
    return h;
  }
  // Runs a step per value set and stops: the rows of TabO.
  Segments Run(const std::vector<std::vector<double>>& steps) {
    // The first step decides how many parameters are fed, so steps must not be empty and each step
    // needs as many values as the first.
    auto h = Atom(static_cast<int>(steps[0].size()));
    EXPECT_TRUE(h->Prepare());
    EXPECT_TRUE(h->RunSteady(
        static_cast<int>(steps.size()),
        [&](int n) {
          const std::vector<double>& values = steps[static_cast<size_t>(n)];
          h->Feed(L"P0").SetScalar(values[0]);
          if (values.size() > 1) h->Feed(L"P1").SetScalar(values[1]);
        },
        static_cast<int64_t>(steps.size()) * kAllocationsPerRow));
    // Stop comes before reading because a segment still open gets its row only then.
    h->Stop();
    Segments rows;
    for (int32_t r = 0; r < m_o->GetRowCount(); ++r) rows.push_back(RowNumbers(*m_o, r, 0, 3));
    return rows;
  }

  // Lent to the harness as raw pointers, so a harness must be gone before NewTables replaces them;
  // Run's own ends with the call.
  std::unique_ptr<CShellTable> m_p, m_c, m_s, m_m, m_o;
};

// One parameter of marker -1, one condition, one type of one pattern "1".
TEST_F(ASeg1, SegmentsByOneCondition) {
  // A closed segment ends at the first step that no longer holds: with hysteresis, 10 at step 1
  // switches on and 5 at step 4 off, giving 1 to 4. Lead 2 and tail 1 turn the run 1 to 3 into 0
  // to 4, the -1 being raised to 0.
  const struct {
    const char* m_pszWhat;
    std::wstring m_parameter, m_condition, m_type;
    std::vector<double> m_values;
    Segments m_want;
  } cases[] = {
      {"a gap of one step under a bridging gap of 2 is bridged", L"0;-1", L"0;0;5;100;0", L"1;2;0;0;1",
       {10, 10, 0, 10, 10, 0, 0, 0}, {{0, 0, 5}}},
      {"without bridging the gap splits", L"0;-1", L"0;0;5;100;0", L"1;0;0;0;1",
       {10, 10, 0, 10, 10, 0, 0, 0}, {{0, 0, 2}, {0, 3, 5}}},
      {"shorter than the minimum duration is dropped", L"0;-1", L"0;0;5;100;0", L"2;0;0;0;1",
       {10, 0, 0, 10, 10, 10, 0}, {{0, 3, 6}}},
      {"lead and tail, the begin not below 0", L"0;-1", L"0;0;5;100;0", L"1;0;2;1;1",
       {0, 10, 10, 0, 0, 0, 10, 10, 0}, {{0, 0, 4}, {0, 4, 9}}},
      {"hysteresis on at 10, off at 5; a segment open at Stop ends at the last step", L"0;-1", L"0;1;10;5;0",
       L"1;0;0;0;1", {6, 10, 7, 6, 5, 6, 11}, {{0, 1, 4}, {0, 6, 6}}},
      {"missing value, rule 0: false", L"0;-1", L"0;0;5;100;0", L"1;0;0;0;1", {10, -1, 10}, {{0, 0, 1}, {0, 2, 2}}},
      {"missing value, rule 1: true", L"0;-1", L"0;0;5;100;1", L"1;0;0;0;1", {0, -1, 10}, {{0, 1, 2}}},
      {"missing value, rule 2: unchanged", L"0;-1", L"0;0;5;100;2", L"1;0;0;0;1", {0, -1, 10}, {{0, 2, 2}}},
      {"an always valid parameter has no missing value", L"1;-1", L"0;0;-5;100;0", L"1;0;0;0;1", {-10, -1, -10},
       {{0, 1, 2}}},
  };
  for (const auto& c : cases) {
    NewTables();
    Rules({c.m_parameter}, {c.m_condition}, {c.m_type}, {L"1"});
    std::vector<std::vector<double>> steps;
    for (double v : c.m_values) steps.push_back({v});
    EXPECT_EQ(Run(steps), c.m_want) << c.m_pszWhat;
  }
}

TEST_F(ASeg1, PatternsOverSeveralConditionsAndTypes) {
  // Type 0: "1", the second condition beyond the text don't care; type 1:
  // both low or both high, the first matching pattern enough.
  Rules({L"0;-1", L"0;-1"}, {L"0;0;5;100;0", L"1;0;5;100;0"}, {L"1;0;0;0;1", L"1;0;0;0;2"}, {L"1", L"00", L"11"});
  // Step 1 matches both types, so their segments overlap: type 0 holds for steps 0 and 1, type 1
  // for "11" at step 1 and "00" at step 2.
  EXPECT_EQ(Run({{10, 0}, {10, 10}, {0, 0}, {0, 10}}), (Segments{{0, 0, 2}, {1, 1, 3}}));
}

TEST_F(ASeg1, RefusesBrokenRulesAndChangedParameters) {
  const struct {
    std::wstring m_condition, m_type, m_pattern;
    const wchar_t* m_pszError;
  } cases[] = {
      {L"1;0;5;100;0", L"1;0;0;0;1", L"1", L"atom ASEG1, TabC row 0 names no parameter"},
      {L"0;2;5;100;0", L"1;0;0;0;1", L"1", L"atom ASEG1, TabC row 0 has no mode 0 or 1"},
      {L"0;0;5;100;3", L"1;0;0;0;1", L"1", L"atom ASEG1, TabC row 0 has no missing-value rule 0 to 2"},
      {L"0;0;5;100;0", L"0;0;0;0;1", L"1",
       L"atom ASEG1, TabS row 0 is out of range (duration above 0, gap, lead and tail from 0, patterns from 1)"},
      {L"0;0;5;100;0", L"1;0;0;0;2", L"1", L"atom ASEG1, TabM has no pattern in row 1"},
      {L"0;0;5;100", L"1;0;0;0;1", L"1", L"atom ASEG1, TabC row 0 has no numbers in fields 0 to 4"},
  };
  for (const auto& c : cases) {
    NewTables();
    Rules({L"0;-1"}, {c.m_condition}, {c.m_type}, {c.m_pattern});
    auto h = Atom(1);
    EXPECT_FALSE(h->Prepare());
    EXPECT_EQ(h->Error(), c.m_pszError);
  }
  NewTables();
  Rules({L"0;-1"}, {L"0;0;5;100;0"}, {L"1;0;0;0;1"}, {L"1"});
  auto more = Atom(1);
  // P0 gives one parameter and P1 two more, but TabP has a single row.
  FeedVector(*more, L"P1", {1, 2});
  EXPECT_FALSE(more->Prepare());
  EXPECT_EQ(more->Error(), L"atom ASEG1, TabP has no numbers in fields 0 and 1 of row 1");
  auto none = Atom(0);
  EXPECT_FALSE(none->Prepare());
  EXPECT_EQ(none->Error(), L"atom ASEG1, P0 to P3 give no parameter");
  // An atom holds its tables while it lives: let them go before TabO is replaced.
  more.reset();
  none.reset();
  m_o = MakeTable({{kFieldNum, L"TYPE"}, {kFieldString, L"BEGIN"}, {kFieldNum, L"END"}});
  auto text = Atom(1);
  EXPECT_FALSE(text->Prepare());
  EXPECT_EQ(text->Error(), L"atom ASEG1, the fields 0 to 2 of TabO are not all numeric");
  text.reset();
  m_o = MakeTable({{kFieldNum, L"TYPE"}, {kFieldNum, L"BEGIN"}, {kFieldNum, L"END"}});
  auto changed = Atom(1);
  ASSERT_TRUE(changed->Prepare());
  // P0 turns from a scalar into two elements before the first cycle, so no cycle completes.
  EXPECT_EQ(changed->Run(1, [&](int) { FeedVector(*changed, L"P0", {1, 2}); }), 0);
  EXPECT_EQ(changed->Error(), L"atom ASEG1, P0 has changed its length");
}

}  // namespace
