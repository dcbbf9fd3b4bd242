/*
 * Checks a 2 x 2 matrix with known eigenvalues, the eigen-equation on a 5 x 5 matrix, and the
 * moment the LAPACK library enters the process. Matrix() carries the input in and the eigenvectors
 * out, so a test that needs the original values afterwards keeps its own copy.
 */
#include "dsp/numeric/hermitian_eigen.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

using Complex = std::complex<double>;

TEST(HermitianEigenTest, FindsTheEigenpairsInAscendingOrder) {
  // [[2, i], [-i, 2]]: eigenvalues 1 and 3.
  CHermitianEigen eigen(2);
  Complex* a = eigen.Matrix();
  a[0] = 2.0;
  // Index 0 + 2 * 1 in column-major order; a[1], in the lower triangle, is not read and needs no
  // value.
  a[2] = Complex(0.0, 1.0);  // (0, 1), the upper triangle
  a[3] = 2.0;
  ASSERT_EQ(eigen.Decompose(), 0);
  EXPECT_NEAR(eigen.Eigenvalues()[0], 1.0, 1e-14);
  EXPECT_NEAR(eigen.Eigenvalues()[1], 3.0, 1e-14);
}

TEST(HermitianEigenTest, EigenvectorsSatisfyTheirEquations) {
  constexpr int n = 5;
  Complex original[n][n];
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) {
      // The diagonal of a Hermitian matrix is real; the other elements only have to vary, with the
      // mirrored one conjugated.
      original[i][j] = i == j ? Complex(1.0 + i, 0.0) : Complex(std::sin(i + 2.0 * j), std::cos(3.0 * i - j));
      original[j][i] = std::conj(original[i][j]);
    }
  CHermitianEigen eigen(n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) eigen.Matrix()[i + n * j] = original[i][j];
  ASSERT_EQ(eigen.Decompose(), 0);
  for (int k = 0; k < n; ++k) {
    if (k > 0) {
      EXPECT_LE(eigen.Eigenvalues()[k - 1], eigen.Eigenvalues()[k]);
    }
    const Complex* v = eigen.Matrix() + n * k;
    double norm = 0.0;
    for (int i = 0; i < n; ++i) {
      Complex av = 0.0;
      for (int j = 0; j < n; ++j) av += original[i][j] * v[j];
      // The residual A v - lambda v is taken with original, because Matrix() holds the
      // eigenvectors by now.
      EXPECT_LT(std::abs(av - eigen.Eigenvalues()[k] * v[i]), 1e-12) << k << " " << i;
      norm += std::norm(v[i]);
    }
    EXPECT_NEAR(norm, 1.0, 1e-12);
  }
}

// Start-up does without the library: the first decomposition opens it.
TEST(HermitianEigenTest, OpensLapackOnlyForTheFirstDecomposition) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, which no other test has decomposed in
  // RTLD_NOLOAD yields a handle only when the library is already in the process, so the two probes
  // show its state before and after the decomposition; the exit code carries the result out of the
  // child.
  EXPECT_EXIT(
      {
        const bool bLoadedBefore = dlopen(ZEQ_LAPACK_LIBRARY, RTLD_NOW | RTLD_NOLOAD) != nullptr;
        CHermitianEigen eigen(1);
        eigen.Matrix()[0] = 4.0;
        const bool bDecomposed = eigen.Decompose() == 0 && eigen.Eigenvalues()[0] == 4.0;
        const bool bLoadedAfter = dlopen(ZEQ_LAPACK_LIBRARY, RTLD_NOW | RTLD_NOLOAD) != nullptr;
        std::_Exit(!bLoadedBefore && bDecomposed && bLoadedAfter ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
