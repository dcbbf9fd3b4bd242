/*
 * Checks CMR and CONVERTLL2DIST on small named tables set up through the shared fixture. The tests
 * add the input tables, prepare the atom, run it and read back the table it wrote, comparing rows
 * or the error text. Both atoms also run for several steps under an allocation limit, which shows
 * whether a step builds on the last one's table or writes the same list again.
 */
#include "atoms/analysis/mixture_atoms_test_support.h"

namespace {

using TableDistanceAtoms = MixtureAtoms;

TEST_F(TableDistanceAtoms, CmrRemovesMeansAndDividesOnlyForOne) {
  struct SCase {
    Rows m_in, m_means;
    int m_nDivSd;
    Rows m_want;
  } const cases[] = {
      {{{1}, {2}, {3}}, {{2}}, 0, {{-1}, {0}, {1}}},
      {{{1}, {2}, {3}}, {{2}}, 1, {{-2}, {0}, {2}}},
      {{{1}, {2}, {3}}, {{2}}, 2, {{-1}, {0}, {1}}},
      {{{1, 5}}, {{1}, {2}}, 0, {{0, 3}}},
  };
  for (const SCase& c : cases) {
    const int fields = static_cast<int>(c.m_in[0].size());
    AddTable(L"InTable", fields, c.m_in);
    AddTable(L"MeanTable", 1, c.m_means);
    // Two rows serve the one-field and the two-field cases alike. Dividing by 0.5 doubles the
    // result, so a division wrongly done for DivSD 2 would show.
    AddTable(L"SDTable", 1, {{0.5}, {0.5}});
    auto h = Atom(L"CMR", {L"InTable", L"MeanTable", L"SDTable"});
    h->SetConstant(L"DivSD", c.m_nDivSd);
    ASSERT_TRUE(h->Prepare());
    ASSERT_EQ(h->Run(1), 1);
    EXPECT_EQ(TableRows(*m_tables[L"InTable"]), c.m_want) << c.m_nDivSd;
  }
}

// Each step normalises the table the step before wrote: x - m, or (x - m)
// / sd with DivSD 1, field by field; only the rewrite allocates.
TEST_F(TableDistanceAtoms, CmrStepsNormaliseAgainWithoutAllocating) {
  const Rows start = {{1, 5, -2}, {2, 3, 0}, {4, -1, 7}, {0.5, 2, 3}};
  const double means[] = {1.5, 2, -0.5}, deviations[] = {0.5, 4, 2};
  for (const int divide : {0, 1}) {
    AddTable(L"InTable", 3, start);
    AddTable(L"MeanTable", 1, {{means[0]}, {means[1]}, {means[2]}});
    AddTable(L"SDTable", 1, {{deviations[0]}, {deviations[1]}, {deviations[2]}});
    auto h = Atom(L"CMR", {L"InTable", L"MeanTable", L"SDTable"});
    h->SetConstant(L"DivSD", divide);
    ASSERT_TRUE(h->Prepare());
    // 4 is the number of rows in start, which each step writes back.
    ASSERT_TRUE(h->RunSteady(3, nullptr, 2 * TableRewrite(4)));
    const Rows got = TableRows(*m_tables[L"InTable"]);
    ASSERT_EQ(got.size(), start.size());
    for (size_t e = 0; e < start.size(); ++e)
      for (size_t f = 0; f < 3; ++f) {
        double want = start[e][f];
        // Every step works on the last result: 1 with mean 1.5 goes to -0.5, -2, -3.5, and with
        // deviation 0.5 as well to -1, -5, -13.
        for (int step = 0; step < 3; ++step) want = divide ? (want - means[f]) / deviations[f] : want - means[f];
        EXPECT_NEAR(got[e][f], want, 1e-12) << divide << " " << e << " " << f;
      }
  }
}

TEST_F(TableDistanceAtoms, CmrRefusesTooFewMeans) {
  AddTable(L"InTable", 2, {{1, 5}});
  AddTable(L"MeanTable", 1, {{1}});
  AddTable(L"SDTable", 1, {{1}});
  auto h = Atom(L"CMR", {L"InTable", L"MeanTable", L"SDTable"});
  // Preparation succeeds because row counts are compared in Compute; the error comes from the run,
  // which leaves the table as it was.
  ASSERT_TRUE(h->Prepare());
  h->Run(1);
  EXPECT_EQ(h->Error(), L"atom CMR, MeanTable has fewer entries than InTable has fields");
  EXPECT_EQ(TableRows(*m_tables[L"InTable"]), (Rows{{1, 5}}));
}

TEST_F(TableDistanceAtoms, DistancesOfLogLikelihoods) {
  struct SCase {
    Rows m_in;
    Rows m_want;
  } const cases[] = {
      {{{-1, -5}, {-4, -2}}, {{0}, {6}, {0}}},
      {{{-3}}, {{0}}},
      {{{0, 1, 2}, {3, 0, 5}, {6, 7, 0}}, {{0}, {-4}, {-8}, {0}, {-12}, {0}}},
  };
  // In the 3 x 3 case the pair (0,1) gives 0 + 0 - 1 - 3 = -4 and (1,2) gives 0 + 0 - 5 - 7 = -12.
  for (const SCase& c : cases) {
    AddTable(L"InTable", static_cast<int>(c.m_in.size()), c.m_in);
    AddTable(L"OutTable", 1);
    auto h = Atom(L"CONVERTLL2DIST", {L"InTable", L"OutTable"});
    ASSERT_TRUE(h->Prepare());
    ASSERT_EQ(h->Run(1), 1);
    EXPECT_EQ(TableRows(*m_tables[L"OutTable"]), c.m_want);
  }
  // Steps write the same list again: the upper triangle, row by row, of
  // s(i,i) + s(j,j) - s(i,j) - s(j,i).
  const Rows scores = {{-1, -5, -3, -8}, {-4, -2, -6, -1}, {-7, -3, -0.5, -2}, {-2, -9, -4, -1.5}};
  AddTable(L"InTable", 4, scores);
  AddTable(L"OutTable", 1);
  auto steady = Atom(L"CONVERTLL2DIST", {L"InTable", L"OutTable"});
  ASSERT_TRUE(steady->Prepare());
  ASSERT_TRUE(steady->RunSteady(3, nullptr, 2 * TableRewrite(10)));
  Rows want;
  for (size_t i = 0; i < 4; ++i)
    for (size_t j = i; j < 4; ++j) want.push_back({scores[i][i] + scores[j][j] - scores[i][j] - scores[j][i]});
  // Exact comparison holds although the atom adds in another order: the scores are multiples of
  // 0.5, so no sum is rounded.
  EXPECT_EQ(TableRows(*m_tables[L"OutTable"]), want);

  AddTable(L"InTable", 2, {{1, 2}});
  auto h = Atom(L"CONVERTLL2DIST", {L"InTable", L"OutTable"});
  EXPECT_FALSE(h->Prepare());
  EXPECT_EQ(h->Error(), L"atom CONVERTLL2DIST, InTable is not square");
}

}  // namespace
