#include "dsp/kit/clock_sync.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr int kWindow = 10;

// One rotating process: tick times with an irregular speed, and marker
// events between ticks. Recordings see a stretch of it through their own
// clock (time x scale + shift).
class CProcess {
 public:
  explicit CProcess(int ticks, double slowStart = 1.0) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(0.0, 0.4);
    m_ticks.push_back(1.0);
    for (int k = 1; k < ticks; ++k) {
      const double duration = 0.01 * (1.0 + 0.3 * std::sin(k * 0.05) + jitter(random)) * (k <= 70 ? slowStart : 1.0);
      m_ticks.push_back(m_ticks.back() + duration);
    }
  }
  // The time at a fractional tick position.
  double At(double tick) const {
    const int k = static_cast<int>(tick);
    return m_ticks[k] + (tick - k) * (m_ticks[k + 1] - m_ticks[k]);
  }
  struct SChannel {
    std::vector<double> events;
    std::vector<double> times;
  };
  // Ticks from tickStart on; global events g (at tick 20.3 + 10 g) from
  // firstEvent on.
  SChannel Record(int tickStart, int tickCount, int firstEvent, int eventCount, double scale = 1.0,
                  double shift = 0.0) const {
    SChannel c;
    for (int k = 0; k < tickCount; ++k) c.times.push_back(m_ticks[tickStart + k] * scale + shift);
    for (int g = firstEvent; g < firstEvent + eventCount; ++g) c.events.push_back(At(20.3 + 10 * g) * scale + shift);
    return c;
  }

 private:
  std::vector<double> m_ticks;
};

bool Set(CClockSync& sync, int i, const CProcess::SChannel& c, bool reference) {
  return sync.SetChannel(i, c.events.data(), static_cast<int>(c.events.size()), c.times.data(),
                         static_cast<int>(c.times.size()), kWindow, reference, 0.0);
}

TEST(SyncChannelTest, InitRefusesShortOrBadListsAndKeepsInnerEvents) {
  const CProcess process(1400);
  const CProcess::SChannel c = process.Record(0, 1200, 0, 100);
  const int ne = static_cast<int>(c.events.size());
  const int nt = static_cast<int>(c.times.size());
  EXPECT_FALSE(CSyncChannel().Init(c.events.data(), 6, c.times.data(), nt, kWindow, false, 0.0));
  EXPECT_FALSE(CSyncChannel().Init(c.events.data(), ne, c.times.data(), 7 * kWindow - 1, kWindow, false, 0.0));
  EXPECT_FALSE(CSyncChannel().Init(c.events.data(), ne, c.times.data(), nt, 1, false, 0.0));
  EXPECT_FALSE(CSyncChannel().Init(nullptr, ne, c.times.data(), nt, kWindow, false, 0.0));
  std::vector<double> falling = c.times;
  falling[500] = falling[499];
  EXPECT_FALSE(CSyncChannel().Init(c.events.data(), ne, falling.data(), nt, kWindow, false, 0.0));

  // Events at or before T[h + 1] or the start time, and at or after
  // T[nt - h - 2], are not kept.
  std::vector<double> events = c.events;
  events[0] = c.times[6];
  events[ne - 1] = c.times[nt - 7];
  CSyncChannel channel;
  ASSERT_TRUE(channel.Init(events.data(), ne, c.times.data(), nt, kWindow, false, events[3]));
  EXPECT_EQ(channel.Count(), ne - 5);
  EXPECT_EQ(channel.EventTimes()[0], events[4]);
  EXPECT_FALSE(channel.Init(events.data(), ne, c.times.data(), nt, kWindow, false, 0.0)) << "in use";

  // The merged list: events at whole positions, time-list points between
  // them stepping by 1 / w; the rate spans w ticks around the event.
  const std::vector<int>& merged = channel.MergedIndex();
  for (int k = 0; k < channel.Count(); ++k) {
    EXPECT_EQ(channel.MergedTimes()[merged[k]], channel.EventTimes()[k]);
    EXPECT_EQ(channel.MergedPositions()[merged[k]], k);
  }
  EXPECT_EQ(merged[1] - merged[0], kWindow + 1);
  EXPECT_NEAR(channel.MergedPositions()[1] - channel.MergedPositions()[2], -1.0 / kWindow, 1e-12);
  const int j = 61;  // the first tick after the kept event at tick 60.3
  EXPECT_DOUBLE_EQ(channel.Rates()[0], 1.0 / (c.times[j + 5] - c.times[j - 5]));
}

class ClockSyncTest : public testing::Test {
 protected:
  CProcess m_process{1400};
};

