#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "atoms/analysis/voice_atoms_test_support.h"

namespace {

// Two groups on a line: around 0 and around 10.
const std::vector<std::vector<double>> kPoints = {{0, 0}, {1, 0}, {-1, 0}, {10, 0}, {11, 0}, {9, 0}};

class Clustering : public AnalysisAtoms {
 protected:
  std::unique_ptr<CAtomHarness> Harness(const wchar_t* keyword) {
    auto h = std::make_unique<CAtomHarness>(keyword);
    for (auto& [name, table] : m_tables) {
      h->AddItem(name, CShellTable::kTypeCode, table.get());
      h->SetConstant(name.c_str(), name);
    }
    return h;
  }
  CShellTable& Table(const std::wstring& name) { return *m_tables[name]; }
  // A harness of an earlier atom may still hold the table a name had.
  void Put(const std::wstring& name, std::unique_ptr<CShellTable> table) {
    if (m_tables[name]) m_retired.push_back(std::move(m_tables[name]));
    m_tables[name] = std::move(table);
  }
  std::map<std::wstring, std::unique_ptr<CShellTable>> m_tables;
  std::vector<std::unique_ptr<CShellTable>> m_retired;
};

class MClust : public Clustering {
 protected:
  std::unique_ptr<CAtomHarness> Atom(const std::vector<std::vector<double>>& points, double threshold, int maxIt) {
    Put(L"InTable", TableOf(points, 2));
    Put(L"OutTable", NumericTable(2));
    auto h = Harness(L"MCLUST");
    h->SetConstant(L"Alpha", 1.0);
    h->SetConstant(L"Beta", 1.0);
    h->SetConstant(L"Threshold", threshold);
    h->SetConstant(L"MaxIt", maxIt);
    return h;
  }
};

TEST_F(MClust, FindsCentresOnThePointsOfHighestPotential) {
  // Threshold 0 goes on to MaxIt centres: the middles of both groups first.
  auto h = Atom(kPoints, 0.0, 3);
  ASSERT_TRUE(h->Prepare());
  EXPECT_EQ(h->Output(L"Iterations").GetScalar(), 0.0);
  ASSERT_TRUE(h->RunSteady(2, nullptr, 2 * 3 * 3));  // each step rewrites 3 rows of the table
  EXPECT_EQ(h->Output(L"Iterations").GetScalar(), 3.0);
  const std::vector<double> xs = Numbers(Table(L"OutTable"), 0);
  ASSERT_EQ(xs.size(), 3u);
  EXPECT_EQ(xs[0], 0.0);
  EXPECT_EQ(xs[1], 10.0);

  // The peak after both groups falls below half the first: the search ends
  // with that centre, before MaxIt.
  auto threshold = Atom(kPoints, 0.5, 5);
  ASSERT_TRUE(threshold->Prepare());
  ASSERT_EQ(threshold->Run(1), 1);
  EXPECT_EQ(threshold->Output(L"Iterations").GetScalar(), 3.0);
  EXPECT_EQ(Table(L"OutTable").GetRowCount(), 3);
}

TEST_F(MClust, TakesTheEarlierRowOfEqualPotentials) {
  // A lone point first, then two pairs of exactly equal potentials.
  auto h = Atom({{-5000, 0}, {0, 0}, {1, 0}, {1000, 0}, {1001, 0}}, 0.0, 1);
  ASSERT_TRUE(h->Prepare());
  ASSERT_EQ(h->Run(1), 1);
  EXPECT_EQ(Numbers(Table(L"OutTable"), 0), std::vector<double>{0.0});

  auto none = Atom(kPoints, 1.0, 4);  // Threshold 1 searches nothing
  ASSERT_TRUE(none->Prepare());
  ASSERT_EQ(none->Run(1), 1);
  EXPECT_EQ(none->Output(L"Iterations").GetScalar(), 0.0);

  auto refused = Atom(kPoints, 0.0, 0);
  EXPECT_FALSE(refused->Prepare());
  EXPECT_EQ(refused->Error(), L"atom MCLUST, MaxIt out of range 1 to inf");

  // The centres are bounded as every size an atom reads is.
  auto huge = Atom(kPoints, 0.0, 1 << 30);
  ASSERT_TRUE(huge->Prepare());
  EXPECT_EQ(huge->Run(1), 0);
  EXPECT_EQ(huge->Error(), L"atom MCLUST, MaxIt centres of the fields of InTable take more than 16777216 values");
}

class KMeans : public Clustering {
 protected:
  std::unique_ptr<CAtomHarness> Atom(const std::vector<std::vector<double>>& centres, int maxIt,
                                     const std::vector<std::vector<double>>& points = kPoints, int nCentreFields = 2) {
    Put(L"InTable", TableOf(points, 2));
    Put(L"CenterTable", TableOf(centres, nCentreFields));
    Put(L"OutTable", NumericTable(1));
    Put(L"ClusterSizeTable", NumericTable(1));
    auto h = Harness(L"KMEANS");
    h->SetConstant(L"MaxIt", maxIt);
    return h;
  }
};

TEST_F(KMeans, MovesTheCentresToTheMeansOfTheirPoints) {
  auto h = Atom({{-1, 0}, {1, 0}}, 0);
  ASSERT_TRUE(h->Prepare());
  ASSERT_EQ(h->Run(1), 1);
  // Pass 1: 0 (as near to both) and -1, the rest; pass 2: the groups; pass 3
  // confirms.
  EXPECT_EQ(h->Output(L"Iterations").GetScalar(), 3.0);
  EXPECT_EQ(Numbers(Table(L"CenterTable"), 0), (std::vector<double>{0.0, 10.0}));
  EXPECT_EQ(Numbers(Table(L"OutTable"), 0), (std::vector<double>{0, 0, 0, 1, 1, 1}));
  EXPECT_EQ(Numbers(Table(L"ClusterSizeTable"), 0), (std::vector<double>{3, 3}));
  // Converged centres take one pass; the steps allocate only the tables' rows.
  ASSERT_TRUE(h->RunSteady(3, nullptr, 2 * 40));
  EXPECT_EQ(h->Output(L"Iterations").GetScalar(), 1.0);

  auto once = Atom({{-1, 0}, {1, 0}}, 1);
  ASSERT_TRUE(once->Prepare());
  ASSERT_EQ(once->Run(1), 1);
  EXPECT_EQ(once->Output(L"Iterations").GetScalar(), 1.0);
  EXPECT_EQ(Numbers(Table(L"CenterTable"), 0), (std::vector<double>{-0.5, 7.75}));
}

TEST_F(KMeans, HoldsNoTableWhileItWaitsForAnother) {
  // A shell holds the centres: the atom must not keep the points locked
  // while it waits, or a circuit locking them in the other order deadlocks.
  auto h = Atom({{-1, 0}, {1, 0}}, 0);
  ASSERT_TRUE(h->Prepare());
  CShellTable& centres = Table(L"CenterTable");
  CShellTable& points = Table(L"InTable");
  const bool bHeld = centres.Lock(LockOwnerOf(FakeShell(8)), false);
  int nCycles = -1;
  std::thread circuit([&] { nCycles = h->Run(1); });
  // Time for the atom to read the points and come to wait for the centres.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  bool bAlready = false;
  const bool bPointsFree = points.TryLock(LockOwnerOf(FakeShell(9)), &bAlready, 2000, false);
  if (bPointsFree) points.Unlock(false);
  centres.Unlock(bHeld);
  circuit.join();
  EXPECT_TRUE(bPointsFree);
  EXPECT_EQ(nCycles, 1);
  EXPECT_EQ(Numbers(centres, 0), (std::vector<double>{0.0, 10.0}));
}

TEST_F(KMeans, LeavesTheSecondOfTwoEqualCentresEmptyAndStillEnds) {
  // Pass 1 moves the first centre to 5 and empties the others; pass 2 finds
  // it unmoved.
  auto h = Atom({{4, 0}, {4, 0}, {100, 0}}, 0);
  ASSERT_TRUE(h->Prepare());
  ASSERT_EQ(h->Run(1), 1);
  EXPECT_EQ(Numbers(Table(L"ClusterSizeTable"), 0), (std::vector<double>{6, 0, 0}));
  EXPECT_EQ(h->Output(L"Iterations").GetScalar(), 2.0);
  // A centre without a number takes no point, and the step still ends.
  auto nan = Atom({{NAN, 0}, {4, 0}}, 0);
  ASSERT_TRUE(nan->Prepare());
  ASSERT_EQ(nan->Run(1), 1);
  EXPECT_EQ(Numbers(Table(L"ClusterSizeTable"), 0), (std::vector<double>{0, 6}));
  // Far points still find their nearest centre.
  auto far = Atom({{-1e7, 0}, {1e7, 0}}, 0);
  ASSERT_TRUE(far->Prepare());
  ASSERT_EQ(far->Run(1), 1);
  EXPECT_EQ(Numbers(Table(L"ClusterSizeTable"), 0), (std::vector<double>{3, 3}));
}

TEST_F(KMeans, AnEmptyClusterKeepsItsCentreWithSizeZero) {
  // More centres than points, one point, no points: the centres that get no
  // point come back as they were, and nothing reads as no number.
  struct SCase {
    std::vector<std::vector<double>> m_points, m_centres, m_result;
    std::vector<double> m_labels, m_sizes;
  } const cases[] = {
      {{{0, 0}, {10, 0}}, {{1, 0}, {9, 0}, {50, 5}}, {{0, 0}, {10, 0}, {50, 5}}, {0, 1}, {1, 1, 0}},
      {{{3, 4}}, {{0, 0}, {9, 9}}, {{3, 4}, {9, 9}}, {0}, {1, 0}},
      {{}, {{1, 2}, {3, 4}}, {{1, 2}, {3, 4}}, {}, {0, 0}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.m_centres));
    auto h = Atom(c.m_centres, 0, c.m_points);
    ASSERT_TRUE(h->Prepare());
    ASSERT_EQ(h->Run(1), 1);
    for (int f = 0; f < 2; ++f) {
      std::vector<double> field;
      for (const std::vector<double>& centre : c.m_result) field.push_back(centre[static_cast<size_t>(f)]);
      EXPECT_EQ(Numbers(Table(L"CenterTable"), f), field) << "field " << f;
    }
    EXPECT_EQ(Numbers(Table(L"OutTable"), 0), c.m_labels);
    EXPECT_EQ(Numbers(Table(L"ClusterSizeTable"), 0), c.m_sizes);
    // The kept centres are no motion: a second step converges at once.
    ASSERT_EQ(h->Run(1), 1);
    EXPECT_EQ(h->Output(L"Iterations").GetScalar(), 1.0);
  }
}

TEST_F(KMeans, RefusesCentresItCannotUse) {
  auto none = Atom({}, 0);
  EXPECT_FALSE(none->Prepare());
  EXPECT_EQ(none->Error(), L"atom KMEANS, CenterTable holds no centre");
  auto narrow = Atom({{-1}, {1}}, 0, kPoints, 1);
  EXPECT_FALSE(narrow->Prepare());
  EXPECT_EQ(narrow->Error(), L"atom KMEANS, CenterTable has fewer fields than InTable");
}

}  // namespace
