#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "atoms/analysis/analysis_atoms_test_support.h"
#include "atoms/analysis/order_test_support.h"

namespace {

// The order-3 run-up with its exact angle.
struct SRunUpWaves {
  SMachineRecording m_recording{16000, 3.0};
  std::unique_ptr<CShellWave> m_angle;
  SRunUpWaves() {
    std::vector<float> angle(16000);
    for (size_t i = 0; i < angle.size(); ++i)
      angle[i] = static_cast<float>(Revolutions(static_cast<double>(i) / kOrderRate));
    m_angle = MakeWave(1, kOrderRate, std::move(angle));
  }
  void AddTo(CAtomHarness& h) {
    h.AddItem(L"angle", CShellWave::kTypeCode, m_angle.get());
    h.AddItem(L"sig", CShellWave::kTypeCode, m_recording.m_signal.get());
  }
};

struct SOrderFftRun : SRunUpWaves {
  CAtomHarness m_h{L"ORDERFFT"};
  explicit SOrderFftRun(double outtyp, double samples = 500.0) {
    m_h.SetConstant(L"WAVANG", std::wstring(L"angle"));
    m_h.SetConstant(L"WAVFILT", std::wstring(L"sig"));
    m_h.SetConstant(L"SAMPLES", samples);
    m_h.SetConstant(L"BO", 1.0);
    m_h.SetConstant(L"HO", 8.0);
    m_h.SetConstant(L"WINDOW", 0.0);
    m_h.SetConstant(L"OUTTYP", outtyp);
    AddTo(m_h);
  }
};

TEST_F(AnalysisAtoms, OrderFftFindsTheOrderInEveryBlock) {
  SOrderFftRun a(4.0);  // amplitudes
  ASSERT_TRUE(a.m_h.Prepare());
  ASSERT_TRUE(a.m_h.RunSteady(30, [&](int n) {
    if (n < 2) return;  // the outputs of cycle n - 1, blocks from 500 samples on
    const std::vector<double> wc = ValuesOf(a.m_h.Output(L"WC"));
    ASSERT_EQ(wc.size(), 9u);
    for (size_t k = 0; k < wc.size(); ++k) EXPECT_NEAR(wc[k], k == 3 ? 0.5 : 0.0, 0.01) << n << " " << k;
    EXPECT_EQ(ValuesOf(a.m_h.Output(L"WS")), std::vector<double>(9, 0.0));
  }));
}

TEST_F(AnalysisAtoms, OrderFftGivesLevelsOfASilentBlockAndTurnedPhases) {
  SOrderFftRun silent(7.0, 1e6);  // the second block lies beyond the waves
  ASSERT_TRUE(silent.m_h.Prepare());
  EXPECT_EQ(silent.m_h.Run(2), 2);
  EXPECT_EQ(ValuesOf(silent.m_h.Output(L"WC")), std::vector<double>(9, -600.0));
  EXPECT_EQ(ValuesOf(silent.m_h.Output(L"WS")), std::vector<double>(9, 0.0));

  // Type 6: the phase of the line turned by 2 pi k BO theta at the block's
  // centre. The tenth block, around sample 4500, starts half a revolution
  // before its centre theta: line 3 of the sine has the phase
  // 2 pi 3 (theta - 0.5) - pi/2, turned by 2 pi 3 theta.
  SOrderFftRun turned(6.0);
  ASSERT_TRUE(turned.m_h.Prepare());
  EXPECT_EQ(turned.m_h.Run(10), 10);
  const double theta = static_cast<float>(Revolutions(4500.0 / kOrderRate));
  const double want = 2 * std::numbers::pi * 3.0 * (2 * theta - 0.5) - std::numbers::pi / 2;
  EXPECT_NEAR(std::remainder(ValuesOf(turned.m_h.Output(L"WS"))[3] - want, 2 * std::numbers::pi), 0.0, 0.01);
  // The default gate (MAMI 0, MAMX 1) passes the amplitude 0.5; MAMX 0.5
  // gates it against 0.25.
  SOrderFftRun gated(6.0);
  gated.m_h.SetConstant(L"MAMX", 0.5);
  gated.m_h.SetConstant(L"MPV", 9.0);
  ASSERT_TRUE(gated.m_h.Prepare());
  EXPECT_EQ(gated.m_h.Run(10), 10);
  EXPECT_EQ(ValuesOf(gated.m_h.Output(L"WS"))[3], 9.0);
}

TEST_F(AnalysisAtoms, OrderFftRefusesBadGatesAndNoLines) {
  const struct {
    const wchar_t* m_pszInput;
    double m_value;
    const wchar_t* m_pszError;
  } cases[] = {
      {L"MAMX", 1.5, L"atom ORDERFFT, MAMX at most 1"},
      {L"MAMI", 2.0, L"atom ORDERFFT, MAMI is above MAMX"},
      {L"HO", 0.5, L"atom ORDERFFT, HO out of range 1 to 1000000"},
      {L"HO", 2e6, L"atom ORDERFFT, HO out of range 1 to 1000000"},
  };
  for (const auto& c : cases) {
    SOrderFftRun a(1.0);
    a.m_h.SetConstant(c.m_pszInput, c.m_value);
    EXPECT_FALSE(a.m_h.Prepare());
    EXPECT_EQ(a.m_h.Error(), c.m_pszError);
  }
}

struct SOrderPhasRun : SRunUpWaves {
  std::unique_ptr<CShellWave> m_out = MakeWave(1, kOrderRate, std::vector<float>(16000, 0.0f));
  CAtomHarness m_h{L"ORDERPHAS"};
  SOrderPhasRun(double power, double factor) {
    m_h.SetConstant(L"ANGLE", std::wstring(L"angle"));
    m_h.SetConstant(L"WAVSIG", std::wstring(L"sig"));
    m_h.SetConstant(L"BO", 1.0);
    m_h.SetConstant(L"HO", 32.0);
    m_h.SetConstant(L"WINDOW", 0.0);
    m_h.SetConstant(L"OVERLAP", 0.75);
    m_h.SetConstant(L"POWER", power);
    m_h.SetConstant(L"FACTOR", factor);
    m_h.SetConstant(L"SIGPHAS", std::wstring(L"out"));
    m_h.AddItem(L"out", CShellWave::kTypeCode, m_out.get());
    AddTo(m_h);
  }
};

TEST_F(AnalysisAtoms, OrderPhasTurnsEveryLineToItsPlace) {
  // Every line is turned by psi, so the order-3 tone comes back as 3 cycles
  // per block of 64 samples, its phase that of the sine (-sin), the four
  // overlapping blocks (hop 16) summed with the gain 0.25.
  const struct {
    double m_power, m_factor, m_amplitude;
  } cases[] = {{1.0, 1.0, 1.0}, {1.0, 2.0, 2.0}, {2.0, 1.0, 0.5}};
  for (const auto& c : cases) {
    SOrderPhasRun a(c.m_power, c.m_factor);
    ASSERT_TRUE(a.m_h.Prepare());
    ASSERT_TRUE(a.m_h.RunSteady(2));
    const std::vector<float>& out = SamplesOf(*a.m_out);
    for (int s = 1000; s < 14000; ++s)
      ASSERT_NEAR(out[static_cast<size_t>(s)], -c.m_amplitude * std::sin(2 * std::numbers::pi * 3.0 * s / 64.0), 0.01)
          << s << " " << c.m_power << " " << c.m_factor;
  }
}

}  // namespace
