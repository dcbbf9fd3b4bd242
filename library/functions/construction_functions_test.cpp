/*
 * Evaluates expressions against tables held by a fake resolver and checks the values, shapes and
 * failures of the vector and matrix builtins. Small literal cases cover the argument rules and
 * defaults. Larger inputs cover what shows only when the work is split into blocks: giving up when
 * stopped, taking result memory gradually, and placing elements across block borders. Smoothing is
 * also compared with means summed directly, window by window. Expected values are in column order,
 * the order in which the matrices store them.
 */
#include "library/functions/construction_functions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>

#include "library/functions/function_test_support.h"

namespace {

// Each test gets its own fixture, so tables added inside one test do not reach another. The
// resolver is declared first because the evaluator is initialised from it.
class ConstructionFunctionsTest : public testing::Test {
 protected:
  void SetUp() override {
    m_resolver.Set(L"v", CFakeEvalResolver::EKind::kTable, MakeVector({1, 2, 3, 4}));
    // Out of order on purpose of selection: values above 4 sit in rows 0 and 2, so VSubC must
    // gather rows that are not adjacent.
    m_resolver.Set(L"w", CFakeEvalResolver::EKind::kTable, MakeVector({5, 1, 7, 0}));
    // 4 x 2: columns (1, 2, 3, 4) and (10, 20, 30, 40).
    m_resolver.Set(L"m", CFakeEvalResolver::EKind::kTable, MakeMatrix(4, 2, {1, 2, 3, 4, 10, 20, 30, 40}));
    // Five rows, so that VSubN(f, 4) leaves a single row, below the minimum of two.
    m_resolver.Set(L"f", CFakeEvalResolver::EKind::kTable, MakeMatrix(5, 1, {0, 1, 2, 3, 4}));
  }
  CFakeEvalResolver m_resolver;
  CExEval m_eval{m_resolver};
};

// Omitted counts fall back to the vector's length, which decides several failures. VVGet(v, 3, -1)
// reads four elements and ends at 3 - 3 = 0, while VVGet(v, 1, -1) would end at -2; VVSet(v, 5, 1)
// would end at index 4, one past the end. A start value for Fill must be a scalar, but Init
// replaces a non-scalar fill value by 0. When VSubC selects one row, its values are written
// consecutively, giving 3, 30.
TEST_F(ConstructionFunctionsTest, BuildCutAndJoin) {
  ExpectCases(m_eval, {
                          Gives(L"Fill(5)", {0, 0, 0, 0, 0}),
                          Gives(L"Fill(5, 1)", {1, 1, 1, 1, 1}),
                          Gives(L"Fill(5, 0, 1)", {0, 1, 2, 3, 4}),
                          Gives(L"Fill(VV(7, 7, 7), 2)", {2, 2, 2}),
                          Gives(L"Fill(1, 3)", {3}),
                          Fails(L"Fill(0)"),
                          Fails(L"Fill(3, v)"),
                          Gives(L"Init(2, 3, 7)", {7, 7, 7, 7, 7, 7}, 2, 3),
                          Gives(L"Init(1, 3)", {0, 0, 0}),
                          Gives(L"Init(2, 1, v)", {0, 0}),
                          Fails(L"Init(0)"),
                          Fails(L"Init(2, v)"),
                          Gives(L"VSubC(w, 0, 4)", {1, 0}),
                          Gives(L"VSubC(w, 1, 4, m)", {1, 3, 10, 30}, 2, 2),
                          Gives(L"VSubC(w, 2, 0, 6, m)", {1, 2, 10, 20}, 2, 2),
                          Gives(L"VSubC(w, 1, 6, m)", {3, 30}),
                          Fails(L"VSubC(w, 2, 1, 1)"),
                          Fails(L"VSubC(w, 1, 9)"),
                          Fails(L"VSubC(w, 3, 1)"),
                          Fails(L"VSubC(w, 0, 4, Fill(3))"),
                          Gives(L"VSubN(m, 1, 2)", {2, 3, 20, 30}, 2, 2),
                          Gives(L"VSubN(v, 2)", {3, 4}),
                          Fails(L"VSubN(f, 4)"),
                          Fails(L"VSubN(v, 2, 3)"),
                          Fails(L"VSubN(5)"),
                          Gives(L"Trn(m)", {1, 10, 2, 20, 3, 30, 4, 40}, 2, 4),
                          Gives(L"Trn(v)", {1, 2, 3, 4}),
                          Gives(L"Mul(VV(1, 2), VV(3, 4, 5))", {3, 6, 4, 8, 5, 10}, 2, 3),
                          Gives(L"Mul(2, v)", {2, 4, 6, 8}),
                          Gives(L"VVGet(v, 3, -1)", {4, 3, 2, 1}),
                          Gives(L"VVGet(v, 1, 2, 2)", {2, 4}),
                          Fails(L"VVGet(v, 1, -1)"),
                          Fails(L"VVGet(v, 0, 0)"),
                          Gives(L"VVSet(v, VV(8, 9), 1, 2)", {1, 8, 3, 9}),
                          Gives(L"VVSet(v, 0, 1, 1, 2)", {1, 0, 0, 4}),
                          Gives(L"VVSet(v, 5)", {5, 5, 5, 5}),
                          Fails(L"VVSet(v, 5, 1)"),
                          Fails(L"VVSet(v, m)"),
                          Fails(L"VVSet(v, 1, 0, 0)"),
                          Gives(L"VV(1, VV(2, 3))", {1, 2, 3}),
                          Fails(L"VV(1, m)"),
                          Gives(L"VVCat(VV(1, 2), VV(3, 4))", {1, 3, 2, 4}),
                          Fails(L"VVCat(VV(1, 2), v)"),
                          Gives(L"VMCol(v, m)", {1, 2, 3, 4, 1, 2, 3, 4, 10, 20, 30, 40}, 4, 3),
                          Gives(L"VMRow(v, w)", {1, 5, 2, 1, 3, 7, 4, 0}, 2, 4),
                          Gives(L"VMRow(v, m)", {1, 1, 10, 2, 2, 20, 3, 3, 30, 4, 4, 40}, 3, 4),
                          Fails(L"VMRow(v, VV(1, 2))"),
                          Fails(L"VMCol(v, VV(1, 2))"),
                          Fails(L"VMCol(1, 2)"),
                      });
}

// Matrices of millions of elements take seconds to fill or turn.
TEST_F(ConstructionFunctionsTest, LongFillsAndTurnsGiveUpWhenStopped) {
  // Only the size matters here: three such columns give VMRow 1.8 million elements to turn.
  m_resolver.Set(L"big", CFakeEvalResolver::EKind::kTable, CNumMatrix(600000, 1));
  m_resolver.Set(L"wide", CFakeEvalResolver::EKind::kTable, CNumMatrix(1000, 3000));
  // Fill asks the stop test itself before each run of elements, whereas Trn and VMRow ask through
  // the block loop they share in TurnInto.
  ExpectStopsPerBlock(m_eval, m_resolver, L"Fill", L"Fill(3000000, 0, 1)");
  ExpectStopsPerBlock(m_eval, m_resolver, L"Trn", L"Trn(wide)");
  ExpectStopsPerBlock(m_eval, m_resolver, L"VMRow", L"VMRow(big, big, big)");
}

TEST_F(ConstructionFunctionsTest, LongFillsAndTurnsTakeTheirResultAsTheyWriteIt) {
  // The shapes differ but each expression below yields 5 million elements. They steer TurnInto
  // into different block layouts: stereo gives result columns of 2 elements, written whole, while
  // row gives two columns of 2.5 million, written in stretches.
  m_resolver.Set(L"tall", CFakeEvalResolver::EKind::kTable, CNumMatrix(2500, 2000));
  m_resolver.Set(L"half", CFakeEvalResolver::EKind::kTable, CNumMatrix(2500, 1000));
  m_resolver.Set(L"stereo", CFakeEvalResolver::EKind::kTable, CNumMatrix(2500000, 2));
  m_resolver.Set(L"row", CFakeEvalResolver::EKind::kTable, CNumMatrix(2, 2500000));
  for (const wchar_t* text : {L"Fill(5000000, 0, 1)", L"Trn(tall)", L"Trn(stereo)", L"Trn(row)", L"VMRow(half, half)"})
    ExpectTakesMemoryBetweenStopQuestions(m_eval, m_resolver, text);
}

// Turns of more than one block, in bands of rows and spans of columns:
// every element lands where it belongs, a VMRow of two matrices' columns
// side by side too.
TEST_F(ConstructionFunctionsTest, LargeTurnsPutEveryElementInItsPlace) {
  // One fairly square shape and two extreme ones, because TurnTile walks along whichever side of a
  // tile is longer.
  for (const auto& [rows, columns] : {std::pair{1500, 1000}, {2, 1500000}, {1500000, 2}}) {
    SCOPED_TRACE(testing::Message() << rows << " x " << columns);
    CNumMatrix m(rows, columns);
    // Each element holds its own column-order index, which a double represents exactly, so a
    // misplaced element cannot pass for the right one.
    for (int k = 0; k < rows * columns; ++k) m.GetElementPtr(0, 0)[k] = k;
    m_resolver.Set(L"big", CFakeEvalResolver::EKind::kTable, m);
    // With two copies the second part starts at a column offset, so blocks may straddle the border
    // between the parts.
    for (const int copies : {1, 2}) {
      m_eval.SetExpression(copies == 1 ? L"Trn(big)" : L"VMRow(big, big)");
      ASSERT_TRUE(m_eval.Evaluate()) << m_eval.GetError();
      const CNumMatrix& turned = *m_eval.GetResult();
      ASSERT_EQ(turned.GetRows(), copies * columns);
      ASSERT_EQ(turned.GetColumns(), rows);
      int wrong = 0;
      // Source row r becomes result column r, and c % columns leads back to the source column in
      // either copy. For 1500 x 1000, r = 2 and c = 1003 mean column 3, so 2 + 3 · 1500 = 4502 is
      // expected. Mismatches are counted so that a failure gives one message instead of millions.
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < copies * columns; ++c)
          wrong += turned.GetElementPtr(c, r)[0] != static_cast<double>(r + (c % columns) * rows);
      EXPECT_EQ(wrong, 0) << (copies == 1 ? "Trn" : "VMRow");
    }
  }
}

