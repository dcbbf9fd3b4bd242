#include "atoms/analysis/mixture_atoms_test_support.h"

namespace {

class DeltaAtoms : public MixtureAtoms {
 protected:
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

const Rows kSquares = {{1}, {4}, {9}, {16}, {25}};

TEST_F(DeltaAtoms, RegressionCoefficientsOfTheSquares) {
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

TEST_F(DeltaAtoms, FieldsAreProcessedOneByOne) {
  EXPECT_EQ(Run(L"DELTA", 1, 1, {{1, 0}, {4, 10}, {9, 30}}, 2), (Rows{{4, 15}}));
}

TEST_F(DeltaAtoms, Refusals) {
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
