#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "atoms/analysis/analysis_atoms_test_support.h"
#include "atoms/analysis/order_test_support.h"

namespace {

struct SOrderLevelsRun {
  SMachineRecording m_recording;
  CAtomHarness m_h{L"ORDERSP2"};
  explicit SOrderLevelsRun(int nSamples = 32000) : m_recording(nSamples) {
    m_h.SetConstant(L"WSIG", std::wstring(L"sig"));
    m_h.SetConstant(L"WROT", std::wstring(L"rot"));
    m_h.SetConstant(L"TO", kPulsesPerRevolution);
    m_h.SetConstant(L"NO", 10.0);
    m_h.AddItem(L"sig", CShellWave::kTypeCode, m_recording.m_signal.get());
    m_h.AddItem(L"rot", CShellWave::kTypeCode, m_recording.m_tacho.get());
  }
};

TEST_F(AnalysisAtoms, OrderLevelsTrackTheRotationAndFindTheOrder) {
  SOrderLevelsRun a;
  ASSERT_TRUE(a.m_h.Prepare());
  // 61 frames of 1024 samples at a hop of 512; two revolutions at 10 rev/s
  // ask for 1600 samples: 2048.
  const std::vector<double> frq = ValuesOf(a.m_h.Output(L"FRQ"));
  ASSERT_EQ(frq.size(), 61u);
  EXPECT_EQ(a.m_h.Output(L"N").GetScalar(), 61.0);
  EXPECT_EQ(a.m_h.Output(L"LFFT").GetScalar(), 2048.0);
  for (size_t k = 0; k < frq.size(); ++k) {
    const double want = Rotation((512.0 * static_cast<double>(k) + 512.0) / kOrderRate);
    EXPECT_NEAR(frq[k], want, 0.005 * want) << k;
  }
  // Every frame's order spectra: ASP peaks at order 2, which is tonal.
  ASSERT_TRUE(a.m_h.RunSteady(61, [&](int k) {
    if (k < 8 || k > 52) return;  // frames the tone fills whole
    for (const wchar_t* pszOutput : {L"ASP", L"MSP", L"XSP"}) {
      const std::vector<double> spectrum = ValuesOf(a.m_h.Output(pszOutput));
      if (k == 8) continue;  // nothing computed yet
      ASSERT_EQ(spectrum.size(), 10u);
      EXPECT_EQ(std::max_element(spectrum.begin() + 1, spectrum.end()) - spectrum.begin(), 2) << k << " " << pszOutput;
    }
  }));
  EXPECT_EQ(a.m_h.Run(2), 2);  // past the last frame the outputs stay
}

TEST_F(AnalysisAtoms, OrderLevelsLimitTheTransformLength) {
  // 8192 samples are over 0.35 s at 8000 Hz: halved down to 2048.
  SOrderLevelsRun longer;
  longer.m_h.SetConstant(L"LFFT", 8192.0);
  ASSERT_TRUE(longer.m_h.Prepare());
  EXPECT_EQ(longer.m_h.Output(L"LFFT").GetScalar(), 2048.0);

  SOrderLevelsRun shorter;
  shorter.m_h.SetConstant(L"LFFT", 1000.0);
  EXPECT_FALSE(shorter.m_h.Prepare());
  EXPECT_EQ(shorter.m_h.Error(), L"atom ORDERSP2, LFFT is below the minimum length");

  // A recording shorter than a frame: no frames, the length from L alone.
  SOrderLevelsRun brief(1000);
  ASSERT_TRUE(brief.m_h.Prepare());
  EXPECT_EQ(brief.m_h.Output(L"N").GetScalar(), 0.0);
  EXPECT_EQ(brief.m_h.Output(L"LFFT").GetScalar(), 1024.0);
  EXPECT_EQ(brief.m_h.Run(3), 3);

  SOrderLevelsRun stereo;
  auto wave = MakeWave(2, kOrderRate, std::vector<float>(64000, 0.0f));
  stereo.m_h.AddItem(L"sig", CShellWave::kTypeCode, wave.get());
  EXPECT_FALSE(stereo.m_h.Prepare());
  EXPECT_EQ(stereo.m_h.Error(), L"atom ORDERSP2, WSIG or WROT is not mono");

  // Sizes read from inputs are bounded as in every atom.
  for (const wchar_t* pszInput : {L"L", L"NO"}) {
    SOrderLevelsRun huge;
    huge.m_h.SetConstant(pszInput, 2147483648.0);
    EXPECT_FALSE(huge.m_h.Prepare());
    EXPECT_TRUE(huge.m_h.Error().ends_with(L"to 16777216")) << testing::PrintToString(huge.m_h.Error());
  }
}

}  // namespace
