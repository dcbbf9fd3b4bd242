/*
 * Builds one wavelet kernel per frequency channel and correlates them with a frame around its
 * middle sample. Build checks the settings, sizes and allocates the arrays, then has DesignKernel
 * fill the taps; Analyse can then run for frame after frame, overwriting the results of the last.
 * Kernels are stored for offsets from 0 upwards, and Analyse mirrors them for the samples before
 * the centre, with the sign of the sine taps reversed.
 */
#include "dsp/kit/morlet_bank.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

#include "dsp/kit/wavelet_kernel_bank.h"

namespace {

constexpr double kSqrt2 = std::numbers::sqrt2;
// The most channels and kernel taps one bank holds: as many doubles as a
// matrix may; more fail as a failed allocation does.
constexpr long long kMaxChannels = 1LL << 28;
constexpr long long kMaxTaps = 1LL << 28;

// Returns null instead of throwing, which Build reports as kNoMemory. The elements are not
// initialised, so Build has to write each one before it is read.
template <typename T>
std::unique_ptr<T[]> Allocate(long long n) {
  return std::unique_ptr<T[]>(new (std::nothrow) T[static_cast<size_t>(n)]);
}

}  // namespace

CMorletBank::EFault CMorletBank::Build(const SMorletSettings& settings) {
  // Cleared first, so a Build that fails leaves a bank of no channels, whose Analyse does nothing,
  // rather than a half-built one.
  m_nCount = 0;
  const double rate = settings.m_dRate;
  if (!(rate > 0.0) || !std::isfinite(rate)) return EFault::kBadRate;
  const int type = settings.m_nType;
  if (type < 0 || type > 6) return EFault::kBadType;
  if (settings.m_nFirst > settings.m_nLast) return EFault::kNoChannels;
  // Widened before subtracting, as the span between two ints can exceed an int.
  const long long count = static_cast<long long>(settings.m_nLast) - settings.m_nFirst + 1;
  const double lowest = settings.m_nFirst * settings.m_dSpacing;
  const double highest = settings.m_nLast * settings.m_dSpacing;
  // Both ends above 0 keep every channel between them above 0: a channel of
  // 0 Hz would have an infinite time spread.
  if (!(lowest > 0.0 && highest > 0.0) || !std::isfinite(lowest) || !std::isfinite(highest))
    return EFault::kFrequencyNotPositive;

  double c = settings.m_dF0;
  double p = settings.m_dOrder;
  if (type == 3) {
    // The lower limit of 0.5 rounds to order 1, which keeps c above 0. Order 2 gives c = sqrt(2) /
    // (2 pi) = 0.2250791, the same as the fixed value of type 4.
    if (!(settings.m_dF0 >= 0.5 && settings.m_dF0 <= 1000.0)) return EFault::kOrderOutOfRange;
    c = std::sqrt(std::trunc(settings.m_dF0 + 0.5)) / (2 * std::numbers::pi);
    p = settings.m_dF0;
  } else if (type == 4) {
    c = 0.225079079;
    p = settings.m_dF0;
  } else if (!(c > 0.0) || !std::isfinite(c)) {
    return EFault::kFactorNotPositive;
  } else if (type == 1 && !(p > 0.0 && std::isfinite(p))) {
    return EFault::kExponentNotPositive;
  }
  if (!(settings.m_dCut >= 0.0)) return EFault::kBadCut;
  if (count > kMaxChannels) return EFault::kNoMemory;
  // The lowest channel has the longest kernel.
  const double longest = std::trunc(c / std::min(lowest, highest) * settings.m_dCut * rate);
  if (!(longest <= kMaxHalfLength)) return EFault::kKernelTooLong;

  m_pFrequencies = Allocate<double>(count);
  m_pBandwidths = Allocate<double>(count);
  m_pTimeWidths = Allocate<double>(count);
  m_pReal = Allocate<double>(count);
  m_pImaginary = Allocate<double>(count);
  m_pHalfLengths = Allocate<int>(count);
  m_pKernelStart = Allocate<long long>(count);
  if (!m_pFrequencies || !m_pBandwidths || !m_pTimeWidths || !m_pReal || !m_pImaginary || !m_pHalfLengths ||
      !m_pKernelStart)
    return EFault::kNoMemory;
  long long taps = 0;
  for (long long k = 0; k < count; ++k) {
    const double f = (static_cast<double>(k) + settings.m_nFirst) * settings.m_dSpacing;
    const double sigma = c / f;
    m_pFrequencies[k] = f;
    m_pBandwidths[k] = c * f;
    m_pTimeWidths[k] = f / (2 * std::numbers::pi) / c;
    m_pReal[k] = 0.0;
    m_pImaginary[k] = 0.0;
    m_pHalfLengths[k] = static_cast<int>(sigma * settings.m_dCut * rate);
    m_pKernelStart[k] = taps;
    // M + 1 cosine taps and as many sine taps, offset 0 included. Even 2^28 channels of the
    // longest kernel add up to about 2^53, so the sum cannot overflow before it is checked after
    // the loop.
    taps += 2 * (static_cast<long long>(m_pHalfLengths[k]) + 1);
  }
  if (taps > kMaxTaps) return EFault::kNoMemory;
  m_pKernels = Allocate<double>(taps);
  if (!m_pKernels) return EFault::kNoMemory;
  // Must come before the loop below, since DesignKernel reads the type and the rate from
  // m_settings.
  m_settings = settings;
  m_nCount = static_cast<int>(count);
  for (int k = 0; k < m_nCount; ++k) {
    double* cosine = m_pKernels.get() + m_pKernelStart[k];
    DesignKernel(c / m_pFrequencies[k], c, p, m_pHalfLengths[k], cosine, cosine + m_pHalfLengths[k] + 1);
  }
  return EFault::kNone;
}

