#include "library/functions/spectral_functions.h"

#include <algorithm>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "dsp/vec/dct.h"
#include "dsp/vec/dft.h"
#include "dsp/vec/fft.h"
#include "dsp/vec/setup_cache.h"
#include "dsp/vec/status.h"
#include "platform/sync/thread_owned.h"

// Each transform keeps its set-up and buffers per length in a per-thread
// cache, so that a macro calling it in a loop allocates nothing but results.
namespace {

using vec::Complex;

struct SRealFftSetup {
  vec::RealFft m_fft;
  std::vector<double> m_signal;    // n samples
  std::vector<double> m_spectrum;  // n + 2 values
};

std::shared_ptr<SRealFftSetup> CachedRealFft(int order, vec::FftScaling scaling) {
  thread_local vec::SetupCache<std::pair<int, vec::FftScaling>, SRealFftSetup>* t_pCache = nullptr;
  auto& cache = platform::ThreadOwned(t_pCache);
  const size_t n = size_t{1} << order;
  return cache.Find({order, scaling}, n <= vec::kMaxKeptSetupLength, [&](SRealFftSetup& setup) {
    if (setup.m_fft.Init(order, scaling) != vec::kOk) return false;
    setup.m_signal.resize(n);
    setup.m_spectrum.resize(n + 2);
    return true;
  });
}

struct SDftSetup {
  vec::Dft m_dft;
  std::vector<Complex> m_data;
};

// The inverse divides by the length.
std::shared_ptr<SDftSetup> CachedDft(size_t length) {
  thread_local vec::SetupCache<size_t, SDftSetup>* t_pCache = nullptr;
  auto& cache = platform::ThreadOwned(t_pCache);
  return cache.Find(length, length <= vec::kMaxKeptSetupLength, [&](SDftSetup& setup) {
    if (setup.m_dft.Init(length, vec::FftScaling::kInverse) != vec::kOk) return false;
    setup.m_data.resize(length);
    return true;
  });
}

struct SDctSetup {
  vec::Dct m_dct;
  std::vector<double> m_in, m_out;
};

std::shared_ptr<SDctSetup> CachedDct(size_t length) {
  thread_local vec::SetupCache<size_t, SDctSetup>* t_pCache = nullptr;
  auto& cache = platform::ThreadOwned(t_pCache);
  return cache.Find(length, length <= vec::kMaxKeptSetupLength, [&](SDctSetup& setup) {
    if (setup.m_dct.Init(length) != vec::kOk) return false;
    setup.m_in.resize(length);
    setup.m_out.resize(length);
    return true;
  });
}

// log2 of the smallest power of two not below n, or -1 beyond the largest
// transform.
int CeilLog2(int64_t n) {
  for (int order = 0; order <= vec::kMaxFftOrder; ++order) {
    if ((int64_t{1} << order) >= n) return order;
  }
  return -1;
}

bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// Bins 0 .. n/2 of the conjugate-symmetric layout from n complex values.
void PackHalfSpectrum(const std::vector<Complex>& full, double* out) {
  const size_t half = full.size() / 2;
  for (size_t k = 0; k <= half; ++k) {
    out[2 * k] = full[k].real();
    out[2 * k + 1] = full[k].imag();
  }
  out[1] = 0.0;
  out[2 * half + 1] = 0.0;
}

// The full spectrum of n points whose bins 0 .. n/2 are packed in in.
void UnpackHalfSpectrum(const double* in, std::vector<Complex>& full) {
  const size_t n = full.size(), half = n / 2;
  full[0] = Complex(in[0], 0.0);
  full[half] = Complex(in[2 * half], 0.0);
  for (size_t k = 1; k < half; ++k) {
    full[k] = Complex(in[2 * k], in[2 * k + 1]);
    full[n - k] = std::conj(full[k]);
  }
}

}  // namespace

// (X [, N]): every column, zero-padded to the power of two not below the
// rows (or N), transformed into the conjugate-symmetric layout.
ZEQ_BUILTIN(BuiltinFFT) {
  const CNumMatrix& x = args[0];
  const int rows = x.GetRows();
  if (rows < 8) return false;
  int64_t length = rows;
  int32_t asked = 0;
  if (!CountOr(argCount, args, 1, 0, asked)) return false;
  length = std::max<int64_t>(length, asked);
  const int order = CeilLog2(length);
  if (order < 0) return false;
  const int m = 1 << order;
  const auto setup = CachedRealFft(order, vec::FftScaling::kNone);
  if (!setup || !result.Allocate(m + 2, x.GetColumns())) return false;
  std::vector<double>& signal = setup->m_signal;
  for (int c = 0; c < x.GetColumns(); ++c) {
    std::span<const double> column(x.GetColumnPtr(c), rows);
    if (rows < m) {
      std::copy(column.begin(), column.end(), signal.begin());
      std::fill(signal.begin() + rows, signal.end(), 0.0);
      column = signal;
    }
    setup->m_fft.Forward(column, std::span<double>(result.GetColumnPtr(c), m + 2));
  }
  return true;
}

// (S): columns of M + 2 values in the conjugate-symmetric layout, M a power
// of two of at least 8, back to M samples each, divided by M.
ZEQ_BUILTIN(BuiltinIFFT) {
  const CNumMatrix& s = args[0];
  const int m = s.GetRows() - 2;
  if (m < 8 || !IsPowerOfTwo(m)) return false;
  const auto setup = CachedRealFft(CeilLog2(m), vec::FftScaling::kInverse);
  if (!setup || !result.Allocate(m, s.GetColumns())) return false;
  for (int c = 0; c < s.GetColumns(); ++c) {
    setup->m_fft.Inverse(std::span<const double>(s.GetColumnPtr(c), m + 2), std::span<double>(result.GetColumnPtr(c), m));
  }
  return true;
}

