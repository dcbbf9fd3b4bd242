/*
 * Aligns event sequences by sliding their local rates against a reference and keeping the lag with
 * the smallest mean square difference. The channels are set first; an alignment then settles the
 * rate limits, finds the lags and derives the range of events that all channels share. For an
 * ordinary channel m_nOffset holds its lag, but for the reference it holds its own first aligned
 * event, and StartIndex turns both into array positions. Curves and resamplers are given out only
 * while m_bAligned is set.
 */
#include "dsp/kit/clock_sync.h"

#include <algorithm>
#include <cmath>

CClockSync::CClockSync(int channelCount, bool rangeMode, double defaultRate, int halfWidth)
    : m_channels(std::max(channelCount, 0)),
      m_bRangeMode(rangeMode),
      m_dDefaultRate(defaultRate),
      m_nHalfWidth(halfWidth <= 2 ? 16 : halfWidth) {}

bool CClockSync::SetChannel(int i, const double* events, int eventCount, const double* times, int timeCount,
                            int window, bool makeReference, double rate) {
  if (i < 0 || i >= GetChannelCount() || (makeReference && m_nReference >= 0)) return false;
  if (!(rate > 0.0)) rate = m_dDefaultRate;
  // A half width of 16 at a rate of 1000 gives a start of 0.018.
  const double start = rate > 0.0 ? (m_nHalfWidth + 2) / rate : 0.0;
  // Cleared before Init, so even a failed attempt voids the earlier alignment.
  m_bAligned = false;
  if (!m_channels[i].Init(events, eventCount, times, timeCount, window, m_bRangeMode, start)) return false;
  if (makeReference) m_nReference = i;
  return true;
}

const CSyncChannel* CClockSync::GetChannel(int i) const {
  return i >= 0 && i < GetChannelCount() ? &m_channels[i] : nullptr;
}

// Settles the limits in place, so the caller goes on with the values actually used. On failure the
// channels stay unaligned.
bool CClockSync::PrepareAlignment(bool clearReference, double& low, double& high) {
  if (clearReference) m_nReference = -1;
  else if (m_nReference < 0) return false;
  m_bAligned = false;
  if (GetChannelCount() < 2) return false;
  for (const CSyncChannel& c : m_channels) {
    if (!c.IsValid()) return false;
  }
  double commonLow = m_channels[0].MinRate();
  double commonHigh = m_channels[0].MaxRate();
  for (const CSyncChannel& c : m_channels) {
    commonLow = std::max(commonLow, c.MinRate());
    commonHigh = std::min(commonHigh, c.MaxRate());
  }
  // For channels covering 50 to 120 and 60 to 100 the common limits are 60 and 100: a given low of
  // 70 is kept, a given high of 110 becomes 100. The negated tests also replace NaN.
  if (!(low > commonLow)) low = commonLow;
  if (!(high > 0.0 && high < commonHigh)) high = commonHigh;
  if (!(high > low)) return false;
  for (CSyncChannel& c : m_channels) {
    if (!c.SelectRange(low, high)) return false;
  }
  return true;
}

// -1 on failure. A run of no pairs has no mean: at least one pair is needed
// whatever the minimum count.
double CClockSync::LagScore(const double* a, const double* b, int n, int minCount, double low, double high) const {
  double sum = 0.0;
  int taken = 0;
  // Without range mode each pair is judged alone, and one outside the limits leaves a gap. Range
  // mode takes a single run: it starts at the first pair with both rates at least low and ends at
  // the first rate above high. A later dip below low does not end it.
  if (!m_bRangeMode) {
    for (int k = 0; k < n; ++k) {
      if (a[k] < low || a[k] > high || b[k] < low || b[k] > high) continue;
      const double d = a[k] - b[k];
      sum += d * d;
      ++taken;
    }
  } else {
    int k = 0;
    while (k < n && (a[k] < low || b[k] < low)) ++k;
    for (; k < n && a[k] <= high && b[k] <= high; ++k) {
      const double d = a[k] - b[k];
      sum += d * d;
      ++taken;
    }
  }
  if (taken < std::max(minCount, 1)) return -1.0;
  // The mean, not the sum, makes lags with different overlaps comparable.
  return sum / taken;
}

