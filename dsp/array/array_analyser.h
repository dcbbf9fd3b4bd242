#pragma once

#include <complex>
#include <vector>

#include "dsp/numeric/hermitian_eigen.h"

// The analysis of a planar microphone array: the cross-spectral matrix of
// all channel pairs averaged over blocks, its eigen-decomposition at one
// bin, and the sound field of one principal component moved to a parallel
// plane by planar acoustic holography.
//
// Grids are centred on 0: NX x NY microphones (channel i + NX j at
// (i - (NX - 1)/2) DX, (j - (NY - 1)/2) DY), NKX x NKY wavenumbers and
// NOX x NOY output points likewise. A field on a grid is stored with x
// fastest: point (i, j) at [i + NX j]. Everything is allocated by the
// constructor; the other calls allocate nothing.
class CArrayAnalyser {
 public:
  // Sizes of at least 1 each.
  CArrayAnalyser(int nx, int ny, int nkx, int nky, int nox, int noy, int nspec);

  // Forgets the blocks: the average starts again, no bin is decomposed.
  void Reset();
  // One block of N = nspec samples per channel (channel m at blocks[m]):
  // the unscaled forward transforms (exponent negative) give X_m, and every
  // S[i][j][b] = X_j[b] conj(X_i[b]) / N^2 of the bins 0 .. N/2 - 1 joins
  // the average over the blocks since the last Reset.
  void AddBlock(const double* const* blocks);
  // The eigen-decomposition of the averaged matrix at bin 1 <= b < N/2:
  // -1 for another bin (the last decomposition stays), else LAPACK's
  // status; nothing is done again for the bin decomposed last unless
  // blocks were added since.
  int Decompose(int bin);
  // Component q (1 = the strongest) of the decomposed bin moved by Z onto
  // the output grid: its field on the microphones, sqrt(lambda) times its
  // eigenvector, transformed to the wavenumber grid, propagated at the wave
  // number 2 pi bin df / C and transformed back. Status -1 without a
  // decomposition or for q outside 1 .. M; 1 for an eigenvalue of 0 or
  // less (the microphone field becomes 0 and the output field stays); 2
  // when the field's energy misses the eigenvalue by more than 1e-5
  // relatively; else 0.
  int Reconstruct(double z, double dx, double dy, double dkx, double dky, double dox, double doy, double df,
                  double c, int q);
  // The cross-spectral matrix of the decomposed bin as M x M values into
  // the first M rows and columns of psdr, psdi (column pointers), converted
  // by |type| (convert_pair.h): with Z = 0, equal microphone and output
  // grids and type >= 0 the averaged matrix itself, else the sum over all
  // components of their microphone fields p_q(u) conj(p_q(v)) (each
  // reconstructed in turn). -1 without a decomposition.
  int ReconstructAll(double* const* psdr, double* const* psdi, double z, double dx, double dy, double dkx,
                     double dky, double dox, double doy, double df, double c, int type);
  // The output field into datr, dati (NOX rows, NOY columns, by column
  // pointers) and, into the first M rows and columns of psdr, psdi,
  // sqrt(lambda_i) (0 for lambda_i below 0) times component i of
  // eigenvector j at (i, j); each pair (real, imaginary) converted by type.
  void WriteResults(double* const* datr, double* const* dati, double* const* psdr, double* const* psdi,
                    int type) const;

  int Channels() const { return m_nChannels; }
  int Blocks() const { return m_nBlocks; }
  int DecomposedBin() const { return m_nDecomposedBin; }
  // Ascending, after a decomposition.
  const double* Eigenvalues() const { return m_eigen.Eigenvalues(); }
  // The averaged cross-spectrum of channels i and j at a bin.
  std::complex<double> CrossSpectrum(int i, int j, int bin) const;
  // The field of the last reconstruction on the output grid.
  const std::complex<double>* OutputField() const { return m_outputField.data(); }

 private:
  // The place of S[i][j] for i <= j: the rows of the upper triangle one
  // after the other.
  size_t PairIndex(int i, int j) const {
    const auto row = static_cast<size_t>(i);
    return (row * static_cast<size_t>(m_nChannels) - row * (row - 1) / 2 + static_cast<size_t>(j - i)) *
           static_cast<size_t>(m_nBins);
  }
  // Forward transform, propagation and inverse transform of m_field.
  void Propagate(double z, double dx, double dy, double dkx, double dky, double dox, double doy, double k);

  int m_nSpec, m_nBins, m_nBlocks = 0;
  std::vector<double> m_fftWork, m_spectrum;
  // The spectra of the current block, bins 0 .. N/2 - 1, per channel.
  std::vector<double> m_blockReal, m_blockImag;
  std::vector<double> m_crossReal, m_crossImag;  // S[i][j][b], i <= j, at PairIndex(i, j) + b
  CHermitianEigen m_eigen;
  int m_nDecomposedBin = -1;
  bool m_bDecompositionStale = false;  // blocks added since
  int m_nx, m_ny, m_nkx, m_nky, m_nox, m_noy, m_nChannels;
  // Fields on the microphones, the wavenumbers and the output points.
  std::vector<std::complex<double>> m_field, m_waveField, m_outputField;
  // The one-dimensional transforms and the half-transformed fields.
  std::vector<std::complex<double>> m_toKx, m_toKy, m_toX, m_toY, m_halfForward, m_halfInverse;
  // The microphone field of every component, for ReconstructAll.
  std::vector<std::complex<double>> m_componentFields;
};
