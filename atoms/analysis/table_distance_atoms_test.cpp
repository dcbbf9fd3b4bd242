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
    AddTable(L"SDTable", 1, {{0.5}, {0.5}});
    auto h = Atom(L"CMR", {L"InTable", L"MeanTable", L"SDTable"});
    h->SetConstant(L"DivSD", c.m_nDivSd);
    ASSERT_TRUE(h->Prepare());
    ASSERT_EQ(h->Run(1), 1);
    EXPECT_EQ(TableRows(*m_tables[L"InTable"]), c.m_want) << c.m_nDivSd;
  }
}

TEST_F(TableDistanceAtoms, CmrRefusesTooFewMeans) {
  AddTable(L"InTable", 2, {{1, 5}});
  AddTable(L"MeanTable", 1, {{1}});
  AddTable(L"SDTable", 1, {{1}});
  auto h = Atom(L"CMR", {L"InTable", L"MeanTable", L"SDTable"});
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
  for (const SCase& c : cases) {
    AddTable(L"InTable", static_cast<int>(c.m_in.size()), c.m_in);
    AddTable(L"OutTable", 1);
    auto h = Atom(L"CONVERTLL2DIST", {L"InTable", L"OutTable"});
    ASSERT_TRUE(h->Prepare());
    ASSERT_EQ(h->Run(1), 1);
    EXPECT_EQ(TableRows(*m_tables[L"OutTable"]), c.m_want);
  }
  AddTable(L"InTable", 2, {{1, 2}});
  auto h = Atom(L"CONVERTLL2DIST", {L"InTable", L"OutTable"});
  EXPECT_FALSE(h->Prepare());
  EXPECT_EQ(h->Error(), L"atom CONVERTLL2DIST, InTable is not square");
}

}  // namespace