bool CClockSync::FindLag(const CSyncChannel& reference, CSyncChannel& channel, double low, double high) const {
  const int refCount = reference.Count();
  const int count = channel.Count();
  // The smallest overlap worth scoring: counts of 100 and 80 need 20 pairs. Without it a few pairs
  // that happen to agree could beat the true lag.
  const int minCount =
      m_bRangeMode ? std::min(reference.RangeEnd() - reference.RangeStart() + 1,
                              channel.RangeEnd() - channel.RangeStart() + 1) / 2
                   : std::min(refCount, count) / 4;
  const double* a = reference.Rates().data();
  const double* b = channel.Rates().data();
  double best = -1.0;
  auto consider = [&](int lag, double score) {
    // The strict comparison keeps the first lag tried on equal scores: 0, then rising positive
    // lags, then negative ones.
    if (score >= 0.0 && (best < 0.0 || score < best)) {
      best = score;
      channel.m_nOffset = lag;
    }
  };
  for (int lag = 0;; ++lag) {
    const int n = std::min(refCount - lag, count);
    // Very short channels can make minCount 0, so the test for n < 1 is what ends the loop then.
    if (n < minCount || n < 1) break;
    consider(lag, LagScore(a + lag, b, n, minCount, low, high));
  }
  for (int lag = -1;; --lag) {
    const int n = std::min(refCount, count + lag);
    if (n < minCount || n < 1) break;
    // A lag of -3 compares the reference's event 0 with the channel's event 3.
    consider(lag, LagScore(a, b - lag, n, minCount, low, high));
  }
  return best >= 0.0;
}

bool CClockSync::AlignToReference(double low, double high) {
  if (!PrepareAlignment(false, low, high)) return false;
  CSyncChannel& reference = m_channels[m_nReference];
  int r0 = 0;
  for (int c = 0; c < GetChannelCount(); ++c) {
    if (c == m_nReference) continue;
    if (!FindLag(reference, m_channels[c], low, high)) return false;
    // The largest lag, but at least 0, so that r0 less any lag is never negative. Lags of 3 and -2
    // give r0 = 3 and channel starts of 0 and 5.
    r0 = std::max(r0, m_channels[c].m_nOffset);
  }
  reference.m_nOffset = r0;
  int aligned = reference.Count() - r0 - 1;
  for (int c = 0; c < GetChannelCount(); ++c) {
    // With 100 events in each channel and those lags, the reference allows 96, the channels 99 and
    // 94; the smallest, 94, becomes the common length.
    if (c != m_nReference) aligned = std::min(aligned, m_channels[c].m_nOffset + m_channels[c].Count() - r0 - 1);
  }
  reference.m_nAlignedCount = aligned;
  // One aligned event has no interval: curves and resamplers need two.
  if (aligned < 2) return false;
  m_bAligned = true;
  return true;
}

bool CClockSync::ScorePair(const CSyncChannel& reference, const CSyncChannel& channel, double low, double high,
                           double& s1, double& s2) const {
  const int r0 = reference.m_nOffset;
  const int c0 = r0 - channel.m_nOffset;
  const int m = reference.m_nAlignedCount;
  const double* ra = reference.Rates().data() + r0;
  const double* ca = channel.Rates().data() + c0;
  const double* rt = reference.EventTimes().data() + r0;
  const double* ct = channel.EventTimes().data() + c0;
  s1 = 0.0;
  s2 = 0.0;
  int n1 = 0;
  int n2 = 0;
  for (int k = 0; k < m; ++k) {
    if (ra[k] < low || ra[k] > high || ca[k] < low || ca[k] > high) continue;
    s1 += std::fabs(ra[k] - ca[k]);
    ++n1;
    // The last aligned event has no following interval, so it counts for the rate only. Intervals
    // of 0.505 against 0.5 add 0.01 to s2.
    if (k + 1 < m) {
      s2 += std::fabs((ct[k + 1] - ct[k]) / (rt[k + 1] - rt[k]) - 1.0);
      ++n2;
    }
  }
  if (n1 == 0 || n2 == 0) return false;
  s1 /= n1;
  s2 /= n2;
  return true;
}

bool CClockSync::AlignToBestReference(int criterion, double low, double high) {
  if (!PrepareAlignment(true, low, high)) return false;
  int bestByRate = 0;
  int bestByInterval = 0;
  double bestRateSum = 0.0;
  double bestIntervalSum = 0.0;
  for (int r = 0; r < GetChannelCount(); ++r) {
    // AlignToReference needs a reference in place, so each candidate is installed before its
    // trial. A single failing candidate ends the whole search.
    m_nReference = r;
    bool ok = AlignToReference(low, high);
    double sumRate = 0.0;
    double sumInterval = 0.0;
    for (int c = 0; ok && c < GetChannelCount(); ++c) {
      double s1 = 0.0;
      double s2 = 0.0;
      if (c == r) continue;
      ok = ScorePair(m_channels[r], m_channels[c], low, high, s1, s2);
      sumRate += s1;
      sumInterval += s2;
    }
    if (!ok) {
      m_nReference = -1;
      m_bAligned = false;
      return false;
    }
    if (r == 0 || sumRate < bestRateSum) {
      bestRateSum = sumRate;
      bestByRate = r;
    }
    if (r == 0 || sumInterval < bestIntervalSum) {
      bestIntervalSum = sumInterval;
      bestByInterval = r;
    }
  }
  m_nReference = (criterion & 1) ? bestByInterval : bestByRate;
  // The offsets still belong to the last candidate tried, so the winner has to be aligned again.
  if (AlignToReference(low, high)) return true;
  m_nReference = -1;
  return false;
}

