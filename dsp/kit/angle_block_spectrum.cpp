/*
 * Reads a signal at equal angle steps around a sample, transforms it to scaled order lines and
 * inverts such lines on request. One buffer, m_block, serves as resampling target, transform
 * workspace and synthesis result, so each call destroys what the previous one left there. The
 * lines live apart in m_re and m_im and survive a synthesis.
 */
#include "dsp/kit/angle_block_spectrum.h"

#include <algorithm>
#include <cmath>

#include "dsp/kit/angle_resampling.h"
#include "dsp/kit/window_weighting.h"
#include "dsp/numeric/real_fft.h"

void CAngleBlockSpectrum::Init(double baseOrder, int length, int windowType) {
  m_baseOrder = baseOrder;
  m_nLength = std::max(length, 1);
  m_nWindow = windowType;
  m_work.assign(static_cast<size_t>(RealFftWorkSize(m_nLength)), 0.0);
  RealFftInit(m_nLength, m_work.data());
  m_block.assign(static_cast<size_t>(m_nLength), 0.0);
  m_re.assign(static_cast<size_t>(m_nLength / 2 + 1), 0.0);
  m_im.assign(m_re.size(), 0.0);
}

double CAngleBlockSpectrum::Analyse(const double* angle, const double* x, int n, double s) {
  const int L = m_nLength;
  const double centre = AngleAt(angle, n, s);
  // With a base order of 2 and L = 8 the block starts a quarter revolution before the centre and
  // advances by 1/16 revolution.
  ResampleByAngle(angle, x, n, centre - 1.0 / (2 * m_baseOrder), 1.0 / (m_baseOrder * L), m_block.data(), L);
  if (m_nWindow != 0) ComputeWindow(L, m_block.data(), m_nWindow);
  RealFftForward(L, m_block.data(), m_work.data());
  // A forward and a backward transform together multiply by L; dividing here lets Synthesise go
  // without a factor.
  const double scale = 1.0 / L;
  m_re[0] = m_block[0] * scale;
  m_im[0] = 0.0;
  for (int k = 1; 2 * k < L; ++k) {
    m_re[static_cast<size_t>(k)] = m_block[static_cast<size_t>(2 * k - 1)] * scale;
    m_im[static_cast<size_t>(k)] = m_block[static_cast<size_t>(2 * k)] * scale;
  }
  if (L % 2 == 0 && L > 1) {
    m_re[static_cast<size_t>(L / 2)] = m_block[static_cast<size_t>(L - 1)] * scale;
    m_im[static_cast<size_t>(L / 2)] = 0.0;
  }
  return centre;
}

std::span<const double> CAngleBlockSpectrum::Synthesise() {
  const int L = m_nLength;
  m_block[0] = m_re[0];
  for (int k = 1; 2 * k < L; ++k) {
    m_block[static_cast<size_t>(2 * k - 1)] = m_re[static_cast<size_t>(k)];
    m_block[static_cast<size_t>(2 * k)] = m_im[static_cast<size_t>(k)];
  }
  if (L % 2 == 0 && L > 1) m_block[static_cast<size_t>(L - 1)] = m_re[static_cast<size_t>(L / 2)];
  RealFftBackward(L, m_block.data(), m_work.data());
  return m_block;
}

int OverlapHop(double overlap, int length) {
  if (!(overlap >= 0.0 && overlap < 1.0)) overlap = 0.5;
  // An overlap of 0.9999 at length 64 rounds to 0, and the lower bound of 1 keeps successive
  // blocks advancing.
  return std::max(1, static_cast<int>(std::floor((1.0 - overlap) * length + 0.5)));
}
