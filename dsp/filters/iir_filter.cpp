/*
 * Turns band edges or given coefficients into a recursive filter and runs samples through it
 * singly or in blocks. Both design methods end in SetCoefficients, which sizes the histories that
 * carry the signal from call to call. Blocks without decimation take RingRun, which loads those
 * histories and writes them back, so block and single-sample calls can be mixed on one signal.
 * Other blocks go through ProcessSample, whose input counter sets the decimation phase.
 */
#include "dsp/filters/iir_filter.h"

#include <algorithm>

#include "dsp/filters/iir_design.h"

bool CIirFilter::Design(double f1, double f2, double order, double passRipple, double stopAttenuation,
                        bool bandStop, int designType) {
  Reset(true);
  // The negated test also turns a NaN into 0; a NaN in f2 fails the order check below.
  if (!(f1 > 0)) f1 = 0;
  if (f2 > 0.5) f2 = 0.5;
  if (!(f1 < f2)) return false;
  int kind = bandStop ? kIirBandStop : kIirBandPass;
  double upper = f2;
  // Only with both edges inside the range does bandStop matter. An f1 of 0.3 with f2 of 0.6
  // becomes a high pass at 0.3, whose edge has to travel in upper.
  if (f1 == 0) {
    kind = kIirLowPass;
  } else if (f2 == 0.5) {
    kind = kIirHighPass;
    upper = f1;
  }
  SIirDesign design;
  // The minus sign marks the value as dB; a positive one would be taken for a stop-edge frequency.
  if (DesignIIRFilter(designType, kind, order, passRipple, -stopAttenuation, 1.0, upper, f1, design) != 0) {
    return false;
  }
  return SetCoefficients(design.denominator, design.numerator);
}

bool CIirFilter::DesignDecimator(int factor, double order, double passRipple, double stopAttenuation,
                                 int designType) {
  if (factor < 2 || factor > 50) {
    Reset(true);
    return false;
  }
  if (!Design(0, 0.5 / factor, order, passRipple, stopAttenuation, false, designType)) return false;
  // Set after Design, whose Reset(true) puts the decimation back to 1.
  m_nDecimation = factor;
  return true;
}

bool CIirFilter::SetCoefficients(std::span<const double> a, std::span<const double> b) {
  // The coefficients are cleared before the copy, so a and b must not view this filter's own, as
  // Denominator() and Numerator() do.
  Reset(true);
  if (a.empty() || b.empty() || a[0] == 0) return false;
  m_a.assign(a.begin(), a.end());
  m_b.assign(b.begin(), b.end());
  m_xHistory.assign(m_b.size(), 0.0);
  m_yHistory.assign(m_a.size(), 0.0);
  return true;
}

bool CIirFilter::ProcessSample(double& x) {
  if (!m_a.empty()) {
    const size_t q = m_b.size() - 1, p = m_a.size() - 1;
    m_xHistory[0] = x;
    double sum = 0;
    for (size_t i = 0; i <= q; ++i) sum += m_b[i] * m_xHistory[i];
    // Shifting comes after the sum, so index i lines up with lag i; the overlapping ranges need
    // the backward copy.
    std::copy_backward(m_xHistory.begin(), m_xHistory.end() - 1, m_xHistory.end());
    double feedback = 0;  // the newest output last: the shortest chain from one output to the next
    for (size_t i = p; i >= 1; --i) feedback += m_a[i] * m_yHistory[i];
    x = sum - feedback;
    if (m_a[0] != 1) x /= m_a[0];
    m_yHistory[0] = x;
    std::copy_backward(m_yHistory.begin(), m_yHistory.end() - 1, m_yHistory.end());
  }
  ++m_nInputs;
  // With a factor of 3, inputs 3, 6 and 9 are output. The others still pass through the recursion,
  // as later outputs depend on them.
  if (m_nDecimation > 1 && m_nInputs % m_nDecimation != 0) return false;
  ++m_nOutputs;
  return true;
}

