/*
 * Averages the cross spectra of nx by ny channels over blocks and carries single components of
 * them to a parallel plane at distance z. AddBlock feeds the averages, Decompose splits the matrix
 * of one bin into eigenvectors, and Reconstruct scales one of these into m_field and sends it
 * through Propagate to m_outputField, from where WriteResults converts it. Decompose must have
 * taken a bin first, or Reconstruct and ReconstructAll return -1. The methods share work arrays
 * sized once in the constructor, so calls on one object must not overlap.
 */
#include "dsp/array/array_analyser.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/array/hat_fourier_weights.h"
#include "dsp/array/convert_pair.h"
#include "dsp/numeric/real_fft.h"

namespace {

// Sizes below 1 become 1, so a negative int cannot turn into a huge size_t.
size_t Count(int n) { return static_cast<size_t>(std::max(n, 1)); }

}  // namespace

// Members are initialised in the order the class declares them, so m_nSpec must be declared before
// m_nBins, and m_nx and m_ny before m_nChannels.
CArrayAnalyser::CArrayAnalyser(int nx, int ny, int nkx, int nky, int nox, int noy, int nspec)
    : m_nSpec(std::max(nspec, 1)),
      m_nBins((m_nSpec + 1) / 2),
      m_eigen(std::max(nx, 1) * std::max(ny, 1)),
      m_nx(std::max(nx, 1)),
      m_ny(std::max(ny, 1)),
      m_nkx(std::max(nkx, 1)),
      m_nky(std::max(nky, 1)),
      m_nox(std::max(nox, 1)),
      m_noy(std::max(noy, 1)),
      m_nChannels(m_nx * m_ny) {
  const size_t channels = Count(m_nChannels), bins = Count(m_nBins);
  m_fftWork.assign(static_cast<size_t>(RealFftWorkSize(m_nSpec)), 0.0);
  RealFftInit(m_nSpec, m_fftWork.data());
  m_spectrum.assign(Count(m_nSpec), 0.0);
  m_blockReal.assign(channels * bins, 0.0);
  m_blockImag.assign(channels * bins, 0.0);
  // One run of bins for each pair with i <= j: 3 channels need 3 * 4 / 2 = 6 pairs instead of 9.
  m_crossReal.assign(channels * (channels + 1) / 2 * bins, 0.0);
  m_crossImag.assign(channels * (channels + 1) / 2 * bins, 0.0);
  m_field.assign(channels, 0.0);
  m_waveField.assign(Count(m_nkx) * Count(m_nky), 0.0);
  m_outputField.assign(Count(m_nox) * Count(m_noy), 0.0);
  m_toKx.assign(Count(m_nkx) * Count(m_nx), 0.0);
  m_toKy.assign(Count(m_nky) * Count(m_ny), 0.0);
  m_toX.assign(Count(m_nox) * Count(m_nkx), 0.0);
  m_toY.assign(Count(m_noy) * Count(m_nky), 0.0);
  m_halfForward.assign(Count(m_nkx) * Count(m_ny), 0.0);
  m_halfInverse.assign(Count(m_nox) * Count(m_nky), 0.0);
  m_componentFields.assign(channels * channels, 0.0);
}

// With the count at 0 the next block alone makes the average, and bin -1 keeps Reconstruct from
// using the old eigenvectors.
void CArrayAnalyser::Reset() {
  m_nBlocks = 0;
  std::fill(m_crossReal.begin(), m_crossReal.end(), 0.0);
  std::fill(m_crossImag.begin(), m_crossImag.end(), 0.0);
  m_nDecomposedBin = -1;
  m_bDecompositionStale = false;
}

// Each channel's pointer must give m_nSpec samples; they are copied because the transform works in
// place.
void CArrayAnalyser::AddBlock(const double* const* blocks) {
  const int nUsed = m_nSpec / 2;  // bins 0 .. N/2 - 1
  const auto bins = static_cast<size_t>(m_nBins);
  for (int m = 0; m < m_nChannels; ++m) {
    std::copy_n(blocks[m], m_nSpec, m_spectrum.begin());
    RealFftForward(m_nSpec, m_spectrum.data(), m_fftWork.data());
    double* re = &m_blockReal[static_cast<size_t>(m) * bins];
    double* im = &m_blockImag[static_cast<size_t>(m) * bins];
    re[0] = m_spectrum[0];
    im[0] = 0.0;
    // The transform packs the constant term first, then real and imaginary parts in turn, so bin 3
    // sits at 5 and 6. For an even length the Nyquist term in the last place is left out.
    for (int b = 1; b < nUsed; ++b) {
      re[b] = m_spectrum[static_cast<size_t>(2 * b - 1)];
      im[b] = m_spectrum[static_cast<size_t>(2 * b)];
    }
  }
  ++m_nBlocks;
  // A running mean: after one block with mean 4, a new value of 8 gives (1 * 4 + 8) / 2 = 6.
  const double previous = m_nBlocks - 1.0, count = m_nBlocks;
  const double scale = 1.0 / (static_cast<double>(m_nSpec) * m_nSpec);
  // S[j][i] is the conjugate of S[i][j]: the upper half is kept.
  for (int i = 0; i < m_nChannels; ++i) {
    const double* xri = &m_blockReal[static_cast<size_t>(i) * bins];
    const double* xii = &m_blockImag[static_cast<size_t>(i) * bins];
    for (int j = i; j < m_nChannels; ++j) {
      const double* xrj = &m_blockReal[static_cast<size_t>(j) * bins];
      const double* xij = &m_blockImag[static_cast<size_t>(j) * bins];
      double* sr = &m_crossReal[PairIndex(i, j)];
      double* si = &m_crossImag[PairIndex(i, j)];
      for (int b = 0; b < nUsed; ++b) {
        // This is Xj times the conjugate of Xi; for i equal to j it is the power, with imaginary
        // part 0.
        const double pr = (xrj[b] * xri[b] + xij[b] * xii[b]) * scale;
        const double pi = (xij[b] * xri[b] - xrj[b] * xii[b]) * scale;
        sr[b] = (previous * sr[b] + pr) / count;
        si[b] = (previous * si[b] + pi) / count;
      }
    }
  }
  m_bDecompositionStale = true;
}

