/*
 * Checks the SVD built-in by the identities its results must satisfy, since singular vectors are
 * fixed only up to sign. The fixture's resolver holds the data and the names u, s and v, into
 * which an evaluated call writes its further results; a test reads them back with Get after the
 * call. Shapes, padding, normalisations and refused arguments are checked against fixed values.
 */
#include "library/functions/svd_functions.h"

#include <cmath>

#include "library/functions/function_test_support.h"

namespace {

using EKind = CFakeEvalResolver::EKind;

class SvdFunctionsTest : public testing::Test {
 protected:
  void SetUp() override {
    m_resolver.Set(L"x", EKind::kTable, MakeMatrix(4, 3, {1, 2, 0, -1, 3, 1, 4, 2, 0, 5, 1, 1}));
    m_resolver.Set(L"wide", EKind::kTable, MakeMatrix(2, 3, {1, 4, 2, 5, 3, 7}));
    // The second column is constant, so it has no length left once its mean is removed and kind 3
    // must fail.
    m_resolver.Set(L"flat", EKind::kTable, MakeMatrix(3, 2, {1, 2, 3, 5, 5, 5}));
    // The output names need to exist before a call can write to them; the 0.0 is only a
    // placeholder that the decomposition replaces.
    for (const wchar_t* name : {L"u", L"s", L"v"}) m_resolver.Set(name, EKind::kTable, CNumMatrix(0.0));
  }
  const CNumMatrix& Get(const wchar_t* name) { return m_resolver.Get(name); }
  // Returns a copy, so a later evaluation cannot change it. A failed evaluation is recorded and
  // the test goes on, possibly with an empty matrix.
  CNumMatrix Evaluate(const std::wstring& text) {
    m_eval.SetExpression(text);
    EXPECT_TRUE(m_eval.Evaluate()) << testing::PrintToString(text) << " code " << m_eval.GetError();
    return m_eval.GetResult() ? *m_eval.GetResult() : CNumMatrix();
  }
  CFakeEvalResolver m_resolver;
  CExEval m_eval{m_resolver};
};

void ExpectNear(const CNumMatrix& a, const CNumMatrix& b) {
  // Shapes come first so that GetAt stays in range; a mismatch ends this helper but not the test
  // that called it.
  ASSERT_EQ(a.GetRows(), b.GetRows());
  ASSERT_EQ(a.GetColumns(), b.GetColumns());
  for (int r = 0; r < a.GetRows(); ++r) {
    for (int c = 0; c < a.GetColumns(); ++c) EXPECT_NEAR(a.GetAt(r, c), b.GetAt(r, c), 1e-9) << r << "," << c;
  }
}

CNumMatrix Times(const CNumMatrix& a, const CNumMatrix& b) {
  CNumMatrix p(a.GetRows(), b.GetColumns());
  for (int r = 0; r < a.GetRows(); ++r) {
    for (int c = 0; c < b.GetColumns(); ++c) {
      for (int j = 0; j < a.GetColumns(); ++j) *p.GetElementPtr(r, c) += a.GetAt(r, j) * b.GetAt(j, c);
    }
  }
  return p;
}

TEST_F(SvdFunctionsTest, ScoresAreTheDataTimesTheSingularVectors) {
  const CNumMatrix& x = Get(L"x");
  const CNumMatrix scores = Evaluate(L"SVD(2, x, 0, u, s, v)");
  ExpectNear(scores, Times(x, Get(L"v")));
  // Copied rather than referenced, because the mode 3 call below overwrites s and is then compared
  // with these values.
  const CNumMatrix s = Get(L"s");
  ASSERT_EQ(s.GetRows(), 3);
  EXPECT_GE(s.GetAt(0, 0), s.GetAt(1, 0));
  EXPECT_GE(s.GetAt(1, 0), s.GetAt(2, 0));
  // U diag(s) V^T gives X back.
  CNumMatrix us = Get(L"u");
  // Scales column c of the copied U by s[c], which forms U diag(s).
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 4; ++r) *us.GetElementPtr(r, c) *= s.GetAt(c, 0);
  }
  CNumMatrix vt = Get(L"v");
  // Transposes in place, hence the copy of v.
  vt.Transpose();
  ExpectNear(Times(us, vt), x);

  // Through X^T X: the eigenvalues are the squared singular values.
  const CNumMatrix projected = Evaluate(L"SVD(3, x, 0, s, v)");
  // Compared with the v of its own call, not with the earlier scores, whose columns may differ in
  // sign.
  ExpectNear(projected, Times(x, Get(L"v")));
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(Get(L"s").GetAt(c, 0), s.GetAt(c, 0) * s.GetAt(c, 0), 1e-9);

  // A square matrix: 0.0, the values into the second argument.
  ExpectCases(m_eval, {Gives(L"SVD(4, VMCol(VV(3, 0), VV(0, -5)), s, v)", {0})});
  // The diagonal matrix of 3 and -5 has singular values 5 and 3: signs drop out and the larger
  // comes first.
  EXPECT_NEAR(Get(L"s").GetAt(0, 0), 5.0, 1e-12);
  EXPECT_NEAR(Get(L"s").GetAt(1, 0), 3.0, 1e-12);
}