// Interp(VV(0, 10), 5, 0, 10) steps by 0.25 and treats 10 as the marker: position 0.25 takes the
// left sample, while 0.5 and 0.75 take the right one, so a tie goes right. Smooth clips its
// windows at the ends and divides by the samples left, so the first mean of v is (1 + 2) / 2 =
// 1.5. YInt(VV(1, 2, 3), v) reads v as bin edges because it has one element more than the data.
TEST_F(ConstructionFunctionsTest, ResampleSelectAndCalculus) {
  ExpectCases(m_eval, {
                          Gives(L"Interp(VV(0, 10), 3)", {0, 5, 10}),
                          Gives(L"Interp(VV(0, 10), 3, 0, 10)", {0, 10, 10}),
                          Gives(L"Interp(VV(0, 10), 5, 0, 10)", {0, 0, 10, 10, 10}),
                          Gives(L"Interp(v, 4)", {1, 2, 3, 4}),
                          Gives(L"Interp(v, 2)", {1, 4}),
                          Gives(L"Interp(v, 7)", {1, 1.5, 2, 2.5, 3, 3.5, 4}),
                          Fails(L"Interp(v, 1)"),
                          Fails(L"Interp(3, 4)"),
                          Gives(L"Select(v, 2, 0, 1)", {0, 0, 1, 1}),
                          Gives(L"Select(v, w, v, 0)", {1, 0, 3, 0}),
                          Fails(L"Select(v, VV(1, 2), 0, 1)"),
                          Gives(L"RPoly(VV(1, 2, 3), v)", {6, 17, 34, 57}),
                          Gives(L"RPoly(2, m)", {2, 2, 2, 2, 2, 2, 2, 2}, 4, 2),
                          Fails(L"RPoly(m, 1)"),
                          Gives(L"RPolyReg(1, VV(1, 3, 5))", {1, 2}),
                          Gives(L"RPolyReg(1, VV(1, 3, 5), VV(0, 2, 4))", {1, 1}),
                          Fails(L"RPolyReg(2, VV(1, 3, 5))"),
                          Fails(L"RPolyReg(1, VV(1, 3))"),
                          Fails(L"RPolyReg(1, VV(1, 3, 5), VV(2, 2, 2))"),
                          Gives(L"Smooth(v)", {1.5, 2, 3, 3.5}),
                          Gives(L"Smooth(v, 0, 2, 2)", {2, 2.5}),
                          Fails(L"Smooth(v, 0, 1, 0)"),
                          Fails(L"Smooth(v, 0, 1, 3)"),
                          Fails(L"Smooth(v, 1)"),
                          Gives(L"YDiff(VV(0, 1, 4), VV(0, 1, 1))", {1, 0}),
                          Gives(L"YDiff(VV(0, 1, 4), 0.5)", {2, 6}),
                          Gives(L"YDiff(VV(0, 1, 4), -1)", {1, 3}),
                          Gives(L"YInt(VV(1, 1, 1))", {0, 1, 2, 3}),
                          Gives(L"YInt(VV(1, 2, 3), 2, 10)", {10, 12, 16, 22}),
                          Gives(L"YInt(VV(1, 2, 3), v)", {0, 1, 3, 6}),
                          Fails(L"YInt(4)"),
                      });
}

