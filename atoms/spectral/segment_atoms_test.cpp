#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "atoms/spectral/level_atoms_test_support.h"
#include "items/table/table_test_support.h"

namespace {

std::unique_ptr<CAtomHarness> RmsEst(const SOperandValue& rms) {
  auto h = std::make_unique<CAtomHarness>(L"RMSEST");
  FeedValue(*h, L"RMS", rms);
  h->SetConstant(L"WINSHIFT", 1.0);
  h->SetConstant(L"NVORLAUF", 2.0);
  h->SetConstant(L"THETA", 2.0);
  return h;
}

TEST_F(LevelAtoms, RmsEstAveragesTheLeadInAndTheWindowsBelowTheEstimate) {
  // The first window enters by the lead-in (estimate 2), the next ones as
  // they stay below it; 10 stays out. The range is used up by the first
  // cycle; by default it ends at the last window.
  for (const bool bLastGiven : {true, false}) {
    auto h = RmsEst(Vec({1, 1, 1, 10, 1}));
    if (bLastGiven) h->SetConstant(L"RMSVALUES", 4.0);
    ASSERT_TRUE(h->Prepare()) << bLastGiven;
    EXPECT_EQ(ScalarsByCycle(*h, L"Y", 3), (std::vector<double>{2, 0, 0})) << bLastGiven;
    EXPECT_TRUE(h->RunSteady(3));
  }
  // A longer lead-in takes the loud window too, and the last one then
  // lies below the estimate: (1 + 1 + 1 + 10 + 1) / 5.
  auto lead = RmsEst(Vec({1, 1, 1, 10, 1}));
  lead->SetConstant(L"NVORLAUF", 5.0);
  lead->SetConstant(L"THETA", 1.0);
  ASSERT_TRUE(lead->Prepare());
  EXPECT_DOUBLE_EQ(ScalarsByCycle(*lead, L"Y", 1).at(0), 2.8);
}

// A window that is not a number stays out of the mean in the lead-in as
// after it, and a long lead-in of values near the largest double keeps a
// finite mean.
TEST_F(LevelAtoms, RmsEstKeepsNanOutOfTheMeanAndLargeLevelsFinite) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct SCase {
    std::vector<double> rms;
    double lead;
    double estimate;
  };
  const SCase cases[] = {
      {{1, nan, 1, 1, 0.5, 1}, 4, 2.5 / 3},  // NaN in the lead-in; 0.5 after it enters
      {{1, nan, 1, 1, 0.5, 1}, 8, 4.5 / 5},  // the whole track is lead-in
      {{nan, 2, 2}, 3, 2},                    // NaN first
      {{1, 1, nan, 0.5}, 2, 0.75},            // NaN after the lead-in: below no estimate
      {std::vector<double>(40, 1e307), 100, 1e307},
  };
  for (const SCase& c : cases) {
    auto h = RmsEst(SOperandValue{c.rms, true});
    h->SetConstant(L"NVORLAUF", c.lead);
    h->SetConstant(L"THETA", 1.0);
    ASSERT_TRUE(h->Prepare());
    const double y = ScalarsByCycle(*h, L"Y", 1).at(0);
    EXPECT_NEAR(y, c.estimate, 1e-13 * c.estimate) << testing::PrintToString(c.rms) << " NVORLAUF " << c.lead;
  }
}

TEST_F(LevelAtoms, RmsEstRefusesRangesOutsideTheTrack) {
  const std::vector<std::pair<const wchar_t*, double>> cases[] = {
      {{L"RMSVALUES", 5}},
      {{L"RMSI", 2}, {L"RMSVALUES", 2}},
      {{L"RMSI", -1}},
      {{L"RMSI", 4}},
  };
  for (const auto& inputs : cases) {
    auto h = RmsEst(Vec({1, 1, 1, 10, 1}));
    for (const auto& [pszInput, value] : inputs) h->SetConstant(pszInput, value);
    EXPECT_FALSE(h->Prepare());
    EXPECT_EQ(h->Error(), L"atom RMSEST, RMSI and RMSVALUES are no windows 0 <= RMSI < RMSVALUES < the length of RMS");
  }
  auto theta = RmsEst(Vec({1, 2}));
  theta->SetConstant(L"THETA", 0.0);
  EXPECT_FALSE(theta->Prepare());
  EXPECT_EQ(theta->Error(), L"atom RMSEST, THETA is no number above 0");

  CAtomHarness lead(L"RMSEST");
  FeedValue(lead, L"RMS", Vec({1, 2}));
  lead.SetConstant(L"WINSHIFT", 1.0);
  EXPECT_FALSE(lead.Prepare());
  EXPECT_EQ(lead.Error(), L"atom RMSEST, NVORLAUF missing");

  auto shorter = RmsEst(Vec({1, 1, 1}));
  ASSERT_TRUE(shorter->Prepare());
  EXPECT_EQ(shorter->Run(1, [&](int) { FeedValue(*shorter, L"RMS", Vec({1, 1})); }), 0);
  EXPECT_EQ(shorter->Error(), L"atom RMSEST, RMS has changed its length");
}

