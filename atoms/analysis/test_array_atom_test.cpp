/*
 * Runs the TESTARRAY atom on a wave of zeros and compares what it writes with
 * SPointSource::Sample. STestArray turns a source into the atom's constants and keeps the wave at
 * hand for inspection. A test builds one, calls Prepare and then runs cycles. Unusable inputs are
 * refused by Prepare, while a failed transfer or a source on a microphone ends the run with 0
 * cycles completed.
 */
#include <cmath>
#include <string>
#include <vector>

#include "atoms/analysis/array_atoms_test_support.h"
#include "spu/atom_test_harness.h"
#include "spu/wave_test_support.h"

namespace test_array_atom_test {

constexpr double kRate = 8000.0;

struct STestArray {
  // Declared before m_pWave, whose initializer adds the wave to this harness; the harness owns the
  // wave, so the pointer is valid only while m_h lives.
  CAtomHarness m_h{L"TESTARRAY"};
  CShellWave* m_pWave;
  // goodTransfers goes to the wave: with 0 its first transfer fails, while the default -1 serves
  // the runs whose transfers must succeed.
  STestArray(const SPointSource& source, int channels, int length, int goodTransfers = -1)
      : m_pWave(m_h.AddOwnedItem(L"w", CShellWave::kTypeCode,
                                 MakeWave(channels, kRate, std::vector<float>(static_cast<size_t>(channels * length)),
                                          goodTransfers))) {
    m_h.SetConstant(L"SIGNAL", std::wstring(L"w"));
    m_h.SetConstant(L"NX", source.m_nx);
    m_h.SetConstant(L"NY", source.m_ny);
    m_h.SetConstant(L"DX", source.m_dx);
    m_h.SetConstant(L"DY", source.m_dy);
    m_h.SetConstant(L"FREQ", source.m_frequency);
    m_h.SetConstant(L"X0", source.m_x0);
    m_h.SetConstant(L"Y0", source.m_y0);
    m_h.SetConstant(L"Z0", source.m_z0);
    m_h.SetConstant(L"C", source.m_c);
    m_h.SetConstant(L"TYP", 0.0);
  }
};

TEST_F(AnalysisAtoms, TestArrayRecordsAPointSourceOverTheWholeItem) {
  // 3 x 2 microphones, a source off the centre; more frames than one block.
  SPointSource source;
  source.m_nx = 3;
  source.m_x0 = 0.07;
  source.m_y0 = -0.02;
  constexpr int length = 5000;
  STestArray a(source, 6, length);
  ASSERT_TRUE(a.m_h.Prepare());
  ASSERT_TRUE(a.m_h.RunSteady(3));
  const std::vector<float>& frames = SamplesOf(*a.m_pWave);
  for (int n = 0; n < length; n += 7)
    for (int m = 0; m < 6; ++m)
      ASSERT_EQ(frames[static_cast<size_t>(n * 6 + m)], static_cast<float>(source.Sample(m, n, kRate))) << n << " " << m;

  // A source on the axis: channels placed symmetrically about the centre
  // record the same.
  SPointSource centred;
  STestArray symmetric(centred, 4, 100);
  ASSERT_TRUE(symmetric.m_h.Prepare());
  ASSERT_EQ(symmetric.m_h.Run(1), 1);
  const std::vector<float>& same = SamplesOf(*symmetric.m_pWave);
  for (int n = 0; n < 100; ++n) {
    // In the 2 x 2 array channels 0 and 3 are opposite corners, as are 1 and 2, so both members of
    // a pair are equally far from the source.
    EXPECT_EQ(same[static_cast<size_t>(4 * n)], same[static_cast<size_t>(4 * n + 3)]);
    EXPECT_EQ(same[static_cast<size_t>(4 * n + 1)], same[static_cast<size_t>(4 * n + 2)]);
  }
}

TEST_F(AnalysisAtoms, TestArrayReportsMissingInputsAndFailedWrites) {
  SPointSource source;
  STestArray missing(source, 4, 100);
  missing.m_h.SetConstant(L"FREQ", std::wstring(L"loud"));  // no number
  EXPECT_FALSE(missing.m_h.Prepare());
  EXPECT_EQ(missing.m_h.Error(), L"atom TESTARRAY, FREQ is no number");

  STestArray failing(source, 4, 100, 0);
  ASSERT_TRUE(failing.m_h.Prepare());
  EXPECT_EQ(failing.m_h.Run(1), 0);
  EXPECT_EQ(failing.m_h.Error(), L"atom TESTARRAY, signal read failed");

  // A source on a microphone: no infinite level is written.
  SPointSource on = source;
  // Half a spacing off the centre in x and y is a corner of the 2 x 2 array, and Z0 = 0 lies in
  // its plane, so the distance to that microphone is 0.
  on.m_x0 = 0.5 * on.m_dx;
  on.m_y0 = -0.5 * on.m_dy;
  on.m_z0 = 0.0;
  STestArray onMicrophone(on, 4, 100);
  ASSERT_TRUE(onMicrophone.m_h.Prepare());
  EXPECT_EQ(onMicrophone.m_h.Run(1), 0);
  EXPECT_EQ(onMicrophone.m_h.Error(), L"atom TESTARRAY, the source sits on the microphone of channel 2");
  for (const float v : SamplesOf(*onMicrophone.m_pWave)) ASSERT_TRUE(std::isfinite(v));

  // Three channels cannot hold 2 x 2 = 4 microphones, so Prepare already refuses.
  STestArray mismatch(source, 3, 100);
  EXPECT_FALSE(mismatch.m_h.Prepare());
  EXPECT_EQ(mismatch.m_h.Error(), L"atom TESTARRAY, NX x NY differs from the channel count of SIGNAL");
}

}  // namespace
