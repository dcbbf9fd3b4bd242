/*
 * Computes the spectrum of one stretch of shaft angle and can turn the lines back into samples.
 * Analyse resamples into m_block, applies the window, transforms in place and unpacks the result
 * into m_re and m_im. A caller may change those through Re and Im before Synthesise packs them
 * again. Init must come first, since it sizes the buffers and fills the tables in m_work that both
 * transforms use.
 */
#include "dsp/kit/angle_block_fft.h"

#include <algorithm>
#include <cmath>

#include "dsp/kit/angle_resampling.h"
#include "dsp/kit/window_weighting.h"
#include "dsp/numeric/real_fft.h"

void CAngleBlockFft::Init(double baseOrder, int length, int windowType) {
  m_baseOrder = baseOrder;
  m_nLength = std::max(length, 1);
  m_nWindow = windowType;
  m_work.assign(static_cast<size_t>(RealFftWorkSize(m_nLength)), 0.0);
  RealFftInit(m_nLength, m_work.data());
  m_block.assign(static_cast<size_t>(m_nLength), 0.0);
  m_re.assign(static_cast<size_t>(m_nLength / 2 + 1), 0.0);
  m_im.assign(m_re.size(), 0.0);
}

double CAngleBlockFft::Analyse(const double* angle, const double* x, int n, double centreSample) {
  const int length = m_nLength;
  const double centre = AngleAt(angle, n, centreSample);
  // One base-order period, starting half a period before the centre.
  const double period = 1.0 / m_baseOrder;
  ResampleByAngle(angle, x, n, centre - period / 2, period / length, m_block.data(), length);
  if (m_nWindow != 0) ComputeWindow(length, m_block.data(), m_nWindow);
  // The packed real transform: the mean first, then cosine and sine pairs,
  // and for an even length the alternating line last.
  RealFftForward(length, m_block.data(), m_work.data());
  const double scale = 1.0 / length;
  const size_t pairs = static_cast<size_t>((length - 1) / 2);
  m_re[0] = m_block[0] * scale;
  m_im[0] = 0.0;
  for (size_t line = 1; line <= pairs; ++line) {
    m_re[line] = m_block[2 * line - 1] * scale;
    m_im[line] = m_block[2 * line] * scale;
  }
  if (length % 2 == 0 && length > 1) {
    m_re[pairs + 1] = m_block[static_cast<size_t>(length - 1)] * scale;
    m_im[pairs + 1] = 0.0;
  }
  return centre;
}

std::span<const double> CAngleBlockFft::Synthesise() {
  const int length = m_nLength;
  const size_t pairs = static_cast<size_t>((length - 1) / 2);
  m_block[0] = m_re[0];
  for (size_t line = 1; line <= pairs; ++line) {
    m_block[2 * line - 1] = m_re[line];
    m_block[2 * line] = m_im[line];
  }
  if (length % 2 == 0 && length > 1) m_block[static_cast<size_t>(length - 1)] = m_re[pairs + 1];
  RealFftBackward(length, m_block.data(), m_work.data());
  // The span points into m_block, which the next Analyse or Synthesise overwrites.
  return m_block;
}

int OverlapHop(double overlap, int length) {
  // Written as a negation so that NaN also falls back to one half.
  if (!(overlap >= 0.0 && overlap < 1.0)) overlap = 0.5;
  return std::max(1, static_cast<int>(std::floor((1.0 - overlap) * length + 0.5)));
}
