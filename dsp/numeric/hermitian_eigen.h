#pragma once

#include <complex>
#include <vector>

// Eigenvalues and eigenvectors of a Hermitian n x n matrix by LAPACK's
// divide-and-conquer routine (zheevd), with the work arrays allocated once
// for the size, so that a decomposition allocates nothing.
class CHermitianEigen {
 public:
  explicit CHermitianEigen(int n);

  int Size() const { return m_n; }
  // The matrix, column-major: element (i, j) at [i + n j]. Only the upper
  // triangle is read; after Decompose column j holds the unit eigenvector
  // of eigenvalue j.
  std::complex<double>* Matrix() { return m_matrix.data(); }
  const std::complex<double>* Matrix() const { return m_matrix.data(); }
  // The eigenvalues in ascending order, after Decompose.
  const double* Eigenvalues() const { return m_eigenvalues.data(); }

  // LAPACK's status: 0 on success, below 0 for a bad argument, above 0 when
  // the iteration did not converge; kNoLapack when LAPACK cannot be loaded.
  int Decompose();
  static constexpr int kNoLapack = -1000;

 private:
  int m_n;
  std::vector<std::complex<double>> m_matrix, m_work;
  std::vector<double> m_eigenvalues, m_realWork;
  std::vector<int> m_intWork;
};
