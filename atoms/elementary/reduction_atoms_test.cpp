/*
 * Feeds the reduction and mixing atoms by input name through CAtomHarness, prepares them, runs a
 * few cycles and compares the outputs with figures worked out by hand or in long double. Inputs go
 * in before Prepare, because the atoms check kinds and lengths and shape their outputs there.
 * Table tests build a new harness per case, so no state passes between cases; the RMS frame test
 * keeps one harness across cycles and runs to follow its counter and its log.
 */
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "atoms/elementary/elementary_atoms_test_support.h"
#include "dsp/vec/reference.h"

namespace reduction_atoms_test {

using ReductionAtoms = ElementaryAtoms;

// One atom with the values fed to it and the scalars expected from it. An input left out of
// m_inputs is not fed, and an output left out of m_outputs is not checked.
struct SCase {
  const wchar_t* m_pszKeyword;
  std::map<std::wstring, SOperandValue> m_inputs;
  std::map<std::wstring, double> m_outputs;
};

TEST_F(ReductionAtoms, ReduceAndMixPerCycle) {
  // RMS of 3 and 4: (9 + 16) / 2 = 12.5 under the root.
  const double rms = std::sqrt(12.5);
  // STAT of 1 to 4 has squared deviations 2.25 + 0.25 + 0.25 + 2.25 = 5, divided by n - 1 = 3.
  // EXSTAT with X 10 and two weights makes the positions 10 and 11, hence mean 10.5, deviation 0.5
  // and fourth moment 0.5^4 = 0.0625. With NORM 1 the positions 1, 2, 3 give a kurtosis of (2/3) /
  // (2/3)^2 = 1.5.
  const SCase cases[] = {
      {L"LENGTH", {{L"A", Sc(4)}}, {{L"Y", 1}}},
      {L"LENGTH", {{L"A", Vec({1, 2, 3})}}, {{L"Y", 3}}},
      {L"SUM", {{L"A", Vec({1, 2, 3.5})}}, {{L"Y", 6.5}}},
      {L"SUM", {{L"A", Sc(-2)}}, {{L"Y", -2}}},
      {L"RMS", {{L"A", Vec({3, 4})}}, {{L"Y", rms}, {L"Z", 20 * std::log10(rms)}}},
      {L"RMS", {{L"A", Vec({0, 0})}}, {{L"Y", 0}, {L"Z", std::numeric_limits<float>::min()}}},
      {L"RMS", {{L"A", Sc(-2)}}, {{L"Y", 2}}},
      {L"DOT", {{L"A", Vec({1, 2})}, {L"B", Vec({3, 4})}}, {{L"Y", 11}}},
      {L"DOT", {{L"A", Sc(2)}, {L"B", Sc(3)}}, {{L"Y", 6}}},
      {L"RANGE", {{L"A", Vec({3, -1, 7})}}, {{L"MIN", -1}, {L"MAX", 7}}},
      {L"RANGE", {{L"A", Sc(5)}}, {{L"MIN", 5}, {L"MAX", 5}}},
      {L"STAT", {{L"A", Vec({1, 2, 3, 4})}}, {{L"MY", 2.5}, {L"SIGMA", std::sqrt(5.0 / 3.0)}}},
      {L"STAT", {{L"A", Vec({1e9 + 1, 1e9 + 3})}}, {{L"MY", 1e9 + 2}, {L"SIGMA", std::sqrt(2.0)}}},
      {L"STAT", {{L"A", Vec({7})}}, {{L"MY", 7}, {L"SIGMA", 0}}},
      {L"MIX", {{L"A", Vec({1, 3})}, {L"KA", Sc(0.5)}, {L"B", Vec({3, 5})}, {L"KB", Sc(0.5)}}, {}},
      {L"MIX", {{L"A", Sc(1)}, {L"KA", Sc(2)}, {L"B", Sc(3)}, {L"KB", Sc(-1)}}, {{L"Y", -1}}},
      {L"EXSTAT", {{L"PX", Vec({0, 1, 0})}}, {{L"M1", 1}, {L"M2", 0}, {L"N", 3}}},
      {L"EXSTAT", {{L"X", Vec({1, 2, 3})}}, {{L"M1", 2}, {L"M2", std::sqrt(2.0 / 3.0)}, {L"M3", 0}, {L"N", 3}}},
      {L"EXSTAT", {{L"X", Sc(10)}, {L"PX", Vec({1, 1})}}, {{L"M1", 10.5}, {L"M2", 0.5}, {L"M4", 0.0625}}},
      {L"EXSTAT",
       {{L"X", Vec({1, 2, 3})}, {L"NORM", Sc(1)}},
       {{L"M1", 2}, {L"M2", std::sqrt(2.0 / 3.0) / 2}, {L"M4", 1.5}}},
  };
  for (const SCase& c : cases) {
    CAtomHarness h(c.m_pszKeyword);
    for (const auto& [name, value] : c.m_inputs) FeedValue(h, name.c_str(), value);
    ASSERT_TRUE(h.Prepare()) << testing::PrintToString(c.m_pszKeyword);
    // Three cycles, so that a reduction carrying its total over would show: SUM of 1, 2, 3.5 would
    // then read 19.5, not 6.5.
    ASSERT_TRUE(h.RunSteady(3));
    for (const auto& [name, want] : c.m_outputs) {
      // Only scalars can be checked here, which is why the MIX case with vectors lists no outputs.
      EXPECT_EQ(h.Output(name.c_str()).GetType(), CShellData::TypeScalar);
      // The tolerance is relative above 1 and absolute below it, so an expected 0 still allows
      // 1e-12.
      EXPECT_NEAR(h.Output(name.c_str()).GetScalar(), want, 1e-12 * std::max(1.0, std::fabs(want)))
          << testing::PrintToString(c.m_pszKeyword) << " " << testing::PrintToString(name);
    }
  }
}

// SUM, STAT and EXSTAT of values far from 0 keep their small parts: within a
// few roundings of the exact figures made in long double, where sums from
// left to right lose the parts (STAT's SIGMA of 10^6 values 1e8 + U(0, 0.001)
// came out 86 % too large).
TEST_F(ReductionAtoms, SumAndStatOfValuesFarFromZeroKeepTheirSmallParts) {
  constexpr size_t n = 1000000;
  const double eps = std::numeric_limits<double>::epsilon();
  // Doubles near 1e8 lie about 1.5e-8 apart and near 1e15 they lie 0.125 apart, so the random
  // parts are well resolved in both series although they are tiny beside the offset.
  for (const auto& [offset, part] : {std::pair{1e8, 1e-3}, std::pair{1e15, 1e3}}) {
    // Seeded anew for each offset, so both series come from the same random sequence.
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> parts(0.0, part);
    std::vector<double> a(n);
    for (double& v : a) v = offset + parts(random);
    const long double sum = vec::reference::ExactSum(n, [&a](size_t i) { return a[i]; });
    const long double mean = sum / n;
    const long double sigma =
        std::sqrt(vec::reference::ExactSum(n, [&a, mean](size_t i) { return (a[i] - mean) * (a[i] - mean); }) /
                  (n - 1));
    // A pairwise sum errs by (log2 n + 25) roundings of the magnitudes, its
    // mean by one rounding of the offset more; SIGMA by that mean's error
    // squared over 2 SIGMA.
    const double sumBound = (25 + std::log2(n)) * eps * static_cast<double>(sum);
    const double meanBound = sumBound / n + eps * offset;
    // The squared mean error is not halved, which leaves a factor of two in hand; the second term
    // allows for roundings in the sum of squares itself. For offset 1e8 the mean may err by about
    // 1e-6 and SIGMA is about 2.9e-4, so the bound is about 3.6e-9.
    const double sigmaBound = meanBound * meanBound / static_cast<double>(sigma) + 50 * eps * static_cast<double>(sigma);
    CAtomHarness sumAtom(L"SUM"), statAtom(L"STAT"), exStatAtom(L"EXSTAT");
    FeedVector(sumAtom, L"A", a);
    FeedVector(statAtom, L"A", a);
    FeedVector(exStatAtom, L"X", a);
    ASSERT_TRUE(sumAtom.Prepare() && statAtom.Prepare() && exStatAtom.Prepare());
    ASSERT_TRUE(sumAtom.RunSteady(1) && statAtom.RunSteady(1) && exStatAtom.RunSteady(1));
    EXPECT_NEAR(sumAtom.Output(L"Y").GetScalar(), static_cast<double>(sum), sumBound) << offset;
    EXPECT_NEAR(statAtom.Output(L"MY").GetScalar(), static_cast<double>(mean), meanBound) << offset;
    EXPECT_NEAR(statAtom.Output(L"SIGMA").GetScalar(), static_cast<double>(sigma), sigmaBound) << offset;
    // EXSTAT weighs every value 1 and divides by n, not n - 1.
    const double populationSigma = static_cast<double>(sigma * std::sqrt((n - 1.0L) / n));
    EXPECT_NEAR(exStatAtom.Output(L"M1").GetScalar(), static_cast<double>(mean), meanBound) << offset;
    EXPECT_NEAR(exStatAtom.Output(L"M2").GetScalar(), populationSigma, sigmaBound) << offset;
  }
}

// A scalar A takes the path through fabs instead of the sum of squares. Zero gets the floor value
// in Z, while NaN is not equal to 0 and so passes through log10 and stays NaN.
TEST_F(ReductionAtoms, RmsOfANumberIsItsAbsoluteValue) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double m_a, m_y, m_z;
  } cases[] = {
      {-3, 3, 20 * std::log10(3.0)},
      {0, 0, std::numeric_limits<float>::min()},
      {nan, nan, nan},
  };
  for (const auto& c : cases) {
    CAtomHarness h(L"RMS");
    h.Feed(L"A").SetScalar(c.m_a);
    ASSERT_TRUE(h.Prepare());
    ASSERT_EQ(h.Run(2), 2);
    for (const auto& [pszOutput, want] : {std::pair{L"Y", c.m_y}, std::pair{L"Z", c.m_z}}) {
      const double got = h.Output(pszOutput).GetScalar();
      // NaN equals nothing, not even itself, so it needs a test of its own.
      if (std::isnan(want)) EXPECT_TRUE(std::isnan(got)) << c.m_a << " " << testing::PrintToString(pszOutput);
      else EXPECT_NEAR(got, want, 1e-12) << c.m_a << " " << testing::PrintToString(pszOutput);
    }
    // Only the vector path logs a NaN.
    EXPECT_TRUE(h.LogLines().empty());
  }
}

