#include <cmath>
#include <numbers>

#include "atoms/analysis/mixture_atoms_test_support.h"

namespace model_clustering_atom_test {

constexpr const wchar_t* kTables[] = {L"InTable", L"OutTable", L"PartitionTable", L"BICTable"};

class ModClustAtomTest : public MixtureAtoms {
 protected:
  // The entries 0, 1 and 3 of one field, with prefilled result tables.
  ModClustAtomTest() {
    AddTable(L"InTable", 1, {{0}, {1}, {3}});
    AddTable(L"OutTable", 3, {{9, 9, 9}});
    AddTable(L"PartitionTable", 1, {{9}});
    AddTable(L"BICTable", 3, {{9, 9, 9}});
  }
  std::unique_ptr<CAtomHarness> ModClust(double nClusters, double alpha, int method = 0) {
    auto h = Atom(L"MODCLUST", {kTables[0], kTables[1], kTables[2], kTables[3]});
    h->SetConstant(L"NClusters", nClusters);
    h->SetConstant(L"MinM", 2.0);
    h->SetConstant(L"MaxM", 3.0);
    h->SetConstant(L"Alpha", alpha);
    h->SetConstant(L"Method", method);
    return h;
  }
  Rows Table(const wchar_t* name) { return TableRows(*m_tables[name]); }
  std::vector<double> Labels() {
    std::vector<double> labels;
    for (const std::vector<double>& row : Table(L"PartitionTable")) labels.push_back(row[0]);
    return labels;
  }
};

double Normal(double x, double mean, double variance) {
  return std::exp(-(x - mean) * (x - mean) / (2 * variance)) / std::sqrt(2 * std::numbers::pi * variance);
}

// Ward's tree over half the squared differences, and each count scored by
// a mixture fitted once to its partition: {0, 1} | {3} has variances 0.25
// and the floor 0.001 after the maximisation step; three single entries all
// have the floor.
TEST_F(ModClustAtomTest, ScoresEachCountAndCutsTheWardTree) {
  auto h = ModClust(2, 1.0);
  ASSERT_TRUE(h->Prepare());
  ASSERT_TRUE(h->RunSteady(2, nullptr, TableRewrite(2) + TableRewrite(3) + TableRewrite(2)));
  const Rows merges = Table(L"OutTable");
  ASSERT_EQ(merges.size(), 2u);
  EXPECT_EQ(merges[0][0], 1.0);
  EXPECT_EQ(merges[0][1], 0.0);
  EXPECT_NEAR(merges[0][2], 0.5, 1e-6);
  EXPECT_EQ(merges[1][0], 2.0);
  EXPECT_NEAR(merges[1][2], (2 * 4.5 + 2 * 2 - 0.5) / 3, 1e-6);
  EXPECT_EQ(Labels(), (std::vector<double>{0, 0, 1}));

  double two = 0.0, three = 0.0;
  for (double x : {0.0, 1.0, 3.0}) {
    two += std::log(2.0 / 3 * Normal(x, 0.5, 0.25) + 1.0 / 3 * Normal(x, 3, 0.001));
    three += std::log((Normal(x, 0, 0.001) + Normal(x, 1, 0.001) + Normal(x, 3, 0.001)) / 3);
  }
  const Rows bic = Table(L"BICTable");
  ASSERT_EQ(bic.size(), 2u);
  EXPECT_EQ(bic[0][0], 2.0);
  EXPECT_NEAR(bic[0][1], two, 1e-9);
  EXPECT_NEAR(bic[0][2], two - std::log(3.0) * 5 * 0.5, 1e-9);
  EXPECT_EQ(bic[1][0], 3.0);
  EXPECT_NEAR(bic[1][1], three, 1e-9);
  EXPECT_NEAR(bic[1][2], three - std::log(3.0) * 8 * 0.5, 1e-9);
}

// Without a fixed count the largest BIC chooses: three clusters with the
// penalty of Alpha 1, two under the heavy one of Alpha 100, and with no
// count scored at all one cluster.
TEST_F(ModClustAtomTest, TheLargestScoreChooses) {
  const struct {
    double m_alpha;
    std::vector<double> m_labels;
  } cases[] = {{1.0, {0, 1, 2}}, {100.0, {0, 0, 1}}};
  for (const auto& c : cases) {
    auto h = ModClust(0, c.m_alpha);
    ASSERT_TRUE(h->Prepare());
    ASSERT_EQ(h->Run(1), 1);
    EXPECT_EQ(Labels(), c.m_labels) << c.m_alpha;
  }
  auto none = Atom(L"MODCLUST", {kTables[0], kTables[1], kTables[2], kTables[3]});
  ASSERT_TRUE(none->Prepare());
  ASSERT_EQ(none->Run(1), 1);
  EXPECT_EQ(Labels(), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(Table(L"BICTable"), Rows{});
}

// Entries so large that their squares overflow: every fit fails in its
// maximisation step and scores NaN, which is never chosen, so all merges
// apply.
TEST_F(ModClustAtomTest, AFailedFitScoresNaN) {
  AddTable(L"InTable", 1, {{1e155}, {1.000001e155}, {1.000002e155}});
  auto h = ModClust(0, 1.0);
  ASSERT_TRUE(h->Prepare());
  ASSERT_EQ(h->Run(1), 1);
  const Rows bic = Table(L"BICTable");
  ASSERT_EQ(bic.size(), 2u);
  for (const std::vector<double>& row : bic) {
    EXPECT_TRUE(std::isnan(row[1])) << row[0];
    EXPECT_TRUE(std::isnan(row[2])) << row[0];
  }
  EXPECT_EQ(Labels(), (std::vector<double>{0, 0, 0}));
}

// Method 1: twice the log of the squared half-difference plus the pooled
// variance, less twice the log of that variance.
TEST_F(ModClustAtomTest, VarianceNormalisedDistances) {
  auto h = ModClust(2, 0.0, 1);
  ASSERT_TRUE(h->Prepare());
  ASSERT_EQ(h->Run(1), 1);
  const double v = (16.0 / 9 + 1.0 / 9 + 25.0 / 9) / 3;
  const Rows merges = Table(L"OutTable");
  ASSERT_EQ(merges.size(), 2u);
  EXPECT_NEAR(merges[0][2], 2 * std::log(0.25 + v) / std::log(2.718282) - 2 * std::log(v), 1e-12);
  const Rows bic = Table(L"BICTable");
  ASSERT_EQ(bic.size(), 2u);
  EXPECT_EQ(bic[0][1], bic[0][2]);  // no penalty
}

TEST_F(ModClustAtomTest, RefusesBadSettings) {
  const struct {
    const wchar_t* m_pszInput;
    double m_value;
    const wchar_t* m_pszError;
  } cases[] = {
      {L"Alpha", 100.5, L"atom MODCLUST, Alpha out of range 0 to 100"},
      {L"Alpha", -1.0, L"atom MODCLUST, Alpha out of range 0 to 100"},
      {L"Method", 2.0, L"atom MODCLUST, Method out of range 0 to 1"},
  };
  for (const auto& c : cases) {
    auto h = ModClust(0, 1.0);
    h->SetConstant(c.m_pszInput, c.m_value);
    EXPECT_FALSE(h->Prepare());
    EXPECT_EQ(h->Error(), c.m_pszError);
  }
  // A text MaxM is refused; a text NClusters chooses by BIC and a text Alpha
  // weighs 1, each logged.
  auto maxm = ModClust(0, 1.0);
  maxm->SetConstant(L"MaxM", std::wstring(L"all"));
  EXPECT_FALSE(maxm->Prepare());
  EXPECT_EQ(maxm->Error(), L"atom MODCLUST, MaxM is no integer");
  auto text = ModClust(3, 100.0);
  text->SetConstant(L"NClusters", std::wstring(L"all"));
  text->SetConstant(L"Alpha", std::wstring(L"usual"));
  ASSERT_TRUE(text->Prepare());
  EXPECT_EQ(text->LogLines(), (std::vector<std::wstring>{L"atom MODCLUST, NClusters is no integer: all read as 0",
                                                         L"atom MODCLUST, Alpha is no number: usual read as 1"}));
  auto heavy = ModClust(0, 100.0);
  EXPECT_TRUE(heavy->Prepare());
  // MaxM far below MinM scores no count, and asks for no rows.
  auto below = ModClust(1, 1.0);
  below->SetConstant(L"MaxM", -2147483648.0);
  ASSERT_TRUE(below->Prepare());
  EXPECT_EQ(below->Run(1), 1);
  EXPECT_TRUE(Table(L"BICTable").empty());

  AddTable(L"OutTable", 2);
  auto narrow = ModClust(0, 1.0);
  EXPECT_FALSE(narrow->Prepare());
  EXPECT_EQ(narrow->Error(), L"atom MODCLUST, OutTable has fewer than 3 fields");
}

}  // namespace