// The reference's event 5 is channel A's event 0 (lag +5) and channel B's
// event 5 is the reference's event 0 (lag -5), each seen by its own clock.
TEST_F(ClockSyncTest, LagsBothWaysAndTheCommonLength) {
  CClockSync sync(3, false, 0.0, 0);
  ASSERT_TRUE(Set(sync, 0, m_process.Record(50, 1200, 5, 100), true));
  ASSERT_TRUE(Set(sync, 1, m_process.Record(100, 1200, 10, 100, 1.0005, 0.3), false));
  ASSERT_TRUE(Set(sync, 2, m_process.Record(0, 1200, 0, 100, 0.9995, -0.2), false));
  EXPECT_EQ(sync.GetChannelOffset(0), -1) << "not aligned yet";
  ASSERT_TRUE(sync.AlignToReference(-1, -1));
  EXPECT_EQ(sync.GetChannel(1)->m_nOffset, 5);
  EXPECT_EQ(sync.GetChannel(2)->m_nOffset, -5);
  EXPECT_EQ(sync.GetChannelOffset(0), 5);
  EXPECT_EQ(sync.GetChannelOffset(1), 0);
  EXPECT_EQ(sync.GetChannelOffset(2), 10);
  EXPECT_EQ(sync.GetReferenceLength(), 89);  // global events 10..99 are common
  EXPECT_EQ(sync.GetChannelOffset(3), -1);

  // Every channel's curve starts at the same global event.
  std::vector<double> times(89);
  for (int c = 0; c < 3; ++c) {
    ASSERT_EQ(sync.GetChannelCurve(c, 1, times.data()), times.data());
    const double scale = c == 1 ? 1.0005 : c == 2 ? 0.9995 : 1.0;
    const double shift = c == 1 ? 0.3 : c == 2 ? -0.2 : 0.0;
    EXPECT_NEAR(times[0], m_process.At(20.3 + 100) * scale + shift, 1e-12) << c;
  }

  // A changed channel voids the alignment.
  EXPECT_FALSE(Set(sync, 1, m_process.Record(50, 1200, 5, 100), false)) << "in use";
  EXPECT_EQ(sync.GetReferenceLength(), -1);
}

TEST_F(ClockSyncTest, IdenticalChannelsHaveNoLagAndNoDeviation) {
  const CProcess::SChannel c = m_process.Record(0, 1200, 0, 100);
  CClockSync sync(2, false, 0.0, 0);
  ASSERT_TRUE(Set(sync, 0, c, true));
  ASSERT_TRUE(Set(sync, 1, c, false));
  ASSERT_TRUE(sync.AlignToReference(0, 0));
  EXPECT_EQ(sync.GetChannelOffset(0), 0);
  EXPECT_EQ(sync.GetChannelOffset(1), 0);
  const int m = sync.GetReferenceLength();
  EXPECT_EQ(m, 99);
  std::unique_ptr<double[]> deviation(sync.GetChannelCurve(1, 3, nullptr));
  ASSERT_TRUE(deviation);
  for (int k = 0; k < m; ++k) EXPECT_EQ(deviation[k], 0.0) << k;
  std::vector<double> relative(m);
  sync.GetChannelCurve(1, 2, relative.data());
  EXPECT_EQ(relative[0], 0.0);
  EXPECT_DOUBLE_EQ(relative[m - 1], c.events[m - 1] - c.events[0]);
}

// Limits of 0 or below, or looser than the channels allow, become the
// largest minimum rate and the smallest maximum rate of all channels; tighter
// given limits stay, and limits that leave no room fail.
TEST_F(ClockSyncTest, RateLimitsTightenToTheCommonRange) {
  CClockSync sync(2, false, 0.0, 0);
  ASSERT_TRUE(Set(sync, 0, m_process.Record(0, 1200, 0, 100), true));
  ASSERT_TRUE(Set(sync, 1, m_process.Record(200, 1200, 19, 100, 1.001), false));
  const double low = std::max(sync.GetChannel(0)->MinRate(), sync.GetChannel(1)->MinRate());
  const double high = std::min(sync.GetChannel(0)->MaxRate(), sync.GetChannel(1)->MaxRate());
  EXPECT_TRUE(sync.AlignToReference(-1, -1));
  EXPECT_EQ(sync.GetChannelOffset(1), 0);
  EXPECT_TRUE(sync.AlignToReference(low * 0.5, high * 2.0));
  EXPECT_TRUE(sync.AlignToReference(low * 1.01, high * 0.99));
  EXPECT_EQ(sync.GetChannel(1)->m_nOffset, 19);
  EXPECT_FALSE(sync.AlignToReference(high * 1.5, 0));
  EXPECT_FALSE(sync.AlignToReference(low * 1.2, low * 1.1));
  EXPECT_EQ(sync.GetReferenceLength(), -1);
}

