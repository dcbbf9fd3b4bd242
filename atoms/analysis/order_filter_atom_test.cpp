/*
 * Runs ORDERFILT on a synthetic run-up whose only tone lies at order 3, so an edge below that
 * order must remove the tone and one well above it must leave it at full height. One fixture
 * builds the waves and inputs, and each test changes single inputs or items before it calls
 * Prepare. The cases cover both forms of the shaft input, the unfiltered copy, a single-sample
 * recording and unequal lengths.
 */
#include <cmath>
#include <string>
#include <vector>

#include "atoms/analysis/analysis_atoms_test_support.h"
#include "atoms/analysis/order_test_support.h"

namespace {

// ORDERFILT over the order-3 run-up, with the exact angle or speed.
struct SOrderFilterRun {
  SMachineRecording m_recording{16000, 3.0};
  // The output starts at -1, so a run that writes nothing cannot pass for a silenced signal.
  std::unique_ptr<CShellWave> m_angle, m_out = MakeWave(1, kOrderRate, std::vector<float>(16000, -1.0f));
  // Declared last and so destroyed first, before the member waves whose raw pointers it is given.
  CAtomHarness m_h{L"ORDERFILT"};
  explicit SOrderFilterRun(double ho, bool bSpeed = false) {
    std::vector<float> angle(16000);
    for (size_t i = 0; i < angle.size(); ++i) {
      const double t = static_cast<double>(i) / kOrderRate;
      angle[i] = static_cast<float>(bSpeed ? Rotation(t) : Revolutions(t));
    }
    m_angle = MakeWave(1, kOrderRate, std::move(angle));
    m_h.SetConstant(L"ANGLE", std::wstring(L"angle"));
    m_h.SetConstant(L"WAVSIG", std::wstring(L"sig"));
    m_h.SetConstant(L"BO", 1.0);
    m_h.SetConstant(L"HO", ho);
    m_h.SetConstant(L"DELTA", 0.001);
    m_h.SetConstant(L"WIDTH", 0.005);
    m_h.SetConstant(L"FJIT", 0.1);
    m_h.SetConstant(L"SIGFILT", std::wstring(L"out"));
    m_h.SetConstant(L"TYP", bSpeed ? 1.0 : 0.0);
    m_h.AddItem(L"angle", CShellWave::kTypeCode, m_angle.get());
    m_h.AddItem(L"sig", CShellWave::kTypeCode, m_recording.m_signal.get());
    m_h.AddItem(L"out", CShellWave::kTypeCode, m_out.get());
  }
  // Largest magnitude over samples 4000 to 13999, away from both ends of the recording.
  double Peak() const {
    double peak = 0.0;
    for (size_t i = 4000; i < 14000; ++i) peak = std::max(peak, std::abs(static_cast<double>(SamplesOf(*m_out)[i])));
    return peak;
  }
};

TEST_F(AnalysisAtoms, OrderFilterPassesOrdersBelowItsEdge) {
  for (const bool bSpeed : {false, true}) {
    SOrderFilterRun stop(2.0, bSpeed), pass(6.4, bSpeed);  // HO rounds to 6
    ASSERT_TRUE(stop.m_h.Prepare());
    ASSERT_TRUE(pass.m_h.Prepare());
    ASSERT_TRUE(stop.m_h.RunSteady(2));
    ASSERT_TRUE(pass.m_h.RunSteady(2));
    EXPECT_LT(stop.Peak(), 0.01);
    EXPECT_NEAR(pass.Peak(), 1.0, 0.01);
  }
}

TEST_F(AnalysisAtoms, OrderFilterCopiesWithoutRippleAndSilencesAStoppedShaft) {
  SOrderFilterRun copy(2.0);
  copy.m_h.SetConstant(L"DELTA", 0.0);
  ASSERT_TRUE(copy.m_h.Prepare());
  EXPECT_EQ(copy.m_h.Run(1), 1);
  // Exact equality holds because a float survives the way through double and back unchanged.
  EXPECT_EQ(SamplesOf(*copy.m_out), SamplesOf(*copy.m_recording.m_signal));

  // A single angle sample has no derivative: speed 0, output 0.
  SOrderFilterRun one(2.0);
  auto angle = MakeWave(1, kOrderRate, {0.5f});
  auto signal = MakeWave(1, kOrderRate, {0.75f});
  // These take over the names of the constructor's waves; both have one sample, so the length
  // check still passes.
  one.m_h.AddItem(L"angle", CShellWave::kTypeCode, angle.get());
  one.m_h.AddItem(L"sig", CShellWave::kTypeCode, signal.get());
  ASSERT_TRUE(one.m_h.Prepare());
  EXPECT_EQ(one.m_h.Run(1), 1);
  EXPECT_EQ(SamplesOf(*one.m_out)[0], 0.0f);

  SOrderFilterRun unequal(2.0);
  // One angle sample now faces 16000 signal samples.
  unequal.m_h.AddItem(L"angle", CShellWave::kTypeCode, angle.get());
  EXPECT_FALSE(unequal.m_h.Prepare());
  EXPECT_EQ(unequal.m_h.Error(), L"atom ORDERFILT, WAVSIG differs in length from ANGLE");
}

}  // namespace