// A frame of a sine with one NaN reads as silence, and the first such frame
// of each run is logged with its NaN.
TEST_F(ReductionAtoms, RmsReadsAFrameHoldingANanAsSilenceAndNamesTheFirst) {
  std::vector<double> sine(200);
  for (size_t i = 0; i < sine.size(); ++i) sine[i] = std::sin(0.1 * static_cast<double>(i));
  // Works on a copy of the sine, so a frame holds at most the one NaN asked for; a negative index
  // leaves it whole.
  const auto frameWithNanAt = [&sine](int nSample) {
    std::vector<double> frame = sine;
    if (nSample >= 0) frame[static_cast<size_t>(nSample)] = std::numeric_limits<double>::quiet_NaN();
    return frame;
  };
  CAtomHarness h(L"RMS");
  FeedVector(h, L"A", sine);
  ASSERT_TRUE(h.Prepare());
  std::vector<double> y, z;
  // The second NaN frame must add no log line, and the whole frame after it must read as the first
  // did, which shows that a NaN leaves nothing behind.
  for (const int nSample : {-1, 57, 3, -1}) {
    FeedVector(h, L"A", frameWithNanAt(nSample));
    // One cycle per frame, so the frame number in the log is the index in this list: the NaN at 57
    // is in frame 1.
    ASSERT_EQ(h.Run(1), 1);
    y.push_back(h.Output(L"Y").GetScalar());
    z.push_back(h.Output(L"Z").GetScalar());
  }
  const double silence = std::numeric_limits<float>::min();
  // Without this a y[0] of 0 would satisfy the comparison below.
  EXPECT_GT(y[0], 0.5);
  EXPECT_EQ(y, (std::vector<double>{y[0], 0, 0, y[0]}));
  EXPECT_EQ(z, (std::vector<double>{z[0], silence, silence, z[0]}));
  EXPECT_EQ(h.LogLines(), std::vector<std::wstring>{L"atom RMS, A is not a number at frame 1, A[57] (counted from 0): "
                                                    L"the frame read as silence, Y 0"});
  // Stopping ends the run, and the next Run starts a new one without another Prepare: the frame
  // count returns to 0 and the first NaN is logged again.
  h.Stop();
  FeedVector(h, L"A", frameWithNanAt(3));
  ASSERT_EQ(h.Run(1), 1);
  ASSERT_EQ(h.LogLines().size(), 2u);
  EXPECT_EQ(h.LogLines()[1],
            L"atom RMS, A is not a number at frame 0, A[3] (counted from 0): the frame read as silence, Y 0");
}

