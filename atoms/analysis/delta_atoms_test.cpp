/*
 * Checks DELTA and DELTADELTA in two ways: small tables against results worked out by hand, and a
 * longer table against DeltaStep, a separate implementation of the formula. The fixture's Run
 * takes one atom through setup and a single step, then reads back the table it rewrote. The
 * multi-step and refusal tests drive the harness themselves, because they need several steps or a
 * failing Prepare.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "atoms/analysis/mixture_atoms_test_support.h"

namespace {

class DeltaAtoms : public MixtureAtoms {
 protected:
  // EXPECT rather than ASSERT, since a gtest ASSERT can't be used in a function that returns a
  // value; after a failed Prepare the rows are still read and compared.
  Rows Run(const wchar_t* keyword, int size, int deleteZeroes, const Rows& rows, int fields = 1) {
    AddTable(L"InTable", fields, rows);
    auto h = Atom(keyword, {L"InTable"});
    h->SetConstant(L"DeltaSize", size);
    h->SetConstant(L"DeleteZeroes", deleteZeroes);
    EXPECT_TRUE(h->Prepare());
    EXPECT_EQ(h->Run(1), 1);
    return TableRows(*m_tables[L"InTable"]);
  }
};

// Row i holds (i + 1)^2, whose slope is 2(i + 1), so DELTA must give 4, 6 and 8 in the middle rows
// whatever window fits.
const Rows kSquares = {{1}, {4}, {9}, {16}, {25}};

TEST_F(DeltaAtoms, RegressionCoefficientsOfTheSquares) {
  // DELTADELTA with N = 2 has weights 2, -1, -2, -1, 2 with square sum 14; the middle row gives (2
  // - 4 - 18 - 16 + 50) / 14 = 1. DeleteZeroes 2 keeps the end rows, as only exactly 1 removes
  // them.
  struct SCase {
    const wchar_t* m_pszKeyword;
    int m_nSize, m_nDeleteZeroes;
    Rows m_want;
  } const cases[] = {
      {L"DELTA", 1, 0, {{0}, {4}, {6}, {8}, {0}}},
      {L"DELTA", 1, 1, {{4}, {6}, {8}}},
      {L"DELTA", 1, 2, {{0}, {4}, {6}, {8}, {0}}},
      {L"DELTA", 2, 1, {{6}}},
      {L"DELTADELTA", 1, 0, {{0}, {5}, {10}, {17}, {0}}},
      {L"DELTADELTA", 2, 0, {{0}, {0}, {1}, {0}, {0}}},
      {L"DELTADELTA", 2, 1, {{1}}},
  };
  for (const SCase& c : cases)
    EXPECT_EQ(Run(c.m_pszKeyword, c.m_nSize, c.m_nDeleteZeroes, kSquares), c.m_want)
        << testing::PrintToString(c.m_pszKeyword) << c.m_nSize << c.m_nDeleteZeroes;
}

// One step by the formula: entry t of every field becomes sum_k w(k) x[t +
// k] / sum_k w(k)^2 over k = -N .. N, with w(k) = k (DELTA) or k^2 - c(N)
// (DELTADELTA, c(N) the integer part of N(N + 1) / 3); the N entries at
// each end become 0 or go.
Rows DeltaStep(const Rows& x, int n, bool bSecondOrder, bool bDeleteZeroes) {
  // Computed here, not copied from the atom's table of offsets, so a wrong entry there shows up: N
  // = 4 gives 20 / 3, cut to 6.
  const double offset = std::trunc(n * (n + 1) / 3.0);
  auto weight = [&](int k) { return bSecondOrder ? k * k - offset : k; };
  double sum = 0;
  for (int k = -n; k <= n; ++k) sum += weight(k) * weight(k);
  const int entries = static_cast<int>(x.size()), first = bDeleteZeroes ? n : 0;
  // Rows start at 0 and the loop skips the ends, which leaves them 0 when kept. x must have at
  // least one row.
  Rows out(static_cast<size_t>(std::max(bDeleteZeroes ? entries - 2 * n : entries, 0)),
           std::vector<double>(x[0].size(), 0.0));
  for (int t = n; t < entries - n; ++t)
    for (size_t f = 0; f < x[0].size(); ++f) {
      double v = 0;
      for (int k = -n; k <= n; ++k) v += weight(k) * x[static_cast<size_t>(t + k)][f];
      out[static_cast<size_t>(t - first)][f] = v / sum;
    }
  return out;
}

// Every step differentiates the table the step before wrote; the steps after
// the first allocate only to rewrite the table.
TEST_F(DeltaAtoms, StepsDifferentiateAgainWithoutAllocating) {
  // Eleven rows leave room for the widest window, 9 at N = 4; with removal at N = 1 they shrink to
  // 9, 7 and 5.
  const Rows start = {{1, -2}, {3, 0.5}, {2, 4}, {7, 1}, {5, -3}, {6, 2.5}, {11, 0}, {8, 1}, {9, 6}, {4, -1}, {3, 2}};
  struct SCase {
    const wchar_t* m_pszKeyword;
    int m_nSize, m_nDeleteZeroes;
  } const cases[] = {{L"DELTA", 2, 0}, {L"DELTA", 1, 1}, {L"DELTADELTA", 3, 0}, {L"DELTADELTA", 4, 0},
                     {L"DELTADELTA", 1, 1}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.m_pszKeyword) + " " + std::to_string(c.m_nSize) + " " +
                 std::to_string(c.m_nDeleteZeroes));
    // The wstring makes this compare text, not pointers.
    const bool bSecond = c.m_pszKeyword == std::wstring(L"DELTADELTA");
    AddTable(L"InTable", 2, start);
    auto h = Atom(c.m_pszKeyword, {L"InTable"});
    h->SetConstant(L"DeltaSize", c.m_nSize);
    h->SetConstant(L"DeleteZeroes", c.m_nDeleteZeroes);
    ASSERT_TRUE(h->Prepare());
    ASSERT_TRUE(h->RunSteady(3, nullptr, 2 * TableRewrite(static_cast<int64_t>(start.size()))));
    Rows want = start;
    for (int step = 0; step < 3; ++step) want = DeltaStep(want, c.m_nSize, bSecond, c.m_nDeleteZeroes == 1);
    const Rows got = TableRows(*m_tables[L"InTable"]);
    ASSERT_EQ(got.size(), want.size());
    // A tolerance is needed because the atom multiplies by the inverse sum while DeltaStep
    // divides, which can round differently.
    for (size_t t = 0; t < want.size(); ++t)
      for (size_t f = 0; f < 2; ++f) EXPECT_NEAR(got[t][f], want[t][f], 1e-12) << t << " " << f;
  }
}

TEST_F(DeltaAtoms, FieldsAreProcessedOneByOne) {
  EXPECT_EQ(Run(L"DELTA", 1, 1, {{1, 0}, {4, 10}, {9, 30}}, 2), (Rows{{4, 15}}));
}

TEST_F(DeltaAtoms, Refusals) {
  // Size 8 also lacks entries, yet the range error comes first. For 2147483647, 2N + 1 exceeds 32
  // bits, so the entry check must count in 64.
  struct SCase {
    const wchar_t* m_pszKeyword;
    int m_nSize;
    const wchar_t* m_pszError;
  } const cases[] = {
      {L"DELTA", 0, L"atom DELTA, DeltaSize out of range 1 to inf"},
      {L"DELTADELTA", 8, L"atom DELTADELTA, DeltaSize out of range 1 to 7"},
      {L"DELTA", 3, L"atom DELTA, InTable has fewer than 2 DeltaSize + 1 entries"},
      {L"DELTA", 2147483647, L"atom DELTA, InTable has fewer than 2 DeltaSize + 1 entries"},
  };
  for (const SCase& c : cases) {
    AddTable(L"InTable", 1, kSquares);
    auto h = Atom(c.m_pszKeyword, {L"InTable"});
    h->SetConstant(L"DeltaSize", c.m_nSize);
    EXPECT_FALSE(h->Prepare());
    EXPECT_EQ(h->Error(), c.m_pszError);
  }
}

}  // namespace
