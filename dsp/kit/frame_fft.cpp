/*
 * Places a windowed frame among zeros and runs a real FFT to bins and back. Init sizes both
 * buffers and the transforms reuse them, so a returned span holds its values only until its buffer
 * is next written.
 */
#include "dsp/kit/frame_fft.h"

#include <algorithm>

#include "dsp/kit/window_functions.h"
#include "dsp/vec/status.h"

bool CFrameFft::Init(int order, vec::FftScaling scaling) {
  // Emptied first, so a failed setup leaves Length at 0; the window is kept.
  m_points.clear();
  m_bins.clear();
  if (m_fft.Init(order, scaling) != vec::kOk) return false;
  m_points.assign(m_fft.Size(), 0.0);
  m_bins.assign(m_fft.Size() + 2, 0.0);
  return true;
}

void CFrameFft::SetWindow(int type, size_t nPoints, double scale) { m_window = WindowOf(type, nPoints, scale); }

std::span<double> CFrameFft::Forward(std::span<const double> frame, size_t nOffset) {
  // With N = 8, offset 6 and a frame of 4, two samples are taken.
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

std::span<double> CFrameFft::Forward() {
  m_fft.Forward(m_points, m_bins);
  return m_bins;
}

std::span<double> CFrameFft::Inverse() {
  m_fft.Inverse(m_bins, m_points);
  return m_points;
}
