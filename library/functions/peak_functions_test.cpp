#include "library/functions/peak_functions.h"

#include "library/functions/function_test_support.h"

namespace peak_functions_test {

CNumMatrix Column(const std::vector<double>& v) {
  CNumMatrix m(static_cast<int>(v.size()), 1);
  std::copy(v.begin(), v.end(), m.GetElementPtr(0, 0));
  return m;
}

class PeakFunctionsTest : public testing::Test {
 protected:
  void Set(const wchar_t* name, const std::vector<double>& v) {
    m_resolver.Set(name, CFakeEvalResolver::EKind::kTable, Column(v));
  }
  CFakeEvalResolver m_resolver;
  CExEval m_eval{m_resolver};
};

TEST_F(PeakFunctionsTest, IPeak) {
  Set(L"two", {0, 1, 0, 2, 0});
  Set(L"flat", {1, 1, 1, 1, 1});
  Set(L"plateau", {0, 1, 1, 0});
  // Peaks at 2 (falling over two samples on each side), 6 (not on the
  // right) and 8 (above the mean of its neighbours only).
  Set(L"wide", {0, 1, 3, 1, 0, 2, 4, 1, 1, 0});
  Set(L"levels", {0, 0, 0, 5, 0});
  ExpectCases(m_eval, {
                          Gives(L"IPeak(two, 2)", {1, 3}),
                          Gives(L"IPeak(two)", {1}),
                          Gives(L"IPeak(two, 2, 2)", {3}),
                          Gives(L"IPeak(two, 2, 0, 2)", {1}),
                          Fails(L"IPeak(flat, 3)"),
                          Gives(L"IPeak(plateau, 2)", {1, 2}),
                          Gives(L"IPeak(wide, 5)", {2, 6, 8}),
                          Gives(L"IPeak(wide, 5, 0, 9, 2)", {2}),
                          Gives(L"IPeak(two, 2, 0, 4, 1, 1.5)", {3}),
                          Gives(L"IPeak(two, 2, 0, 4, 1, levels)", {1}),
                          Fails(L"IPeak(two, 2, 3, 2)"),
                          Fails(L"IPeak(two, 2, 0, 4, 1, Fill(3, 0))"),
                          Fails(L"IPeak(3)"),
                      });
}

TEST_F(PeakFunctionsTest, QInterp) {
  Set(L"sym", {0, 3, 4, 3, 0});
  Set(L"skew", {0, 3, 4, 2, 0});
  Set(L"at", {10, 11, 12, 13, 14});
  Set(L"idx", {2, 0, 4, 1});
  Set(L"wide", {0, 2, 3, 4, 3, 1, 0});
  ExpectCases(m_eval, {
                          Gives(L"QInterp(1, sym, 2)", {2, 4}),
                          Gives(L"QInterp(1, skew, 2)", {2 - 1.0 / 6, 4 + 1.0 / 24}),
                          Gives(L"QInterp(0.5, skew, 2)", {(2 - 1.0 / 6) * 0.5, 4 + 1.0 / 24}),
                          // Given positions: the same parabola, shifted.
                          Gives(L"QInterp(at, skew, 2)", {12 - 1.0 / 6, 4 + 1.0 / 24}),
                          // Index 0 and the last index have no outer point; index 1 is refined.
                          Gives(L"QInterp(1, skew, idx)", {2 - 1.0 / 6, 4 + 1.0 / 24, 0, 0, 0, 0, 2, 4}, 2, 4),
                          Gives(L"QInterp(1, wide, 3, 2)", {2.8, 4.025}),
                          // A distance the curve cannot hold falls back to 1.
                          Gives(L"QInterp(1, wide, 3, 4)", {3, 4}),
                          // A straight line has no vertex.
                          Gives(L"QInterp(1, Fill(5, 0, 1), 2)", {0, 0}),
                          Fails(L"QInterp(Fill(3, 1), skew, 2)"),
                          Fails(L"QInterp(1, 5, 2)"),
                      });
}

TEST_F(PeakFunctionsTest, SpectralPeaks) {
  Set(L"one", {0, 1, 3, 1, 0});
  // A peak at 2.5 between two equal samples, and a shoulder at 7 on its way down.
  Set(L"shoulder", {0, 2, 5, 5, 2, 1.6, 1.5, 1.4, 0.5, 0, 0});
  Set(L"thr", {0, 0, 9, 0, 0});
  ExpectCases(m_eval, {
                          Gives(L"SPPEAKS(one, 0, 0)", {2, 3}),
                          Gives(L"SPPEAKS(shoulder, 0, 0)", {2.5, 5}),
                          Fails(L"SPPEAKS(one, 0, thr)"),
                          Fails(L"SPPEAKS(one, 0, 0, 3)"),
                          Gives(L"SPPEAKS(shoulder, 1, 0)", {2.5, 5, 7, 1.4}),
                          Gives(L"SPPEAKS(shoulder, 1, 0, 1, 6)", {2.5, 5}),
                          // Only peaks in range keep shoulders away.
                          Gives(L"SPPEAKS(shoulder, 1, 0, 3)", {3, 5, 7, 1.4}),
                          Fails(L"SPPEAKS(one, 0)"),
                          Fails(L"SPPEAKS(one, 0, Fill(3, 0))"),
                          Fails(L"SPPEAKS(Fill(4, 1), 0, 0)"),
                      });
}

}  // namespace