// Samples the wavelet at u = i dt / sigma, the time in spreads. The factor dt / sigma is the width
// of one step in u, so a sum over the taps approximates an integral whatever the channel's
// frequency.
void CMorletBank::DesignKernel(double sigma, double c, double p, int halfLength, double* cosine,
                               double* sine) const {
  const int type = m_settings.m_nType;
  const double dt = 1.0 / m_settings.m_dRate;
  const double scale = dt / sigma;
  // Type 3: the order n and A(n) = e^(n/2) / (sqrt(2 pi) n^(n/2)), taken
  // through logarithms so that high orders do not overflow (A(0) = 1 /
  // sqrt(2 pi)).
  const int order = type == 3 ? static_cast<int>(std::trunc(p + 0.5)) : 0;
  const double norm3 =
      std::exp(order / 2.0 - 0.5 * std::log(2 * std::numbers::pi) - (order > 0 ? order / 2.0 * std::log(order) : 0.0));
  const double norm1 = type == 1 ? std::sqrt((p / 2) / std::exp(LogGamma(1 / p))) : 0.0;
  const double cosineShift = std::exp(-std::numbers::pi * c * c);
  for (int i = 0; i <= halfLength; ++i) {
    const double u = i * (1 / sigma) * dt;
    const double phi = 2 * std::numbers::pi * c * u;
    double g = 0.0;
    switch (type) {
      case 0: g = 0.797884561 * std::exp(-u * u / 2) * scale; break;
      // The exponent 2 gives the shape exp(-u^2 / 2) of type 0, and 1 the shape of type 2.
      case 1: g = norm1 * std::exp(-std::pow(std::fabs(u) / kSqrt2, p)) * scale; break;
      case 2: g = kSqrt2 / 2 * std::exp(-std::fabs(u) / kSqrt2) * scale; break;
      case 3: {
        // P_n(u) = (-1)^n He_n(u): P_(k+1) = -u P_k - k P_(k-1).
        double previous = 1.0;
        double current = order == 0 ? 1.0 : -u;
        // For order 2 the single pass gives -u * -u - 1 * 1 = u^2 - 1, the polynomial of type 4;
        // for order 3 the next gives -u^3 + 3u.
        for (int k = 1; k < order; ++k) {
          const double next = -u * current - k * previous;
          previous = current;
          current = next;
        }
        cosine[i] = current * std::exp(-u * u / 2) * norm3 * scale;
        sine[i] = 0.0;
        // Goes on to the next tap and skips the shared lines after the switch, which would
        // overwrite these with a modulated g.
        continue;
      }
      case 4:
        cosine[i] = (u * u - 1) * std::exp(-u * u / 2) * scale * 0.5422187756483375;
        sine[i] = 0.0;
        continue;
      case 5:
        // The second Gaussian removes the mean of the cosine part: against cos(2 pi c u), both
        // terms integrate to sqrt(2 pi) exp(-2 pi^2 c^2).
        g = 0.797884561 * (std::exp(-u * u / 2) - kSqrt2 * std::exp(-u * u - std::numbers::pi * std::numbers::pi * c * c)) * scale;
        break;
      default:
        g = std::exp(-2 * std::numbers::pi * u * u) * scale;
        cosine[i] = g * (std::cos(phi) - cosineShift);
        sine[i] = g * std::sin(phi);
        continue;
    }
    cosine[i] = g * std::cos(phi);
    sine[i] = g * std::sin(phi);
  }
}

