/*
 * Runs ORDERANGLE against a synthetic run-up whose revolutions and rotation are known in closed
 * form, and compares the two waves it writes with them. One fixture builds the recording, both
 * output waves and the harness with a valid set of inputs. A test overrides single inputs before
 * it calls Prepare, then runs cycles and reads the waves directly.
 */
#include <cmath>
#include <string>
#include <vector>

#include "atoms/analysis/analysis_atoms_test_support.h"
#include "atoms/analysis/order_test_support.h"

namespace {

// Both output waves start at -1, so a sample the atom leaves alone can be told from a written 0.
// The harness is handed raw pointers, so the waves are declared before it and outlive it.
struct SOrderAngleRun {
  SMachineRecording m_recording{16000, 3.0};
  std::unique_ptr<CShellWave> m_angle = MakeWave(1, kOrderRate, std::vector<float>(16000, -1.0f));
  std::unique_ptr<CShellWave> m_speed = MakeWave(1, kOrderRate, std::vector<float>(16000, -1.0f));
  CAtomHarness m_h{L"ORDERANGLE"};
  SOrderAngleRun() {
    m_h.SetConstant(L"WAVORD", std::wstring(L"tacho"));
    m_h.SetConstant(L"TICKORD", kPulsesPerRevolution);
    m_h.SetConstant(L"ANGLE", std::wstring(L"angle"));
    m_h.SetConstant(L"DELTA", 0.01);
    m_h.SetConstant(L"TE", 20.0);
    m_h.SetConstant(L"TG", 10.0);
    m_h.SetConstant(L"ROTATION", std::wstring(L"speed"));
    m_h.SetConstant(L"WINDOW", 2000.0);
    m_h.AddItem(L"tacho", CShellWave::kTypeCode, m_recording.m_tacho.get());
    m_h.AddItem(L"angle", CShellWave::kTypeCode, m_angle.get());
    m_h.AddItem(L"speed", CShellWave::kTypeCode, m_speed.get());
  }
};

TEST_F(AnalysisAtoms, OrderAngleFollowsARunUp) {
  SOrderAngleRun a;
  ASSERT_TRUE(a.m_h.Prepare());
  ASSERT_TRUE(a.m_h.RunSteady(3));
  const std::vector<float>& angle = SamplesOf(*a.m_angle);
  const std::vector<float>& speed = SamplesOf(*a.m_speed);
  // The tacho starts high: its first pulse ends half way through the first
  // one, at 0.25 / 10 revolutions; the angle counts from there.
  for (int i = 400; i < 15600; i += 100) {
    const double t = i / kOrderRate;
    // The offset of 0.025 is 0.25 / 10, the revolutions passed before counting starts.
    ASSERT_NEAR(angle[static_cast<size_t>(i)], Revolutions(t) - 0.025, 0.02) << i;
    ASSERT_NEAR(speed[static_cast<size_t>(i)], Rotation(t), 0.2) << i;
  }
}

TEST_F(AnalysisAtoms, OrderAngleWritesNoSpeedWithoutItsItemAndZerosWithoutPulses) {
  SOrderAngleRun a;
  a.m_h.SetConstant(L"ROTATION", std::wstring(L"none"));
  a.m_h.SetConstant(L"WINDOW", 0.0);  // finds no pulse
  ASSERT_TRUE(a.m_h.Prepare());
  EXPECT_EQ(a.m_h.Run(1), 1);
  EXPECT_EQ(SamplesOf(*a.m_angle), std::vector<float>(16000, 0.0f));
  // ROTATION names no item here, so the wave of the fixture must keep its -1 throughout, while the
  // angle wave is overwritten with 0.
  EXPECT_EQ(SamplesOf(*a.m_speed), std::vector<float>(16000, -1.0f));
}

TEST_F(AnalysisAtoms, OrderAngleRefusesWhatItCannotUse) {
  auto stereo = MakeWave(2, kOrderRate, std::vector<float>(20, 0.0f));
  const struct {
    const wchar_t* m_pszInput;
    const wchar_t* m_pszName;
    const wchar_t* m_pszError;
  } cases[] = {
      {L"WAVORD", L"none", L"atom ORDERANGLE, WAVORD names no readable WAVE item of one channel"},
      {L"ANGLE", L"stereo", L"atom ORDERANGLE, ANGLE names no WAVE item of one channel"},
      {L"ROTATION", L"stereo", L"atom ORDERANGLE, ROTATION names no WAVE item of one channel"},
  };
  // Each case gets a fresh run with one input spoilt, so the expected message can come from that
  // input alone.
  for (const auto& c : cases) {
    SOrderAngleRun a;
    a.m_h.AddItem(L"stereo", CShellWave::kTypeCode, stereo.get());
    a.m_h.SetConstant(c.m_pszInput, std::wstring(c.m_pszName));
    EXPECT_FALSE(a.m_h.Prepare());
    EXPECT_EQ(a.m_h.Error(), c.m_pszError);
  }
  SOrderAngleRun a;
  a.m_h.SetConstant(L"TICKORD", std::wstring(L"x"));
  EXPECT_FALSE(a.m_h.Prepare());
  EXPECT_EQ(a.m_h.Error(), L"atom ORDERANGLE, TICKORD is no number");
}

}  // namespace
