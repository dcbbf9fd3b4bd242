#include "dsp/filters/iir_filter.h"

#include <algorithm>

#include "dsp/filters/iir_design.h"

bool CIirFilter::Design(double f1, double f2, double order, double passRipple, double stopAttenuation,
                        bool bandStop, int designType) {
  Reset(true);
  if (!(f1 > 0)) f1 = 0;
  if (f2 > 0.5) f2 = 0.5;
  if (!(f1 < f2)) return false;
  int kind = bandStop ? kIirBandStop : kIirBandPass;
  double upper = f2;
  if (f1 == 0) {
    kind = kIirLowPass;
  } else if (f2 == 0.5) {
    kind = kIirHighPass;
    upper = f1;
  }
  SIirDesign design;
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
  m_nDecimation = factor;
  return true;
}

bool CIirFilter::SetCoefficients(std::span<const double> a, std::span<const double> b) {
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
    std::copy_backward(m_xHistory.begin(), m_xHistory.end() - 1, m_xHistory.end());
    for (size_t i = 1; i <= p; ++i) sum -= m_a[i] * m_yHistory[i];
    x = sum / m_a[0];
    m_yHistory[0] = x;
    std::copy_backward(m_yHistory.begin(), m_yHistory.end() - 1, m_yHistory.end());
  }
  ++m_nInputs;
  if (m_nDecimation > 1 && m_nInputs % m_nDecimation != 0) return false;
  ++m_nOutputs;
  return true;
}

namespace {

template <typename T>
int ProcessRun(CIirFilter& filter, const T* in, T* out, int n) {
  int place = 0;
  for (int i = 0; i < n; ++i) {
    double x = in[i];
    const bool output = filter.ProcessSample(x);
    out[place] = static_cast<T>(x);
    if (output) ++place;
  }
  return place;
}

}  // namespace

int CIirFilter::Process(const double* in, double* out, int n, bool reset) {
  if (reset) Reset(false);
  ProcessRun(*this, in, out, n);
  return m_nOutputs;
}

int CIirFilter::ProcessFloat(const float* in, float* out, int n, bool reset) {
  if (reset) Reset(false);
  ProcessRun(*this, in, out, n);
  return m_nOutputs;
}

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