std::complex<double> CArrayAnalyser::CrossSpectrum(int i, int j, int bin) const {
  // The indexes are put in order to find the stored half, and swapped ones change the sign of the
  // imaginary part. bin must lie in 0 to m_nBins - 1.
  const size_t at = PairIndex(std::min(i, j), std::max(i, j)) + static_cast<size_t>(bin);
  return {m_crossReal[at], i <= j ? m_crossImag[at] : -m_crossImag[at]};
}

int CArrayAnalyser::Decompose(int bin) {
  // With 1024 samples, bins 1 to 511 are accepted.
  if (bin < 1 || bin >= m_nSpec / 2) return -1;
  // The same bin is not decomposed again until AddBlock has changed the averages.
  if (bin == m_nDecomposedBin && !m_bDecompositionStale) return 0;
  // The matrix is filled by columns and then replaced by its eigenvectors, also in columns, which
  // Reconstruct reads from the same place.
  std::complex<double>* a = m_eigen.Matrix();
  for (int j = 0; j < m_nChannels; ++j)
    for (int i = 0; i < m_nChannels; ++i) a[i + static_cast<size_t>(m_nChannels) * j] = CrossSpectrum(i, j, bin);
  m_nDecomposedBin = bin;
  m_bDecompositionStale = false;
  return m_eigen.Decompose();
}

// Each transform sums over one axis at a time, through m_halfForward or m_halfInverse, which takes
// far fewer products than summing over both axes for every point.
void CArrayAnalyser::Propagate(double z, double dx, double dy, double dkx, double dky, double dox, double doy,
                               double k) {
  // Forward (exponent negative) onto the wavenumbers, x first.
  HatFourierWeights(m_nx, dx, m_nkx, dkx, -1, m_toKx.data());
  HatFourierWeights(m_ny, dy, m_nky, dky, -1, m_toKy.data());
  const auto nkx = static_cast<size_t>(m_nkx), nx = static_cast<size_t>(m_nx);
  for (size_t j = 0; j < static_cast<size_t>(m_ny); ++j)
    for (size_t m = 0; m < nkx; ++m) {
      std::complex<double> sum = 0.0;
      for (size_t i = 0; i < nx; ++i) sum += m_toKx[m + nkx * i] * m_field[i + nx * j];
      m_halfForward[m + nkx * j] = sum;
    }
  const auto nky = static_cast<size_t>(m_nky), ny = static_cast<size_t>(m_ny);
  for (size_t n = 0; n < nky; ++n) {
    // The wavenumbers lie evenly about 0: five of them run from -2 to 2 steps, four from -1.5 to
    // 1.5.
    const double ky = (static_cast<double>(n) - 0.5 * (m_nky - 1)) * dky;
    for (size_t m = 0; m < nkx; ++m) {
      std::complex<double> sum = 0.0;
      for (size_t j = 0; j < ny; ++j) sum += m_toKy[n + nky * j] * m_halfForward[m + nkx * j];
      // Evanescent waves grow or decay, propagating ones turn.
      const double kx = (static_cast<double>(m) - 0.5 * (m_nkx - 1)) * dkx;
      // With k = 5 and ky = 0, kx = 3 gives -16, a turn by 4z radians, while kx = 13 gives 144, a
      // factor of exp(12z).
      const double excess = kx * kx + ky * ky - k * k;
      sum *= excess >= 0.0 ? std::complex<double>(std::exp(std::sqrt(excess) * z))
                           : std::polar(1.0, std::sqrt(-excess) * z);
      m_waveField[m + nkx * n] = sum;
    }
  }
  // Back (exponent positive) onto the output grid.
  HatFourierWeights(m_nkx, dkx, m_nox, dox, 1, m_toX.data());
  HatFourierWeights(m_nky, dky, m_noy, doy, 1, m_toY.data());
  const auto nox = static_cast<size_t>(m_nox), noy = static_cast<size_t>(m_noy);
  for (size_t n = 0; n < nky; ++n)
    for (size_t o = 0; o < nox; ++o) {
      std::complex<double> sum = 0.0;
      for (size_t m = 0; m < nkx; ++m) sum += m_toX[o + nox * m] * m_waveField[m + nkx * n];
      m_halfInverse[o + nox * n] = sum;
    }
  for (size_t r = 0; r < noy; ++r)
    for (size_t o = 0; o < nox; ++o) {
      std::complex<double> sum = 0.0;
      for (size_t n = 0; n < nky; ++n) sum += m_toY[r + noy * n] * m_halfInverse[o + nox * n];
      m_outputField[o + nox * r] = sum;
    }
}