namespace {

// Without decimation a run keeps its recent samples in two rings instead of
// shifting the histories on every sample; the sums are formed in the same
// order as ProcessSample, so both paths give the same results.
constexpr int kRing = 64;

// Needs non-empty a and b of fewer than 64 values, so that no lag reaches round to the slot just
// written.
template <typename T>
void RingRun(std::span<const double> a, std::span<const double> b, std::span<double> xHistory,
             std::span<double> yHistory, const T* in, T* out, int n) {
  double xs[kRing], ys[kRing];
  const int q = static_cast<int>(b.size()) - 1, p = static_cast<int>(a.size()) - 1;
  // x(-1) goes to slot 63 and x(-2) to 62, where the masked index t - i finds them: -1 & 63 is 63.
  for (int i = 1; i <= q; ++i) xs[(kRing - i) % kRing] = xHistory[i];
  for (int i = 1; i <= p; ++i) ys[(kRing - i) % kRing] = yHistory[i];
  for (int t = 0; t < n; ++t) {
    xs[t & (kRing - 1)] = in[t];
    double sum = 0;
    for (int i = 0; i <= q; ++i) sum += b[i] * xs[(t - i) & (kRing - 1)];
    double feedback = 0;
    for (int i = p; i >= 1; --i) feedback += a[i] * ys[(t - i) & (kRing - 1)];
    double y = sum - feedback;
    if (a[0] != 1) y /= a[0];
    ys[t & (kRing - 1)] = y;
    out[t] = static_cast<T>(y);
  }
  if (n < 1) return;
  // Index 0 repeats the newest sample, as the shift in ProcessSample leaves it. For n = 2 and i =
  // 3 the slot is 63, the loaded x(-1), so short runs keep older samples.
  for (int i = 0; i <= q; ++i) xHistory[i] = xs[(n - std::max(i, 1)) & (kRing - 1)];
  for (int i = 0; i <= p; ++i) yHistory[i] = ys[(n - std::max(i, 1)) & (kRing - 1)];
}

template <typename T>
int ProcessRun(CIirFilter& filter, const T* in, T* out, int n) {
  int place = 0;
  for (int i = 0; i < n; ++i) {
    double x = in[i];
    const bool output = filter.ProcessSample(x);
    // A sample that is not output is overwritten by the next one. place never passes i, so working
    // in place does not destroy unread input.
    out[place] = static_cast<T>(x);
    if (output) ++place;
  }
  return place;
}

}  // namespace

template <typename T>
int CIirFilter::ProcessAny(const T* in, T* out, int n, bool reset) {
  if (reset) Reset(false);
  if (m_nDecimation == 1 && !m_a.empty() && m_a.size() < kRing && m_b.size() < kRing && n > 0) {
    RingRun(std::span<const double>(m_a), std::span<const double>(m_b), std::span<double>(m_xHistory),
            std::span<double>(m_yHistory), in, out, n);
    // Keeps the counters as ProcessSample would, so two runs of 100 without a reset return 200.
    m_nInputs += n;
    m_nOutputs += n;
  } else {
    ProcessRun(*this, in, out, n);
  }
  return m_nOutputs;
}

int CIirFilter::Process(const double* in, double* out, int n, bool reset) { return ProcessAny(in, out, n, reset); }

int CIirFilter::ProcessFloat(const float* in, float* out, int n, bool reset) { return ProcessAny(in, out, n, reset); }

void CIirFilter::Reset(bool freeAll) {
  if (freeAll) {
    m_a.clear();
    m_b.clear();
    m_xHistory.clear();
    m_yHistory.clear();
    m_nDecimation = 1;
  } else {
    std::fill(m_xHistory.begin(), m_xHistory.end(), 0.0);
    std::fill(m_yHistory.begin(), m_yHistory.end(), 0.0);
  }
  m_nInputs = 0;
  m_nOutputs = 0;
}
