#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "atoms/analysis/analysis_atoms_test_support.h"
#include "spu/wave_test_support.h"

namespace event_recorder_atom_test {

constexpr int kFrame = 256;  // 32 ms at 8000 Hz
constexpr double kRate = 8000.0;

// No weighting, 0 to 3000 Hz, background window 10 frames, minimum 5,
// hold 10, pre- and post-trigger 2 frames: a delay ring of 25 blocks.
const std::vector<double> kParameters = {0, 0, 3000, 95, 0.32, 0.16, 0.32, 0.064, 0.064, 10, 6};

// Frame k: noise of amplitude 0.01, and a 1000 Hz tone of amplitude 1 in
// the loud frames.
std::vector<double> Frame(int k, bool bLoud) {
  std::mt19937 random(static_cast<unsigned>(k));
  std::uniform_real_distribution<double> noise(-0.01, 0.01);
  std::vector<double> x(kFrame);
  for (int i = 0; i < kFrame; ++i)
    x[static_cast<size_t>(i)] =
        noise(random) + (bLoud ? std::sin(2 * std::numbers::pi * 1000.0 * (k * kFrame + i) / kRate) : 0.0);
  return x;
}

struct SAdRecord {
  std::unique_ptr<CShellTable> m_param = ParameterTable(kParameters);
  std::unique_ptr<CShellTable> m_log = std::make_unique<CShellTable>(nullptr, 1, 0, 0, 0);
  std::unique_ptr<CShellWave> m_wave = MakeWave(1, kRate, std::vector<float>(200 * kFrame, 0.0f));
  std::unique_ptr<CAtomHarness> m_h = std::make_unique<CAtomHarness>(L"ADRECORD");
  SAdRecord() {
    m_log->DefineField(false, nullptr, 0, kFieldString, L"SEG", 0, 0);
    FeedVector(*m_h, L"X1", std::vector<double>(kFrame, 0.0));
    m_h->SetConstant(L"WOUT", std::wstring(L"out"));
    m_h->SetConstant(L"TPAR", std::wstring(L"par"));
    m_h->SetConstant(L"TSEG", std::wstring(L"seg"));
    m_h->AddItem(L"out", CShellWave::kTypeCode, m_wave.get());
    m_h->AddItem(L"par", CShellTable::kTypeCode, m_param.get());
    m_h->AddItem(L"seg", CShellTable::kTypeCode, m_log.get());
  }
  // n cycles, the frames of [first, last) loud.
  testing::AssertionResult Run(int n, std::vector<std::pair<int, int>> bursts) {
    return m_h->RunSteady(n, [&, bursts](int k) {
      bool bLoud = false;
      for (const auto& [first, last] : bursts) bLoud = bLoud || (k >= first && k < last);
      FeedVector(*m_h, L"X1", Frame(k, bLoud));
    }, 4);
  }
  std::vector<std::wstring> Log() const {
    std::vector<std::wstring> rows;
    for (int32_t r = 0; r < m_log->GetRowCount(); ++r) rows.push_back(Cell(*m_log, r, 0));
    return rows;
  }
};

TEST_F(AnalysisAtoms, AdRecordWritesTheFramesAroundABurst) {
  // Loud 40 to 59: confirmed at 45, which marks from 38 (two frames
  // before); quiet from 60, so after the hold of 10 the post-trigger frames
  // 60 and 61 are marked. The 24 frames 38 to 61 leave the ring 24 cycles
  // late; 24 start-up cycles and frames 0 to 37 were skipped.
  SAdRecord a;
  ASSERT_TRUE(a.m_h->Prepare());
  ASSERT_TRUE(a.Run(100, {{40, 60}}));
  EXPECT_EQ(a.Log(), (std::vector<std::wstring>{L"0 6144 15872"}));
  const std::vector<float>& out = SamplesOf(*a.m_wave);
  for (int k = 38; k < 62; ++k) {
    const std::vector<double> frame = Frame(k, k >= 40 && k < 60);
    for (int i = 0; i < kFrame; i += 37)
      ASSERT_EQ(out[static_cast<size_t>((k - 38) * kFrame + i)], static_cast<float>(frame[static_cast<size_t>(i)])) << k;
  }
  EXPECT_EQ(out[24 * kFrame], 0.0f);
}

TEST_F(AnalysisAtoms, AdRecordBridgesShortGapsAndDropsShortBursts) {
  // A second burst 5 frames after the first: one piece 38 to 81.
  SAdRecord two;
  ASSERT_TRUE(two.m_h->Prepare());
  ASSERT_TRUE(two.Run(120, {{40, 60}, {65, 80}}));
  EXPECT_EQ(two.Log(), (std::vector<std::wstring>{L"0 11264 15872"}));

  // Three loud frames are fewer than the minimum of 5: nothing.
  SAdRecord brief;
  ASSERT_TRUE(brief.m_h->Prepare());
  ASSERT_TRUE(brief.Run(100, {{40, 43}}));
  EXPECT_TRUE(brief.Log().empty());
  EXPECT_EQ(SamplesOf(*brief.m_wave)[0], 0.0f);

  // A piece still open when the atom goes is logged: the run stops while
  // frames 38 to 50 are written.
  SAdRecord open;
  ASSERT_TRUE(open.m_h->Prepare());
  ASSERT_TRUE(open.Run(75, {{40, 100}}));
  EXPECT_TRUE(open.Log().empty());
  open.m_h.reset();
  EXPECT_EQ(open.Log(), (std::vector<std::wstring>{L"0 3328 15872"}));
}

TEST_F(AnalysisAtoms, AdRecordRefusesWhatItCannotUse) {
  SAdRecord extended;
  auto table = NumericTable(1);
  extended.m_h->AddItem(L"seg", CShellTable::kTypeCode, table.get());
  EXPECT_FALSE(extended.m_h->Prepare());
  EXPECT_EQ(extended.m_h->Error(), L"atom ADRECORD, TSEG names no empty TABLE item that is not extended");

  SAdRecord stereo;
  FeedVector(*stereo.m_h, L"X2", std::vector<double>(kFrame, 0.0));
  EXPECT_FALSE(stereo.m_h->Prepare());
  EXPECT_EQ(stereo.m_h->Error(), L"atom ADRECORD, WOUT has not as many channels as the frames");

  SAdRecord band;
  band.m_param = ParameterTable({0, 0, 4000});
  band.m_h->AddItem(L"par", CShellTable::kTypeCode, band.m_param.get());
  EXPECT_FALSE(band.m_h->Prepare());
  EXPECT_EQ(band.m_h->Error(), L"atom ADRECORD, TPAR entries 1 and 2 are no band 0 <= low < high below half the sampling rate");

  // No entries: every default (A-weighting, 0 to 8000 Hz would pass half of
  // 8000 Hz, so the band is refused); at 32000 Hz the defaults pass.
  SAdRecord defaults;
  defaults.m_param = ParameterTable({});
  defaults.m_wave = MakeWave(1, 32000.0, std::vector<float>(kFrame, 0.0f));
  defaults.m_h->AddItem(L"par", CShellTable::kTypeCode, defaults.m_param.get());
  defaults.m_h->AddItem(L"out", CShellWave::kTypeCode, defaults.m_wave.get());
  EXPECT_TRUE(defaults.m_h->Prepare());
}

}  // namespace