// Fewer rows than columns: U and s are padded with zeros.
TEST_F(SvdFunctionsTest, WideMatrixIsPadded) {
  const CNumMatrix scores = Evaluate(L"SVD(2, wide, 0, u, s, v)");
  // The third column of V is orthogonal to both data rows, so its scores vanish and agree with the
  // zero padding.
  ExpectNear(scores, Times(Get(L"wide"), Get(L"v")));
  ASSERT_EQ(Get(L"u").GetColumns(), 3);
  // Exact comparison is right here, as the padding is written as zero and not computed.
  EXPECT_EQ(Get(L"u").GetAt(0, 2), 0.0);
  EXPECT_EQ(Get(L"u").GetAt(1, 2), 0.0);
  EXPECT_EQ(Get(L"s").GetAt(2, 0), 0.0);
}

TEST_F(SvdFunctionsTest, Normalisations) {
  // Mode 0 returns the normalised data, which shows each kind by itself. For flat the grand mean
  // is 21 / 6 = 3.5, so 1 becomes -2.5. VV(1, 2) as the kind is not a scalar and changes nothing.
  // Mode 1 gives 1 + 4 + 9 = 14 as its first element. A vector in place of the matrix fails.
  ExpectCases(m_eval, {
                          Gives(L"SVD(0, flat, 0)", {1, 2, 3, 5, 5, 5}, 3, 2),
                          Gives(L"SVD(0, flat, 1)", {-2.5, -1.5, -0.5, 1.5, 1.5, 1.5}, 3, 2),
                          Gives(L"SVD(0, wide, 2)", {-1.5, 1.5, -1.5, 1.5, -2, 2}, 2, 3),
                          Gives(L"SVD(0, wide, 3)", {-std::sqrt(0.5), std::sqrt(0.5), -std::sqrt(0.5),
                                                     std::sqrt(0.5), -std::sqrt(0.5), std::sqrt(0.5)},
                                2, 3),
                          // grand mean 11/3; column means 2.5, 3.5, 5; row means 2, 16/3.
                          Gives(L"SVD(0, wide, 4)", {1.0 / 6, -1.0 / 6, 1.0 / 6, -1.0 / 6, -1.0 / 3, 1.0 / 3}, 2, 3),
                          Gives(L"SVD(0, flat, VV(1, 2))", {1, 2, 3, 5, 5, 5}, 3, 2),
                          Gives(L"SVD(1, flat, 0)", {14, 30, 30, 75}, 2, 2),
                          Fails(L"SVD(0, flat, 3)"),  // a constant column
                          Fails(L"SVD(0, flat, 5)"),
                          Fails(L"SVD(5, flat)"),
                          Fails(L"SVD(VV(0, 1), flat)"),
                          Fails(L"SVD(0, VV(1, 2))"),
                          Fails(L"SVD(4, flat, s)"),
                          Fails(L"SVD(0)"),
                      });
}

}  // namespace
