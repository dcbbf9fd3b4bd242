#include <cfloat>
#include <cmath>
#include <random>

#include "atoms/analysis/mixture_atoms_test_support.h"

namespace {

// |x - y| for the points.
std::vector<double> LineDistances(const std::vector<double>& points) {
  const size_t n = points.size();
  std::vector<double> d(n * n);
  for (size_t c = 0; c < n; ++c)
    for (size_t r = 0; r < n; ++r) d[c * n + r] = std::fabs(points[r] - points[c]);
  return d;
}

void FeedMatrix(CShellData& value, int rows, int columns, const std::vector<double>& elements) {
  std::vector<const double*> data;
  for (int c = 0; c < columns; ++c) data.push_back(elements.data() + static_cast<size_t>(c) * rows);
  value.SetMatrixFrom(columns, rows, data.data());
}

class HacAtomTest : public MixtureAtoms {
 protected:
  HacAtomTest() {
    AddTable(L"OutTable", 3);
    AddTable(L"PartitionTable", 1);
  }
  // HAC on the distances, with NClusters and Height as given (an empty
  // text for none).
  std::unique_ptr<CAtomHarness> Hac(const std::vector<double>& d, double nClusters, double height, int method = 0) {
    auto h = Atom(L"HAC", {L"OutTable", L"PartitionTable"});
    const int n = static_cast<int>(std::lround(std::sqrt(d.size())));
    FeedMatrix(h->Feed(L"InTable"), n, n, d);
    h->SetConstant(L"NClusters", nClusters);
    h->SetConstant(L"Height", height);
    h->SetConstant(L"Method", method);
    return h;
  }
  Rows Merges() { return TableRows(*m_tables[L"OutTable"]); }
  std::vector<double> Labels() {
    std::vector<double> labels;
    for (const std::vector<double>& row : TableRows(*m_tables[L"PartitionTable"])) labels.push_back(row[0]);
    return labels;
  }
};

// Points 0, 1, 3, 7 under single linkage: every merge joins object 0's
// cluster, at the gaps 1, 2 and 4. A cut by count sets the height to the
// first merge not made, a cut by height sets the count to the clusters
// left, and each carries over into the next step.
TEST_F(HacAtomTest, CutsByCountOrHeightAndKeepsBoth) {
  const std::vector<double> line = LineDistances({0, 1, 3, 7});
  auto count = Hac(line, 2, 0);
  ASSERT_TRUE(count->Prepare());
  ASSERT_EQ(count->Run(1), 1);
  EXPECT_EQ(Merges(), (Rows{{1, 0, 1}, {2, 0, 2}, {3, 0, 4}}));
  EXPECT_EQ(Labels(), (std::vector<double>{0, 0, 0, 1}));
  // The height 4 now holds too: gaps of 5 merge nothing, whatever the count.
  FeedMatrix(count->Feed(L"InTable"), 4, 4, LineDistances({0, 5, 10, 15}));
  ASSERT_EQ(count->Run(1), 1);
  EXPECT_EQ(Labels(), (std::vector<double>{0, 1, 2, 3}));

  auto height = Hac(line, 0, 1.5);
  ASSERT_TRUE(height->Prepare());
  ASSERT_EQ(height->Run(1), 1);
  EXPECT_EQ(Labels(), (std::vector<double>{0, 0, 1, 2}));
  // The three clusters found stand as the count too: gaps of 0.5, all
  // below the height, stop at three clusters.
  FeedMatrix(height->Feed(L"InTable"), 4, 4, LineDistances({0, 0.5, 1, 1.5}));
  ASSERT_EQ(height->Run(1), 1);
  EXPECT_EQ(Labels(), (std::vector<double>{0, 0, 1, 2}));
}

TEST_F(HacAtomTest, CountsAtTheEnds) {
  const struct {
    std::vector<double> m_points;
    double m_nClusters;
    std::vector<double> m_labels;
    Rows m_merges;
  } cases[] = {
      {{0, 1, 3, 7}, 4, {0, 1, 2, 3}, {{1, 0, 1}, {2, 0, 2}, {3, 0, 4}}},
      {{0, 1, 3, 7}, 9, {0, 1, 2, 3}, {{1, 0, 1}, {2, 0, 2}, {3, 0, 4}}},  // lowered to the item count
      {{0, 1, 3, 7}, 1, {0, 0, 0, 0}, {{1, 0, 1}, {2, 0, 2}, {3, 0, 4}}},
      {{0, 3}, 1, {0, 0}, {{1, 0, 3}}},
      {{0, 3}, 2, {0, 1}, {{1, 0, 3}}},
      {{5}, 1, {0}, {}},
  };
  for (const auto& c : cases) {
    AddTable(L"OutTable", 3, {{9, 9, 9}});
    auto h = Hac(LineDistances(c.m_points), c.m_nClusters, 0);
    ASSERT_TRUE(h->Prepare());
    ASSERT_EQ(h->Run(1), 1);
    EXPECT_EQ(Merges(), c.m_merges);
    EXPECT_EQ(Labels(), c.m_labels);
  }
}

// Equal distances merge the pair of the smallest larger index, then of the
// smallest smaller one; a method outside 0..6 merges by the distances as
// given, and 6 (Ward) updates them.
TEST_F(HacAtomTest, TiesAndMethods) {
  auto ties = Hac({0, 1, 1, 1, 0, 1, 1, 1, 0}, 1, 0);
  ASSERT_TRUE(ties->Prepare());
  ASSERT_EQ(ties->Run(1), 1);
  EXPECT_EQ(Merges(), (Rows{{1, 0, 1}, {2, 0, 1}}));

  const struct {
    int m_nMethod;
    Rows m_merges;
  } cases[] = {
      {7, {{1, 0, 1}, {2, 0, 3}, {3, 0, 7}}},
      {-1, {{1, 0, 1}, {2, 0, 3}, {3, 0, 7}}},
      {1, {{1, 0, 1}, {2, 0, 3}, {3, 0, 7}}},
      {3, {{1, 0, 1}, {2, 0, 2.5}, {3, 0, 5.6666666666666670}}},
  };
  for (const auto& c : cases) {
    auto h = Hac(LineDistances({0, 1, 3, 7}), 1, 0, c.m_nMethod);
    ASSERT_TRUE(h->Prepare());
    ASSERT_EQ(h->Run(1), 1);
    const Rows merges = Merges();
    ASSERT_EQ(merges.size(), c.m_merges.size()) << c.m_nMethod;
    for (size_t s = 0; s < merges.size(); ++s)
      for (size_t f = 0; f < 3; ++f) EXPECT_DOUBLE_EQ(merges[s][f], c.m_merges[s][f]) << c.m_nMethod << " " << s;
  }
}

// The producer's matrix stays as it was; the steps allocate nothing.
TEST_F(HacAtomTest, MergesInACopyAndRunsSteady) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> uniform(0.0, 100.0);
  std::vector<double> points(30);
  for (double& p : points) p = uniform(random);
  const std::vector<double> d = LineDistances(points);
  auto h = Hac(d, 3, 0, 3);
  ASSERT_TRUE(h->Prepare());
  ASSERT_TRUE(h->RunSteady(3, nullptr, 2 * (TableRewrite(29) + TableRewrite(30))));
  const double* column = h->Feed(L"InTable").GetColumnData(4);
  for (size_t r = 0; r < 30; ++r) EXPECT_EQ(column[r], d[4 * 30 + r]);
  EXPECT_EQ(Merges().size(), 29u);
  EXPECT_EQ(Labels()[0], 0.0);
}

