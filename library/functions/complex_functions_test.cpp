/*
 * Runs expression text through a CExEval and compares the results with literal numbers, so
 * parsing, argument checks and the complex arithmetic are exercised together. SetUp stores named
 * tables in a fake resolver, and the expressions refer to them by name. Expected values are listed
 * in column order with real and imaginary parts alternating, so a 2 x 3 complex result is written
 * as 4 x 3 real.
 */
#include "library/functions/complex_functions.h"

#include <cmath>

#include "library/functions/function_test_support.h"

namespace {

// m_eval is initialised from m_resolver, so m_resolver must stay declared before it: members are
// constructed in declaration order.
class ComplexFunctionsTest : public testing::Test {
 protected:
  void SetUp() override {
    // Three complex numbers 1+2i, 3+4i, 5+6i, one per column.
    m_resolver.Set(L"row", CFakeEvalResolver::EKind::kTable, MakeMatrix(2, 3, {1, 2, 3, 4, 5, 6}));
    // A 2 x 3 complex matrix: element (i, c) = (i + 1) + c i.
    m_resolver.Set(L"a", CFakeEvalResolver::EKind::kTable,
                   MakeMatrix(4, 3, {1, 0, 2, 0, 1, 1, 2, 1, 1, 2, 2, 2}));
    // A 3 x 2 complex matrix: element (k, j) = 1 + (k - j) i.
    m_resolver.Set(L"b", CFakeEvalResolver::EKind::kTable,
                   MakeMatrix(6, 2, {1, 0, 1, 1, 1, 2, 1, -1, 1, 0, 1, 1}));
    // Unlike row, one column holding the two elements 1+2i and 3+4i.
    m_resolver.Set(L"z", CFakeEvalResolver::EKind::kTable, MakeVector({1, 2, 3, 4}));
  }
  CFakeEvalResolver m_resolver;
  CExEval m_eval{m_resolver};
};

// CTrn moves elements without conjugating them: row 0 of a, 1, 1+i, 1+2i, becomes column 0 with
// its imaginary signs kept. An odd number of rows cannot be split into pairs, hence the failures
// on VV(1, 2, 3).
TEST_F(ComplexFunctionsTest, ConversionsAndParts) {
  ExpectCases(m_eval, {
                          Gives(L"CSet(3, 4)", {3, 4}),
                          Gives(L"CSet(VV(1, 3), VV(2, 4))", {1, 2, 3, 4}),
                          Fails(L"CSet(VV(1, 3), 2)"),
                          Gives(L"CR2Len(CSet(3, 4))", {5}),
                          Gives(L"CR2Phi(CSet(3, 4))", {std::atan2(4.0, 3.0)}),
                          Gives(L"CR2P(CSet(3, 4))", {5, 0.9272952180016122}),
                          Gives(L"CR2P(VV(0, 0, 0, -2))", {0, 0, 2, -M_PI / 2}),
                          Gives(L"CP2R(CR2P(z))", {1, 2, 3, 4}),
                          Gives(L"CGet(row, 1)", {2, 4, 6}),
                          Gives(L"CGet(a, 0)", {1, 2, 1, 2, 1, 2}, 2, 3),
                          Gives(L"CR2Len(row)", {std::sqrt(5.0), 5, std::sqrt(61.0)}),
                          Fails(L"CGet(row, 2)"),
                          Fails(L"CGet(VV(1, 2, 3), 0)"),
                          Gives(L"Conj(z)", {1, -2, 3, -4}),
                          Fails(L"Conj(VV(1, 2, 3))"),
                          Gives(L"CTrn(a)", {1, 0, 1, 1, 1, 2, 2, 0, 2, 1, 2, 2}, 6, 2),
                          Fails(L"CTrn(z)"),
                      });
}

// CDot does not conjugate either operand: i with itself gives -1, where a conjugating product
// would give 1. CMulV(a, b) at (0, 0) is 1·1 + (1+i)² + (1+2i)² = 1 + 2i + (-3+4i) = -2+6i.
TEST_F(ComplexFunctionsTest, Products) {
  ExpectCases(m_eval, {
                          Gives(L"CDot(VV(0, 1))", {-1, 0}),
                          Gives(L"CDot(z, VV(1, 0, 0, 1))", {1 - 4, 2 + 3}),
                          Fails(L"CDot(z, VV(1, 0))"),
                          Gives(L"CMul(2, z)", {2, 4, 6, 8}),
                          Gives(L"CMul(z, 2)", {2, 4, 6, 8}),
                          Gives(L"CMul(VV(0, 1), VV(0, 1))", {-1, 0}),
                          Gives(L"CMul(VV(0, 1), z)", {-2, 1, -4, 3}),
                          Gives(L"CMul(z, z)", {-3, 4, -7, 24}),
                          Fails(L"CMul(z, VV(1, 2, 3, 4, 5, 6))"),
                          Fails(L"CMul(2, 3)"),
                          Gives(L"CMulV(z, z)", {-3, 4, -5, 10, -5, 10, -7, 24}, 4, 2),
                          // (2 x 3) times (3 x 2), checked against an independent reference.
                          Gives(L"CMulV(a, b)", {-2, 6, 1, 9, 1, 3, 4, 3}, 4, 2),
                          // (3 x 2) times (2 x 3): inner dimensions agree.
                          Gives(L"CMulV(b, a)", {3, -2, 3, 1, 3, 4, 4, 0, 2, 3, 0, 6, 5, 2, 1, 5, -3, 8}, 6, 3),
                          Gives(L"CMulV(a, VV(1, 0, 0, 1, 1, 0))", {1, 3, 3, 4}),
                          Fails(L"CMulV(a, a)"),
                          Fails(L"CMulV(VV(0, 1), z)"),
                      });
}

// The element -3+0.5i has a negative real part, so a phase taken from the ratio of the parts alone
// would land in the wrong quadrant and return with its signs flipped.
TEST_F(ComplexFunctionsTest, PolarRoundTrip) {
  m_resolver.Set(L"r", CFakeEvalResolver::EKind::kTable, MakeMatrix(4, 2, {-3, 0.5, 1e-3, -7, 2, -2, 0, 4}));
  // Subtracting r inside the expression leaves only the rounding error, which is why the elements
  // are compared with 0 within a tolerance.
  m_eval.SetExpression(L"CP2R(CR2P(r)) - r");
  ASSERT_TRUE(m_eval.Evaluate());
  for (int i = 0; i < 4; ++i) {
    for (int c = 0; c < 2; ++c) EXPECT_NEAR(m_eval.GetResult()->GetAt(i, c), 0, 1e-14);
  }
}

}  // namespace