// Each element is averaged by itself: 0.5 * 1 + 0.5 * 3 = 2 and 0.5 * 3 + 0.5 * 5 = 4. These are
// exact in binary, so no tolerance is needed.
TEST_F(ReductionAtoms, MixAveragesVectorsElementByElement) {
  CAtomHarness h(L"MIX");
  FeedValue(h, L"A", Vec({1, 3}));
  FeedValue(h, L"B", Vec({3, 5}));
  h.SetConstant(L"KA", 0.5);
  h.SetConstant(L"KB", 0.5);
  ASSERT_TRUE(h.Prepare());
  ASSERT_EQ(h.Run(1), 1);
  EXPECT_EQ(ValuesOf(h.Output(L"Y")), (std::vector<double>{2, 4}));
}

TEST_F(ReductionAtoms, LengthKeepsThePreparedLength) {
  CAtomHarness h(L"LENGTH");
  h.Feed(L"A").SetVector(512, 0.0);
  ASSERT_TRUE(h.Prepare());
  // Y is already set before the first cycle, because LENGTH writes it during preparation.
  EXPECT_EQ(h.Output(L"Y").GetScalar(), 512.0);
  // A shrinks to 8 elements while running, yet Y must stay at 512, since Compute writes nothing.
  h.Run(2, [&](int) { h.Feed(L"A").SetVector(8, 0.0); });
  EXPECT_EQ(h.Output(L"Y").GetScalar(), 512.0);
}

