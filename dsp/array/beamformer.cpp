/*
 * Turns the signals of a microphone grid into a map of one frequency bin over a grid of points.
 * SetGeometry tabulates a delay and a gain for every pair of point and microphone; Map then sums,
 * windows and transforms the shifted signals point by point. Until SetGeometry has run the gains
 * are 0. Map works in buffers of the object, so two calls on one object must not overlap.
 */
#include "dsp/array/beamformer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "dsp/numeric/real_fft.h"

namespace {

// The position of sample i of a centred grid of n samples.
double GridPosition(int i, int n, double spacing) { return (i - 0.5 * (n - 1)) * spacing; }

}  // namespace

// The counts use the sizes already raised to 1, which relies on the header declaring the four
// sizes before m_nChannels and m_nPoints.
CBeamformer::CBeamformer(int nx, int ny, int nox, int noy, int nspec)
    : m_nSpec(std::max(nspec, 1)),
      m_nx(std::max(nx, 1)),
      m_ny(std::max(ny, 1)),
      m_nox(std::max(nox, 1)),
      m_noy(std::max(noy, 1)),
      m_nChannels(m_nx * m_ny),
      m_nPoints(m_nox * m_noy) {
  const auto n = static_cast<size_t>(m_nSpec);
  m_fftWork.assign(static_cast<size_t>(RealFftWorkSize(m_nSpec)), 0.0);
  RealFftInit(m_nSpec, m_fftWork.data());
  m_window.resize(n);
  for (size_t k = 0; k < n; ++k) m_window[k] = 2.0 * std::sin(std::numbers::pi * static_cast<double>(k) / m_nSpec);
  m_sum.assign(n, 0.0);
  m_weights.assign(static_cast<size_t>(m_nChannels), 1.0);
  const size_t pairs = static_cast<size_t>(m_nChannels) * static_cast<size_t>(m_nPoints);
  m_delays.assign(pairs, 0.0);
  m_gains.assign(pairs, 0.0);
}

void CBeamformer::SetGeometry(double dx, double dy, double dox, double doy, double z, double c, double rate,
                              bool gaussian) {
  // Eight microphones at 0.1 give a sigma of 0.2, so the outermost, at 0.35, weighs exp(-1.53),
  // about 0.22.
  const double sigmaX = m_nx * dx / 4.0, sigmaY = m_ny * dy / 4.0;
  for (int j = 0; j < m_ny; ++j)
    for (int i = 0; i < m_nx; ++i) {
      double w = 1.0;
      if (gaussian) {
        const double ux = GridPosition(i, m_nx, dx) / sigmaX, uy = GridPosition(j, m_ny, dy) / sigmaY;
        w = std::exp(-0.5 * ux * ux) * std::exp(-0.5 * uy * uy);
      }
      m_weights[static_cast<size_t>(i + m_nx * j)] = w;
    }
  // The weights must be complete by now, since they are multiplied into the gains.
  for (int q = 0; q < m_noy; ++q)
    for (int p = 0; p < m_nox; ++p) {
      const double u = GridPosition(p, m_nox, dox), v = GridPosition(q, m_noy, doy);
      const size_t point = static_cast<size_t>(p + m_nox * q) * static_cast<size_t>(m_nChannels);
      for (int j = 0; j < m_ny; ++j)
        for (int i = 0; i < m_nx; ++i) {
          const double ex = u - GridPosition(i, m_nx, dx), ey = v - GridPosition(j, m_ny, dy);
          const double r = std::sqrt(ex * ex + ey * ey + z * z);
          const size_t m = static_cast<size_t>(i + m_nx * j);
          m_delays[point + m] = (r - std::abs(z)) / c * rate;
          m_gains[point + m] = r / m_nChannels * m_weights[m];
        }
    }
}

bool CBeamformer::Map(const double* const* blocks, int length, double offset, int bin, double* re, double* im) {
  if (bin < 1 || bin >= m_nSpec / 2) return false;
  const auto channels = static_cast<size_t>(m_nChannels);
  for (size_t p = 0; p < static_cast<size_t>(m_nPoints); ++p) {
    // The previous point's transform has overwritten the buffer.
    std::fill(m_sum.begin(), m_sum.end(), 0.0);
    for (size_t m = 0; m < channels; ++m) {
      // The shift is the same for every n: s(n + t) lies between samples
      // n + floor(t) and n + floor(t) + 1, at the fraction of t, for the n
      // that keep both inside the block.
      const double t = m_delays[p * channels + m] + offset;
      // The negated test also skips a NaN delay, and its bounds keep the conversion to int in
      // range.
      if (!(t > -m_nSpec - 1.0 && t < length)) continue;
      const double whole = std::floor(t), fraction = t - whole;
      const int shift = static_cast<int>(whole);
      const int first = std::max(0, -shift);
      // Interpolation reads s[n + shift + 1], so a block of 4 samples at t = 1.5 gives shift 1 and
      // n = 0, 1. With a negative shift the difference can exceed int, hence 64 bits.
      const auto end = static_cast<int>(std::min<int64_t>(m_nSpec, int64_t{length} - 1 - shift));
      const double gain = m_gains[p * channels + m];
      const double* s = blocks[m];
      for (int n = first; n < end; ++n) {
        const double a = s[n + shift];
        m_sum[static_cast<size_t>(n)] += gain * (a + fraction * (s[n + shift + 1] - a));
      }
    }
    for (size_t k = 0; k < m_sum.size(); ++k) m_sum[k] *= m_window[k];
    RealFftForward(m_nSpec, m_sum.data(), m_fftWork.data());
    // Bin 0 takes a single value, the later bins a real and imaginary pair each: bin 3 sits at 5
    // and 6.
    re[p] = m_sum[static_cast<size_t>(2 * bin - 1)];
    im[p] = m_sum[static_cast<size_t>(2 * bin)];
  }
  return true;
}
