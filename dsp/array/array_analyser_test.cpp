#include "dsp/array/array_analyser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using Complex = std::complex<double>;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Column pointers over a square matrix of n x n doubles.
struct SSquare {
  explicit SSquare(int n) : m_values(static_cast<size_t>(n * n), 0.0) {
    for (int c = 0; c < n; ++c) m_columns.push_back(&m_values[static_cast<size_t>(c * n)]);
  }
  std::vector<double> m_values;
  std::vector<double*> m_columns;
};

// Blocks of a tone on bin `bin` of N samples, channel m with its own
// amplitude and phase (one coherent source), plus a quiet second tone when
// asked.
class CToneBlocks {
 public:
  CToneBlocks(int channels, int n, int bin, double phaseStep)
      : m_data(static_cast<size_t>(channels * n)) {
    for (int m = 0; m < channels; ++m) {
      m_blocks.push_back(&m_data[static_cast<size_t>(m * n)]);
      for (int k = 0; k < n; ++k)
        m_blocks.back()[k] = (1.0 + 0.1 * m) * std::cos(kTwoPi * bin * k / n + phaseStep * m);
    }
  }
  const double* const* Blocks() const { return m_blocks.data(); }
  double* Channel(int m) { return m_blocks[static_cast<size_t>(m)]; }

 private:
  std::vector<double> m_data;
  std::vector<double*> m_blocks;
};

TEST(ArrayAnalyserTest, AveragesTheCrossSpectraOfItsBlocks) {
  constexpr int n = 16;
  CArrayAnalyser analyser(2, 1, 4, 1, 2, 1, n);
  CToneBlocks first(2, n, 3, 0.7), second(2, n, 3, -0.4);
  for (int k = 0; k < n; ++k) second.Channel(1)[k] += 0.5;  // a DC offset on bin 0
  analyser.AddBlock(first.Blocks());
  analyser.AddBlock(second.Blocks());
  EXPECT_EQ(analyser.Blocks(), 2);
  // X_m[b] by the plain sum, exponent negative; S[i][j] = X_j conj(X_i) / N^2.
  auto spectrum = [&](const CToneBlocks& blocks, int m, int b) {
    Complex x = 0.0;
    for (int k = 0; k < n; ++k) x += blocks.Blocks()[m][k] * std::polar(1.0, -kTwoPi * b * k / n);
    return x;
  };
  for (int b = 0; b < n / 2; ++b)
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) {
        Complex expected = 0.0;
        for (const CToneBlocks* blocks : {&first, &second})
          expected += spectrum(*blocks, j, b) * std::conj(spectrum(*blocks, i, b)) / (2.0 * n * n);
        // Bin 0 keeps only its real part.
        if (b == 0) expected = Complex(expected.real(), 0.0);
        EXPECT_LT(std::abs(analyser.CrossSpectrum(i, j, b) - expected), 1e-12) << b << " " << i << " " << j;
      }
  analyser.Reset();
  EXPECT_EQ(analyser.Blocks(), 0);
  EXPECT_EQ(analyser.CrossSpectrum(0, 1, 3), Complex(0.0));
}

TEST(ArrayAnalyserTest, PointSourceHasOneDominantComponent) {
  constexpr int nx = 3, ny = 2, m = nx * ny, n = 32, bin = 5;
  CArrayAnalyser analyser(nx, ny, 4, 4, nx, ny, n);
  CToneBlocks blocks(m, n, bin, 0.9);
  for (int b = 0; b < 3; ++b) analyser.AddBlock(blocks.Blocks());
  EXPECT_EQ(analyser.Decompose(0), -1);
  EXPECT_EQ(analyser.Decompose(n / 2), -1);
  EXPECT_EQ(analyser.DecomposedBin(), -1);
  ASSERT_EQ(analyser.Decompose(bin), 0);
  // The strongest eigenvalue holds the whole trace: sum of |X_m|^2 / N^2 =
  // sum of (amplitude / 2)^2.
  double trace = 0.0;
  for (int c = 0; c < m; ++c) trace += std::pow((1.0 + 0.1 * c) / 2.0, 2);
  EXPECT_NEAR(analyser.Eigenvalues()[m - 1], trace, 1e-12);
  for (int c = 0; c < m - 1; ++c) EXPECT_LT(std::abs(analyser.Eigenvalues()[c]), 1e-12);

  // TASK 3's two ways to the matrix: with Z = 0 the averaged matrix itself,
  // otherwise (here a negative type) the sum over all components.
  SSquare re0(m), im0(m);
  ASSERT_EQ(analyser.ReconstructAll(re0.m_columns.data(), im0.m_columns.data(), 0.0, 0.1, 0.1, 1.0,
                                    1.0, 0.1, 0.1, 100.0, 340.0, 0),
            0);
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < m; ++i) {
      EXPECT_EQ(re0.m_columns[j][i], analyser.CrossSpectrum(i, j, bin).real());
      EXPECT_EQ(im0.m_columns[j][i], analyser.CrossSpectrum(i, j, bin).imag());
    }
  SSquare re(m), im(m);
  ASSERT_EQ(analyser.ReconstructAll(re.m_columns.data(), im.m_columns.data(), 0.0, 0.1, 0.1, 1.0, 1.0, 0.1, 0.1,
                                    100.0, 340.0, -1),
            0);
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < m; ++i) {
      const Complex s = analyser.CrossSpectrum(i, j, bin);
      EXPECT_NEAR(re.m_columns[j][i], s.real(), 1e-12);
      EXPECT_NEAR(im.m_columns[j][i], s.imag(), 1e-12);
    }
}