TEST_F(HacAtomTest, BadInputFailsWithItsText) {
  AddTable(L"OutTable", 3, {{9, 9, 9}});
  auto unmergeable = Hac({0, 1, NAN, 1, 0, NAN, NAN, NAN, 0}, 1, 0);
  ASSERT_TRUE(unmergeable->Prepare());
  EXPECT_EQ(unmergeable->Run(1), 0);
  EXPECT_EQ(unmergeable->Error(), L"atom HAC, GetMin() failed");
  EXPECT_EQ(Merges(), (Rows{{9, 9, 9}}));

  auto wide = Hac(LineDistances({0, 1, 3, 7}), 2, 0);
  FeedMatrix(wide->Feed(L"InTable"), 2, 3, {0, 1, 1, 0, 2, 2});
  ASSERT_TRUE(wide->Prepare());
  EXPECT_EQ(wide->Run(1), 0);
  EXPECT_EQ(wide->Error(), L"atom HAC, InTable is not square");

  // A count that is no number leaves one cluster, logged.
  auto text = Atom(L"HAC", {L"OutTable", L"PartitionTable"});
  FeedMatrix(text->Feed(L"InTable"), 4, 4, LineDistances({0, 1, 3, 7}));
  text->SetConstant(L"NClusters", std::wstring(L"many"));
  ASSERT_TRUE(text->Prepare());
  ASSERT_EQ(text->Run(1), 1);
  EXPECT_EQ(Labels(), (std::vector<double>{0, 0, 0, 0}));
  EXPECT_EQ(text->LogLines(), std::vector<std::wstring>{L"atom HAC, NClusters is no integer: many read as 1"});

  auto neither = Atom(L"HAC", {L"OutTable", L"PartitionTable"});
  FeedMatrix(neither->Feed(L"InTable"), 4, 4, LineDistances({0, 1, 3, 7}));
  EXPECT_FALSE(neither->Prepare());
  EXPECT_EQ(neither->Error(), L"atom HAC, NClusters below 1 needs a Height above 0");

  AddTable(L"OutTable", 2);
  auto narrow = Hac(LineDistances({0, 1, 3, 7}), 2, 0);
  EXPECT_FALSE(narrow->Prepare());
  EXPECT_EQ(narrow->Error(), L"atom HAC, OutTable has fewer than 3 fields");
}

