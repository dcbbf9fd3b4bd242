#pragma once

#include <vector>

// One channel of a clock alignment: the events of a recording (pulses,
// markers) listed in its own clock's time, with a finer time list. Every kept
// event carries its local rate, 1 / (T[j + h] - T[j + h - w]) with j the first
// time-list index at or after the event, w the window and h = w / 2. The
// merged list interleaves the events with the time-list points between them,
// each with a fractional event-index position (event k at k, the points
// between stepping by 1 / w), so that a time maps to a position and back.
class CSyncChannel {
 public:
  // Keeps the events inside the time list less half a window at each end
  // (and after the start time when it is not negative). Refused when the
  // record is in use, an array is missing, fewer than 7 events or 7 w
  // time-list points are given, w < 2, the time list does not rise strictly,
  // the kept events do not rise, or fewer than 3 events are kept.
  bool Init(const double* events, int eventCount, const double* times, int timeCount, int window, bool rangeMode,
            double startTime);
  // Fills the record as the mean of aligned channels: count events with
  // their times and rates, the merged list stepping by 1 / g between events.
  void InitMean(std::vector<double> eventTimes, std::vector<double> rates, int g, int offset);

  // The usable index range for the rate limits low < high, which must lie
  // within this channel's extreme rates. Without range mode the whole channel.
  bool SelectRange(double low, double high);

  bool IsValid() const { return m_bValid; }
  int Count() const { return static_cast<int>(m_eventTimes.size()); }
  const std::vector<double>& EventTimes() const { return m_eventTimes; }
  const std::vector<double>& Rates() const { return m_rates; }
  const std::vector<int>& MergedIndex() const { return m_mergedIndex; }
  const std::vector<double>& MergedTimes() const { return m_mergedTimes; }
  const std::vector<double>& MergedPositions() const { return m_mergedPositions; }
  double MinRate() const { return m_rates[m_nMinRateIndex]; }
  double MaxRate() const { return m_rates[m_nMaxRateIndex]; }
  int RangeStart() const { return m_nRangeStart; }
  int RangeEnd() const { return m_nRangeEnd; }

  // The event-index lag after alignment (for the reference: the largest lag)
  // and, for the reference, the number of aligned events.
  int m_nOffset = 0;
  int m_nAlignedCount = 0;

 private:
  void BuildMergedList();
  void FindExtremes();

  bool m_bValid = false;
  bool m_bRangeMode = false;
  std::vector<double> m_eventTimes;
  std::vector<double> m_rates;
  std::vector<int> m_mergedIndex;
  int m_nMinRateIndex = 0;
  int m_nMaxRateIndex = 0;
  int m_nRangeStart = 0;
  int m_nRangeEnd = 0;
  std::vector<double> m_mergedTimes;
  std::vector<double> m_mergedPositions;
  std::vector<double> m_times;
  int m_nWindow = 0;
};