// With half width 1, the NaN at index 2 may spoil means 1 to 3 only; mean 4 is (4 + 5 + 6) / 3 =
// 5. The 1e12 case catches a sum carried along the vector: neighbouring doubles there lie about
// 1e-4 apart, so values near 1e-6 would be lost. Index 500 holds 1e-6 + 499 · 1e-9 = 1.499e-6,
// which is also its window's mean.
TEST_F(ConstructionFunctionsTest, SmoothGivesEveryWindowItsOwnMean) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  ExpectCases(m_eval, {
                          // A NaN or an infinity reaches only the windows that hold it.
                          Gives(L"Smooth(VV(1, 2, ACos(2), 4, 5, 6, 7, 8, 9, 10), 0, 1, 1)",
                                {1.5, nan, nan, nan, 5, 6, 7, 8, 9, 9.5}),
                          Gives(L"Smooth(VV(1, 2, -Exp(1000), 4, 5, 6, 7, 8, 9, 10), 0, 1, 2)", {1.5, -inf, 5, 7, 9}),
                          // A large value leaves no trace 500 values on.
                          Gives(L"VVGet(Smooth(VV(1e12, Fill(999, 0.000001, 0.000000001)), 0, 2, 1), 500, 1, 1)",
                                {1.499e-6}),
                      });
  // Values spread across e^-50 .. e^50: each mean within 1e-13 of the
  // window's mean magnitude from the mean taken value by value.
  std::mt19937 random(7);
  // The exponentials are all positive, so a window's mean equals its mean magnitude and can scale
  // the tolerance directly.
  std::uniform_real_distribution<double> exponent(-50.0, 50.0);
  const int n = 1000;
  CNumMatrix x(n, 1);
  double* values = x.GetElementPtr(0, 0);
  for (int j = 0; j < n; ++j) values[j] = std::exp(exponent(random));
  m_resolver.Set(L"x", CFakeEvalResolver::EKind::kTable, x);
  // Pairs of half width and step: narrow windows, overlapping ones, and windows so wide that many
  // are clipped at an end.
  for (const auto& [w, step] : {std::pair{1, 1}, {20, 1}, {300, 7}}) {
    m_eval.SetExpression(L"Smooth(x, 0, " + std::to_wstring(w) + L", " + std::to_wstring(step) + L")");
    ASSERT_TRUE(m_eval.Evaluate());
    const double* got = m_eval.GetResult()->GetElementPtr(0, 0);
    int wrong = 0;
    for (int k = 0; k < n / step; ++k) {
      // Output k is centred on sample k · step. With half width 300 and step 7, output 0 covers
      // samples 0 to 300 and divides by 301, not by 601.
      const int first = std::max(k * step - w, 0), last = std::min(k * step + w, n - 1);
      long double sum = 0.0L;
      for (int j = first; j <= last; ++j) sum += values[j];
      const double mean = static_cast<double>(sum / (last - first + 1));
      // The negated comparison also counts a NaN result as wrong, which a plain greater-than test
      // would let through.
      wrong += !(std::fabs(got[k] - mean) <= 1e-13 * mean);
    }
    EXPECT_EQ(wrong, 0) << "half width " << w << " step " << step;
  }
}

}  // namespace
