#include <cmath>
#include <string>
#include <vector>

#include "atoms/analysis/track_atoms_test_support.h"

namespace {

using F0HGridAtom = TrackAtoms;

// F0HGRID with M = 10 (more than any F here: only F's values count).
std::unique_ptr<CAtomHarness> F0HGrid(const std::vector<double>& f) {
  auto h = std::make_unique<CAtomHarness>(L"F0HGRID");
  FeedVector(*h, L"F", f);
  h->SetConstant(L"M", 10.0);
  return h;
}

// The F0 after each step, each step fed its peaks.
std::vector<double> F0ByStep(CAtomHarness& h, const std::vector<std::vector<double>>& steps) {
  std::vector<double> f0;
  for (const auto& peaks : steps) {
    if (h.Run(1, [&](int) { FeedVector(h, L"F", peaks); }) != 1) break;
    f0.push_back(h.Output(L"F0").GetScalar());
  }
  return f0;
}

TEST_F(F0HGridAtom, FitsTheGridMostPeaksLieOn) {
  const struct {
    const char* m_pszWhat;
    std::vector<std::pair<const wchar_t*, double>> m_inputs;
    std::vector<double> m_peaks;
    double m_want;
  } cases[] = {
      {"200, 400 and 600 Hz: three peaks on 200, one on 400", {}, {600, 200, 400}, 200},
      {"the mean frequency per harmonic number", {{L"DF", 2}}, {201, 399, 601}, 1201.0 / 6},
      {"peaks at 0 Hz or below are ignored", {}, {-200, 0, 200, 400, 600}, 200},
      {"fewer harmonic peaks than N give 0", {{L"N", 4}}, {200, 400, 600}, 0},
      {"FMAX below FMIN becomes twice FMIN", {{L"FMIN", 100}, {L"FMAX", 50}}, {150, 300, 450}, 150},
      {"a difference of two harmonics as candidate", {{L"FMIN", 80}, {L"FMAX", 120}}, {300, 400, 500}, 100},
      {"DF, FMIN and FMAX of 0 take 1, 1 and 2", {{L"DF", 0}, {L"FMIN", 0}, {L"FMAX", 0}}, {1.5, 3, 4.5}, 1.5},
  };
  for (const auto& c : cases) {
    auto h = F0HGrid(c.m_peaks);
    for (const auto& [pszInput, value] : c.m_inputs) h->SetConstant(pszInput, value);
    ASSERT_TRUE(h->Prepare()) << c.m_pszWhat;
    EXPECT_TRUE(SameValues(F0ByStep(*h, {c.m_peaks}), {c.m_want})) << c.m_pszWhat;
  }
}

TEST_F(F0HGridAtom, SearchesNearThePreviousEstimateFirst) {
  // 119 and 238 lie on a grid of 119 Hz, 150, 300 and 450 on one of 150.
  // After 100 Hz the search keeps to 83.33 .. 120 Hz and finds 119 Hz from
  // two peaks; a fresh start, or a minimum of three peaks, searches the
  // whole range and finds 150 Hz.
  const std::vector<double> first = {100, 200, 300};
  const std::vector<double> second = {119, 150, 238, 300, 450};
  auto h = F0HGrid(first);
  ASSERT_TRUE(h->Prepare());
  EXPECT_TRUE(SameValues(F0ByStep(*h, {first, second}), {100, 119}));
  auto fresh = F0HGrid(second);
  ASSERT_TRUE(fresh->Prepare());
  EXPECT_TRUE(SameValues(F0ByStep(*fresh, {second}), {150}));
  auto three = F0HGrid(first);
  three->SetConstant(L"N", 3.0);
  ASSERT_TRUE(three->Prepare());
  EXPECT_TRUE(SameValues(F0ByStep(*three, {first, second}), {100, 150}));
  // 0 Hz after an unvoiced step: the next searches the whole range again.
  EXPECT_TRUE(SameValues(F0ByStep(*three, {{1000}, second}), {0, 150}));
}

TEST_F(F0HGridAtom, LevelOfTheHarmonicPeaksIntoTheTable) {
  // Three harmonics at 0 dB (and one peak off the grid at 20 dB), a
  // window of 512 and an FFT of 2 x 257 - 2 = 512: 10 log10(512 x 3 /
  // (2 x 512)). A step without harmonic peaks reads -6140.
  auto h = F0HGrid({200, 310, 400, 600});
  FeedVector(*h, L"A", {0, 20, 0, 0});
  h->SetConstant(L"WIN", 512.0);
  FeedVector(*h, L"FFT", std::vector<double>(257, 0.0));
  h->SetConstant(L"N", 3.0);
  auto table = NumberTable(*h, 2);
  ASSERT_TRUE(h->Prepare());
  ASSERT_TRUE(h->RunSteady(2, [&](int n) { FeedVector(*h, L"F", n == 0 ? std::vector<double>{200, 310, 400, 600}
                                                                         : std::vector<double>{200, 310, 0, 0}); },
                           kAllocationsPerRow));
  EXPECT_EQ(h->Output(L"RMSH").GetScalar(), -6140.0);
  ASSERT_EQ(table->GetRowCount(), 2);
  EXPECT_TRUE(SameValues(RowNumbers(*table, 0, 0, 2), {200, 10 * std::log10(1.5)}));
  EXPECT_TRUE(SameValues(RowNumbers(*table, 1, 0, 2), {0, -6140}));

  // Without levels the row holds F0 alone, and the table needs one field.
  auto plain = F0HGrid({200, 400, 600});
  auto one = NumberTable(*plain, 1);
  ASSERT_TRUE(plain->Prepare());
  ASSERT_EQ(plain->Run(1), 1);
  EXPECT_EQ(Column(*one, 0), L"200");
}

TEST_F(F0HGridAtom, RefusesLevelsOfAnotherLengthAndNoPeakCount) {
  auto levels = F0HGrid({200, 400});
  FeedVector(*levels, L"A", {0});
  EXPECT_FALSE(levels->Prepare());
  EXPECT_EQ(levels->Error(), L"atom F0HGRID, A is no vector of the length of F");

  CAtomHarness count(L"F0HGRID");
  FeedVector(count, L"F", {200, 400});
  EXPECT_FALSE(count.Prepare());
  EXPECT_EQ(count.Error(), L"atom F0HGRID, M missing");

  auto table = F0HGrid({200, 400});
  FeedVector(*table, L"A", {0, 0});
  table->SetConstant(L"WIN", 512.0);
  table->SetConstant(L"FFT", 512.0);
  NumberTable(*table, 1);
  EXPECT_FALSE(table->Prepare());
  EXPECT_EQ(table->Error(), L"atom F0HGRID, TABLE has fewer than 2 numeric fields from COL on");
}

}  // namespace
