/*
 * Designs a symmetric low-pass and runs it as a chain of stages that each halve the sampling rate.
 * Init must succeed before Process yields outputs. The stages share the coefficients and the join
 * buffer, but each has its own slice of m_pending and its own count, so they can be fed in any
 * order.
 */
#include "dsp/kit/octave_decimator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/kit/analyser_errors.h"
#include "dsp/kit/fir_blocks.h"

namespace {

// h = trunc(0.08 / (pi 0.001)): the half length that gives the taper its
// transition width.
int DecimatorHalfLength() { return static_cast<int>(0.08 / (std::numbers::pi * 0.001)); }

}  // namespace

int CheckDecimatorEdges(int* pError, double f2, double f1) {
  // The negated form also refuses a NaN edge.
  if (!(0.1 <= f1 && f1 < f2 && f2 <= 0.5)) {
    *pError = kAnalyserBadEdges;
    return -1;
  }
  return DecimatorHalfLength();
}

bool COctaveDecimator::Init(int* pError, int nSteps, double f2, double f1) {
  // Releasing first means that refused edges leave zero stages, so Process returns 0 for any v.
  Reset(true);
  const int h = CheckDecimatorEdges(pError, f2, f1);
  if (h < 0) return false;
  m_nHalf = h;
  m_nSteps = std::max(nSteps, 0);
  const double pi = std::numbers::pi;
  m_coefficients.resize(static_cast<size_t>(h) + 1);
  for (int k = 0; k <= h; ++k) {
    const double x = pi * k * f2;
    // k = 0 takes the limit of sin(x) / x. With f2 = 0.5, x is pi k / 2, so the other even offsets
    // vanish up to rounding.
    const double sinc = k == 0 ? 1.0 : std::sin(x) / x;
    m_coefficients[static_cast<size_t>(k)] = (0.08 + 0.92 * std::cos(pi * k / h)) * sinc * f2;
  }
  const size_t length = 2 * static_cast<size_t>(h) + 1;
  m_pending.assign(length * static_cast<size_t>(m_nSteps), 0.0);
  m_pendingCount.assign(static_cast<size_t>(m_nSteps), 0);
  m_join.assign(2 * length, 0.0);
  return true;
}

void COctaveDecimator::Reset(bool bFree) {
  std::fill(m_pendingCount.begin(), m_pendingCount.end(), 0);
  if (!bFree) return;
  m_coefficients.clear();
  m_pending.clear();
  m_pendingCount.clear();
  m_join.clear();
  m_nSteps = 0;
  m_nHalf = 0;
}

int COctaveDecimator::Process(int v, const double* in, int n, double* out) {
  if (v < 0 || v >= m_nSteps || n < 1) return 0;
  const int h = m_nHalf;
  const int length = 2 * h + 1;
  double* pending = m_pending.data() + static_cast<size_t>(v) * length;
  int& t = m_pendingCount[static_cast<size_t>(v)];
  auto copyIn = [in](int from, int count, double* dst) {
    if (in) std::copy_n(in + from, count, dst);
    else std::fill_n(dst, count, 0.0);
  };
  int written = 0;
  int offset = 0;  // where the next output's inputs begin in `in`
  if (t > 0) {
    // Outputs whose inputs begin among the pending ones, from the pending
    // inputs joined to the first new ones.
    const int taken = std::min(n, length);
    std::copy_n(pending, t, m_join.data());
    copyIn(0, taken, m_join.data() + t);
    const int available = t + taken;
    // With a full 2h + 1 new inputs joined, this loop ends only once 2 count reaches t; stopping
    // earlier therefore means that all n inputs are already in the join.
    int count = 0;
    while (2 * count < t && 2 * count + length <= available) ++count;
    SymmetricFir<2>(m_coefficients.data(), h, m_join.data(), count, out);
    written = count;
    const int start = 2 * count;
    if (start < t) {  // every new input is joined and no further output is complete
      std::copy(m_join.begin() + start, m_join.begin() + available, pending);
      t = available - start;
      return written;
    }
    // Either 0 or, for an odd t, 1, since output starts advance by two.
    offset = start - t;
  }
  if (offset + length <= n) {
    // With nothing pending, h = 25 and n = 60, this is (60 - 51) / 2 + 1 = 5 outputs; offset
    // becomes 10 and 50 inputs stay pending.
    const int count = (n - offset - length) / 2 + 1;
    if (in) {
      SymmetricFir<2>(m_coefficients.data(), h, in + offset, count, out + written);
    } else {
      // Zeros in give zeros out.
      std::fill_n(out + written, count, 0.0);
    }
    written += count;
    offset += 2 * count;
  }
  t = n - offset;
  copyIn(offset, t, pending);
  return written;
}
