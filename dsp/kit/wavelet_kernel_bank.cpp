/*
 * Samples a wavelet shape into one pair of real and imaginary taps per bin and correlates them
 * with a signal. Init checks the shape parameters and settles F0 and the norm, SetBin then fills
 * one bin's taps, and Apply takes their dot product with the samples around a centre. Shapes are
 * evaluated in the dimensionless time u, in units of the scale F0 / f, so bins differ only in
 * length and step. Init must succeed before SetBin, and SetBin must succeed for a bin before its
 * taps are read.
 */
#include "dsp/kit/wavelet_kernel_bank.h"

#include <cmath>
#include <new>
#include <numbers>

#include "dsp/kit/analyser_errors.h"

namespace {

constexpr double kGaussNorm = 0.797884561;  // sqrt(2 / pi)
// Both constants match what Init derives for a Gaussian derivative of order 2: sqrt(2) / (2 pi) =
// 0.2251 and e / (2 sqrt(2 pi)) = 0.5422.
constexpr double kMexicanHatF0 = 0.225079079;
constexpr double kMexicanHatNorm = 0.5422187756483375;

// The n-th derivative polynomial of e^(-u^2/2): P_0 = 1, P_1 = -u,
// P_(j+1) = -(u P_j + j P_(j-1)).
double DerivativePolynomial(int n, double u) {
  double previous = 1.0, current = -u;
  if (n == 0) return previous;
  for (int j = 1; j < n; ++j) {
    // For n = 2 the single pass gives -(u (-u) + 1) = u^2 - 1, the factor that the Mexican hat
    // case writes out.
    const double next = -(u * current + j * previous);
    previous = current;
    current = next;
  }
  return current;
}

}  // namespace

double LogGamma(double x) {
  static constexpr double kCoefficients[] = {76.18009172947146,     -86.50532032941678,
                                             24.01409824083091,     -1.231739572450155,
                                             0.001208650973866179,  -5.395239384953e-6};
  double series = 1.000000000190015;
  for (int j = 0; j < 6; ++j) series += kCoefficients[j] / (x + j + 1);
  // Summing logarithms keeps the result finite where Gamma itself would overflow a double.
  return std::log(2.5066282746310007 * series / x) - (x + 5.5) + (x + 0.5) * std::log(x + 5.5);
}

double IntegerPower(double x, int n) {
  double p = 1.0;
  for (int i = 0; i < n; ++i) p *= x;
  return p;
}

void CWaveletKernelBank::Free() {
  m_halfLength.clear();
  m_kernels.clear();
}

bool CWaveletKernelBank::Init(int* pError, uint32_t flags, int nBins, double f0, double aCut, double order) {
  // Dropping the old kernels first means that a failed Init leaves no bins, so SetBin then refuses
  // any index.
  Free();
  m_type = flags & kTypeMask;
  if (nBins < 1) return *pError = kAnalyserBadBinCount, false;
  if (m_type > kMorletII) return *pError = kAnalyserNotImplemented, false;
  // The Mexican hat ignores the caller's f0. A Gaussian derivative replaces it further down, yet
  // still needs a value of at least 0.5 to get past this check. The negated comparisons also
  // refuse NaN.
  if (m_type == kMexicanHat) f0 = kMexicanHatF0;
  else if (!(f0 >= 0.5)) return *pError = kAnalyserBadF0, false;
  if (!(aCut >= 1.0)) return *pError = kAnalyserBadACut, false;
  m_norm = 0;
  if (m_type == kGaussGeneral || m_type == kGaussDerivative) {
    if (!(order >= 1.0) || !std::isfinite(order)) return *pError = kAnalyserBadOrder, false;
    if (m_type == kGaussDerivative) {
      m_nDerivative = static_cast<int>(order + 0.5);
      const double n = m_nDerivative;
      f0 = std::sqrt(n) / (2 * std::numbers::pi);
      // The uncut derivative answers a unit sine at the bin's frequency with magnitude n^(n/2)
      // e^(-n/2) sqrt(2 pi). The norm is the inverse, which brings that answer to about 1.
      m_norm = std::exp(n / 2) / (std::sqrt(2 * std::numbers::pi) * std::pow(n, n / 2));
    } else {
      m_norm = std::sqrt(order / (2 * std::exp(LogGamma(1 / order))));
    }
  }
  m_f0 = f0;
  m_aCut = aCut;
  m_order = order;
  m_halfLength.assign(static_cast<size_t>(nBins), 0);
  m_kernels.resize(static_cast<size_t>(nBins));
  return true;
}

