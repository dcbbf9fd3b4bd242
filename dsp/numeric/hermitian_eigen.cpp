#include "dsp/numeric/hermitian_eigen.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstddef>

namespace {

// LAPACK's zheevd (Fortran): the two trailing arguments are the lengths of
// the character arguments.
using Zheevd = void (*)(const char* jobz, const char* uplo, const int* n, std::complex<double>* a, const int* lda,
                        double* w, std::complex<double>* work, const int* lwork, double* rwork, const int* lrwork,
                        int* iwork, const int* liwork, int* info, size_t jobzLength, size_t uploLength);

// LAPACK is opened when the first matrix is decomposed, not when the program
// starts; null when it cannot be.
Zheevd LapackZheevd() {
  static const Zheevd routine = [] {
    void* library = dlopen(ZEQ_LAPACK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    return library ? reinterpret_cast<Zheevd>(dlsym(library, "zheevd_")) : nullptr;
  }();
  return routine;
}

}  // namespace

CHermitianEigen::CHermitianEigen(int n) : m_n(std::max(n, 1)) {
  const auto size = static_cast<size_t>(m_n);
  // The sizes zheevd asks for when it computes the eigenvectors.
  m_matrix.assign(size * size, 0.0);
  m_work.assign(size * size + 2 * size, 0.0);
  m_eigenvalues.assign(size, 0.0);
  m_realWork.assign(1 + 5 * size + 2 * size * size, 0.0);
  m_intWork.assign(3 + 5 * size, 0);
}

int CHermitianEigen::Decompose() {
  const Zheevd zheevd = LapackZheevd();
  if (!zheevd) return kNoLapack;
  const int lwork = static_cast<int>(m_work.size()), lrwork = static_cast<int>(m_realWork.size()),
            liwork = static_cast<int>(m_intWork.size());
  int info = 0;
  zheevd("V", "U", &m_n, m_matrix.data(), &m_n, m_eigenvalues.data(), m_work.data(), &lwork, m_realWork.data(),
         &lrwork, m_intWork.data(), &liwork, &info, 1, 1);
  return info;
}
