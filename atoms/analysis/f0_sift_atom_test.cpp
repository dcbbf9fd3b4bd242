#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "atoms/analysis/track_atoms_test_support.h"

namespace f0_sift_atom_test {

using F0SiftAtom = TrackAtoms;

constexpr double kRate = 16000.0;

// A frame of n samples of a pulse train of f0 Hz (one pulse per period,
// starting at sample phase).
std::vector<double> Pulses(double f0, int n, double phase = 0.0) {
  std::vector<double> x(static_cast<size_t>(n), 0.0);
  for (double t = phase; t < n; t += kRate / f0) x[static_cast<size_t>(t)] = 1.0;
  return x;
}

std::unique_ptr<CAtomHarness> F0Sift(const std::vector<double>& frame, bool bTracker) {
  auto h = std::make_unique<CAtomHarness>(L"F0SIFT");
  FeedVector(*h, L"X", frame);
  h->SetConstant(L"SR", kRate);
  h->SetConstant(L"MODE", bTracker ? 1.0 : 0.0);
  return h;
}

TEST_F(F0SiftAtom, DecimatesToAtLeast2000Hz) {
  // 40 ms frames at 16 kHz: FMAX 400 decimates by 8 (80 samples, 40 lags),
  // FMAX 1000 by 4; FMAX at SR/2 runs undecimated.
  const struct {
    double m_fmax;
    int m_nLags;
  } cases[] = {{400, 40}, {1000, 80}, {8000, 320}};
  for (const auto& c : cases) {
    auto h = F0Sift(Pulses(150, 640), false);
    h->SetConstant(L"FMAX", c.m_fmax);
    ASSERT_TRUE(h->Prepare()) << c.m_fmax;
    EXPECT_EQ(h->Output(L"ACF").GetRows(), c.m_nLags) << c.m_fmax;
  }
}

TEST_F(F0SiftAtom, FindsThePeriodOfAPulseTrain) {
  // At 2000 Hz a period of 150 Hz spans 13.3 samples, and the parabola
  // leaves up to 2.5 Hz; decimated to 4000 Hz (FMAX 1000) 1 Hz.
  const struct {
    double m_fmax, m_tolerance;
  } cases[] = {{400, 2.5}, {1000, 1.0}};
  for (const auto& c : cases) {
    auto h = F0Sift(Pulses(150, 640), false);
    h->SetConstant(L"FMAX", c.m_fmax);
    ASSERT_TRUE(h->Prepare());
    for (int n = 0; n < 8; ++n) {
      ASSERT_EQ(h->Run(1, [&](int) { FeedVector(*h, L"X", Pulses(150, 640, n * 13.0)); }), 1);
      EXPECT_NEAR(h->Output(L"F0").GetScalar(), 150.0, c.m_tolerance) << c.m_fmax << " " << n;
    }
    const std::vector<double> acf = ValuesOf(h->Output(L"ACF"));
    EXPECT_EQ(*std::max_element(acf.begin(), acf.end()), acf[0]);
    EXPECT_TRUE(h->RunSteady(3));
  }

  // Silence is unvoiced; so is a pulse train above FMAX.
  for (const std::vector<double>& frame : {std::vector<double>(640, 0.0), Pulses(900, 640)}) {
    auto other = F0Sift(frame, false);
    ASSERT_TRUE(other->Prepare());
    ASSERT_EQ(other->Run(1), 1);
    EXPECT_EQ(other->Output(L"F0").GetScalar(), 0.0);
  }
}

TEST_F(F0SiftAtom, TrackerWritesOneRowPerFrameOnceStopped) {
  // Five voiced frames alike: the steps write three rows, Stop the last two.
  auto h = F0Sift(Pulses(150, 640), true);
  h->SetConstant(L"FMAX", 1000.0);
  auto table = NumberTable(*h, 1);
  ASSERT_TRUE(h->Prepare());
  ASSERT_TRUE(h->RunSteady(5, nullptr, 3 * kAllocationsPerRow));
  EXPECT_EQ(table->GetRowCount(), 3);
  EXPECT_TRUE(h->Stop());
  EXPECT_EQ(h->Atom().GetState(), AtomBase::kFinished);
  const std::vector<double> f0 = ColumnNumbers(*table, 0);
  ASSERT_EQ(f0.size(), 5u);
  for (double f : f0) EXPECT_NEAR(f, 150.0, 1.0);

  // A run of one frame gives one row.
  auto once = F0Sift(Pulses(150, 640), true);
  auto one = NumberTable(*once, 1);
  ASSERT_TRUE(once->Prepare());
  ASSERT_EQ(once->Run(1), 1);
  once->Stop();
  EXPECT_EQ(one->GetRowCount(), 1);
}

TEST_F(F0SiftAtom, RefusesRangesAndShortFrames) {
  const struct {
    double m_fmin, m_fmax;
    int m_nLength;
    const wchar_t* m_pszError;
  } cases[] = {
      {100, 100, 640, L"atom F0SIFT, FMAX is not above FMIN"},
      {50, 8001, 640, L"atom F0SIFT, FMAX is above SR/2"},
      {50, 400, 119, L"atom F0SIFT, X gives fewer than 15 samples after decimation"},
  };
  for (const auto& c : cases) {
    auto h = F0Sift(std::vector<double>(static_cast<size_t>(c.m_nLength), 0.0), true);
    h->SetConstant(L"FMIN", c.m_fmin);
    h->SetConstant(L"FMAX", c.m_fmax);
    EXPECT_FALSE(h->Prepare());
    EXPECT_EQ(h->Error(), c.m_pszError);
  }
  auto shorter = F0Sift(Pulses(150, 640), false);
  ASSERT_TRUE(shorter->Prepare());
  EXPECT_EQ(shorter->Run(1, [&](int) { FeedVector(*shorter, L"X", Pulses(150, 320)); }), 0);
  EXPECT_EQ(shorter->Error(), L"atom F0SIFT, X has changed its length");
}

}  // namespace