bool CWaveletKernelBank::SetBin(int* pError, int i, double fs, double f) {
  if (i < 0 || i >= GetBins()) return *pError = kAnalyserBadBinIndex, false;
  if (!(fs >= 1)) return *pError = kAnalyserBadRate, false;
  if (!(f > 0) || f > fs / 2) return *pError = kAnalyserBadBinFrequency, false;
  const double scale = m_f0 / f;
  // Kept as a double until the limit is checked, because a tiny f gives a value that no int can
  // hold. With F0 5, ACut 3, f 440 and fs 16000 it is 545.
  const double half = std::trunc(m_aCut * scale * fs);
  if (!(half <= kMaxHalfLength)) return *pError = kAnalyserNoMemory, false;
  const int h = static_cast<int>(half);
  const double dt = (1 / fs) / scale;
  std::vector<double>& kernel = m_kernels[static_cast<size_t>(i)];
  try {
    kernel.assign(2 * (2 * static_cast<size_t>(h) + 1), 0.0);
  } catch (const std::bad_alloc&) {
    return *pError = kAnalyserNoMemory, false;
  }
  m_halfLength[static_cast<size_t>(i)] = h;
  // Both pointers sit on a centre tap so that negative offsets can be used as indices; the
  // imaginary centre lies 2h + 1 values further on.
  double* re = kernel.data() + h;          // offset 0 of the real parts
  double* im = kernel.data() + 3 * h + 1;  // offset 0 of the imaginary parts
  const double sqrt2 = std::numbers::sqrt2;
  double u = 0;
  for (int k = 0; k <= h; ++k, u += dt) {
    // Since u = k f / (fs F0), this equals 2 pi f k / fs, so the kernel oscillates at the bin's
    // frequency.
    const double p = 2 * std::numbers::pi * m_f0 * u;
    const double gauss = std::exp(-u * u / 2);
    double envelope = 0, r = 0, c = 0;
    // Set by the cases that fill r themselves, and c where it is not zero; the shared envelope
    // step below would overwrite them.
    bool bReal = false;
    // Odd derivatives of the Gaussian are odd functions of u.
    double mirror = 1.0;
    switch (m_type) {
      case kMorlet:
        envelope = kGaussNorm * dt * gauss;
        break;
      case kGaussGeneral:
        envelope = m_norm * dt * std::exp(-std::pow(std::abs(u) / sqrt2, m_order));
        break;
      case kLaplace:
        envelope = sqrt2 / 2 * dt * std::exp(-std::abs(u) / sqrt2);
        break;
      case kGaussDerivative:
        r = m_norm * dt * DerivativePolynomial(m_nDerivative, u) * gauss;
        bReal = true;
        if (m_nDerivative % 2 != 0) mirror = -1.0;
        break;
      case kMexicanHat:
        r = kMexicanHatNorm * dt * (u * u - 1) * gauss;
        bReal = true;
        break;
      case kGoupillaud:
        // The subtracted term cancels the Gaussian's own response to a constant signal, which
        // matters for a small F0.
        envelope = kGaussNorm * dt * (gauss - sqrt2 * std::exp(-std::numbers::pi * std::numbers::pi * m_f0 * m_f0 - u * u));
        break;
      case kMorletII: {
        const double e = std::exp(-2 * std::numbers::pi * u * u);
        // The shift applies to the cosine but not to the sine, so one common envelope cannot
        // express this shape.
        r = dt * (std::cos(p) - std::exp(-std::numbers::pi * m_f0 * m_f0)) * e;
        c = dt * std::sin(p) * e;
        bReal = true;
        break;
      }
      default:
        break;
    }
    if (!bReal) {
      r = envelope * std::cos(p);
      c = envelope * std::sin(p);
    }
    re[k] = r;
    im[k] = c;
    // At k = 0 this rewrites the centre tap, harmlessly: the sine and the odd polynomials are zero
    // there.
    re[-k] = mirror * r;
    im[-k] = -c;
  }
  return true;
}

// The caller must provide h readable samples on both sides of centre; nothing is checked here. For
// complex shapes, a sine cos(wt + a) at the bin's frequency comes out with phase -a.
void CWaveletKernelBank::Apply(int i, double* pRe, double* pIm, const double* centre) const {
  const int h = m_halfLength[static_cast<size_t>(i)];
  const size_t length = 2 * static_cast<size_t>(h) + 1;
  const double* re = m_kernels[static_cast<size_t>(i)].data();
  const double* im = re + length;
  const double* x = centre - h;
  // Four partial sums each, so the additions do not wait on one another.
  double r[4] = {0, 0, 0, 0}, c[4] = {0, 0, 0, 0};
  size_t j = 0;
  for (; j + 4 <= length; j += 4) {
    for (size_t l = 0; l < 4; ++l) {
      r[l] += x[j + l] * re[j + l];
      c[l] += x[j + l] * im[j + l];
    }
  }
  // The length is odd, so one or three taps remain: h = 545 gives 1091 taps, 272 groups of four
  // and three left over.
  for (; j < length; ++j) {
    r[0] += x[j] * re[j];
    c[0] += x[j] * im[j];
  }
  *pRe = (r[0] + r[1]) + (r[2] + r[3]);
  *pIm = (c[0] + c[1]) + (c[2] + c[3]);
}

double CWaveletKernelBank::Real(int i, int k) const {
  const int h = m_halfLength[static_cast<size_t>(i)];
  return m_kernels[static_cast<size_t>(i)][static_cast<size_t>(h + k)];
}

double CWaveletKernelBank::Imaginary(int i, int k) const {
  const int h = m_halfLength[static_cast<size_t>(i)];
  return m_kernels[static_cast<size_t>(i)][static_cast<size_t>(3 * h + 1 + k)];
}