int CArrayAnalyser::Reconstruct(double z, double dx, double dy, double dkx, double dky, double dox, double doy,
                                double df, double c, int q) {
  if (m_nDecomposedBin < 0 || q < 1 || q > m_nChannels) return -1;
  // q counts back from the last column: with 4 channels, q = 1 takes column 3.
  const auto column = static_cast<size_t>(m_nChannels - q);
  const double lambda = Eigenvalues()[column];
  if (lambda <= 0.0) {
    // The cleared field makes this component add nothing to the sums of ReconstructAll.
    std::fill(m_field.begin(), m_field.end(), 0.0);
    return 1;
  }
  const double amplitude = std::sqrt(lambda);
  const std::complex<double>* vector = m_eigen.Matrix() + column * static_cast<size_t>(m_nChannels);
  double energy = 0.0;
  for (size_t u = 0; u < m_field.size(); ++u) {
    m_field[u] = amplitude * vector[u];
    energy += std::norm(m_field[u]);
  }
  // Bin 10 at df = 100 Hz is 1000 Hz; with c = 340 m/s, k is about 18.5 per metre.
  const double k = 2.0 * std::numbers::pi * m_nDecomposedBin * df / c;
  Propagate(z, dx, dy, dkx, dky, dox, doy, k);
  // An eigenvector of length 1 makes the energy equal lambda; a relative difference above 1e-5
  // returns 2, with the output field computed all the same.
  return std::abs(lambda - energy) / energy > 1e-5 ? 2 : 0;
}

int CArrayAnalyser::ReconstructAll(double* const* psdr, double* const* psdi, double z, double dx, double dy,
                                   double dkx, double dky, double dox, double doy, double df, double c, int type) {
  if (m_nDecomposedBin < 0) return -1;
  const int m = m_nChannels;
  // At z = 0 with equal point counts the averages are converted directly. A negative type forces
  // the sum over components, and its absolute value then picks the conversion.
  if (z == 0.0 && m_nox == m_nx && m_noy == m_ny && type >= 0) {
    for (int j = 0; j < m; ++j)
      for (int i = 0; i < m; ++i) {
        const std::complex<double> s = CrossSpectrum(i, j, m_nDecomposedBin);
        ConvertPair(type, s.real(), s.imag(), &psdr[j][i], &psdi[j][i]);
      }
    return 0;
  }
  const auto channels = static_cast<size_t>(m);
  for (int q = 1; q <= m; ++q) {
    Reconstruct(z, dx, dy, dkx, dky, dox, doy, df, c, q);
    std::copy(m_field.begin(), m_field.end(), m_componentFields.begin() + static_cast<ptrdiff_t>((q - 1) * channels));
  }
  for (size_t v = 0; v < channels; ++v)
    for (size_t u = 0; u < channels; ++u) {
      std::complex<double> sum = 0.0;
      for (size_t q = 0; q < channels; ++q)
        sum += m_componentFields[q * channels + u] * std::conj(m_componentFields[q * channels + v]);
      ConvertPair(std::abs(type), sum.real(), sum.imag(), &psdr[v][u], &psdi[v][u]);
    }
  return 0;
}

void CArrayAnalyser::WriteResults(double* const* datr, double* const* dati, double* const* psdr, double* const* psdi,
                                  int type) const {
  const auto nox = static_cast<size_t>(m_nox);
  // x runs fastest in the output field, so r picks the row and o the place in it.
  for (size_t r = 0; r < static_cast<size_t>(m_noy); ++r)
    for (size_t o = 0; o < nox; ++o) {
      const std::complex<double> p = m_outputField[o + nox * r];
      ConvertPair(type, p.real(), p.imag(), &datr[r][o], &dati[r][o]);
    }
  const auto m = static_cast<size_t>(m_nChannels);
  const std::complex<double>* vectors = m_eigen.Matrix();
  for (size_t j = 0; j < m; ++j)
    for (size_t i = 0; i < m; ++i) {
      // A component without power may come out a rounding error below 0.
      const std::complex<double> p = std::sqrt(std::max(Eigenvalues()[i], 0.0)) * vectors[i + m * j];
      ConvertPair(type, p.real(), p.imag(), &psdr[j][i], &psdi[j][i]);
    }
}
