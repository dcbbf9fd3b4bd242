#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "atoms/analysis/analysis_atoms_test_support.h"
#include "spu/wave_test_support.h"

namespace event_sync_atom_test {

constexpr double kRate = 1000.0;

// One rotating process with an irregular speed: ticks (the fine time list)
// and events every ten ticks. A recording sees it through its own clock
// (time x scale + shift); its signal is a slow function of process time.
class CProcess {
 public:
  CProcess() {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(0.0, 0.4);
    m_ticks.push_back(1.0);
    for (int k = 1; k < 1400; ++k) m_ticks.push_back(m_ticks.back() + 0.01 * (1.0 + 0.3 * std::sin(k * 0.05) + jitter(random)));
  }
  struct SRecording {
    std::vector<double> events, times;
    std::vector<float> signal;
  };
  SRecording Record(int tickStart, int firstEvent, double scale, double shift) const {
    SRecording r;
    for (int k = 0; k < 1200; ++k) r.times.push_back(m_ticks[static_cast<size_t>(tickStart + k)] * scale + shift);
    for (int g = firstEvent; g < firstEvent + 100; ++g) {
      const auto k = static_cast<size_t>(20 + 10 * g);
      r.events.push_back((m_ticks[k] + 0.3 * (m_ticks[k + 1] - m_ticks[k])) * scale + shift);
    }
    for (int n = 0; n < 17000; ++n) r.signal.push_back(static_cast<float>(Signal((n / kRate - shift) / scale)));
    return r;
  }
  static double Signal(double t) { return std::sin(2.0 * std::numbers::pi * 0.7 * t) + 0.3 * std::sin(2.0 * std::numbers::pi * 2.3 * t); }

 private:
  std::vector<double> m_ticks;
};

class EventSync : public AnalysisAtoms {
 protected:
  EventSync()
      : m_one(m_process.Record(0, 0, 1.0, 0.0)),
        m_two(m_process.Record(100, 8, 1.0002, 0.01)),
        m_in1(MakeWave(1, kRate, m_one.signal)),
        m_in2(MakeWave(1, kRate, m_two.signal)) {}

  void Connect(CAtomHarness& h, CShellWave& in2, CShellWave& out, double block) {
    FeedVector(h, L"OT1", m_one.events);
    FeedVector(h, L"DZ1", m_one.times);
    FeedVector(h, L"OT2", m_two.events);
    FeedVector(h, L"DZ2", m_two.times);
    h.SetConstant(L"MDZ1", 10.0);
    h.SetConstant(L"MDZ2", 10.0);
    h.AddItem(L"one", CShellWave::kTypeCode, m_in1.get());
    h.AddItem(L"two", CShellWave::kTypeCode, &in2);
    h.AddItem(L"out", CShellWave::kTypeCode, &out);
    h.SetConstant(L"WI1", std::wstring(L"one"));
    h.SetConstant(L"WI2", std::wstring(L"two"));
    h.SetConstant(L"WO2", std::wstring(L"out"));
    h.SetConstant(L"BL2", block);
  }

