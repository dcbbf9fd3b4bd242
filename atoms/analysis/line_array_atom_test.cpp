#include <cmath>
#include <string>
#include <vector>

#include "atoms/analysis/analysis_atoms_test_support.h"
#include "spu/atom_test_harness.h"
#include "spu/wave_test_support.h"

namespace line_array_atom_test {

// C = rate: distances are in samples. Three microphones at 3, 4 and 5
// samples from the origin on channels 1 .. 3 of SIGIN (channel 0 is
// something else), each recording the origin's signal delayed by its
// distance and scaled by it; SIGOUT's two points: the origin and a point
// 2.5 samples off the first microphone.
constexpr double kRate = 1000.0;
constexpr int kLength = 5000;

double Source(int n) { return n >= 0 ? std::sin(0.03 * n) + 0.5 * std::cos(0.011 * n) : 0.0; }

struct SLineArray {
  CAtomHarness m_h{L"LINEARRAY"};
  CShellWave* m_pOut;
  explicit SLineArray(int goodWrites = -1) {
    const double distances[] = {3.0, 4.0, 5.0};
    std::vector<float> in(static_cast<size_t>(4 * kLength));
    for (int n = 0; n < kLength; ++n) {
      in[static_cast<size_t>(4 * n)] = 9.0f;
      for (int a = 0; a < 3; ++a)
        in[static_cast<size_t>(4 * n + 1 + a)] =
            static_cast<float>(distances[a] * Source(n - static_cast<int>(distances[a])));
    }
    m_h.AddOwnedItem(L"in", CShellWave::kTypeCode, MakeWave(4, kRate, std::move(in)));
    m_pOut = m_h.AddOwnedItem(L"out", CShellWave::kTypeCode,
                              MakeWave(2, kRate, std::vector<float>(2 * kLength, 7.0f), goodWrites));
    m_h.SetConstant(L"SIGIN", std::wstring(L"in"));
    m_h.SetConstant(L"SIGOUT", std::wstring(L"out"));
    m_h.SetConstant(L"NOFF", 1.0);
    m_h.SetConstant(L"NA", 3.0);
    FeedVector(m_h, L"XA", {3.0, 0.0, 0.0});
    FeedVector(m_h, L"YA", {0.0, 4.0, 0.0});
    FeedVector(m_h, L"ZA", {0.0, 0.0, 5.0});
    m_h.SetConstant(L"NO", 2.0);
    FeedVector(m_h, L"XO", {0.0, 3.0});
    FeedVector(m_h, L"YO", {0.0, 0.0});
    FeedVector(m_h, L"ZO", {0.0, 2.5});
    m_h.SetConstant(L"C", kRate);
  }
};

TEST_F(AnalysisAtoms, LineArrayFocusingGivesTheAverageOfTheAdvancedChannels) {
  SLineArray l;
  ASSERT_TRUE(l.m_h.Prepare());
  ASSERT_TRUE(l.m_h.RunSteady(2));
  const std::vector<float>& out = SamplesOf(*l.m_pOut);
  // At the origin: the source itself while the farthest microphone's
  // sample and its neighbour exist (n + 5 + 1 < length).
  for (int n = 0; n + 6 < kLength; n += 3) ASSERT_NEAR(out[static_cast<size_t>(2 * n)], Source(n), 1e-5) << n;
  EXPECT_EQ(out[2 * (kLength - 1)], 0.0f);
  // The second point: microphone 1 lies 2.5 samples off, the others farther;
  // each term interpolated halfway where the delay has a half.
  const double r[] = {2.5, std::sqrt(9.0 + 16.0 + 6.25), std::sqrt(9.0 + 6.25)};
  const double scale[] = {3.0, 4.0, 5.0};
  for (int n = 100; n < 110; ++n) {
    double expected = 0.0;
    for (int a = 0; a < 3; ++a) {
      const double t = n + r[a];
      const int i = static_cast<int>(std::floor(t));
      auto channel = [&](int k) { return scale[a] * Source(k - static_cast<int>(scale[a])); };
      expected += (channel(i) + (t - i) * (channel(i + 1) - channel(i))) / r[a] / 3.0;
    }
    EXPECT_NEAR(out[static_cast<size_t>(2 * n + 1)], expected, 1e-5) << n;
  }
}

TEST_F(AnalysisAtoms, LineArrayReportsAPointOnAMicrophoneAndFailedWrites) {
  SLineArray onMicrophone;
  FeedVector(onMicrophone.m_h, L"ZO", {0.0, 0.0});  // the second point on microphone 1
  ASSERT_TRUE(onMicrophone.m_h.Prepare());
  EXPECT_EQ(onMicrophone.m_h.Run(1), 0);
  EXPECT_EQ(onMicrophone.m_h.Error(), L"atom LINEARRAY, linearray initialization failed");

  SLineArray failing(0);
  ASSERT_TRUE(failing.m_h.Prepare());
  EXPECT_EQ(failing.m_h.Run(1), 0);
  EXPECT_EQ(failing.m_h.Error(), L"atom LINEARRAY, signal write failed");
}

TEST_F(AnalysisAtoms, LineArrayRefusesInconsistentInputs) {
  struct SCase {
    const char* m_pszName;
    const wchar_t* m_pszInput;
    std::vector<double> m_value;
    const wchar_t* m_pszError;
  };
  const SCase cases[] = {
      {"too many channels", L"NOFF", {2.0}, L"atom LINEARRAY, NOFF + NA exceeds the channel count of SIGIN"},
      {"short XA", L"XA", {3.0, 0.0}, L"atom LINEARRAY, XA, YA and ZA must hold NA positions each"},
      {"long ZO", L"ZO", {0.0, 1.0, 2.0}, L"atom LINEARRAY, XO, YO and ZO must hold NO positions each"},
      {"NO", L"NO", {3.0}, L"atom LINEARRAY, NO differs from the channel count of SIGOUT"},
  };
  for (const SCase& c : cases) {
    SLineArray l;
    if (c.m_value.size() == 1) l.m_h.SetConstant(c.m_pszInput, c.m_value[0]);
    else FeedVector(l.m_h, c.m_pszInput, c.m_value);
    EXPECT_FALSE(l.m_h.Prepare()) << c.m_pszName;
    EXPECT_EQ(l.m_h.Error(), c.m_pszError) << c.m_pszName;
  }
}

}  // namespace
