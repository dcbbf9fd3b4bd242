// WIGNER: one slice per cycle of the smoothed pseudo Wigner-Ville
// distribution of a frame, in dB. The frame becomes an analytic signal
// through a windowed complex FIR; its instantaneous autocorrelation
// z(t + tau) z*(t - tau), smoothed over a few times and windowed over the
// lags, is transformed into the slice. Both the filter's design and the
// slice transform real sequences or Hermitian ones, which the real FFT of
// the frame helper does at half the cost of a complex one.

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "atoms/spectral/spectral_atoms.h"
#include "dsp/kit/frame_fft.h"
#include "dsp/kit/window_functions.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/kit_atom.h"

namespace {

using Complex = std::complex<double>;

// The largest transform NFFT may ask for.
constexpr double kMaxTransform = 1 << 24;

// An odd count: an even one less one.
int32_t MadeOdd(int32_t n) { return n % 2 == 0 ? n - 1 : n; }

class WignerAtom : public AtomOf<WignerAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"X", EInputKind::kVector, L"the frame of samples, n of them (an even n counts one less); keeps its length"},
      {L"NSMT", EInputKind::kInteger, 7.0, 1.0,
       L"time smoothing length in samples, made odd (an even one counts one less)"},
      {L"NFIR", EInputKind::kInteger, 7.0, 1.0, L"length of the FIR that makes the analytic signal, made odd"},
      // From the frame length (its default) to 2^24.
      {L"NFFT", EInputKind::kNumber, kByAtom,
       L"transform length, from n (when not given) up, rounded down to a power of 2: give a power of 2 not below "
       L"n, or the lags overlap"}};
  static constexpr SOutputDecl kOutputs[] = {
      {L"Y", L"the slice in dB: m values, m the NFFT rounded down, bin k at k SR / (2 m)"}};
  static constexpr SAtomDescription kDescription{
      L"WIGNER", kInputs, kOutputs, L"one slice per cycle of the smoothed pseudo Wigner-Ville distribution of a "
      L"frame, in dB"};
  static constexpr InputId kX = InputOf(kInputs, L"X");
  static constexpr InputId kNsmt = InputOf(kInputs, L"NSMT");
  static constexpr InputId kNfir = InputOf(kInputs, L"NFIR");
  static constexpr InputId kNfft = InputOf(kInputs, L"NFFT");
  static constexpr OutputId kY = OutputOf(kOutputs, L"Y");

 protected:
  bool Setup() override {
    const CShellData* pX = Value(kX);
    if (IsEmptyValue(pX)) return Refuse(L"{} missing", kX);
    m_nInput = ElementsOf(*pX).size();
    const auto n = MadeOdd(static_cast<int32_t>(std::min<size_t>(m_nInput, std::numeric_limits<int32_t>::max())));
    m_nSmooth = MadeOdd(Integer(kNsmt));
    m_nFir = MadeOdd(Integer(kNfir));
    const int64_t nLags = int64_t{n} - m_nFir - m_nSmooth + 2;
    if (nLags < 1) return Refuse(L"{} is too short for {} and {}", kX, kNsmt, kNfir);
    m_nLags = static_cast<int32_t>(nLags);
    const double transform = NumberOr(kNfft, n);
    if (!(transform >= n)) return Refuse(L"{} is below the frame length", kNfft);
    if (transform > kMaxTransform) return Refuse(L"{} is above 16777216", kNfft);
    const int32_t m = FloorPowerOfTwo(static_cast<int32_t>(transform));
    if (ShapeVector(kY, m).empty()) return Refuse(L"{} cannot be allocated", kY);
    if (!m_spectrum.Init(std::countr_zero(static_cast<uint32_t>(m)))) return Refuse(L"{} cannot be transformed", kNfft);
    m_kernel.assign(static_cast<size_t>(m / 2) + 1, Complex());
    DesignAnalyticFir();
    m_delay.assign(static_cast<size_t>(m_nFir) + 1, 0.0);
    m_lagWindow = WindowOf(kWindowHamming, static_cast<size_t>(m_nLags));
    for (double& w : m_lagWindow) w *= w;
    m_smoothing = WindowOf(kWindowHamming, static_cast<size_t>(m_nSmooth));
    // The kernel reads L + NSMT - 1 places; the filter fills L + NFIR - 1
    // of them, and any beyond read 0.
    m_analytic.assign(static_cast<size_t>(m_nLags + std::max(m_nFir, m_nSmooth) - 1), Complex());
    m_offset = 20.0 * std::log10(4.0 / n);
    return true;
  }

  bool Compute() override {
    if (!KeepsLength(kX, m_nInput)) return false;
    const std::span<const double> x = ElementsOf(In(kX));
    size_t i = 0;
    for (; i + 1 < static_cast<size_t>(m_nSmooth); ++i) Filter(x[i]);
    for (size_t j = 0; j < static_cast<size_t>(m_nLags + m_nFir - 1); ++j, ++i) m_analytic[j] = Filter(x[i]);
    AccumulateKernel();
    // The transform of the Hermitian kernel is real: the real inverse
    // transform of its conjugate, whose lags 0 .. m/2 are a half spectrum.
    const std::span<double> spectrum = m_spectrum.Bins();
    for (size_t tau = 0; tau < m_kernel.size(); ++tau) {
      spectrum[2 * tau] = m_kernel[tau].real();
      spectrum[2 * tau + 1] = -m_kernel[tau].imag();
    }
    const std::span<const double> slice = m_spectrum.Inverse();
    const std::span<double> y = ElementsOf(Out(kY));
    for (size_t k = 0; k < y.size(); ++k)
      y[k] = 10.0 * std::log10(std::max(slice[k], std::numeric_limits<double>::min())) + m_offset;
    return true;
  }

 private:
  // The taps of the analytic filter: the transform, divided by m, of the
  // one-sided spectrum (1, 2, ..., 2, 1, 0, ..., 0), centred on the middle
  // tap (taken periodically in m) and windowed by a Hamming window of NFIR
  // points, whose single value is 0.08 for one tap.
  void DesignAnalyticFir() {
    const size_t m = m_spectrum.Length();
    const std::span<double> points = m_spectrum.Points();
    std::fill(points.begin(), points.end(), 0.0);
    for (size_t k = 0; k < m / 2; ++k) points[k] = 2.0;
    points[0] = points[m / 2] = 1.0;
    // The spectrum of real points above m/2 mirrors the half below it.
    const std::span<const double> half = m_spectrum.Forward();
    auto response = [&](size_t k) {
      const size_t bin = k <= m / 2 ? k : m - k;
      const Complex value(half[2 * bin], half[2 * bin + 1]);
      return k <= m / 2 ? value : std::conj(value);
    };
    std::vector<double> window =
        m_nFir == 1 ? std::vector<double>{0.08} : WindowOf(kWindowHamming, static_cast<size_t>(m_nFir));
    const size_t centre = static_cast<size_t>(m_nFir - 1) / 2;
    m_taps.resize(static_cast<size_t>(m_nFir));
    for (size_t j = 0; j < m_taps.size(); ++j)
      m_taps[j] = response((j + m - centre % m) % m) * (window[j] / static_cast<double>(m));
  }

  // One step of the complex FIR: the sample enters the delay line, which
  // carries over from cycle to cycle.
  Complex Filter(double sample) {
    const size_t nTaps = m_taps.size();
    m_delay[nTaps] = sample;
    Complex sum;
    for (size_t k = 0; k < nTaps; ++k) {
      m_delay[k] = m_delay[k + 1];
      sum += m_delay[k] * m_taps[k];
    }
    return sum;
  }

  // The lag products around the centre, smoothed over NSMT times and
  // windowed over the lags, for the lags 0 .. m/2: the negative lags mirror
  // the positive ones, which with m below L take the places of those above
  // m/2.
  void AccumulateKernel() {
    const size_t centre = static_cast<size_t>(m_nLags - 1) / 2;
    const size_t last = std::min(centre, m_kernel.size() - 1);
    std::fill(m_kernel.begin(), m_kernel.end(), Complex());
    for (size_t s = 0; s < static_cast<size_t>(m_nSmooth); ++s) {
      const size_t t = centre + s;
      for (size_t tau = 0; tau <= last; ++tau)
        m_kernel[tau] += m_smoothing[s] * m_analytic[t + tau] * std::conj(m_analytic[t - tau]);
    }
    for (size_t tau = 0; tau <= last; ++tau) m_kernel[tau] *= m_lagWindow[centre + tau];
  }

  size_t m_nInput = 0;  // X's length, fixed at preparation
  int32_t m_nSmooth = 7;
  int32_t m_nFir = 7;
  int32_t m_nLags = 1;  // L
  double m_offset = 0.0;
  CFrameFft m_spectrum;  // m points
  std::vector<Complex> m_taps;
  std::vector<double> m_delay;
  std::vector<double> m_lagWindow;
  std::vector<double> m_smoothing;
  std::vector<Complex> m_analytic;
  std::vector<Complex> m_kernel;  // lags 0 .. m/2
};

}  // namespace

void RegisterWignerAtom() { RegisterAtom<WignerAtom>(); }