// A channel of 3 kept events has a minimum count of 0 pairs: a lag whose
// pairs all fall outside the limits has no score and must not win.
TEST(ClockSyncFaultTest, ALagWithoutPairsHasNoScore) {
  const CProcess process(1400, 10.0);  // the first 70 ticks run slowly: low rates
  CClockSync sync(2, false, 0.0, 0);
  ASSERT_TRUE(Set(sync, 0, process.Record(0, 1200, 0, 100), true));
  ASSERT_TRUE(Set(sync, 1, process.Record(100, 70, 5, 7), false));
  ASSERT_EQ(sync.GetChannel(1)->Count(), 3);
  ASSERT_TRUE(sync.AlignToReference(-1, -1));
  EXPECT_EQ(sync.GetChannel(1)->m_nOffset, 9);  // global event 9 is its first kept one
}

// One aligned event has no interval: the alignment fails.
TEST(ClockSyncFaultTest, FewerThanTwoAlignedEventsFail) {
  const CProcess process(1400);
  CClockSync sync(2, false, 0.0, 0);
  ASSERT_TRUE(Set(sync, 0, process.Record(0, 70, 2, 7), true));
  ASSERT_EQ(sync.GetChannel(0)->Count(), 3);
  ASSERT_TRUE(Set(sync, 1, process.Record(0, 1200, 3, 90), false));
  EXPECT_FALSE(sync.AlignToReference(-1, -1));
  EXPECT_EQ(sync.GetReferenceLength(), -1);
}

TEST_F(ClockSyncTest, BestAndMeanReference) {
  CClockSync sync(3, false, 0.0, 0);
  ASSERT_TRUE(Set(sync, 0, m_process.Record(50, 1200, 5, 100), false));
  ASSERT_TRUE(Set(sync, 1, m_process.Record(100, 1200, 10, 100, 1.0005, 0.3), false));
  ASSERT_TRUE(Set(sync, 2, m_process.Record(0, 1200, 0, 100, 0.9995, -0.2), false));
  EXPECT_FALSE(sync.AlignToReference(-1, -1)) << "no reference";
  ASSERT_TRUE(sync.AlignToBestReference(0, -1, -1));
  EXPECT_EQ(sync.GetReferenceIndex(), 0);  // the middle clock is closest to both
  ASSERT_TRUE(sync.AlignToMeanReference(1, -1, -1));
  EXPECT_EQ(sync.GetChannelCount(), 4);
  EXPECT_EQ(sync.GetReferenceIndex(), 3);
  EXPECT_EQ(sync.GetReferenceLength(), 89);
  EXPECT_EQ(sync.GetChannelOffset(3), 0);
  EXPECT_EQ(sync.GetChannelOffset(0), 5);
  EXPECT_EQ(sync.GetChannelOffset(1), 0);
  EXPECT_EQ(sync.GetChannelOffset(2), 10);
  std::vector<double> mean(89);
  sync.GetChannelCurve(3, 1, mean.data());
  EXPECT_EQ(mean[0], 0.0);
  const double span0 = m_process.At(20.3 + 980) - m_process.At(20.3 + 100);
  EXPECT_NEAR(mean[88], span0 * (1.0 + 1.0005 + 0.9995) / 3, 1e-9);
}