// (X [, mode]) over a column of even length n >= 4: 0 real forward, 1
// complex forward of n/2 interleaved values, 2 real inverse of the spectrum
// of n - 2 samples, 3 complex inverse; the inverses divide by their length.
ZEQ_BUILTIN(BuiltinDFT) {
  const CNumMatrix& x = args[0];
  const int n = x.GetRows();
  if (!x.IsVector() || n < 4 || n % 2 != 0) return false;
  int32_t mode = argCount > 1 && args[1].IsScalar() ? TruncatedOption(ScalarValue(args[1])) : 0;
  if (mode < 0 || mode > 3) mode = 0;
  const double* in = Elements(x);
  const size_t length = mode == 0 ? n : mode == 2 ? n - 2 : n / 2;
  const auto setup = CachedDft(length);
  if (!setup) return false;
  vec::Dft& dft = setup->m_dft;
  std::vector<Complex>& data = setup->m_data;
  switch (mode) {
    case 0:
      if (!result.Allocate(n + 2, 1)) return false;
      for (int j = 0; j < n; ++j) data[j] = in[j];
      dft.Forward(data, data);
      PackHalfSpectrum(data, Elements(result));
      return true;
    case 2:
      if (!result.Allocate(n - 2, 1)) return false;
      UnpackHalfSpectrum(in, data);
      dft.Inverse(data, data);
      for (size_t j = 0; j < length; ++j) Elements(result)[j] = data[j].real();
      return true;
    default: {
      if (!result.Allocate(n, 1)) return false;
      for (size_t j = 0; j < length; ++j) data[j] = Complex(in[2 * j], in[2 * j + 1]);
      if (mode == 1) {
        dft.Forward(data, data);
      } else {
        dft.Inverse(data, data);
      }
      double* out = Elements(result);
      for (size_t j = 0; j < length; ++j) {
        out[2 * j] = data[j].real();
        out[2 * j + 1] = data[j].imag();
      }
      return true;
    }
  }
}

// (S [, [o,] L]): the real cepstrum of a half spectrum of m values (2m - 2 a
// power of two), or with a lifter the spectrum rebuilt from the cepstral
// values o .. o + L - 1 (and their mirrors) alone.
ZEQ_BUILTIN(BuiltinCepstrum) {
  const CNumMatrix& s = args[0];
  const int m = s.GetRows();
  const int n = 2 * m - 2;
  if (!s.IsVector() || !IsPowerOfTwo(n)) return false;
  int64_t offset = 0, kept = 0;
  if (argCount > 1) {
    for (int k = 1; k < argCount; ++k) {
      if (!args[k].IsScalar()) return false;
    }
    int32_t count = 0;
    if (!ReadCount(ScalarValue(args[argCount - 1]), count)) return false;
    kept = count;
    if (argCount == 3) offset = TruncatedOption(ScalarValue(args[1]));
    if (offset < 0 || kept < 2 || offset + kept > m - 1) return false;
  }
  const auto setup = CachedRealFft(CeilLog2(n), vec::FftScaling::kInverse);
  if (!setup) return false;
  vec::RealFft& fft = setup->m_fft;
  std::vector<double>& spectrum = setup->m_spectrum;
  std::vector<double>& cepstrum = setup->m_signal;
  for (int k = 0; k < m; ++k) {
    spectrum[2 * k] = Elements(s)[k];
    spectrum[2 * k + 1] = 0.0;
  }
  fft.Inverse(spectrum, cepstrum);
  if (argCount == 1) {
    if (!result.Allocate(m - 1, 1)) return false;
    std::copy_n(cepstrum.begin(), m - 1, Elements(result));
    return true;
  }
  // The lifter keeps c(q) and its mirror c(N - q) together, so the cepstrum
  // stays even and the smoothed spectrum real.
  const int64_t end = offset + kept;
  for (int64_t q = 0; q < n; ++q) {
    const int64_t quefrency = std::min(q, n - q);
    if (quefrency < offset || quefrency >= end) cepstrum[q] = 0.0;
  }
  fft.Forward(cepstrum, spectrum);
  if (!result.Allocate(m, 1)) return false;
  for (int k = 0; k < m; ++k) Elements(result)[k] = spectrum[2 * k];
  return true;
}

// (X [, K [, inverse]]): the first K coefficients of the orthonormal DCT, or
// the inverse of the first K coefficients (zero-padded to K when K exceeds
// the rows).
ZEQ_BUILTIN(BuiltinDCT) {
  const CNumMatrix& x = args[0];
  const int n = x.GetRows();
  if (!x.IsVector()) return false;
  int32_t k = 0;
  if (!CountOr(argCount, args, 1, n, k)) return false;
  const bool inverse = argCount > 2 && args[2].IsScalar() && ScalarValue(args[2]) != 0.0;
  const bool truncated = k > 0 && k < n;
  const int length = inverse ? std::max(k, n) : n;
  const int count = inverse ? length : truncated ? k : n;
  const auto setup = CachedDct(length);
  if (!setup) return false;
  vec::Dct& dct = setup->m_dct;
  std::vector<double>& in = setup->m_in;
  std::vector<double>& out = setup->m_out;
  const int given = inverse && truncated ? k : n;
  std::copy_n(Elements(x), given, in.begin());
  std::fill(in.begin() + given, in.end(), 0.0);
  if (inverse) {
    dct.Inverse(in, out);
  } else {
    dct.Forward(in, out);
  }
  if (!result.Allocate(count, 1)) return false;
  std::copy_n(out.begin(), count, Elements(result));
  return true;
}
