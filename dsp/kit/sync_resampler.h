#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/kit/frame_queue.h"

class CSyncChannel;

// Resamples one aligned channel's signal onto the reference's time base by
// band-limited (sinc) interpolation: output j stands at time (first + j) /
// rate on the reference's clock, which maps through the reference's and the
// channel's merged lists to a fractional input sample. Made by
// CClockSync::CreateResampler; it keeps what it needs and lives apart from
// the set. The signal may stream in through the input queue, read out as
// far as the queued samples allow.
class CSyncResampler {
 public:
  // Null when the trimmed aligned run holds no output sample, or more than a
  // matrix could hold.
  static std::unique_ptr<CSyncResampler> Create(const CSyncChannel& reference, const CSyncChannel& channel,
                                                double rate, int halfWidth, int trimStart, int trimEnd);

  // The first output sample, counted at the output rate from the reference's
  // time 0, and the number of outputs.
  int First() const { return m_nFirst; }
  int Count() const { return static_cast<int>(m_positions.size()); }
  // The fractional input sample index of every output.
  const std::vector<double>& Positions() const { return m_positions; }
  // The input samples the whole run reads (the last position's integer part
  // plus K + 1).
  int InputLengthNeeded() const { return m_nInputNeeded; }

  // All outputs from the whole signal of n samples at once; samples beyond
  // the signal count as 0. A null target gets a new array of Count() floats
  // that the caller owns.
  float* ResampleFloat(const float* signal, int n, float* target) const;

  // (Re)creates the input queue (frames and step of 8K + 4 samples) for
  // float or double samples, to which the caller adds the channel's signal;
  // reading starts again. Copy mode reads the input samples from First()
  // on as they are. Null when the queue cannot be set up.
  CFrameQueue* CreateInputQueue(bool doubleInput, bool copyMode);
  // The outputs the samples queued so far allow; 0 without a queue, when
  // finished, or when the queue has dropped samples the next output needs.
  int GetAvailableCount() const;
  // Writes GetAvailableCount() outputs; 0 when none is available, -1 (and
  // nothing written) for a null target or a smaller capacity.
  template <typename T>
  int Read(T* target, int capacity);
  // True when a queue exists and every output has been read.
  bool IsFinished() const { return m_queue != nullptr && m_nRead >= Count(); }

  // The value at a fractional position of a block whose first sample has
  // the index base: the sample itself at an integer position, else the sum
  // over k = -K..K of x[i0 + k] sinc(f - k), with i0 the integer part, f
  // the fraction and samples outside the block as 0.
  template <typename T>
  static double Interpolate(const T* x, int n, double position, int halfWidth, int64_t base = 0);

 private:
  CSyncResampler() = default;

  int m_nFirst = 0;
  std::vector<double> m_positions;
  double m_dRate = 0.0;
  int m_nHalfWidth = 16;
  int m_nInputNeeded = 0;
  std::unique_ptr<CFrameQueue> m_queue;
  bool m_bCopyMode = false;
  int m_nRead = 0;
  std::vector<double> m_block;  // the complete frames of one interpolating read
};
