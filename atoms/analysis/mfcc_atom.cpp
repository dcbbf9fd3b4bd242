// MFCC: one frame of samples per cycle into mel-frequency cepstral
// coefficients: pre-emphasis, Hamming window, magnitude spectrum, a mel
// filter bank, logarithm and the orthonormal DCT-II; the first NMFCC of
// the NMelFilters coefficients are written, the rest of Y stays 0.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <span>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "dsp/kit/frame_fft.h"
#include "dsp/kit/mel_filter_bank.h"
#include "dsp/kit/window_weighting.h"
#include "dsp/vec/dct.h"
#include "dsp/vec/status.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/kit_atom.h"

namespace {

// Bounds the filters asked for, so that a slip cannot ask for gigabytes.
constexpr double kMaxFilters = 1 << 16;
// Filter energies are raised to the smallest normal float before the
// logarithm, so a silent frame still gives finite coefficients.
constexpr double kEnergyFloor = FLT_MIN;
constexpr int kHamming = 2;

class MfccAtom : public AtomOf<MfccAtom, KitAtom> {
 public:
  // SR, FMin, FMax, NMelFilters and NMFCC default to 0, which is refused
  // or writes nothing: the meanings give values for speech. A setting that
  // cannot be read as a number counts as the value its row gives (SR, FMin,
  // FMax and NMelFilters are refused then).
  static constexpr SInputDecl kInputs[] = {
      {L"X", EInputKind::kVector,
       L"one frame of samples per cycle, its length fixed at preparation (speech: 25 ms, e.g. 400 at 16000 Hz)"},
      {L"SR", EInputKind::kNumber, 0.0, kAboveZero, kUnbounded, {}, L"is no number above 0",
       L"sampling rate in Hz; must be given"},
      SInputDecl{L"Preemphasis", EInputKind::kNumber, 1.0,
                 L"pre-emphasis factor a of x[n] - a x[n-1] (speech: 0.97)"}
          .ReadsUnreadableAs(1.0),
      {L"FMin", EInputKind::kNumber, 0.0, kAboveZero, kUnbounded, {}, L"is no number above 0",
       L"lower edge of the first filter in Hz; must be given above 0 (speech: 20)"},
      {L"FMax", EInputKind::kNumber, 0.0, kAboveZero, kUnbounded, {}, L"is no number above 0",
       L"upper edge of the last filter in Hz, FMin to SR/2; must be given (speech: SR/2)"},
      {L"NMelFilters", EInputKind::kInteger, 0.0, 1.0, kMaxFilters,
       L"number of triangular mel filters, and the length of Y; must be given (speech: 26)"},
      SInputDecl{L"NMFCC", EInputKind::kInteger, 0.0,
                 L"number of cepstral coefficients written, at most NMelFilters; 0 fails every cycle (speech: 13)"}
          .ReadsUnreadableAs(0.0),
      SInputDecl{L"Fac1", EInputKind::kNumber, 1127.0, L"mel-scale multiplier: mel(f) = Fac1 ln(1 + f / Fac2)"}
          .ReadsUnreadableAs(1127.0),
      SInputDecl{L"Fac2", EInputKind::kNumber, 700.0, L"mel-scale divisor in Hz"}.ReadsUnreadableAs(700.0),
      SInputDecl{L"Weight", EInputKind::kNumber, 1.0, L"not used"}.ReadsUnreadableAs(1.0)};
  static constexpr SOutputDecl kOutputs[] = {
      {L"Y",
       L"NMelFilters values: coefficients 0 to NMFCC - 1 (natural-log filter energies, orthonormal DCT-II), the "
       L"rest 0"}};
  static constexpr SAtomDescription kDescription{
      L"MFCC", kInputs, kOutputs,
      L"mel-frequency cepstral coefficients of one frame per cycle (pre-emphasis, Hamming window, mel filters, log, "
      L"DCT)",
      L"The steps, for a frame x of N samples, a = Preemphasis and K = NMelFilters: `x[n] - a x[n-1]` for n from 1, "
      L"x[0] as it is; times the symmetric Hamming window `0.54 - 0.46 cos(2 pi n / (N - 1))` (numpy's `hamming(N)`); "
      L"the magnitudes `abs(numpy.fft.rfft(frame, L))`, unscaled, with L the smallest power of 2 not below N (not "
      L"the power); with `mel(f) = Fac1 ln(1 + f / Fac2)`, K + 2 edges `m_i = mel(FMin) + i (mel(FMax) - mel(FMin)) "
      L"/ (K + 1)` on the bins `b_i = trunc(L / SR * Fac2 (exp(m_i / Fac1) - 1))`; filter k = 1 .. K weights bin j "
      L"by `(mel(j SR / L) - m_(k-1)) / (m_k - m_(k-1))` for `b_(k-1) < j <= b_k` and by `(m_(k+1) - mel(j SR / L)) / "
      L"(m_(k+1) - m_k)` for `b_k < j <= b_(k+1)`, each weight rounded to single precision (`numpy.float32`); the "
      L"energies `E_k = sum of weight |X_j|`, raised to at least 1.17549435e-38; their natural logarithms; the "
      L"orthonormal DCT-II, `scipy.fft.dct(ln E, type=2, norm='ortho')`."};
  static constexpr InputId kX = InputOf(kInputs, L"X");
  static constexpr InputId kRate = InputOf(kInputs, L"SR");
  static constexpr InputId kPreemphasis = InputOf(kInputs, L"Preemphasis");
  static constexpr InputId kFMin = InputOf(kInputs, L"FMin");
  static constexpr InputId kFMax = InputOf(kInputs, L"FMax");
  static constexpr InputId kFilters = InputOf(kInputs, L"NMelFilters");
  static constexpr InputId kCoefficients = InputOf(kInputs, L"NMFCC");
  static constexpr InputId kFac1 = InputOf(kInputs, L"Fac1");
  static constexpr InputId kFac2 = InputOf(kInputs, L"Fac2");
  static constexpr InputId kWeight = InputOf(kInputs, L"Weight");
  static constexpr OutputId kY = OutputOf(kOutputs, L"Y");