  CProcess m_process;
  CProcess::SRecording m_one, m_two;
  std::unique_ptr<CShellWave> m_in1, m_in2;
};

TEST_F(EventSync, RecordingTwoLandsOnTheTimeBaseOfOne) {
  std::vector<std::vector<float>> results;
  for (double block : {0.0, 511.0, 512.0, 2000.0}) {
    auto out = MakeWave(1, kRate, std::vector<float>(17000, 9.0f));
    CAtomHarness h(L"VATDS");
    Connect(h, *m_in2, *out, block);
    ASSERT_TRUE(h.Prepare()) << block;
    // The job is done: the circuit ends at its first cycle.
    EXPECT_EQ(h.Run(5), 1);
    EXPECT_TRUE(h.IsDone());
    // Recording 2 starts at event 8, which lies too near the start of its
    // time list to be kept: its kept events begin at event 9.
    EXPECT_EQ(h.Output(L"IOT1").GetScalar() - h.Output(L"IOT2").GetScalar(), 9.0);
    const auto first = static_cast<size_t>(h.Output(L"I1").GetScalar());
    const auto count = static_cast<size_t>(h.Output(L"N1").GetScalar());
    ASSERT_GT(count, 5000u);
    const std::vector<float>& y = SamplesOf(*out);
    // Sample j of WO2 belongs to sample I1 + j of recording 1.
    double worst = 0.0;
    for (size_t j = 0; j < count; ++j) worst = std::max(worst, std::fabs(static_cast<double>(y[j]) - m_one.signal[first + j]));
    EXPECT_LT(worst, 0.01) << block;
    // Beyond N1 WO2 keeps what it had.
    EXPECT_EQ(y[count], 9.0f);
    results.push_back(y);
  }
  EXPECT_EQ(results[1], results[2]);  // in one piece and in blocks alike
  EXPECT_EQ(results[0], results[3]);
}

TEST_F(EventSync, BlocksReadPastTheEndOfRecordingTwoAsZerosLikeOnePiece) {
  // Recording 2 cut right after the last samples the interpolation needs:
  // the blocks must not wait for samples that never come.
  auto out = MakeWave(1, kRate, std::vector<float>(17000, 9.0f));
  CAtomHarness full(L"VATDS");
  Connect(full, *m_in2, *out, 0.0);
  ASSERT_TRUE(full.Prepare());
  const auto needed = static_cast<size_t>(full.Output(L"I2").GetScalar() + full.Output(L"N2").GetScalar()) + 16;
  ASSERT_LT(needed, m_two.signal.size());
  auto cut = MakeWave(1, kRate, std::vector<float>(m_two.signal.begin(), m_two.signal.begin() + needed));
  std::vector<std::vector<float>> results;
  for (double block : {0.0, 512.0, 3000.0}) {
    auto piece = MakeWave(1, kRate, std::vector<float>(17000, 9.0f));
    CAtomHarness h(L"VATDS");
    Connect(h, *cut, *piece, block);
    ASSERT_TRUE(h.Prepare()) << block << ": " << h.Error();
    results.push_back(SamplesOf(*piece));
  }
  EXPECT_EQ(results[0], SamplesOf(*out));
  EXPECT_EQ(results[1], results[0]);
  EXPECT_EQ(results[2], results[0]);
}

TEST_F(EventSync, RefusalsAndARecordingThatStopsShort) {
  auto out = MakeWave(1, kRate, std::vector<float>(17000, 0.0f));
  auto other = MakeWave(1, 2 * kRate, m_two.signal);
  CAtomHarness rate(L"VATDS");
  Connect(rate, *other, *out, 0.0);
  EXPECT_FALSE(rate.Prepare());
  EXPECT_EQ(rate.Error(), L"atom VATDS, WI2 is not at the sampling rate of WI1");

  auto stereo = MakeWave(2, kRate, std::vector<float>(34000, 0.0f));
  CAtomHarness two(L"VATDS");
  Connect(two, *m_in2, *stereo, 0.0);
  EXPECT_FALSE(two.Prepare());
  EXPECT_EQ(two.Error(), L"atom VATDS, WO2 names no mono WAVE item");

  CAtomHarness few(L"VATDS");
  Connect(few, *m_in2, *out, 0.0);
  FeedVector(few, L"OT1", std::vector<double>(m_one.events.begin(), m_one.events.begin() + 6));
  EXPECT_FALSE(few.Prepare());
  EXPECT_EQ(few.Error(), L"atom VATDS, OT1 and DZ1 make no channel");

  // A recording whose reads fail after three blocks: the loop ends, and
  // the blocks already written stay.
  auto failing = MakeWave(1, kRate, m_two.signal, 3);
  CAtomHarness broken(L"VATDS");
  Connect(broken, *failing, *out, 1000.0);
  EXPECT_FALSE(broken.Prepare());
  EXPECT_EQ(broken.Error(), L"atom VATDS, WI2 ended before WO2 was complete");
  EXPECT_NE(SamplesOf(*out)[0], 0.0f);
}

}  // namespace