TEST(ArrayAnalyserTest, WritesTheComponentsAsRealAndImaginaryOrConverted) {
  constexpr int m = 2, n = 8;
  CArrayAnalyser analyser(2, 1, 3, 1, 2, 1, n);
  CToneBlocks blocks(m, n, 1, 1.1);
  analyser.AddBlock(blocks.Blocks());
  ASSERT_EQ(analyser.Decompose(1), 0);
  std::vector<double> datr(2), dati(2);
  double* datrColumns[] = {datr.data()};
  double* datiColumns[] = {dati.data()};
  SSquare psdr(n), psdi(n), polarR(n), polarI(n);
  analyser.WriteResults(datrColumns, datiColumns, psdr.m_columns.data(), psdi.m_columns.data(), 0);
  analyser.WriteResults(datrColumns, datiColumns, polarR.m_columns.data(), polarI.m_columns.data(), 3);
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < m; ++i) {
      const double a = psdr.m_columns[j][i], b = psdi.m_columns[j][i];
      // The weaker eigenvalue is 0 give or take rounding: never a NaN.
      ASSERT_TRUE(std::isfinite(a) && std::isfinite(b)) << i << " " << j;
      EXPECT_DOUBLE_EQ(polarR.m_columns[j][i], std::hypot(a, b));
      // The angle takes the real part first: atan2(real, imaginary).
      EXPECT_DOUBLE_EQ(polarI.m_columns[j][i], std::atan2(a, b));
    }
  // Row 1 of the strongest column: sqrt(lambda_1) times its eigenvector.
  const double strongest = std::hypot(psdr.m_columns[1][0], psdi.m_columns[1][0]) +
                           std::hypot(psdr.m_columns[1][1], psdi.m_columns[1][1]);
  EXPECT_GT(strongest, 0.0);
  // Nothing reconstructed yet: the output field is 0.
  EXPECT_EQ(datr[0], 0.0);
  EXPECT_EQ(dati[1], 0.0);
}

TEST(ArrayAnalyserTest, DecomposesTheSameBinAgainOnceBlocksWereAdded) {
  CArrayAnalyser analyser(2, 1, 1, 1, 2, 1, 16);
  CToneBlocks quiet(2, 16, 3, 0.2), loud(2, 16, 3, 0.2);
  for (int m = 0; m < 2; ++m)
    for (int k = 0; k < 16; ++k) loud.Channel(m)[k] *= 3.0;
  analyser.AddBlock(quiet.Blocks());
  ASSERT_EQ(analyser.Decompose(3), 0);
  const double before = analyser.Eigenvalues()[1];
  // The average of a block and one three times as strong: (1 + 9) / 2.
  analyser.AddBlock(loud.Blocks());
  ASSERT_EQ(analyser.Decompose(3), 0);
  EXPECT_NEAR(analyser.Eigenvalues()[1], 5.0 * before, 1e-12);
}

