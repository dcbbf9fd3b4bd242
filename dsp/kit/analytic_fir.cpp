/*
 * Filters a stream through one symmetric FIR, or through that FIR followed by a Hilbert
 * transformer when the analytic signal is wanted. Init designs the taps and clears the histories,
 * and has to succeed before Process gives any output. Process cuts its input into passes, places
 * each one behind the stored history and calls Run, which filters it and then moves the newest 2h
 * values to the front for the next pass.
 */
#include "dsp/kit/analytic_fir.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/kit/analyser_errors.h"
#include "dsp/kit/fir_blocks.h"

bool CAnalyticFir::Init(int* pError, uint32_t flags) {
  Free();
  const uint32_t mode = flags & kModes;
  // Two mode bits together match none of the three values and are refused like no bit at all. As
  // Free has already run, a failed Init leaves the filter unset, and Process then returns 0.
  if (mode != kDoubleRate && mode != kHalfBandwidth && mode != kAnalytic) {
    *pError = kAnalyserNotImplemented;
    return false;
  }
  m_mode = mode;
  // h = trunc(0.08 / (pi 0.0002)).
  m_nHalf = static_cast<int>(0.08 / (std::numbers::pi * 0.0002));
  DesignLowpass(mode == kDoubleRate ? 0.9 : 0.45);
  if (mode == kAnalytic) DesignHilbert();
  const size_t history = 2 * static_cast<size_t>(m_nHalf);
  // Twice kRun, because kDoubleRate writes two values for each input sample of a pass.
  m_input.assign(history + 2 * kRun, 0.0);
  if (mode == kAnalytic) {
    m_lowpassed.assign(history + kRun, 0.0);
    m_imaginary.assign(kRun, 0.0);
  }
  return true;
}

void CAnalyticFir::Free() {
  m_mode = 0;
  m_nHalf = 0;
  m_lowpass.clear();
  m_hilbert.clear();
  m_input.clear();
  m_lowpassed.clear();
  m_imaginary.clear();
}

int CAnalyticFir::GetDelay() const {
  switch (m_mode) {
    case kDoubleRate:
    case kAnalytic:
      return 2 * m_nHalf;
    case kHalfBandwidth:
      return m_nHalf - 1;
    default:
      return 0;
  }
}

void CAnalyticFir::DesignLowpass(double cutoff) {
  const int h = m_nHalf;
  m_lowpass.assign(static_cast<size_t>(h) + 1, 0.0);
  // sin(pi k c) / (pi k) tends to c as k goes to 0, so the centre tap is set directly instead of
  // dividing by zero.
  m_lowpass[0] = cutoff;
  for (int k = 1; k <= h; ++k) {
    const double x = std::numbers::pi * k;
    m_lowpass[static_cast<size_t>(k)] = (0.92 * std::cos(x / h) + 0.08) * std::sin(x * cutoff) / x;
  }
}

void CAnalyticFir::DesignHilbert() {
  m_hilbert.assign(static_cast<size_t>(m_nHalf) + 1, 0.0);
  // The ideal Hilbert response is zero at even offsets; those taps keep the zeros from assign.
  for (int k = 1; k <= m_nHalf; k += 2) m_hilbert[static_cast<size_t>(k)] = 2.0 / (std::numbers::pi * k);
}

void CAnalyticFir::Run(int m, double* out) {
  const int h = m_nHalf;
  const int history = 2 * h;
  if (m_mode != kAnalytic) {
    SymmetricFir<1>(m_lowpass.data(), h, m_input.data(), m, out);
  } else {
    double* lowpassed = m_lowpassed.data() + history;
    SymmetricFir<1>(m_lowpass.data(), h, m_input.data(), m, lowpassed);
    OddAntisymmetricFir(m_hilbert.data(), h, m_lowpassed.data(), m, m_imaginary.data());
    // The real part is the low-passed value at the Hilbert filter's centre.
    for (int i = 0; i < m; ++i) {
      // Output i of the Hilbert filter is centred h values into its window, so reading at i + h
      // keeps real and imaginary parts in step.
      out[2 * i] = m_lowpassed[static_cast<size_t>(i + h)];
      out[2 * i + 1] = m_imaginary[static_cast<size_t>(i)];
    }
    std::copy(m_lowpassed.begin() + m, m_lowpassed.begin() + m + history, m_lowpassed.begin());
  }
  // The ranges overlap when m is below 2h, which a forward copy allows because the target starts
  // first.
  std::copy(m_input.begin() + m, m_input.begin() + m + history, m_input.begin());
}

template <typename T>
int CAnalyticFir::Process(const T* in, int n, double* out) {
  if (m_mode == 0) return 0;
  double* run = m_input.data() + 2 * m_nHalf;
  const int perSample = GetValuesPerSample();
  for (int done = 0; done < n;) {
    // An n of 2500 runs as 1024, 1024 and 452, so no pass outgrows the buffers.
    const int count = std::min(kRun, n - done);
    if (m_mode == kDoubleRate) {
      for (int i = 0; i < count; ++i) run[2 * i] = run[2 * i + 1] = in ? static_cast<double>(in[done + i]) : 0.0;
      Run(2 * count, out + 2 * static_cast<long>(done));
    } else {
      for (int i = 0; i < count; ++i) run[i] = in ? static_cast<double>(in[done + i]) : 0.0;
      Run(count, out + static_cast<long>(perSample) * done);
    }
    done += count;
  }
  return n;
}

template int CAnalyticFir::Process<float>(const float*, int, double*);
template int CAnalyticFir::Process<double>(const double*, int, double*);
