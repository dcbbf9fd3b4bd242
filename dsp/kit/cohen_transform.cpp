/*
 * Turns lag vectors into square-rooted spectral values, with a transform sized once for one of two
 * kinds. Init picks the length and the engine and sizes the buffers; Run fills the input,
 * transforms it and reads the real parts it needs. The kind is stored only after setup has worked,
 * so until then Run does nothing and GetOutputLength is 0.
 */
#include "dsp/kit/cohen_transform.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>

bool CCohenTransform::Init(int kind, int nLags) {
  Free();
  if ((kind != 1 && kind != 2) || nLags < 2) return false;
  // With N = 12, kind 1 runs 6 points through the DFT; with N = 16 it runs 8 through the FFT, at
  // order 3.
  const int length = kind == 2 || nLags % 2 != 0 ? nLags : nLags / 2;
  m_bFft = std::has_single_bit(static_cast<unsigned>(length));
  const int status = m_bFft ? m_fft.Init(std::countr_zero(static_cast<unsigned>(length)))
                            : m_dft.Init(static_cast<size_t>(length));
  if (status != vec::kOk) return false;
  m_nKind = kind;
  m_nLags = nLags;
  m_nLength = length;
  m_input.assign(static_cast<size_t>(length), 0.0);
  m_output.assign(static_cast<size_t>(length), 0.0);
  return true;
}

void CCohenTransform::Free() {
  m_nKind = m_nLags = m_nLength = 0;
  m_bFft = false;
  m_fft = vec::ComplexFft();
  m_dft = vec::Dft();
  m_input.clear();
  m_output.clear();
}

int CCohenTransform::GetOutputLength() const {
  if (m_nKind == 0) return 0;
  return m_nKind == 1 ? m_nLags / 4 + 1 : m_nLags / 2 + 1;
}

void CCohenTransform::Run(std::span<const double> re, std::span<const double> im, std::span<double> y) {
  if (m_nKind == 0) return;
  const size_t length = static_cast<size_t>(m_nLength);
  // Lags past the transform's length fold onto its start (kind 1, even N).
  const size_t lags = static_cast<size_t>(m_nLags);
  for (size_t k = 0; k < length; ++k) m_input[k] = vec::Complex(re[k], im.empty() ? 0.0 : im[k]);
  for (size_t k = length; k < lags; ++k) m_input[k - length] += vec::Complex(re[k], im.empty() ? 0.0 : im[k]);
  if (m_bFft) m_fft.Forward(m_input, m_output);
  else m_dft.Forward(m_input, m_output);

  const size_t count = static_cast<size_t>(GetOutputLength());
  const double factor = m_nKind == 1 ? 4.0 : 2.0;
  const double constant = m_nKind == 1 ? re[0] / 2 : re[0];
  // Kind 1 of odd N reads the even points of the N-point transform.
  const size_t stride = m_nKind == 1 && length == static_cast<size_t>(m_nLags) ? 2 : 1;
  // DBL_MIN keeps the root real when the difference is zero or negative. The reads stay in range:
  // for N = 9 and kind 1 the last j is 2, which reads point 4.
  for (size_t j = 0; j < count && j < y.size(); ++j)
    y[j] = std::sqrt(factor * std::max(m_output[stride * j].real() - constant, DBL_MIN));
}