void CMorletBank::Analyse(const double* x, int n, double position, double low, double high, double masked) {
  const int format = m_settings.m_nFormat;
  const bool absolute = format == 6 || format > 7;
  // 2 pi times the time of the centre sample, so that multiplying by a channel's frequency gives
  // the phase turned since the signal's start. For position 1000, n = 101 and 8000 Hz the centre
  // is sample 1050, at 0.13125 s.
  const double factor = absolute ? (std::trunc(position + 0.5) + n / 2) * 2 * std::numbers::pi / m_settings.m_dRate : 0.0;
  const int centre = n < 1 ? 0 : std::clamp(n / 2, 0, n - 1);
  for (int k = 0; k < m_nCount; ++k) {
    double re = 0.0;
    double im = 0.0;
    if (n >= 1) {
      const int m = m_pHalfLengths[k];
      const double* cosine = CosineKernel(k);
      const double* sine = SineKernel(k);
      // A kernel longer than the frame is cut at its edges without rescaling, as if zeros lay
      // outside. The right end is summed in 64 bits because centre + m can exceed an int.
      const int start = std::max(0, centre - m);
      const int end = static_cast<int>(std::min<long long>(static_cast<long long>(centre) + m, n - 1));
      for (int j = start; j < centre; ++j) {
        re += cosine[centre - j] * x[j];
        im -= sine[centre - j] * x[j];
      }
      for (int j = centre; j <= end; ++j) {
        re += cosine[j - centre] * x[j];
        im += sine[j - centre] * x[j];
      }
    }
    const double power = re * re + im * im;
    // Compared as squares to spare a root. The mask replaces phases only; power, level and the two
    // parts are given in any case.
    const bool shown = power >= low * low && power <= high * high;
    const double phase = shown ? std::atan2(im, re) : masked;
    double absolutePhase = masked;
    if (absolute && shown) {
      const double theta = factor * m_pFrequencies[k];
      const double s = std::sin(theta);
      const double co = std::cos(theta);
      // The angle of W e^(i theta), taken from the rotated parts rather than by adding theta to
      // the phase, so it stays within -pi to pi.
      absolutePhase = std::atan2(re * s + im * co, re * co - im * s);
    }
    const bool inLevel = format == 7 || format == 8;
    // The floor of 1e-30 limits the level to -300 dB, where a power of 0 would give minus
    // infinity.
    const double level = inLevel ? 10 * std::log10(power >= 1e-30 ? power : 1e-30) : 0.0;
    double first = re;
    double second = im;
    switch (format) {
      case 1: case 10: first = power; second = phase; break;
      case 2: second = 0.0; break;
      case 3: first = im; second = 0.0; break;
      case 4: first = power; second = 0.0; break;
      case 5: first = phase; second = 0.0; break;
      case 6: first = power; second = absolutePhase; break;
      case 7: first = level; second = phase; break;
      case 8: first = level; second = absolutePhase; break;
      case 9: first = absolutePhase; second = 0.0; break;
      // Format 0 and numbers not listed keep the real and imaginary parts.
      default: break;
    }
    m_pReal[k] = first;
    m_pImaginary[k] = second;
  }
}