class AutoSeg : public LevelAtoms {
 protected:
  AutoSeg() { m_table = MakeTable({{kFieldInt, L"N"}, {kFieldNum, L"START"}, {kFieldNum, L"END"}}); }
  // Windows 10 samples apart and 20 long; RMS 1 everywhere.
  std::unique_ptr<CAtomHarness> Atom(const std::vector<double>& ratios) {
    auto h = std::make_unique<CAtomHarness>(L"AUTOSEG");
    h->AddItem(L"segs", CShellTable::kTypeCode, m_table.get());
    h->SetConstant(L"SEGTABLE", std::wstring(L"segs"));
    FeedValue(*h, L"RMS", {std::vector<double>(ratios.size(), 1.0), true});
    FeedValue(*h, L"RMSRATIO", {ratios, true});
    h->SetConstant(L"RMSRATIOTHRESHOLD", 2.0);
    h->SetConstant(L"WINSHIFT", 10.0);
    h->SetConstant(L"WINLENGTH", 20.0);
    return h;
  }
  std::vector<std::wstring> Rows() const {
    std::vector<std::wstring> rows;
    for (int32_t r = 0; r < m_table->GetRowCount(); ++r) rows.push_back(RowText(*m_table, r));
    return rows;
  }
  std::unique_ptr<CShellTable> m_table;
};

TEST_F(AutoSeg, JoinsWindowsThatOverlapOrTouch) {
  AddRow(*m_table, L"7;0;0");
  // Windows 2 to 4 overlap; 7 and 9 touch (80); 12 lies apart; 13 is too
  // quiet (RMS 0.5 against MINRMS 0.5).
  auto h = Atom({0, 0, 3, 3, 3, 0, 0, 3, 0, 3, 0, 0, 3, 3});
  FeedValue(*h, L"RMS", Vec({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0.5}));
  h->SetConstant(L"MINRMS", 0.5);
  ASSERT_TRUE(h->Prepare());
  EXPECT_EQ(m_table->GetShareCount(), 2);
  ASSERT_TRUE(h->RunSteady(3));
  EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"7;0;0", L"1;10;50", L"2;60;100", L"3;110;130"}));
}

TEST_F(AutoSeg, TakesTheWindowsOfItsRange) {
  // Windows 0 and 4 are the ends of the track: the default range reaches them.
  auto all = Atom({3, 0, 0, 0, 3});
  ASSERT_TRUE(all->Prepare());
  ASSERT_EQ(all->Run(1), 1);
  EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"0;-10;10", L"1;30;50"}));

  auto one = Atom({3, 3, 3, 3, 3});
  one->SetConstant(L"RMSI", 2.0);
  one->SetConstant(L"RMSVALUES", 2.0);
  ASSERT_TRUE(one->Prepare());
  ASSERT_EQ(one->Run(1), 1);
  EXPECT_EQ(Rows().back(), L"2;10;30");
}

TEST_F(AutoSeg, RefusesRangesOutsideTheTrackAndTablesItCannotWrite) {
  const std::vector<std::pair<const wchar_t*, double>> cases[] = {
      {{L"RMSVALUES", 5}},
      {{L"RMSI", 3}, {L"RMSVALUES", 2}},
      {{L"RMSI", -1}},
      {{L"RMSI", 5}},
  };
  for (const auto& inputs : cases) {
    auto h = Atom({3, 3, 3, 3, 3});
    for (const auto& [pszInput, value] : inputs) h->SetConstant(pszInput, value);
    EXPECT_FALSE(h->Prepare());
    EXPECT_EQ(h->Error(), L"atom AUTOSEG, RMSI and RMSVALUES are no windows 0 <= RMSI <= RMSVALUES < the length of RMS");
  }
  auto ratio = Atom({3, 3});
  FeedValue(*ratio, L"RMSRATIO", Vec({3, 3, 3}));
  EXPECT_FALSE(ratio->Prepare());
  EXPECT_EQ(ratio->Error(), L"atom AUTOSEG, RMSRATIO differs from RMS in length");

  m_table = MakeTable({{kFieldInt, L"N"}, {kFieldNum, L"START"}, {kFieldString, L"END"}});
  auto text = Atom({3, 3});
  EXPECT_FALSE(text->Prepare());
  EXPECT_EQ(text->Error(), L"atom AUTOSEG, the fields 0 to 2 of SEGTABLE are not all numeric");

  auto missing = Atom({3, 3});
  missing->SetConstant(L"SEGTABLE", std::wstring(L"none"));
  EXPECT_FALSE(missing->Prepare());
  EXPECT_EQ(missing->Error(), L"atom AUTOSEG, SEGTABLE names no TABLE item");
}

}  // namespace
