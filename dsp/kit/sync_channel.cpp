/*
 * Gives each event of a channel a local rate and builds the merged list that maps time to
 * fractional event index. Init trims and checks the events, computes the rates and stores the time
 * list before it calls BuildMergedList and FindExtremes, which read those members. InitMean fills
 * the same members straight from averaged events. SelectRange then works on the rates and the
 * extreme indexes that either path has left.
 */
#include "dsp/kit/sync_channel.h"

#include <algorithm>
#include <utility>

bool CSyncChannel::Init(const double* events, int eventCount, const double* times, int timeCount, int window,
                        bool rangeMode, double startTime) {
  // The 64-bit 7LL keeps the product from overflowing for a large window.
  if (m_bValid || events == nullptr || times == nullptr || eventCount < 7 || window < 2 ||
      timeCount < 7LL * window)
    return false;
  // A time list that does not rise would make a span of zero (an infinite
  // rate) and let the forward searches below run past its end.
  for (int k = 1; k < timeCount; ++k) {
    // Written as a negated comparison so that a NaN is refused as well.
    if (!(times[k] > times[k - 1])) return false;
  }
  // The margins at both ends keep the rate indexes inside the list. With window 5, h is 2, the
  // first kept event lies beyond times[3], so j is at least 4 and the lower index j + 2 - 5 at
  // least 1.
  const int h = window / 2;
  int first = 0;
  while (first < eventCount &&
         (!(events[first] > times[h + 1]) || (startTime >= 0.0 && !(events[first] > startTime))))
    ++first;
  int last = eventCount - 1;
  while (last >= first && !(events[last] < times[timeCount - h - 2])) --last;
  if (last - first + 1 < 3) return false;
  // Equal event times pass. As the kept events are in order, the bounds tested at the two ends
  // hold for those between.
  for (int i = first + 1; i <= last; ++i) {
    if (!(events[i] >= events[i - 1])) return false;
  }

  m_bRangeMode = rangeMode;
  m_eventTimes.assign(events + first, events + last + 1);
  m_rates.clear();
  m_rates.reserve(m_eventTimes.size());
  int j = 0;
  for (double e : m_eventTimes) {
    while (times[j] < e) ++j;
    // With list points 0.25 apart and a window of 4, the span is 1.0 and the rate 1.
    m_rates.push_back(1.0 / (times[j + h] - times[j + h - window]));
  }
  m_times.assign(times, times + timeCount);
  m_nWindow = window;
  BuildMergedList();
  FindExtremes();
  m_nOffset = 0;
  m_nAlignedCount = 0;
  m_bValid = true;
  return true;
}

void CSyncChannel::BuildMergedList() {
  const int count = Count();
  const double* t = m_times.data();
  const double step = 1.0 / m_nWindow;
  m_mergedTimes.clear();
  m_mergedPositions.clear();
  m_mergedTimes.reserve(m_times.size() + count);
  m_mergedPositions.reserve(m_times.size() + count);
  m_mergedIndex.assign(count, 0);
  m_mergedTimes.push_back(m_eventTimes[0]);
  m_mergedPositions.push_back(0.0);
  size_t j = 0;
  while (!(t[j] > m_eventTimes[0])) ++j;
  for (int i = 1; i < count; ++i) {
    const double previous = m_eventTimes[i - 1];
    const double e = m_eventTimes[i];
    // On entry t[j] is the first list point after the previous event, and p becomes the position
    // of the point before it. With w = 4, event 0 at 1.25 and points at 1.0 and 1.5, p is -0.25 /
    // (4 * 0.5) = -0.125, and one step puts the point 1.5 at 0.125.
    double p = (i - 1) - (previous - t[j - 1]) / (m_nWindow * (t[j] - t[j - 1]));
    while (t[j] < e) {
      p += step;
      m_mergedTimes.push_back(t[j]);
      m_mergedPositions.push_back(p);
      ++j;
    }
    m_mergedIndex[i] = static_cast<int>(m_mergedTimes.size());
    m_mergedTimes.push_back(e);
    m_mergedPositions.push_back(i);
    // A list point that coincides with the event is entered only once, and t[j] is again the first
    // point after it.
    if (t[j] == e) ++j;
  }
}

void CSyncChannel::FindExtremes() {
  const auto begin = m_rates.begin();
  m_nMaxRateIndex = static_cast<int>(std::max_element(begin, m_rates.end()) - begin);
  if (!m_bRangeMode) {
    m_nMinRateIndex = static_cast<int>(std::min_element(begin, m_rates.end()) - begin);
    return;
  }
  // Range mode looks for the minimum only ahead of the maximum, and the strict comparison keeps
  // the nearest of equal ones: rates 5, 2, 2, 9, 1 give maximum 3 and minimum 2, not 4.
  m_nMinRateIndex = m_nMaxRateIndex;
  for (int k = m_nMaxRateIndex - 1; k >= 0; --k) {
    if (m_rates[k] < m_rates[m_nMinRateIndex]) m_nMinRateIndex = k;
  }
}

void CSyncChannel::InitMean(std::vector<double> eventTimes, std::vector<double> rates, int g, int offset) {
  const int m = static_cast<int>(eventTimes.size());
  m_eventTimes = std::move(eventTimes);
  m_rates = std::move(rates);
  m_nWindow = g;
  m_times.clear();
  m_mergedTimes.clear();
  m_mergedPositions.clear();
  m_mergedIndex.assign(m, 0);
  // Event k lands at index k g, and the last event is added after the loop, so m must be at least
  // 1. Three events with g = 2 give positions 0, 0.5, 1, 1.5, 2.
  for (int k = 0; k + 1 < m; ++k) {
    m_mergedIndex[k] = k * g;
    for (int s = 0; s < g; ++s) {
      const double fraction = static_cast<double>(s) / g;
      m_mergedPositions.push_back(k + fraction);
      m_mergedTimes.push_back(m_eventTimes[k] + fraction * (m_eventTimes[k + 1] - m_eventTimes[k]));
    }
  }
  m_mergedIndex[m - 1] = (m - 1) * g;
  m_mergedPositions.push_back(m - 1);
  m_mergedTimes.push_back(m_eventTimes[m - 1]);
  FindExtremes();
  m_nRangeStart = 0;
  m_nRangeEnd = m - 1;
  m_nOffset = offset;
  m_nAlignedCount = m;
  m_bValid = true;
}

bool CSyncChannel::SelectRange(double low, double high) {
  if (!(low < high) || !(low >= MinRate()) || !(high <= MaxRate())) return false;
  if (!m_bRangeMode) {
    m_nRangeStart = 0;
    m_nRangeEnd = Count() - 1;
  } else {
    // The ends move inward from the extremes: rates 2, 4, 6, 8 with limits 3 and 7 give indexes 1
    // to 2.
    m_nRangeStart = m_nMinRateIndex;
    while (m_nRangeStart < Count() - 1 && m_rates[m_nRangeStart] < low) ++m_nRangeStart;
    m_nRangeEnd = m_nMaxRateIndex;
    while (m_nRangeEnd > 0 && m_rates[m_nRangeEnd] > high) --m_nRangeEnd;
  }
  return m_nRangeEnd > m_nRangeStart;
}