TEST_F(ClockSyncTest, ResamplerRefusalsAndTrims) {
  const double rate = 1000.0;
  CClockSync sync(2, false, 0.0, 0);
  EXPECT_FALSE(sync.CreateResampler(1, rate, 0, 0)) << "not aligned";
  ASSERT_TRUE(Set(sync, 0, m_process.Record(0, 1200, 0, 100), true));
  ASSERT_TRUE(Set(sync, 1, m_process.Record(100, 1200, 8, 90, 1.0002, 0.01), false));
  ASSERT_TRUE(sync.AlignToReference(-1, -1));
  EXPECT_FALSE(sync.CreateResampler(0, rate, 0, 0)) << "the reference";
  EXPECT_FALSE(sync.CreateResampler(1, 0.0, 0, 0));
  EXPECT_FALSE(sync.CreateResampler(1, std::numeric_limits<double>::quiet_NaN(), 0, 0));
  EXPECT_FALSE(sync.CreateResampler(2, rate, 0, 0));

  const std::vector<double>& reference = sync.GetChannel(0)->EventTimes();
  const int r0 = sync.GetChannelOffset(0);
  const int m = sync.GetReferenceLength();
  const auto whole = sync.CreateResampler(1, rate, 0, 0);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->First(), std::ceil(rate * reference[r0]));
  EXPECT_EQ(whole->Count(), std::trunc(rate * reference[r0 + m - 1]) - whole->First() + 1);
  const auto trimmed = sync.CreateResampler(1, rate, 3, 0);
  EXPECT_EQ(trimmed->First(), std::ceil(rate * reference[r0 + 3]));
  EXPECT_EQ(trimmed->First() + trimmed->Count(), whole->First() + whole->Count());
  const auto negative = sync.CreateResampler(1, rate, -2, 0);
  EXPECT_EQ(negative->First(), whole->First());
  EXPECT_EQ(negative->Count(), whole->Count());
  const auto endOnly = sync.CreateResampler(1, rate, -2, 2);
  EXPECT_EQ(endOnly->First(), whole->First());
  EXPECT_EQ(endOnly->Count(), std::trunc(rate * reference[r0 + m - 3]) - whole->First() + 1);

  // The channel's clock runs 0.02 % fast and 10 ms late.
  const double time = (whole->First() + 500) / rate;
  EXPECT_NEAR(whole->Positions()[500], (time * 1.0002 + 0.01) * rate, 1e-6 * rate);
  EXPECT_EQ(whole->InputLengthNeeded(), static_cast<int>(whole->Positions().back()) + 17);
}

// Streaming the channel's signal through the input queue in blocks gives
// what resampling the whole signal at once gives.
TEST_F(ClockSyncTest, ResamplerStreamsThroughItsQueue) {
  const double rate = 1000.0;
  CClockSync sync(2, false, 0.0, 0);
  ASSERT_TRUE(Set(sync, 0, m_process.Record(0, 1200, 0, 100), true));
  ASSERT_TRUE(Set(sync, 1, m_process.Record(100, 1200, 8, 90, 1.0002, 0.01), false));
  ASSERT_TRUE(sync.AlignToReference(-1, -1));
  const auto resampler = sync.CreateResampler(1, rate, 0, 0);
  ASSERT_TRUE(resampler);
  const int n = resampler->InputLengthNeeded();
  std::vector<float> signal(n);
  for (int i = 0; i < n; ++i) signal[i] = static_cast<float>(std::sin(0.05 * i));
  std::unique_ptr<float[]> whole(resampler->ResampleFloat(signal.data(), n, nullptr));
  // The last outputs wait for a complete frame (8K + 4 samples) behind them.
  signal.resize(n + 132, 0.0f);

  EXPECT_EQ(resampler->GetAvailableCount(), 0) << "no queue";
  EXPECT_FALSE(resampler->IsFinished());
  CFrameQueue* queue = resampler->CreateInputQueue(false, false);
  ASSERT_NE(queue, nullptr);
  std::vector<float> out;
  std::vector<float> scratch(resampler->Count());
  bool refusedOnce = false;
  const int fed = static_cast<int>(signal.size());
  for (int at = 0; at < fed && !resampler->IsFinished(); at += 1000) {
    ASSERT_TRUE(queue->AddBuffer(signal.data() + at, std::min(1000, fed - at)));
    const int available = resampler->GetAvailableCount();
    if (available == 0) continue;
    if (!refusedOnce) {
      EXPECT_EQ(resampler->Read(scratch.data(), available - 1), -1);
      EXPECT_EQ(resampler->Read(static_cast<float*>(nullptr), available), -1);
      EXPECT_EQ(resampler->GetAvailableCount(), available) << "nothing was delivered";
      refusedOnce = true;
    }
    ASSERT_EQ(resampler->Read(scratch.data(), available), available);
    out.insert(out.end(), scratch.begin(), scratch.begin() + available);
  }
  ASSERT_EQ(static_cast<int>(out.size()), resampler->Count());
  EXPECT_TRUE(resampler->IsFinished());
  EXPECT_EQ(resampler->GetAvailableCount(), 0);
  for (int j = 0; j < resampler->Count(); ++j) ASSERT_EQ(out[j], whole[j]) << j;

  // Copy mode hands the input samples from the first output index on.
  queue = resampler->CreateInputQueue(true, true);
  std::vector<double> samples(signal.begin(), signal.end());
  ASSERT_TRUE(queue->AddBuffer(samples.data(), n));
  std::vector<double> copied(resampler->Count());
  const int got = resampler->Read(copied.data(), resampler->Count());
  ASSERT_GT(got, 0);
  for (int j = 0; j < got; ++j) ASSERT_EQ(copied[j], samples[resampler->First() + j]) << j;
}

}  // namespace