TEST_F(ReductionAtoms, BadInputsFailPreparation) {
  // In order: unequal lengths, unequal kinds, a vector as a factor, NORM outside 0 to 1, weights
  // that do not match the positions, and no vector at all to give EXSTAT its count.
  const SCase cases[] = {
      {L"DOT", {{L"A", Vec({1, 2})}, {L"B", Vec({1})}}, {}},
      {L"DOT", {{L"A", Sc(1)}, {L"B", Vec({1})}}, {}},
      {L"MIX", {{L"A", Vec({1, 2})}, {L"KA", Vec({1, 2})}, {L"B", Vec({1, 2})}, {L"KB", Sc(1)}}, {}},
      {L"EXSTAT", {{L"X", Vec({1, 2, 3})}, {L"NORM", Sc(2)}}, {}},
      {L"EXSTAT", {{L"X", Vec({1, 2, 3})}, {L"PX", Vec({1, 2})}}, {}},
      {L"EXSTAT", {{L"X", Sc(1)}}, {}},
  };
  for (const SCase& c : cases) {
    CAtomHarness h(c.m_pszKeyword);
    for (const auto& [name, value] : c.m_inputs) FeedValue(h, name.c_str(), value);
    EXPECT_FALSE(h.Prepare()) << testing::PrintToString(c.m_pszKeyword);
  }
  CAtomHarness rms(L"RMS");
  // A text cannot stand for the numeric A.
  rms.SetConstant(L"A", std::wstring(L"loud"));
  EXPECT_FALSE(rms.Prepare());
}

}  // namespace
