#include "dsp/kit/morlet_bank.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

SMorletSettings Settings(int format) {
  SMorletSettings s;
  s.m_dRate = 8000;
  s.m_dSpacing = 100;
  s.m_nFirst = 2;
  s.m_nLast = 4;
  s.m_dF0 = 5;
  s.m_dCut = 3;
  s.m_nFormat = format;
  return s;
}

// The analysed sample is n / 2; taps beyond the frame are left out; an
// empty frame gives zero coefficients (format 1: power 0, phase 0).
TEST(MorletBankTest, CentreEdgesAndAnEmptyFrame) {
  CMorletBank bank;
  ASSERT_EQ(bank.Build(Settings(0)), CMorletBank::EFault::kNone);
  const double impulse[] = {0, 0, 1, 0, 0};
  bank.Analyse(impulse, 5, 0, 0, 1, 0);
  for (int k = 0; k < bank.Count(); ++k) {
    EXPECT_EQ(bank.Real()[k], bank.CosineKernel(k)[0]);
    EXPECT_EQ(bank.Imaginary()[k], 0.0);
  }
  const double late[] = {0, 0, 0, 0, 1};
  bank.Analyse(late, 5, 0, 0, 1, 0);
  EXPECT_EQ(bank.Real()[0], bank.CosineKernel(0)[2]);
  EXPECT_EQ(bank.Imaginary()[0], bank.SineKernel(0)[2]);
  const double early[] = {1, 0, 0, 0, 0};
  bank.Analyse(early, 5, 0, 0, 1, 0);
  EXPECT_EQ(bank.Imaginary()[0], -bank.SineKernel(0)[2]);

  ASSERT_EQ(bank.Build(Settings(1)), CMorletBank::EFault::kNone);
  bank.Analyse(nullptr, 0, 0, 0, 1, 0);
  for (int k = 0; k < bank.Count(); ++k) {
    EXPECT_EQ(bank.Real()[k], 0.0);
    EXPECT_EQ(bank.Imaginary()[k], 0.0);
  }
  EXPECT_EQ(bank.HalfLength(0), 600);  // 5 / 200 Hz x 3 spreads x 8000 Hz
}

}  // namespace
