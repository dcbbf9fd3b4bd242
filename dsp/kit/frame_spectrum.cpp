/*
 * Turns a frame into its spectrum and back through two buffers that the object owns. Init sizes
 * them and has to succeed first; SetWindow is optional. The spans returned point into these
 * buffers, so the next transform overwrites them, and a caller can alter the spectrum in place
 * before calling Inverse.
 */
#include "dsp/kit/frame_spectrum.h"

#include <algorithm>

#include "dsp/kit/window_functions.h"
#include "dsp/vec/status.h"

bool CFrameSpectrum::Init(int order, vec::FftScaling scaling) {
  m_points.clear();
  m_spectrum.clear();
  if (m_fft.Init(order, scaling) != vec::kOk) return false;
  m_points.assign(m_fft.Size(), 0.0);
  // N + 2 doubles hold N / 2 + 1 complex bins.
  m_spectrum.assign(m_fft.Size() + 2, 0.0);
  return true;
}

void CFrameSpectrum::SetWindow(int type, size_t nPoints, double scale) { m_window = WindowOf(type, nPoints, scale); }

// The frame is cut to what fits and to the window's length, with zeros around it: for N = 8, an
// offset of 3 and 10 samples, points 0 to 2 are zero and 5 samples are used.
std::span<double> CFrameSpectrum::Forward(std::span<const double> frame, size_t nOffset) {
  const size_t nStart = std::min(nOffset, m_points.size());
  size_t n = std::min(frame.size(), m_points.size() - nStart);
  if (!m_window.empty()) n = std::min(n, m_window.size());
  std::fill_n(m_points.begin(), nStart, 0.0);
  double* p = m_points.data() + nStart;
  if (m_window.empty()) std::copy_n(frame.begin(), n, p);
  else
    for (size_t i = 0; i < n; ++i) p[i] = frame[i] * m_window[i];
  std::fill(m_points.begin() + static_cast<std::ptrdiff_t>(nStart + n), m_points.end(), 0.0);
  return Forward();
}

std::span<double> CFrameSpectrum::Forward() {
  m_fft.Forward(m_points, m_spectrum);
  return m_spectrum;
}

std::span<double> CFrameSpectrum::Inverse() {
  m_fft.Inverse(m_spectrum, m_points);
  return m_points;
}
