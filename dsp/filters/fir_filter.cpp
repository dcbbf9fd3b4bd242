/*
 * Computes windowed-sinc taps and runs samples through them over a circular delay line that is
 * stored twice. Design empties the filter first and fills it step by step, so each failing exit
 * leaves it empty. The plain Process does the filtering and keeps its state between calls; the
 * stoppable one just cuts the input into blocks and calls it, so both give the same samples.
 */
#include "dsp/filters/fir_filter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "dsp/kit/stop_check.h"
#include "dsp/vec/statistics.h"

namespace {

double Sinc(double x) { return x == 0 ? 1 : std::sin(x) / x; }

}  // namespace

bool CFirFilter::Design(double f1, double f2, int length, const std::function<bool()>& stopped) {
  Free();
  double w1 = 2 * f1, w2 = 2 * f2;
  // The edges are now fractions of half the sampling rate: 0.1 and 0.3 become 0.2 and 0.6. The
  // negated tests also catch NaN, which makes f1 a low pass and f2 a refusal.
  if (!(w1 > 0)) w1 = 0;
  if (w2 >= 1) w2 = 1;
  if (!(w1 < w2)) return false;
  const int taps = 2 * (std::max(length, 5) / 2) + 1;
  const int centre = (taps - 1) / 2;
  const double pi = std::numbers::pi;
  // A tap costs a sine or two, or a cosine: some 60 multiply-adds.
  CStopCheck stop(stopped);
  const int64_t tapsPerBlock = CStopCheck::UnitsPerBlock(64);
  if (!stop.Assign(m_coefficients, taps, 0.0)) return FreeAfterStop();
  // The taps are symmetric, so one half is computed and mirrored; k = 0 writes the centre twice
  // with the same value. The window comes second because it scales what the first pass stored,
  // running from 0.08 at the ends to 1 at the centre.
  const bool designed =
      stop.ForEach(0, centre + 1, tapsPerBlock,
                   [&](int64_t k) {
                     double c;
                     if (w1 == 0) c = w2 * Sinc(pi * w2 * k);
                     else if (w2 == 1) c = k == 0 ? 1 - w1 : -w1 * Sinc(pi * w1 * k);
                     else c = w2 * Sinc(pi * w2 * k) - w1 * Sinc(pi * w1 * k);
                     m_coefficients[centre - k] = m_coefficients[centre + k] = c;
                   }) &&
      stop.ForEach(0, taps, tapsPerBlock,
                   [&](int64_t i) { m_coefficients[i] *= 0.54 - 0.46 * std::cos(2 * pi * i / (taps - 1)); });
  if (!designed) return FreeAfterStop();
  return stop.Assign(m_delay, 2 * static_cast<size_t>(taps), 0.0) || FreeAfterStop();
}

int CFirFilter::Process(const double* in, double* out, int n) {
  const size_t taps = m_coefficients.size();
  for (int i = 0; i < n; ++i) {
    if (taps == 0) {
      out[i] = in[i];
      continue;
    }
    // The sample takes the oldest's place in both halves; the line then
    // starts one place on, so nothing moves.
    m_delay[m_nOldest] = m_delay[m_nOldest + taps] = in[i];
    m_nOldest = m_nOldest + 1 == taps ? 0 : m_nOldest + 1;
    // With 5 taps and the oldest at 2, the sample goes to places 2 and 7 and the line becomes 3 to
    // 7, newest last. The input was read before out[i] is written, which is what allows in-place
    // use.
    vec::Dot<double>(std::span(m_delay).subspan(m_nOldest, taps), m_coefficients, out[i]);
  }
  m_nProcessed += std::max(n, 0);
  return m_nProcessed;
}

bool CFirFilter::Process(const double* in, double* out, int n, const std::function<bool()>& stopped) {
  // A sample costs a pass over the delay line and one over the coefficients.
  CStopCheck stop(stopped);
  const int block = static_cast<int>(CStopCheck::UnitsPerBlock(2 * static_cast<int64_t>(GetLength())));
  // Rounds up without the overflow that n + block - 1 could cause: 10 samples in blocks of 4 give
  // 9 / 4 + 1 = 3, the last holding 2.
  const int blocks = n > 0 ? (n - 1) / block + 1 : 0;
  return stop.ForEach(0, blocks, 1, [&](int64_t k) {
    const int done = static_cast<int>(k) * block;
    Process(in + done, out + done, std::min(block, n - done));
  });
}

// The count of processed samples is kept; only Free resets it.
void CFirFilter::ClearDelayLine() {
  std::fill(m_delay.begin(), m_delay.end(), 0.0);
  m_nOldest = 0;
}

bool CFirFilter::FreeAfterStop() {
  Free();
  return false;
}

void CFirFilter::Free() {
  m_coefficients.clear();
  m_delay.clear();
  m_nOldest = 0;
  m_nProcessed = 0;
}
