/*
 * Drives the VOLDKALMANFILTER atom over a synthetic tone and checks the envelope waves it writes.
 * SVoldKalmanRun supplies the waves and a working set of constants; a test overrides single inputs
 * before Prepare and then runs steps of 300 frames. The output waves start at -1, which tells
 * untouched frames from written ones, zeros included.
 */
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "atoms/analysis/analysis_atoms_test_support.h"
#include "spu/wave_test_support.h"

namespace {

// Two seconds at 1 kHz of a shaft at 10 revolutions per second with order 2
// at amplitude 0.5 and phase 0.3; output waves of one channel per order.
struct SVoldKalmanRun {
  // The harness gets raw pointers to these waves, so they are declared before it and destroyed
  // after it.
  std::unique_ptr<CShellWave> m_signal, m_speed, m_amplitude, m_phase;
  CAtomHarness m_h{L"VOLDKALMANFILTER"};
  explicit SVoldKalmanRun(int nOrders = 1) {
    std::vector<float> signal(2000), speed(2000, 10.0f);
    // Order 2 at 10 revolutions per second is 20 Hz. With i + 1 the phase reads 0.3 only if the
    // shaft angle advances before a frame is used: one frame is 2 pi * 20 / 1000 = 0.126 rad, more
    // than the 0.02 tolerated below. A cosine of peak 1 is a sum of two conjugate halves, hence
    // the envelope of 0.5.
    for (size_t i = 0; i < signal.size(); ++i)
      signal[i] = static_cast<float>(std::cos(2 * std::numbers::pi * 20.0 * static_cast<double>(i + 1) / 1000.0 + 0.3));
    m_signal = MakeWave(1, 1000.0, std::move(signal));
    m_speed = MakeWave(1, 1000.0, std::move(speed));
    m_amplitude = MakeWave(nOrders, 1000.0, std::vector<float>(2000 * static_cast<size_t>(nOrders), -1.0f));
    m_phase = MakeWave(nOrders, 1000.0, std::vector<float>(2000 * static_cast<size_t>(nOrders), -1.0f));
    for (const auto& [pszName, pWave] : {std::pair{L"sig", m_signal.get()}, std::pair{L"rot", m_speed.get()},
                                        std::pair{L"amp", m_amplitude.get()}, std::pair{L"pha", m_phase.get()}})
      m_h.AddItem(pszName, CShellWave::kTypeCode, pWave);
    m_h.SetConstant(L"SIG", std::wstring(L"sig"));
    m_h.SetConstant(L"ROT", std::wstring(L"rot"));
    m_h.SetConstant(L"OAMPL", std::wstring(L"amp"));
    m_h.SetConstant(L"OPHAS", std::wstring(L"pha"));
    m_h.SetConstant(L"SR", 1000.0);
    m_h.SetConstant(L"DMAX", 2.0);
    m_h.SetConstant(L"ORDER", 2.0);
    m_h.SetConstant(L"Q0", 1e-4);
    m_h.SetConstant(L"Q1", 0.0);
    m_h.SetConstant(L"R0", 1.0);
    m_h.SetConstant(L"NMAX", 300.0);
  }
};

TEST_F(AnalysisAtoms, VoldKalmanWritesTheEnvelopeBlockByBlock) {
  SVoldKalmanRun a;
  ASSERT_TRUE(a.m_h.Prepare());
  // Seven blocks of 300 frames: the last reads 200 and writes 200; an eighth
  // reads and writes nothing.
  ASSERT_TRUE(a.m_h.RunSteady(8));
  const std::vector<float>& amplitude = SamplesOf(*a.m_amplitude);
  const std::vector<float>& phase = SamplesOf(*a.m_phase);
  EXPECT_NEAR(amplitude[1999], 0.5, 0.01);
  EXPECT_NEAR(phase[1999], 0.3, 0.02);
  EXPECT_NE(amplitude[0], -1.0f);
}

TEST_F(AnalysisAtoms, VoldKalmanRestartsReadingButKeepsItsState) {
  // PHIS at the fifth step reads frames 0 .. 299 again, with the shaft
  // angle from 0, into output frames 1200 .. 1499: the filter, already
  // settled, goes on with the tone's envelope where a fresh one starts at 0.
  SVoldKalmanRun a;
  // Ten times the fixture's process noise lets the filter follow faster, so that it has settled
  // within the 1200 frames before the restart.
  a.m_h.SetConstant(L"Q0", 1e-3);
  ASSERT_TRUE(a.m_h.Prepare());
  // The callback counts steps from 0, so n == 4 is the fifth; PHIS is fed 0 at the others, since a
  // 1 would rewind the reading at each of them.
  ASSERT_EQ(a.m_h.Run(5, [&](int n) { a.m_h.Feed(L"PHIS").SetScalar(n == 4 ? 1.0 : 0.0); }), 5);
  const std::vector<float>& amplitude = SamplesOf(*a.m_amplitude);
  const std::vector<float>& phase = SamplesOf(*a.m_phase);
  EXPECT_LT(amplitude[0], 0.1f);
  EXPECT_NEAR(amplitude[1200], 0.5, 0.05);
  EXPECT_NEAR(phase[1200], 0.3, 0.1);
}

TEST_F(AnalysisAtoms, VoldKalmanWithoutOutputOrNoiseWritesNothingOrZeros) {
  SVoldKalmanRun quiet;
  quiet.m_h.SetConstant(L"N0OUT", 1.0);
  ASSERT_TRUE(quiet.m_h.Prepare());
  EXPECT_EQ(quiet.m_h.Run(3), 3);
  EXPECT_EQ(SamplesOf(*quiet.m_amplitude), std::vector<float>(2000, -1.0f));

  SVoldKalmanRun still;
  still.m_h.SetConstant(L"Q0", 0.0);
  ASSERT_TRUE(still.m_h.Prepare());
  // Q1 is 0 as well, so the state stays at 0; seven steps span 2100 frames, enough to overwrite
  // all 2000.
  EXPECT_EQ(still.m_h.Run(7), 7);
  EXPECT_EQ(SamplesOf(*still.m_amplitude), std::vector<float>(2000, 0.0f));
}

TEST_F(AnalysisAtoms, VoldKalmanRefusesWhatItCannotUse) {
  const struct {
    const wchar_t* m_pszInput;
    double m_value;
    const wchar_t* m_pszError;
  } cases[] = {
      {L"NMAX", 0.0, L"atom VOLDKALMANFILTER, NMAX out of range 1 to 16777216"},
      {L"NMAX", 1e9, L"atom VOLDKALMANFILTER, NMAX out of range 1 to 16777216"},
      {L"SR", 0.0, L"atom VOLDKALMANFILTER, SR is no number above 0"},
      {L"SR", -1.0, L"atom VOLDKALMANFILTER, SR is no number above 0"},
      {L"DMAX", 0.5, L"atom VOLDKALMANFILTER, DMAX out of range 1 to inf"},
      {L"R0", -1.0, L"atom VOLDKALMANFILTER, R0 out of range 0 to inf"},
      {L"DMAX", 1e6, L"atom VOLDKALMANFILTER, DMAX and ORDER give more than 4096 states"},
  };
  // A fresh fixture per case keeps one bad value from masking another. DMAX 1e6 with one order
  // asks for 2 * 1 * 1e6 states, far over 4096.
  for (const auto& c : cases) {
    SVoldKalmanRun a;
    a.m_h.SetConstant(c.m_pszInput, c.m_value);
    EXPECT_FALSE(a.m_h.Prepare());
    EXPECT_EQ(a.m_h.Error(), c.m_pszError);
  }
  // Three orders ask for three channels.
  SVoldKalmanRun three;
  // OAMPL is opened before OPHAS, so the message names it although both waves have one channel.
  three.m_h.Feed(L"ORDER").SetVector(3, 1.0);
  EXPECT_FALSE(three.m_h.Prepare());
  EXPECT_EQ(three.m_h.Error(), L"atom VOLDKALMANFILTER, OAMPL names no WAVE item of one channel per order");
  SVoldKalmanRun fits(3);
  fits.m_h.Feed(L"ORDER").SetVector(3, 1.0);
  EXPECT_TRUE(fits.m_h.Prepare());
}

}  // namespace
