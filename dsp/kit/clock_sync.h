#pragma once

#include <memory>
#include <vector>

#include "dsp/kit/sync_channel.h"
#include "dsp/kit/sync_resampler.h"

// Brings recordings of one process made with independent clocks onto one
// time base. Each channel holds the same sequence of events in its own time;
// an alignment finds, for every channel, the event-index lag at which its
// local rates match the reference's best (smallest mean square difference
// within the rate limits). A positive lag L means the reference's event L
// stands for the channel's event 0. Failures answer false, -1 or null.
class CClockSync {
 public:
  // A half width of 2 or less becomes 16.
  CClockSync(int channelCount, bool rangeMode, double defaultRate, int halfWidth);

  // Initialises channel i once (see CSyncChannel::Init); events before
  // (K + 2) / rate are not kept when a positive rate is known (a rate of 0
  // or less takes the default). makeReference is refused when a reference
  // exists. Any change voids the alignment.
  bool SetChannel(int i, const double* events, int eventCount, const double* times, int timeCount, int window,
                  bool makeReference, double rate);
  const CSyncChannel* GetChannel(int i) const;
  int GetChannelCount() const { return static_cast<int>(m_channels.size()); }
  int GetReferenceIndex() const { return m_nReference; }

  // Rate limits of 0 or less take the channels' tightest common limits (the
  // largest minimum rate, the smallest maximum rate); a given limit is kept
  // when it is tighter. Fewer than 2 aligned events fail.
  bool AlignToReference(double low, double high);
  // Tries every channel as the reference and keeps the one with the smallest
  // summed interval deviation (criterion bit 0) or rate difference; the lower
  // index on equal sums. A failure leaves no reference.
  bool AlignToBestReference(int criterion, double low, double high);
  // Aligns to the best reference, then adds a channel of the mean rates and
  // intervals of all channels and makes it the reference.
  bool AlignToMeanReference(int criterion, double low, double high);

  // The index of channel i's event at the start of the aligned range (for
  // the reference its own offset); -1 when not aligned or out of range.
  int GetChannelOffset(int i) const;
  // The number of aligned events; -1 when not aligned.
  int GetReferenceLength() const;
  // One value per aligned event into target (or a new array when null):
  // mode 1 event times, 2 event times less the first aligned one, 3 the
  // interval deviation from the reference in percent (last value 0), other
  // modes the local rates. Null when not aligned or out of range.
  double* GetChannelCurve(int i, int mode, double* target) const;

  // A resampler of channel i onto the reference's time base at the rate,
  // trimmed by whole events at the start and the end; null when not aligned,
  // for the reference or a channel out of range, or a rate that is not
  // positive.
  std::unique_ptr<CSyncResampler> CreateResampler(int i, double rate, int trimStart, int trimEnd) const;

 private:
  bool PrepareAlignment(bool clearReference, double& low, double& high);
  double LagScore(const double* a, const double* b, int n, int minCount, double low, double high) const;
  bool FindLag(const CSyncChannel& reference, CSyncChannel& channel, double low, double high) const;
  bool ScorePair(const CSyncChannel& reference, const CSyncChannel& channel, double low, double high, double& s1,
                 double& s2) const;
  int StartIndex(int i) const;

  std::vector<CSyncChannel> m_channels;
  int m_nReference = -1;
  bool m_bRangeMode;
  double m_dDefaultRate;
  int m_nHalfWidth;
  bool m_bAligned = false;
};