TEST(ArrayAnalyserTest, RefusesWithoutADecompositionAndSkipsSilentComponents) {
  CArrayAnalyser analyser(2, 2, 3, 3, 2, 2, 8);
  SSquare re(8), im(8);
  EXPECT_EQ(analyser.Reconstruct(0.0, 0.1, 0.1, 1.0, 1.0, 0.1, 0.1, 100.0, 340.0, 1), -1);
  EXPECT_EQ(analyser.ReconstructAll(re.m_columns.data(), im.m_columns.data(), 0.0, 0.1, 0.1, 1.0, 1.0, 0.1, 0.1,
                                    100.0, 340.0, 0),
            -1);
  std::vector<double> silence(32, 0.0);
  const double* blocks[] = {&silence[0], &silence[8], &silence[16], &silence[24]};
  analyser.AddBlock(blocks);
  ASSERT_EQ(analyser.Decompose(2), 0);
  EXPECT_EQ(analyser.Reconstruct(0.0, 0.1, 0.1, 1.0, 1.0, 0.1, 0.1, 100.0, 340.0, 1), 1);
  EXPECT_EQ(analyser.Reconstruct(0.0, 0.1, 0.1, 1.0, 1.0, 0.1, 0.1, 100.0, 340.0, 0), -1);
  EXPECT_EQ(analyser.Reconstruct(0.0, 0.1, 0.1, 1.0, 1.0, 0.1, 0.1, 100.0, 340.0, 5), -1);
}

// A field moved by Z = 0 comes back as (2 pi)^2 times its interpolant when
// the wavenumber grid is wide and fine (on the border of the array, where
// the interpolant drops to 0, half of it; in a corner a quarter); moved by
// Z at a wave number far above the grid's, every wave turns by about k Z.
TEST(ArrayAnalyserTest, HolographyReturnsTheFieldAndTurnsItsPhaseOnPropagation) {
  constexpr int nx = 5, ny = 5, m = nx * ny, n = 8, bin = 1, nk = 801;
  constexpr double h = 0.1, dk = 1.0;
  CArrayAnalyser analyser(nx, ny, nk, nk, nx, ny, n);
  // One source whose field, smooth across the array, is real and positive.
  std::vector<double> data(static_cast<size_t>(m * n));
  std::vector<const double*> blocks;
  std::vector<double> amplitude(m);
  for (int c = 0; c < m; ++c) {
    const double x = (c % nx - 2) * h, y = (c / nx - 2) * h;
    amplitude[c] = std::exp(-(x * x + y * y) / 0.05);
    for (int k = 0; k < n; ++k) data[static_cast<size_t>(c * n + k)] = amplitude[c] * std::cos(kTwoPi * bin * k / n);
    blocks.push_back(&data[static_cast<size_t>(c * n)]);
  }
  analyser.AddBlock(blocks.data());
  ASSERT_EQ(analyser.Decompose(bin), 0);
  ASSERT_EQ(analyser.Reconstruct(0.0, h, h, dk, dk, h, h, 1.0, 1.0, 1), 0);
  // The field of the component is known up to one phase: fix it at the centre.
  const Complex centre = analyser.OutputField()[12];
  const double scale = kTwoPi * kTwoPi * amplitude[12] / 2.0;
  EXPECT_NEAR(std::abs(centre), scale, 0.01 * scale);
  const Complex phase = centre / std::abs(centre);
  for (int c = 0; c < m; ++c) {
    const Complex value = analyser.OutputField()[c] / phase;
    const double border = (c % nx == 0 || c % nx == nx - 1 ? 0.5 : 1.0) * (c / nx == 0 || c / nx == ny - 1 ? 0.5 : 1.0);
    EXPECT_NEAR(value.real(), border * kTwoPi * kTwoPi * amplitude[c] / 2.0, 0.01 * scale) << c;
    EXPECT_NEAR(value.imag(), 0.0, 0.01 * scale) << c;
  }
  // k = 2 pi bin df / C = 2 pi 1000: the grid's wave numbers (up to 283)
  // change the turn by at most 283^2 Z / (2 k), 0.13 % of a radian.
  const double z = 0.0005, df = 1000.0;
  ASSERT_EQ(analyser.Reconstruct(z, h, h, dk, dk, h, h, df, 1.0, 1), 0);
  const Complex turned = analyser.OutputField()[12] / centre;
  EXPECT_NEAR(std::abs(turned), 1.0, 1e-3);
  EXPECT_NEAR(std::arg(turned), std::remainder(kTwoPi * df * z, kTwoPi), 2e-3);
}

}  // namespace
