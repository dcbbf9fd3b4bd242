/*
 * Evaluates expression texts through CExEval and compares values, shapes and failures with tables
 * of expected cases. The fixture stores a few small operands under one-letter names in a fake
 * resolver, which the evaluator reads when an expression mentions them. One test covers the
 * element-wise functions and constants, the other covers magnitudes, determinants and inverses.
 */
#include "library/functions/elementary_functions.h"

#include <cmath>
#include <numbers>

#include "library/functions/function_test_support.h"

namespace {

class ElementaryFunctionsTest : public testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so the operands are set afresh every time.
  void SetUp() override {
    // Length 5, which tells Abs (5) from Absv (3 and 4).
    m_resolver.Set(L"v", CFakeEvalResolver::EKind::kTable, MakeVector({3, 4}));
    // Elements are listed column by column. The determinant is 16 * 0 - 4 * 9 = -36, negative so
    // that a lost sign would show, and the four elements have whole square roots.
    m_resolver.Set(L"m", CFakeEvalResolver::EKind::kTable, MakeMatrix(2, 2, {16, 9, 4, 0}));
    // Not square, so the determinant functions must refuse it.
    m_resolver.Set(L"r", CFakeEvalResolver::EKind::kTable, MakeMatrix(2, 3, {1, 2, 3, 4, 5, 6}));
    // The second column is twice the first, so the matrix is singular: determinant 0, no inverse.
    m_resolver.Set(L"s", CFakeEvalResolver::EKind::kTable, MakeMatrix(3, 3, {1, 2, 3, 2, 4, 6, 0, 1, 5}));
    // Triangular, so the determinant is the product of the diagonal, 2 * 3 * 6 = 36.
    m_resolver.Set(L"q", CFakeEvalResolver::EKind::kTable, MakeMatrix(3, 3, {2, 0, 0, 1, 3, 0, 4, 5, 6}));
  }
  // Declared before m_eval, which is initialised with it; members are built in declaration order.
  CFakeEvalResolver m_resolver;
  CExEval m_eval{m_resolver};
};

// The cases pin down edges that are easy to change by accident. ACos(2) gives a NaN while Sqrt(-4)
// fails, and Log(0) gives the logarithm of the smallest normal double instead of minus infinity.
// Int(1e12 + 0.5) would break if truncation went through a 32-bit integer. Round must give 0 for
// 0.49999999999999994, where adding 0.5 and taking the floor would give 1. The calls expecting
// code 3 pass one argument too many.
TEST_F(ElementaryFunctionsTest, ElementWiseFunctions) {
  const double pi = std::numbers::pi;
  ExpectCases(m_eval, {
                          Gives(L"Sin(v)", {std::sin(3.0), std::sin(4.0)}),
                          Gives(L"Cos(0)", {1}),
                          Gives(L"Tan(1)", {std::tan(1.0)}),
                          Gives(L"ASin(1)", {pi / 2}),
                          Gives(L"ACos(2)", {std::nan("")}),
                          Gives(L"ATan(1)", {pi / 4}),
                          Fails(L"ATan(1, 2)", 3),
                          Gives(L"Exp(1)", {std::numbers::e}),
                          Fails(L"Exp(1, 2)", 3),
                          Gives(L"Log(100)", {2}),
                          Gives(L"Log(8, 2)", {3}),
                          Fails(L"Log(8, 1)"),
                          Fails(L"Log(8, v)"),
                          Gives(L"Log(0)", {std::log10(2.2250738585072014e-308)}),
                          Gives(L"Ln(Exp(2))", {2}),
                          Gives(L"Ld(v)", {std::log2(3.0), 2}),
                          Gives(L"Sqrt(16)", {4}),
                          Gives(L"Sqrt(m)", {4, 3, 2, 0}, 2, 2),
                          Fails(L"Sqrt(-4)"),
                          Fails(L"Sqrt(VV(4, -1))"),
                          Gives(L"Absv(VV(-3, 4))", {3, 4}),
                          Gives(L"Pi", {pi}),
                          Gives(L"E()", {std::numbers::e}),
                          Fails(L"Pi(1)", 3),
                          Gives(L"Int(-1.7)", {-1}),
                          Gives(L"Int(-1.7, 2)", {-2}),
                          Gives(L"Int(2.5, 1)", {3}),
                          Gives(L"Int(-2.5, 1)", {-2}),
                          Gives(L"Int(1e12 + 0.5)", {1e12}),
                          Gives(L"Floor(VV(-0.5, 0.5))", {-1, 0}),
                          Gives(L"Round(VV(2.5, -2.5, -1.4, -1.6, 0.49999999999999994))", {3, -2, -1, -2, 0}),
                          Gives(L"Sign(VV(0, -0.1, 2))", {1, -1, 1}),
                          Fails(L"Sign(1, 2)", 3),
                          Gives(L"SinX(0)", {1}),
                          Gives(L"SinC(Pi)", {std::sin(pi) / pi}),
                          Gives(L"limit(VV(-1, 0.5, 2), 0, 1)", {0, 0.5, 1}),
                          Gives(L"limit(VV(-1, 0.5, 2), 1, 0)", {0, 0, 0}),
                          Fails(L"limit(v, v, 1)"),
                          Gives(L"limitlow(v, 3.5)", {3.5, 4}),
                          Gives(L"limithigh(v, 3.5)", {3, 3.5}),
                      });
}

// A singular matrix is a valid operand for Det, QDet and Abs, which give 0, but makes Inv fail.
TEST_F(ElementaryFunctionsTest, MagnitudesDeterminantsAndInverse) {
  ExpectCases(m_eval, {
                          Gives(L"Abs(-3)", {3}),
                          Gives(L"Abs(v)", {5}),
                          Gives(L"Abs(m)", {-36}),
                          Gives(L"Abs(s)", {0}),
                          Fails(L"Abs(r)"),
                          Gives(L"Det(-3)", {-3}),
                          Gives(L"Det(m)", {-36}),
                          Gives(L"Det(q)", {36}),
                          Gives(L"Det(s)", {0}),
                          Gives(L"Det(Init(4, 4))", {0}),
                          Fails(L"Det(v)"),
                          Fails(L"Det(r)"),
                          Gives(L"QDet(-3)", {-3}),
                          Gives(L"QDet(q)", {36}),
                          Gives(L"QDet(s)", {0}),
                          Fails(L"QDet(v)"),
                          Gives(L"Inv(4)", {0.25}),
                          Gives(L"Inv(m)", {0, 0.25, 1.0 / 9, -4.0 / 9}, 2, 2),
                          Fails(L"Inv(0)"),
                          Fails(L"Inv(s)"),
                          Fails(L"Inv(v)"),
                      });
}

}  // namespace