 protected:
  bool Setup() override {
    const int32_t nFilters = Integer(kFilters);
    if (ShapeVector(kY, nFilters).empty()) return Refuse(L"{} cannot be allocated", kY);
    const CShellData* pX = Value(kX);
    if (IsEmptyValue(pX)) return Refuse(L"{} missing", kX);
    m_nFrame = ElementsOf(*pX).size();
    if (m_nFrame == 0) return Refuse(L"{} is empty", kX);
    m_preemphasis = Number(kPreemphasis);
    m_nCoefficients = Integer(kCoefficients);
    // Y holds NMelFilters values: more coefficients would be written past it.
    if (m_nCoefficients > nFilters) return Refuse(L"{} is above {}", kCoefficients, kFilters);
    int order = 1;
    while ((size_t{1} << order) < m_nFrame) ++order;
    const size_t nFft = size_t{1} << order;
    const double rate = Number(kRate), fMin = Number(kFMin), fMax = Number(kFMax);
    if (!(fMax >= fMin)) return Refuse(L"{} is below {}", kFMax, kFMin);
    if (fMax > rate / 2.0) return Refuse(L"{} is above {}/2", kFMax, kRate);
    if (!m_bank.Init(nFft, rate, fMin, fMax, static_cast<size_t>(nFilters), Number(kFac1), Number(kFac2)))
      return Refuse(L"{} and {} make no mel scale", kFac1, kFac2);
    if (!m_fft.Init(order) || m_dct.Init(static_cast<size_t>(nFilters)) != vec::kOk)
      return Fail(L"transform set-up failed");
    std::vector<double> window(m_nFrame, 1.0);
    ComputeWindow(static_cast<int>(m_nFrame), window.data(), kHamming);
    m_fft.SetWindow(std::move(window));
    m_frame.assign(m_nFrame, 0.0);
    m_magnitudes.assign(nFft / 2 + 1, 0.0);
    m_energies.assign(static_cast<size_t>(nFilters), 0.0);
    m_cepstrum.assign(static_cast<size_t>(nFilters), 0.0);
    return true;
  }

  bool Start() override {
    m_nFramesDone = 0;
    return KitAtom::Start();
  }

  bool Compute() override {
    const std::span<const double> x = ElementsOf(In(kX));
    const uint64_t nFrame = m_nFramesDone++;
    if (x.size() < m_nFrame) return KeepsLength(kX, m_nFrame);
    // The Hamming window needs three samples; no coefficient to write is
    // a failed final conversion: both fail every cycle.
    if (m_nFrame < 3 || m_nCoefficients < 1) return Fail(L"ipp function call failed");
    for (size_t n = 0; n < m_nFrame; ++n) m_frame[n] = std::clamp(x[n], -double{FLT_MAX}, double{FLT_MAX});
    for (size_t n = m_nFrame; n-- > 1;) m_frame[n] -= m_preemphasis * m_frame[n - 1];
    const std::span<const double> spectrum = m_fft.Forward(m_frame);
    for (size_t j = 0; j < m_magnitudes.size(); ++j) {
      const double re = spectrum[2 * j];
      const double im = spectrum[2 * j + 1];
      m_magnitudes[j] = std::sqrt(re * re + im * im);
    }
    m_bank.Apply(m_magnitudes, m_energies);
    for (double& e : m_energies) {
      if (std::isnan(e)) return FailAtNan(x, nFrame);
      e = std::log(std::max(e, kEnergyFloor));
    }
    m_dct.Forward(m_energies, m_cepstrum);
    const std::span<double> y = ElementsOf(Out(kY));
    std::copy_n(m_cepstrum.begin(), m_nCoefficients, y.begin());
    return true;
  }

 private:
  // A NaN energy comes from a NaN sample (infinities are clamped), which
  // the text names with its place so that the recording can be mended.
  bool FailAtNan(std::span<const double> x, uint64_t nFrame) {
    const auto it = std::find_if(x.begin(), x.begin() + static_cast<ptrdiff_t>(m_nFrame),
                                 [](double v) { return std::isnan(v); });
    if (it == x.begin() + static_cast<ptrdiff_t>(m_nFrame)) return Fail(L"ipp function call failed");
    return Refuse(L"ipp function call failed: sample {} at frame {}, {}[{}] (counted from 0)", *it, nFrame, kX,
                  it - x.begin());
  }

  size_t m_nFrame = 0;  // N: X's length at preparation
  double m_preemphasis = 1.0;
  int32_t m_nCoefficients = 0;  // C, at most the K filters
  MelFilterBank m_bank;
  CFrameFft m_fft;  // the frame under the N Hamming weights, padded to L points
  vec::Dct m_dct;
  std::vector<double> m_frame;       // the N samples, pre-emphasised
  std::vector<double> m_magnitudes;  // L / 2 + 1 bins
  std::vector<double> m_energies;    // K filter energies, then their logarithms
  std::vector<double> m_cepstrum;    // the K coefficients
  uint64_t m_nFramesDone = 0;        // frames of this run so far
};

}  // namespace

void RegisterMfccAtom() { RegisterAtom<MfccAtom>(); }
