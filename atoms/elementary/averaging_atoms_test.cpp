/*
 * Checks the atoms that carry values across cycles by feeding a sequence of inputs and comparing
 * the outputs with worked results. The AVR and DELAY tests collect Y from the callback, which runs
 * before each cycle and so sees the previous cycle's output; the last one is read after the run.
 * Further tests cover a restart after a stop, zero crossings with a threshold, and parameters that
 * preparation must refuse.
 */
#include "atoms/elementary/elementary_atoms_test_support.h"

namespace {

using AveragingAtoms = ElementaryAtoms;

// The row that starts with 1e12 tests the moving sum: near 1e12 a plain double can't hold an added
// 1e-6, so the third mean of 2e-6 comes out only if the large value leaves no rounding error
// behind. The rows with T = 0 differ in that a NaN or infinity stays for good, as no cycle ever
// leaves that mean.
TEST_F(AveragingAtoms, AvrAveragesAcrossCycles) {
  struct SCase {
    const wchar_t* m_pszType;
    double m_t;  // below 0: no T
    std::vector<double> m_inputs;
    std::vector<double> m_outputs;
  } const cases[] = {
      {L"Linear", 3, {3, 3, 3, 3, 6}, {1, 2, 3, 3, 4}},
      // A NaN, an infinity or a large value leaves the moving mean with its cycle.
      {L"Linear", 2, {NAN, 2, 4, INFINITY, 6, 8}, {NAN, NAN, 3, INFINITY, INFINITY, 7}},
      {L"Linear", 2, {1e12, 1e-6, 3e-6, 5e-6}, {5e11, 5e11, 2e-6, 4e-6}},
      {L"L", 0, {1, 2, 3}, {1, 1.5, 2}},
      // The mean since the start of values near the largest double stays
      // theirs (y c overflowed from the 19th cycle of 1e307 on), and an
      // infinity or NaN stays in it.
      {L"Linear", 0, std::vector<double>(30, 1e307), std::vector<double>(30, 1e307)},
      {L"Linear", 0, {1e308, -1e308, 1e308, 1.5e308}, {1e308, 0, 1e308 / 3, 6.25e307}},
      {L"Linear", 0, {1, INFINITY, 1e308, -5}, {1, INFINITY, INFINITY, INFINITY}},
      {L"Linear", 0, {-INFINITY, 1}, {-INFINITY, -INFINITY}},
      {L"Linear", 0, {1, INFINITY, -INFINITY, 2}, {1, INFINITY, NAN, NAN}},
      {L"Linear", 0, {1, NAN, 1}, {1, NAN, NAN}},
      {L"Exponential", 0.3, std::vector<double>(30, 1e308), std::vector<double>(30, 1e308)},
      {L"Exponential", 0.3, {1, INFINITY, 1}, {1, INFINITY, INFINITY}},
      {L"Exponential", 0.25, {0, 1}, {0, 0.5}},
      {L"Exponential", 1, {4, 1}, {4, 1}},
      {L"Exp", -1, {0, 1}, {0, 1 - std::sqrt(0.5)}},
      {L"Minimum", -1, {4, 1, 3}, {4, 1, 1}},
      {L"MAX", -1, {1, 5, 3}, {1, 5, 5}},
  };
  for (const SCase& c : cases) {
    CAtomHarness h(L"AVR");
    // X needs a value before Prepare, because Setup takes the shape of Y and the element count
    // from it.
    h.Feed(L"X").SetScalar(0.0);
    h.SetConstant(L"TYP", std::wstring(c.m_pszType));
    // Left unset, T falls back to the atom's default, which is 0.5 for the row Exp: 0 then 1 gives
    // 1 - sqrt(0.5).
    if (c.m_t >= 0) h.SetConstant(L"T", c.m_t);
    ASSERT_TRUE(h.Prepare());
    std::vector<double> seen;
    EXPECT_TRUE(h.RunSteady(static_cast<int>(c.m_inputs.size()), [&](int n) {
      // At this point Y still belongs to cycle n - 1, so there is nothing to collect at n = 0.
      if (n > 0) seen.push_back(h.Output(L"Y").GetScalar());
      h.Feed(L"X").SetScalar(c.m_inputs[n]);
    }));
    seen.push_back(h.Output(L"Y").GetScalar());
    // Some rows expect NaN, which a plain comparison of the vectors would never find equal.
    EXPECT_TRUE(SameValues(seen, c.m_outputs)) << testing::PrintToString(c.m_pszType) << testing::PrintToString(seen);
    EXPECT_EQ(h.Output(L"N").GetScalar(), static_cast<double>(c.m_inputs.size()));
  }
}

// The maximum of {1, 5} and {3, 2} is taken per element, giving {3, 5}. After the stop, RS must
// discard it: without the restart the third input {0, 1} would leave Y at {3, 5} and N at 3.
TEST_F(AveragingAtoms, AvrOfVectorsAndRestartAtStart) {
  CAtomHarness h(L"AVR");
  FeedValue(h, L"X", Vec({1, 5}));
  h.SetConstant(L"TYP", std::wstring(L"Maximum"));
  h.SetConstant(L"RS", std::wstring(L"Yes"));
  ASSERT_TRUE(h.Prepare());
  h.Run(2, [&](int n) {
    if (n == 1) FeedValue(h, L"X", Vec({3, 2}));
  });
  EXPECT_EQ(ValuesOf(h.Output(L"Y")), (std::vector<double>{3, 5}));
  EXPECT_EQ(h.Output(L"N").GetScalar(), 2.0);
  h.Stop();
  FeedValue(h, L"X", Vec({0, 1}));
  h.Run(1);
  EXPECT_EQ(ValuesOf(h.Output(L"Y")), (std::vector<double>{0, 1}));
  EXPECT_EQ(h.Output(L"N").GetScalar(), 1.0);
}

// Four alternating samples make 3 crossings over a span of 3 samples, hence the density of 2/3 per
// sample. The rows with XMIN 0.5 have one crossing and so test the fallback to the frame length,
// and those without a crossing test that nothing is divided by 0.
TEST_F(AveragingAtoms, ZeroCrossCountsWithHysteresis) {
  struct SCase {
    SOperandValue m_x;
    double m_xmin;
    const wchar_t* m_pszType;
    double m_y;
  } const cases[] = {
      {Vec({1, -1, 1, -1}), 0, L"Density", 2.0 / 3.0 * 8000},
      {Vec({1, -1, 1, -1}), 0, L"Frequency", 1.0 / 3.0 * 8000},
      {Vec({1, -1, 1, -1}), 0, L"Periode", 2.0 / (2.0 / 3.0 * 8000)},
      {Vec({1, -1, 1, -1}), 0, L"Count", 3},
      {Vec({1, -0.2, 1}), 0.5, L"Count", 1},
      {Vec({1, -0.2, 1}), 0.5, L"Density", 1.0 / 3.0 * 8000},
      {Vec({1, 2, 3}), 0, L"Density", 0},
      {Vec({1, 2, 3}), 0, L"Periode", 0},
  };
  for (const SCase& c : cases) {
    CAtomHarness h(L"ZEROCROSS");
    FeedValue(h, L"X", c.m_x);
    h.SetConstant(L"SR", 8000.0);
    h.SetConstant(L"XMIN", c.m_xmin);
    h.SetConstant(L"TYPE", std::wstring(c.m_pszType));
    ASSERT_TRUE(h.Prepare());
    // Run returns the number of cycles completed, so this makes sure that Y comes from a cycle and
    // not from preparation.
    ASSERT_EQ(h.Run(1), 1);
    EXPECT_DOUBLE_EQ(h.Output(L"Y").GetScalar(), c.m_y) << testing::PrintToString(c.m_pszType);
  }
}

// The second part changes X from text to a matrix and back to text. After two cycles Y must be the
// matrix of the first, which requires both Y and the stored value to change type during a run.
TEST_F(AveragingAtoms, DelayGivesThePreviousValueOfAnyType) {
  CAtomHarness h(L"DELAY");
  h.Feed(L"X").SetScalar(5.0);
  ASSERT_TRUE(h.Prepare());
  std::vector<double> seen;
  EXPECT_TRUE(h.RunSteady(3, [&](int n) {
    h.Feed(L"X").SetScalar(n + 1.0);
    if (n > 0) seen.push_back(h.Output(L"Y").GetScalar());
  }));
  seen.push_back(h.Output(L"Y").GetScalar());
  // The leading 5 is the value from preparation; the inputs 1, 2, 3 follow one cycle late, so the
  // 3 isn't seen.
  EXPECT_EQ(seen, (std::vector<double>{5, 1, 2}));

  CAtomHarness text(L"DELAY");
  text.Feed(L"X").SetString(L"first");
  ASSERT_TRUE(text.Prepare());
  text.Run(2, [&](int n) {
    if (n == 0) text.Feed(L"X").SetMatrix(2, 2, 1.5);
    else text.Feed(L"X").SetString(L"last");
  });
  EXPECT_EQ(text.Output(L"Y").GetType(), CShellData::TypeMatrix);
  EXPECT_EQ(text.Output(L"Y").GetElement(1, 1), 1.5);
}

// Each row spoils one input and leaves the others at their defaults. TYP 4 is one past the last of
// the four types, which count from 0.
TEST_F(AveragingAtoms, BadParametersFailPreparation) {
  struct SCase {
    const wchar_t* m_pszKeyword;
    const wchar_t* m_pszInput;
    double m_value;
  } const cases[] = {
      {L"AVR", L"T", -1},      {L"AVR", L"T", 1 << 24},  {L"AVR", L"TYP", 4},  {L"ZEROCROSS", L"SR", 0},
      {L"ZEROCROSS", L"XMIN", -0.1}, {L"ZEROCROSS", L"TYPE", 9},
  };
  for (const SCase& c : cases) {
    CAtomHarness h(c.m_pszKeyword);
    // Two elements matter for the row with T = 1 << 24: they double the ring to 33554432 values,
    // over the limit that a single element would just meet.
    FeedValue(h, L"X", Vec({1, 2}));
    h.SetConstant(c.m_pszInput, c.m_value);
    EXPECT_FALSE(h.Prepare()) << testing::PrintToString(c.m_pszInput);
  }
  CAtomHarness exponential(L"AVR");
  FeedValue(exponential, L"X", Sc(1));
  exponential.SetConstant(L"TYP", std::wstring(L"E"));
  // The exponential factor must be a single number, so a vector T is refused even though the input
  // is declared to take any type.
  FeedValue(exponential, L"T", Vec({1, 2}));
  EXPECT_FALSE(exponential.Prepare());
  CAtomHarness scalar(L"ZEROCROSS");
  // ZEROCROSS needs a frame, so a scalar X isn't treated as a vector of one sample.
  FeedValue(scalar, L"X", Sc(1));
  EXPECT_FALSE(scalar.Prepare());
}

}  // namespace
