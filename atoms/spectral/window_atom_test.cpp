/*
 * Checks that the WINDOW atom passes its inputs on to MakeWindow correctly and refuses bad ones.
 * The expected values come from MakeWindow itself, so these tests cover the choice of shape,
 * scaling and length, not the window formulas. Only the rectangle is held against fixed numbers.
 */
#include <string>

#include "atoms/spectral/spectral_atoms_test_support.h"
#include "dsp/kit/window_functions.h"

namespace {

using WindowAtom = SpectralAtoms;

TEST_F(WindowAtom, MakesTheWindowOrAppliesIt) {
  struct SCase {
    const wchar_t* m_pszTyp;  // none: the default
    double m_mode;            // NaN: the default (on)
    int m_nType;
    bool m_bScaled;
  } const cases[] = {
      {nullptr, NAN, kWindowHanning, true}, {L"Hanning", 0, kWindowHanning, false},
      {L"bl", 1, kWindowBlackman, true},    {L"K", NAN, kWindowKaiser, true},
      {L"Rect", 0, kWindowRectangle, false},
  };
  for (const SCase& c : cases) {
    std::vector<double> window(512, 1.0);
    // C is left at its default in the atom, which is the 0.0 passed here.
    const double gain = MakeWindow(c.m_nType, c.m_bScaled ? 1 : 0, window.data(), 512, 0.0);
    std::vector<double> x(512);
    for (size_t i = 0; i < x.size(); ++i) x[i] = std::sin(0.1 * static_cast<double>(i));
    for (const bool bApply : {false, true}) {
      CAtomHarness h(L"WINDOW");
      if (bApply) FeedVector(h, L"X", x);
      else h.SetConstant(L"X", 512.9);
      if (c.m_pszTyp) h.SetConstant(L"TYP", std::wstring(c.m_pszTyp));
      // NaN marks a MODE that is not given, and since NaN equals nothing, it takes isnan to detect
      // it.
      if (!std::isnan(c.m_mode)) h.SetConstant(L"MODE", c.m_mode);
      ASSERT_TRUE(h.Prepare());
      ASSERT_TRUE(h.RunSteady(2));
      const std::vector<double> y = ValuesOf(h.Output(L"Y"));
      ASSERT_EQ(y.size(), 512u);
      for (size_t i = 0; i < y.size(); ++i) ASSERT_DOUBLE_EQ(y[i], bApply ? x[i] * window[i] : window[i]) << i;
      // Exact equality holds because both gains come from the same function with the same
      // arguments. K is expected even where the window is left unscaled.
      EXPECT_EQ(h.Output(L"K").GetScalar(), gain);
    }
  }
  CAtomHarness rectangle(L"WINDOW");
  rectangle.SetConstant(L"X", 8.0);
  rectangle.SetConstant(L"TYP", std::wstring(L"Rectangle"));
  ASSERT_TRUE(rectangle.Prepare());
  // Weights of 1 leave the power unchanged, so the gain is exactly 1 and Y stays all ones although
  // MODE is on by default.
  EXPECT_EQ(rectangle.Output(L"K").GetScalar(), 1.0);
  EXPECT_EQ(ValuesOf(rectangle.Output(L"Y")), std::vector<double>(8, 1.0));

  // A number is the index in the window table.
  for (const double typ : {4.0, 10.0}) {
    CAtomHarness h(L"WINDOW");
    h.SetConstant(L"X", 8.0);
    h.SetConstant(L"TYP", typ);
    // Index 4 is the Kaiser window; 10 matches no entry, and the refusal quotes the number as it
    // would a word.
    EXPECT_EQ(h.Prepare(), typ < 10);
    std::vector<double> kaiser(8, 1.0);
    if (typ < 10) EXPECT_EQ(h.Output(L"K").GetScalar(), MakeWindow(kWindowKaiser, 1, kaiser.data(), 8, 0.0));
    else EXPECT_EQ(h.Error(), L"atom WINDOW, TYP is no window name: 10");
  }
}

TEST_F(WindowAtom, RefusesBadInputAndAFrameOfAnotherLength) {
  struct SCase {
    double m_x;
    const wchar_t* m_pszTyp;
    const wchar_t* m_pszError;
  } const cases[] = {
      {2, nullptr, L"atom WINDOW, X is no length of 3 to 16777216"},
      {1e9, nullptr, L"atom WINDOW, X is no length of 3 to 16777216"},
      {8, L"Triangle", L"atom WINDOW, TYP is no window name: Triangle"},
  };
  // The lengths 2 and 1e9 fall on either side of the accepted 3 to 16777216.
  for (const SCase& c : cases) {
    CAtomHarness h(L"WINDOW");
    h.SetConstant(L"X", c.m_x);
    if (c.m_pszTyp) h.SetConstant(L"TYP", std::wstring(c.m_pszTyp));
    EXPECT_FALSE(h.Prepare());
    EXPECT_EQ(h.Error(), c.m_pszError);
  }
  CAtomHarness h(L"WINDOW");
  FeedVector(h, L"X", std::vector<double>(8, 1.0));
  ASSERT_TRUE(h.Prepare());
  // Four values would be a valid length at preparation; they fail here only because the window was
  // made for 8. The first cycle still completes, hence the count of 1.
  EXPECT_EQ(h.Run(2, [&](int n) {
    if (n == 1) FeedVector(h, L"X", std::vector<double>(4, 1.0));
  }),
            1);
  EXPECT_EQ(h.Error(), L"atom WINDOW, X has changed its length");
}

}  // namespace