bool CClockSync::AlignToMeanReference(int criterion, double low, double high) {
  if (!AlignToBestReference(criterion, low, high)) return false;
  const int n = GetChannelCount();
  const int oldReference = m_nReference;
  const int r0 = m_channels[oldReference].m_nOffset;
  const int m = m_channels[oldReference].m_nAlignedCount;
  std::vector<double> rates(m, 0.0);
  std::vector<double> times(m, 0.0);
  int g = 1;
  for (int c = 0; c < n; ++c) {
    const CSyncChannel& channel = m_channels[c];
    const int start = StartIndex(c);
    for (int k = 0; k < m; ++k) {
      rates[k] += channel.Rates()[start + k] / n;
      // Until the running sum below, times holds mean intervals; entry 0 stays 0, so the mean time
      // base starts at 0.
      if (k > 0) times[k] += (channel.EventTimes()[start + k] - channel.EventTimes()[start + k - 1]) / n;
    }
    const std::vector<int>& merged = channel.MergedIndex();
    // g becomes the widest step between neighbouring merged indices in any channel, and at least
    // 1.
    for (size_t k = 1; k < merged.size(); ++k) g = std::max(g, merged[k] - merged[k - 1]);
  }
  for (int k = 1; k < m; ++k) times[k] += times[k - 1];

  CSyncChannel mean;
  mean.InitMean(std::move(times), std::move(rates), g, r0);
  if (r0 > 0) {
    // The mean starts at event 0, so lags are restated against it and StartIndex gives the same
    // positions as before. With r0 = 3 a lag of -2 becomes -5, still start 5. The old reference
    // held its own start, not a lag, so it counts as 0 and becomes -3.
    for (int c = 0; c < n; ++c) m_channels[c].m_nOffset = (c == oldReference ? 0 : m_channels[c].m_nOffset) - r0;
    mean.m_nOffset = 0;
  }
  // Growing the vector may move the channels, so pointers obtained earlier from GetChannel can
  // become invalid.
  m_channels.push_back(std::move(mean));
  m_nReference = n;
  return true;
}

// Needs a valid reference index, which the public callers ensure by testing m_bAligned first.
int CClockSync::StartIndex(int i) const {
  const int r0 = m_channels[m_nReference].m_nOffset;
  return i == m_nReference ? r0 : r0 - m_channels[i].m_nOffset;
}

int CClockSync::GetChannelOffset(int i) const {
  if (!m_bAligned || i < 0 || i >= GetChannelCount()) return -1;
  return StartIndex(i);
}

int CClockSync::GetReferenceLength() const { return m_bAligned ? m_channels[m_nReference].m_nAlignedCount : -1; }

double* CClockSync::GetChannelCurve(int i, int mode, double* target) const {
  if (!m_bAligned || i < 0 || i >= GetChannelCount()) return nullptr;
  const int m = GetReferenceLength();
  const int start = StartIndex(i);
  const double* t = m_channels[i].EventTimes().data() + start;
  const double* rt = m_channels[m_nReference].EventTimes().data() + StartIndex(m_nReference);
  const double* rates = m_channels[i].Rates().data() + start;
  // A new array belongs to the caller, who releases it with delete[]; a supplied target needs room
  // for m values.
  if (target == nullptr) target = new double[m];
  for (int k = 0; k < m; ++k) {
    switch (mode) {
      case 1: target[k] = t[k]; break;
      case 2: target[k] = t[k] - t[0]; break;
      case 3:
        // Intervals of 0.505 against 0.5 give 1 percent.
        target[k] = k + 1 < m ? ((t[k + 1] - t[k]) / (rt[k + 1] - rt[k]) - 1.0) * 100.0 : 0.0;
        break;
      default: target[k] = rates[k]; break;
    }
  }
  return target;
}

std::unique_ptr<CSyncResampler> CClockSync::CreateResampler(int i, double rate, int trimStart, int trimEnd) const {
  if (!m_bAligned || i < 0 || i >= GetChannelCount() || i == m_nReference || !(rate > 0.0)) return nullptr;
  return CSyncResampler::Create(m_channels[m_nReference], m_channels[i], rate, m_nHalfWidth, trimStart, trimEnd);
}
