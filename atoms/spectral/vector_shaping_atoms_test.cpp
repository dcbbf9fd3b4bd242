/*
 * Runs VMERGE, VSPLIT and STEPS in a harness and compares their vectors, counts and error texts
 * with values worked out by hand. A test feeds or sets the inputs, calls Prepare, which must come
 * before any cycle, then runs cycles and reads the outputs. A callback given to Run or RunSteady
 * is called ahead of the cycle it is numbered for, so it can change the inputs of that cycle.
 * Refusals show up in two places: Prepare returns false, or Run returns fewer cycles than asked
 * for.
 */
#include <string>

#include "atoms/spectral/spectral_atoms_test_support.h"
#include "shell/values/sp_in.h"
#include "shell/values/sp_out.h"

namespace {

using VectorShapingAtoms = SpectralAtoms;

TEST_F(VectorShapingAtoms, VMergeHandsOnEverySthValue) {
  CAtomHarness h(L"VMERGE");
  h.Feed(L"X").SetScalar(0.0);
  h.SetConstant(L"L", 4.0);
  h.SetConstant(L"S", 2.0);
  CSPIn reader;
  reader.Connect(h.Atom().OutputByName(L"Y"));
  ASSERT_TRUE(h.Prepare());
  // Taken after Prepare, so that whatever was counted up to then drops out of the differences
  // below.
  const int32_t nBefore = reader.GetNewDataCount();
  std::vector<std::vector<double>> seen;
  std::vector<double> counts;
  std::vector<int32_t> handedOn;
  ASSERT_TRUE(h.RunSteady(5, [&](int n) {
    // Cycle n has not been computed yet here, so the outputs are those of cycle n - 1; cycle 0 has
    // none to read.
    if (n > 0) {
      seen.push_back(ValuesOf(h.Output(L"Y")));
      counts.push_back(h.Output(L"N").GetScalar());
      handedOn.push_back(reader.GetNewDataCount() - nBefore);
    }
    h.Feed(L"X").SetScalar(n + 1.0);
  }));
  // The callback is not called after the last cycle, so its outputs are read here.
  seen.push_back(ValuesOf(h.Output(L"Y")));
  counts.push_back(h.Output(L"N").GetScalar());
  handedOn.push_back(reader.GetNewDataCount() - nBefore);
  // With a hop of 2 a new value is written straight into the last two places. The third cycle
  // first shifts {0, 0, 1, 2} by 2 to {1, 2, 1, 2}, then writes 3, which gives {1, 2, 3, 2}: the
  // old 2 stays at the end until 4 arrives.
  const std::vector<std::vector<double>> want = {
      {0, 0, 1, 0}, {0, 0, 1, 2}, {1, 2, 3, 2}, {1, 2, 3, 4}, {3, 4, 5, 4}};
  EXPECT_EQ(seen, want);
  EXPECT_EQ(counts, (std::vector<double>{0, 1, 1, 2, 2}));
  // Readers hear of Y after every second value only.
  EXPECT_EQ(handedOn, (std::vector<int32_t>{0, 1, 1, 2, 2}));
}

// The count lives in the atom: an L and S fed by another atom keep their values.
TEST_F(VectorShapingAtoms, VMergeLeavesItsInputsAlone) {
  CAtomHarness h(L"VMERGE");
  h.Feed(L"X").SetScalar(1.0);
  h.Feed(L"L").SetScalar(3.0);
  h.Feed(L"S").SetScalar(1.0);
  ASSERT_TRUE(h.Prepare());
  // The values 1 to 4 move in one at a time; with L = 3 the 1 has dropped out at the front, and a
  // hop of 1 counts N up in all four cycles.
  ASSERT_EQ(h.Run(4, [&](int n) { h.Feed(L"X").SetScalar(n + 1.0); }), 4);
  EXPECT_EQ(ValuesOf(h.Output(L"Y")), (std::vector<double>{2, 3, 4}));
  EXPECT_EQ(h.Output(L"N").GetScalar(), 4.0);
  EXPECT_EQ(h.Feed(L"L").GetScalar(), 3.0);
  EXPECT_EQ(h.Feed(L"S").GetScalar(), 1.0);
}

// Without S the block length, 3, is the hop. Nine values enter a vector of 8, so the 1 is pushed
// out.
TEST_F(VectorShapingAtoms, VMergeSlidesBlocks) {
  CAtomHarness h(L"VMERGE");
  FeedVector(h, L"X", {1, 2, 3});
  h.SetConstant(L"L", 8.0);
  ASSERT_TRUE(h.Prepare());
  ASSERT_TRUE(h.RunSteady(3, [&](int n) { FeedVector(h, L"X", {n * 3 + 1.0, n * 3 + 2.0, n * 3 + 3.0}); }));
  EXPECT_EQ(ValuesOf(h.Output(L"Y")), (std::vector<double>{2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(h.Output(L"N").GetScalar(), 3.0);
  // The hop of 3 was fixed by the block present at Prepare, and two values cannot fill it.
  h.Run(1, [&](int) { FeedVector(h, L"X", {1, 2}); });
  EXPECT_EQ(h.Error(), L"atom VMERGE, X has changed its length");

  // The first three rows break the atom's own check that the hop lies between 1 and L: 3 > 2, 5 >
  // 4 and 0 < 1. An L of 0 is refused by the range declared for the input instead, hence the other
  // wording with 16777216, which is 1 << 24.
  struct SCase {
    std::vector<double> m_x;  // one value: a number
    double m_l, m_s;          // S NaN: not given
    const wchar_t* m_pszError;
  } const cases[] = {
      {{1, 2, 3}, 2, NAN, L"atom VMERGE, the hop is out of range 1 to L"},
      {{1}, 4, 5, L"atom VMERGE, the hop is out of range 1 to L"},
      {{1}, 4, 0, L"atom VMERGE, the hop is out of range 1 to L"},
      {{1}, 4, NAN, L"atom VMERGE, S missing"},
      {{1}, 0, 1, L"atom VMERGE, L out of range 1 to 16777216"},
  };
  for (const SCase& c : cases) {
    CAtomHarness bad(L"VMERGE");
    // The value type decides the mode: a scalar makes the atom ask for S, a vector makes it slide
    // blocks.
    if (c.m_x.size() == 1) bad.Feed(L"X").SetScalar(c.m_x[0]);
    else FeedVector(bad, L"X", c.m_x);
    bad.SetConstant(L"L", c.m_l);
    if (!std::isnan(c.m_s)) bad.SetConstant(L"S", c.m_s);
    EXPECT_FALSE(bad.Prepare());
    EXPECT_EQ(bad.Error(), c.m_pszError);
  }
}

// The limit is O + INC x L <= 10, with a full increment counted after the last value too. So 1 + 3
// x 3 = 10 passes, while 2 + 3 x 3 = 11 is refused although the last index would be just 8.
// Backwards with L = 2, O = 1, INC = 2 the first index is 10 - 1 - 2 = 7, then 5, giving {17, 15}.
TEST_F(VectorShapingAtoms, VSplitTakesEvenlySpacedValues) {
  const std::vector<double> x = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
  struct SCase {
    double m_l, m_o, m_inc;
    bool m_bRef;
    std::vector<double> m_y;  // empty: refused
  } const cases[] = {
      {3, 0, 3, false, {10, 13, 16}}, {3, 1, 3, false, {11, 14, 17}}, {3, 2, 3, false, {}},
      {3, 0, 1, true, {19, 18, 17}},  {2, 1, 2, true, {17, 15}},       {4, 0, 1, false, {10, 11, 12, 13}},
      {10, 0, 1, true, {19, 18, 17, 16, 15, 14, 13, 12, 11, 10}},     {11, 0, 1, false, {}},
  };
  for (const SCase& c : cases) {
    CAtomHarness h(L"VSPLIT");
    FeedVector(h, L"X", x);
    h.SetConstant(L"L", c.m_l);
    h.SetConstant(L"O", c.m_o);
    h.SetConstant(L"INC", c.m_inc);
    if (c.m_bRef) h.SetConstant(L"REF", std::wstring(L"Yes"));
    if (c.m_y.empty()) {
      EXPECT_FALSE(h.Prepare());
      EXPECT_EQ(h.Error(), L"atom VSPLIT, O + INC L exceeds the length of X");
      continue;
    }
    ASSERT_TRUE(h.Prepare());
    ASSERT_TRUE(h.RunSteady(2));
    EXPECT_EQ(ValuesOf(h.Output(L"Y")), c.m_y) << c.m_l << " " << c.m_o << " " << c.m_inc;
  }
  // These values fail the declared input ranges, before the atom compares them with the length of
  // X. An input declared without an upper bound reports it as inf.
  for (const auto& [name, value, error] :
       {std::tuple{L"L", 0.0, L"atom VSPLIT, L out of range 1 to 16777216"},
        std::tuple{L"O", -1.0, L"atom VSPLIT, O out of range 0 to inf"},
        std::tuple{L"INC", 0.0, L"atom VSPLIT, INC out of range 1 to inf"}}) {
    CAtomHarness h(L"VSPLIT");
    FeedVector(h, L"X", x);
    h.SetConstant(L"L", 2.0);
    h.SetConstant(name, value);
    EXPECT_FALSE(h.Prepare());
    EXPECT_EQ(h.Error(), error);
  }
  CAtomHarness shorter(L"VSPLIT");
  FeedVector(shorter, L"X", x);
  shorter.SetConstant(L"L", 3.0);
  shorter.SetConstant(L"REF", 1.0);
  ASSERT_TRUE(shorter.Prepare());
  // The first cycle succeeds; the second finds 2 values where Prepare saw 10, so one completed
  // cycle is returned.
  EXPECT_EQ(shorter.Run(2, [&](int n) {
    if (n == 1) FeedVector(shorter, L"X", {1, 2});
  }),
            1);
  EXPECT_EQ(shorter.Error(), L"atom VSPLIT, X has changed its length");
}

// The wanted values round start and step to float but multiply in double, as the atom does. The
// comparison can be exact because small multiples of a float fit a double without rounding. A null
// type leaves TYP at its default, arithmetical, and "a" shows that a word may be shortened.
TEST_F(VectorShapingAtoms, StepsBuildsRampsInSinglePrecision) {
  struct SCase {
    const wchar_t* m_pszTyp;
    double m_x, m_dx;
    std::vector<double> m_y;
  } const cases[] = {
      {nullptr, 0.1, 0.1, {static_cast<float>(0.1), 2.0 * static_cast<float>(0.1), 3.0 * static_cast<float>(0.1)}},
      {L"a", 5, -2, {5, 3, 1}},
      {L"geometrical", 1, 2, {1, std::exp(static_cast<double>(static_cast<float>(std::log(2.0)))),
                              std::exp(2.0 * static_cast<float>(std::log(2.0)))}},
  };
  for (const SCase& c : cases) {
    CAtomHarness h(L"STEPS");
    h.Feed(L"X").SetScalar(c.m_x);
    h.Feed(L"DX").SetScalar(c.m_dx);
    h.SetConstant(L"N", 3.0);
    if (c.m_pszTyp) h.SetConstant(L"TYP", std::wstring(c.m_pszTyp));
    ASSERT_TRUE(h.Prepare());
    ASSERT_TRUE(h.RunSteady(2));
    EXPECT_EQ(ValuesOf(h.Output(L"Y")), c.m_y) << testing::PrintToString(c.m_pszTyp);
  }
  // 1, 2, 4, 8 up to the rounding of the logarithms.
  CAtomHarness g(L"STEPS");
  g.SetConstant(L"X", 1.0);
  g.SetConstant(L"DX", 2.0);
  g.SetConstant(L"N", 4.0);
  g.SetConstant(L"TYP", std::wstring(L"g"));
  ASSERT_TRUE(g.Prepare());
  ASSERT_EQ(g.Run(1), 1);
  const std::vector<double> y = ValuesOf(g.Output(L"Y"));
  // Rounding log 2 to float is off by at most about 3e-8; three steps on, at the value 8, that
  // grows to about 7e-7, still within 1e-6.
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(y[i], std::pow(2.0, static_cast<double>(i)), 1e-6);
  // X read each cycle; a cycle without a number fails.
  CAtomHarness text(L"STEPS");
  text.Feed(L"X").SetScalar(1.0);
  text.SetConstant(L"DX", 2.0);
  text.SetConstant(L"N", 2.0);
  ASSERT_TRUE(text.Prepare());
  // X turns into a string ahead of the second cycle, so the type check in Compute fails there and
  // one cycle counts.
  EXPECT_EQ(text.Run(2, [&](int n) {
    if (n == 1) text.Feed(L"X").SetString(L"one");
  }),
            1);
  EXPECT_EQ(text.Error(), L"atom STEPS, X or DX is no number");
  CAtomHarness one(L"STEPS");
  one.SetConstant(L"X", 1.0);
  one.SetConstant(L"DX", 2.0);
  // A sequence needs at least two values, so N = 1 is refused by its declared range.
  one.SetConstant(L"N", 1.0);
  EXPECT_FALSE(one.Prepare());
  EXPECT_EQ(one.Error(), L"atom STEPS, N out of range 2 to 16777216");
}

}  // namespace