class Hac2AtomTest : public MixtureAtoms {
 protected:
  std::unique_ptr<CAtomHarness> Hac2(const std::vector<double>& d, const Rows& suspects, int method, int fields = 5) {
    AddTable(L"SuspectTable", 1, suspects);
    AddTable(L"OutTable", fields);
    AddTable(L"PartitionTable", 1);
    auto h = Atom(L"HAC2", {L"SuspectTable", L"OutTable", L"PartitionTable"});
    const int n = static_cast<int>(std::lround(std::sqrt(d.size())));
    FeedMatrix(h->Feed(L"InTable"), n, n, d);
    h->SetConstant(L"NClusters", 1.0);
    h->SetConstant(L"Method", method);
    return h;
  }
  Rows Merges() { return TableRows(*m_tables[L"OutTable"]); }
};

// d01 = 1, d02 = 4, d12 = 2 with scores 5, 3, 9: group average combines by
// size, so the final score is (9 + 2 * 4) / 3.
TEST_F(Hac2AtomTest, CombinesSuspectScoresByTheLinkage) {
  const std::vector<double> d = {0, 1, 4, 1, 0, 2, 4, 2, 0};
  const struct {
    int m_nMethod;
    Rows m_merges;
  } cases[] = {
      {3, {{1, 0, 1, 0, 4}, {2, 0, 3, 0, 17.0 / 3}}},
      {0, {{1, 0, 1, 0, 3}, {2, 0, 2, 0, 3}}},
      {1, {{1, 0, 1, 0, 5}, {2, 0, 4, 0, 9}}},
      {4, {{1, 0, 1, 0, 2.75}, {2, 0, 2.75, 0, 5.875 - 2.75 * 0.25}}},
      {9, {{1, 0, 1, 0, 5}, {2, 0, 4, 0, 5}}},  // no rule: the survivor's score stays
  };
  for (const auto& c : cases) {
    auto h = Hac2(d, {{5}, {3}, {9}}, c.m_nMethod);
    ASSERT_TRUE(h->Prepare());
    ASSERT_EQ(h->Run(1), 1);
    const Rows merges = Merges();
    ASSERT_EQ(merges.size(), 2u);
    for (size_t s = 0; s < 2; ++s)
      for (size_t f = 0; f < 5; ++f) EXPECT_DOUBLE_EQ(merges[s][f], c.m_merges[s][f]) << c.m_nMethod << " " << s;
  }
}

// The lowest score is the first of equal ones among the clusters left;
// items past the suspect table's end repeat its last score.
TEST_F(Hac2AtomTest, LowestSuspectAndShortTables) {
  auto h = Hac2(LineDistances({0, 10, 11, 30}), {{4}, {2}}, 0);
  ASSERT_TRUE(h->Prepare());
  ASSERT_TRUE(h->RunSteady(2, nullptr, TableRewrite(3) + TableRewrite(4)));
  EXPECT_EQ(Merges(), (Rows{{2, 1, 1, 1, 2}, {1, 0, 10, 0, 2}, {3, 0, 19, 0, 2}}));

  auto narrow = Hac2(LineDistances({0, 1}), {{1}, {2}}, 0, 4);
  EXPECT_FALSE(narrow->Prepare());
  EXPECT_EQ(narrow->Error(), L"atom HAC2, OutTable has fewer than 5 fields");
  auto wide = Hac2(LineDistances({0, 1}), {{1}, {2}}, 0);
  FeedMatrix(wide->Feed(L"InTable"), 3, 2, {0, 1, 1, 0, 2, 2});
  ASSERT_TRUE(wide->Prepare());
  EXPECT_EQ(wide->Run(1), 0);
  EXPECT_EQ(wide->Error(), L"atom HAC2, InTable is not square");
}

}  // namespace
