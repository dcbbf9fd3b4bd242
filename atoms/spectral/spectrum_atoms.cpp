// FFTPAR, SPECTRUM and CEPSTRUM: frames of samples into spectra and cepstra.
//
// The spectra share one layout and one scale: the half spectrum of an
// N-point transform, bin k as (re, im) at 2k and 2k + 1 for k = 0 .. N/2, of
// the frame multiplied by 2K/n, so that a sine of amplitude A on a bin
// centre reads A K in every bin.

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "atoms/spectral/spectral_atoms.h"
#include "atoms/spectral/spectrum_forms.h"
#include "dsp/kit/frame_fft.h"
#include "dsp/vec/dft.h"
#include "dsp/vec/fft.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/kit_atom.h"

namespace {

// The longest transform a circuit may ask for.
constexpr double kMaxTransformLength = 1 << 24;

bool IsScalarValue(const CShellData& value) { return value.GetType() == CShellData::TypeScalar; }

// The smallest power of two not below n (1 for n of 1 or less).
int32_t CeilPowerOfTwo(double n) {
  int32_t nPower = 1;
  while (nPower < n) nPower *= 2;
  return nPower;
}

// The angle reduced into (-pi, pi].
double WrapPhase(double phase) {
  const double wrapped = std::remainder(phase, 2.0 * std::numbers::pi);
  return wrapped <= -std::numbers::pi ? wrapped + 2.0 * std::numbers::pi : wrapped;
}

// LFFT the smallest power of two not below the frame length X (a number, or
// a vector's length), DF the bin width SR / LFFT.
class FftParAtom : public AtomOf<FftParAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"X", EInputKind::kNumeric, L"the frame length: a number, or a vector whose length counts; 2 to 2^24"},
      {L"SR", EInputKind::kNumber, kRequired, 0.0, L"sampling rate in Hz, above 0"}};
  static constexpr SOutputDecl kOutputs[] = {
      {L"LFFT", L"transform length: the smallest power of 2 not below the frame length"},
      {L"DF", L"bin width SR / LFFT in Hz"}};
  static constexpr SAtomDescription kDescription{
      L"FFTPAR", kInputs, kOutputs, L"the FFT length and bin width that a frame length and a sampling rate give"};
  static constexpr InputId kX = InputOf(kInputs, L"X");
  static constexpr InputId kRate = InputOf(kInputs, L"SR");
  static constexpr OutputId kLfft = OutputOf(kOutputs, L"LFFT");
  static constexpr OutputId kDf = OutputOf(kOutputs, L"DF");

 protected:
  bool Setup() override {
    const CShellData* pX = Value(kX);
    if (IsEmptyValue(pX)) return Refuse(L"{} missing", kX);
    const double n = pX->GetType() == CShellData::TypeVector ? pX->GetRows() : SaturatedTrunc(pX->GetScalar());
    if (!(n >= 2 && n <= kMaxTransformLength)) return Refuse(L"{} is no frame length of 2 to 16777216", kX);
    const double rate = Number(kRate);
    if (!(rate > 0.0)) return Refuse(L"{} is no rate above 0", kRate);
    const int32_t nLength = CeilPowerOfTwo(n);
    ShapeScalar(kLfft, nLength);
    ShapeScalar(kDf, rate / nLength);
    return true;
  }
  // The values made at preparation are handed on again.
  bool Compute() override { return true; }
};

// Y the spectrum of the frame X (complex, power, amplitude, level or real
// parts), P the phase (or the imaginary parts), LFFT the transform length.
class SpectrumAtom : public AtomOf<SpectrumAtom, KitAtom> {
 public:
  static constexpr const wchar_t* kTypes[] = {L"Complex", L"Power", L"LInear", L"LOgarithmic", L"RealImag"};
  static constexpr const wchar_t* kTransforms[] = {L"DFT", L"FFT"};
  static constexpr SInputDecl kInputs[] = {
      {L"X", EInputKind::kVector, L"the frame of samples; its length stays as at preparation"},
      {L"TYP", EInputKind::kWord, 3.0, 0.0, 0.0, kTypes,
       L"Complex (re, im pairs), Power, LInear (amplitude), LOgarithmic (level in dB) or RealImag (real parts in Y, "
       L"imaginary parts in P)"},
      // Read each cycle, as PLO, PMA1, PMA2 and PMV are: the factor (1) or the
      // level offset (0); a value that is no number takes the default.
      SInputDecl{L"C", EInputKind::kNumber, kByAtom,
                 L"read each cycle; Complex, Power, LInear: amplitude factor, 1 when not given (0 or below acts as "
                 L"1e-12); LOgarithmic: dB added, 0 when not given; RealImag ignores it"}
          .ScalarOnly(),
      // From the frame length (its default) to 2^24.
      {L"LFFT", EInputKind::kNumber, kByAtom,
       L"transform length, from the frame length (when not given) up; FFT rounds it up to a power of 2, DFT to an "
       L"even number"},
      // Read each cycle; the first three may be left out.
      SInputDecl{L"PLO", EInputKind::kNumber, kByAtom,
                 L"the frame's position in the signal, in samples: phases then refer to the signal's start; not "
                 L"given: to the frame's first sample"}
          .ScalarOnly(),
      SInputDecl{L"PMA1", EInputKind::kNumber, kByAtom,
                 L"amplitude below which a bin's phase becomes PMV; not given: no lower limit"}
          .ScalarOnly(),
      SInputDecl{L"PMA2", EInputKind::kNumber, kByAtom,
                 L"amplitude above which a bin's phase becomes PMV; not given, or below PMA1: no upper limit"}
          .ScalarOnly(),
      SInputDecl{L"PMV", EInputKind::kNumber, 0.0, L"phase given to the bins outside PMA1 to PMA2"}.ScalarOnly(),
      {L"TRM", EInputKind::kWord, 1.0, 0.0, 0.0, kTransforms,
       L"transform: FFT (the frame zero-padded to a power of 2) or DFT"}};
  static constexpr SOutputDecl kOutputs[] = {
      {L"Y",
       L"the spectrum of bins 0 to N/2 (bin k at k SR / N): N + 2 values re, im for Complex; a sine of amplitude A "
       L"on a bin reads A (times C)"},
      {L"P",
       L"phase of each bin in radians (made while P is read); the imaginary parts for RealImag; not written for "
       L"Complex"},
      {L"LFFT", L"the transform length N used"}};
  static constexpr SAtomDescription kDescription{
      L"SPECTRUM", kInputs, kOutputs, L"spectrum of one frame per cycle: complex, power, amplitude, level in dB or "
      L"real and imaginary parts, with the phase",
      L"X goes in as it is (multiply it by WINDOW first for a window). With n the length of X and N = LFFT, the "
      L"complex bins are `S = 2 C / n * numpy.fft.rfft(X, N)` (C 1 when not given), every bin alike: the DC and "
      L"Nyquist bins are doubled too, so a constant d reads 2 d in bin 0 and a sine of amplitude A on a bin centre "
      L"reads A. Power is `abs(S)**2`, LInear `abs(S)`, LOgarithmic `10 log10(abs(S)**2) + C` with S taken for C = 1 "
      L"and the power floored at the smallest normal double, so digital silence reads -3076.53 dB (plus C); P is "
      L"`numpy.angle(S)` when PLO, PMA1 and PMA2 are not given."};
  static constexpr InputId kX = InputOf(kInputs, L"X");
  static constexpr InputId kTyp = InputOf(kInputs, L"TYP");
  static constexpr InputId kC = InputOf(kInputs, L"C");
  static constexpr InputId kLfftIn = InputOf(kInputs, L"LFFT");
  static constexpr InputId kPlo = InputOf(kInputs, L"PLO");
  static constexpr InputId kPma1 = InputOf(kInputs, L"PMA1");
  static constexpr InputId kPma2 = InputOf(kInputs, L"PMA2");
  static constexpr InputId kPmv = InputOf(kInputs, L"PMV");
  static constexpr InputId kTrm = InputOf(kInputs, L"TRM");
  static constexpr OutputId kY = OutputOf(kOutputs, L"Y");
  static constexpr OutputId kP = OutputOf(kOutputs, L"P");
  static constexpr OutputId kLfftOut = OutputOf(kOutputs, L"LFFT");
  enum Type : int32_t { kComplex, kPower, kLinear, kLogarithmic, kRealImag };

 protected:
  bool Setup() override {
    const CShellData* pX = Value(kX);
    if (IsEmptyValue(pX)) return Refuse(L"{} missing", kX);
    m_n = pX->GetRows();
    if (m_n < 1) return Refuse(L"{} has no values", kX);
    m_nType = Word(kTyp);
    m_bFft = Word(kTrm) == 1;
    const double requested = NumberOr(kLfftIn, m_n);
    if (!(requested >= m_n && requested <= kMaxTransformLength))
      return Refuse(L"{} out of range {} to 16777216", kLfftIn, m_n);
    const auto nRequested = static_cast<int32_t>(requested);
    m_nN = m_bFft ? CeilPowerOfTwo(requested) : nRequested + nRequested % 2;
    const int32_t nBins = m_nN / 2 + 1;
    ShapeVector(kY, m_nType == kComplex ? m_nN + 2 : nBins);
    ShapeVector(kP, m_nType == kComplex ? m_n : nBins);
    ShapeScalar(kLfftOut, m_nN);
    m_result.assign(static_cast<size_t>(m_nN) + 2, 0.0);
    if (m_bFft) {
      if (!m_fft.Init(std::countr_zero(static_cast<uint32_t>(m_nN)))) return Fail(L"FFT cannot be set up");
      m_dftIn.clear();
      m_dftOut.clear();
    } else {
      if (m_dft.Init(static_cast<size_t>(m_nN)) != 0) return Fail(L"DFT cannot be set up");
      m_dftIn.assign(static_cast<size_t>(m_nN), vec::Complex());
      m_dftOut.assign(static_cast<size_t>(m_nN), vec::Complex());
    }
    return true;
  }

  bool Compute() override {
    if (!KeepsLength(kX, static_cast<size_t>(m_n))) return false;
    double factor = 1.0;
    double offset = 0.0;
    if (IsScalarValue(In(kC))) {
      const double c = In(kC).GetScalar();
      if (m_nType == kComplex || m_nType == kPower || m_nType == kLinear) factor = c <= 0.0 ? 1e-12 : c;
      else offset = c;
    }
    Transform(ElementsOf(In(kX)), 2.0 * factor / m_n);
    const std::span<double> y = ElementsOf(Out(kY));
    const std::span<double> p = ElementsOf(Out(kP));
    const size_t nBins = y.size();
    switch (m_nType) {
      case kComplex:
        std::copy(m_result.begin(), m_result.end(), y.begin());
        break;
      case kRealImag:
        for (size_t k = 0; k < nBins; ++k) {
          y[k] = m_result[2 * k];
          p[k] = m_result[2 * k + 1];
        }
        break;
      default:
        for (size_t k = 0; k < nBins; ++k) y[k] = m_result[2 * k] * m_result[2 * k] + m_result[2 * k + 1] * m_result[2 * k + 1];
        // Phases cost more than the spectrum: they are made while someone can read P.
        if (OutputAt(kP.m_nIndex + 1)->IsRead()) Phases(y, p);
        ConvertPower(y, m_nType == kPower ? ESpectrumForm::kPower
                        : m_nType == kLinear ? ESpectrumForm::kLinear
                                             : ESpectrumForm::kLogarithmic,
                     offset);
        break;
    }
    return true;
  }

 private:
  // The scaled frame, zero-padded to N, into the half spectrum m_result.
  void Transform(std::span<const double> x, double scale) {
    if (m_bFft) {
      // Beyond the frame the points stay 0.
      const std::span<double> frame = m_fft.Points();
      for (size_t i = 0; i < x.size(); ++i) frame[i] = x[i] * scale;
      const std::span<const double> spectrum = m_fft.Forward();
      std::copy(spectrum.begin(), spectrum.end(), m_result.begin());
      return;
    }
    for (size_t i = 0; i < x.size(); ++i) m_dftIn[i] = {x[i] * scale, 0.0};
    m_dft.Forward(m_dftIn, m_dftOut);
    for (size_t k = 0; k < m_result.size() / 2; ++k) {
      m_result[2 * k] = m_dftOut[k].real();
      m_result[2 * k + 1] = m_dftOut[k].imag();
    }
  }

  // The phase of each bin, turned back by PLO samples when PLO is a number,
  // and PMV where the power (in power) lies outside the mask PMA1 .. PMA2.
  void Phases(std::span<const double> power, std::span<double> p) const {
    const CShellData& pma1 = In(kPma1);
    const CShellData& pma2 = In(kPma2);
    const bool bLower = IsScalarValue(pma1) && pma1.GetScalar() >= 0.0;
    const double lower = bLower ? pma1.GetScalar() * pma1.GetScalar() : 0.0;
    // The upper limit must not lie below the lower one; without a lower
    // limit it acts alone.
    const double below = !IsScalarValue(pma1) ? -HUGE_VAL : bLower ? lower : pma1.GetScalar();
    const bool bUpper = IsScalarValue(pma2) && pma2.GetScalar() >= below;
    const double upper = bUpper ? pma2.GetScalar() * pma2.GetScalar() : 0.0;
    const double masked = IsScalarValue(In(kPmv)) ? In(kPmv).GetScalar() : 0.0;
    const bool bShift = IsScalarValue(In(kPlo));
    const double turn = bShift ? 2.0 * std::numbers::pi * In(kPlo).GetScalar() / m_nN : 0.0;
    for (size_t k = 0; k < p.size(); ++k) {
      if ((bLower && power[k] < lower) || (bUpper && power[k] > upper)) {
        p[k] = masked;
        continue;
      }
      const double phase = std::atan2(m_result[2 * k + 1], m_result[2 * k]);
      p[k] = bShift ? WrapPhase(phase - turn * static_cast<double>(k)) : phase;
    }
  }

  int32_t m_n = 0;   // frame length
  int32_t m_nN = 0;  // transform length
  int32_t m_nType = kLogarithmic;
  bool m_bFft = true;
  std::vector<double> m_result;  // the half spectrum, N + 2 values
  CFrameFft m_fft;          // the scaled frame padded to N points
  vec::Dft m_dft;
  std::vector<vec::Complex> m_dftIn, m_dftOut;
};

// The real cepstrum of a half spectrum X (N/2 + 1 values), or, with N a
// number, the spectrum smoothed by keeping the cepstral coefficients I to
// I + N - 1 (and their mirror images).
class CepstrumAtom : public AtomOf<CepstrumAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"X", EInputKind::kVector,
       L"a half spectrum of N/2 + 1 values, N a power of 2; as a rule a level spectrum in dB"},
      {L"N", EInputKind::kNumber, kByAtom,
       L"not given: the cepstrum; a number: smoothing that keeps this many cepstral coefficients (below 1: that "
       L"share of N/2)"},
      {L"I", EInputKind::kNumber, 0.0, L"smoothing: the first coefficient kept (below 1: that share of N/2)"},
      // The factor (1), or in smoothing the offset (0).
      {L"C", EInputKind::kNumber, kByAtom,
       L"cepstrum: factor on Y, 1 when not given; smoothing: offset added to Y, 0 when not given"}};
  static constexpr SOutputDecl kOutputs[] = {
      {L"Y", L"cepstrum: the first N/2 cepstral values; smoothing: the N/2 + 1 values of the smoothed spectrum"}};
  static constexpr SAtomDescription kDescription{
      L"CEPSTRUM", kInputs, kOutputs, L"real cepstrum of a half spectrum, or the spectrum smoothed by keeping a band "
      L"of cepstral coefficients"};
  static constexpr InputId kX = InputOf(kInputs, L"X");
  static constexpr InputId kN = InputOf(kInputs, L"N");
  static constexpr InputId kI = InputOf(kInputs, L"I");
  static constexpr InputId kC = InputOf(kInputs, L"C");
  static constexpr OutputId kY = OutputOf(kOutputs, L"Y");

 protected:
  bool Setup() override {
    const CShellData* pX = Value(kX);
    if (IsEmptyValue(pX)) return Refuse(L"{} missing", kX);
    const int32_t nBins = pX->GetRows();
    m_nN = 2;
    while (m_nN < nBins && m_nN < (1 << 24)) m_nN *= 2;
    if (2 * nBins - 2 != m_nN) return Refuse(L"{} has no length N/2 + 1 with N a power of two", kX);
    m_bSmoothing = IsGiven(kN);
    m_count = NumberOr(kN, 0.0);
    m_first = Number(kI);
    m_c = NumberOr(kC, m_bSmoothing ? 0.0 : 1.0);
    if (ShapeVector(kY, m_bSmoothing ? m_nN / 2 + 1 : m_nN / 2).empty()) return Refuse(L"{} cannot be made", kY);
    if (!m_fft.Init(std::countr_zero(static_cast<uint32_t>(m_nN)), vec::FftScaling::kInverse))
      return Fail(L"FFT cannot be set up");
    return true;
  }

  bool Compute() override {
    if (!KeepsLength(kX, static_cast<size_t>(m_nN / 2 + 1))) return false;
    // A connected parameter that brings no number keeps the last one.
    if (IsScalarValue(In(kC))) m_c = In(kC).GetScalar();
    if (IsScalarValue(In(kN))) m_count = In(kN).GetScalar();
    if (IsScalarValue(In(kI))) m_first = In(kI).GetScalar();
    const std::span<const double> x = ElementsOf(In(kX));
    const std::span<double> spectrum = m_fft.Bins();
    for (size_t k = 0; k < x.size(); ++k) {
      spectrum[2 * k] = x[k];
      spectrum[2 * k + 1] = 0.0;
    }
    const std::span<double> cepstrum = m_fft.Inverse();
    const std::span<double> y = ElementsOf(Out(kY));
    const int32_t nHalf = m_nN / 2;
    if (!m_bSmoothing) {
      for (int32_t m = 0; m < nHalf; ++m) y[m] = m_c * cepstrum[m];
      return true;
    }
    const int32_t i0 = Index(m_first);
    int32_t nc = Index(m_count);
    // Nothing left to keep: Y stays as it was.
    if (i0 >= nHalf - 1 || nc <= 1) return true;
    nc = std::min(nc, nHalf - i0);
    const int32_t e = i0 + nc;
    const auto zero = [&](int32_t from, int32_t to) {
      std::fill(cepstrum.begin() + from, cepstrum.begin() + std::max(from, to), 0.0);
    };
    zero(0, i0);
    zero(m_nN - i0, m_nN);
    zero(e, m_nN - e);
    m_fft.Forward();
    for (int32_t k = 0; k <= nHalf; ++k) y[k] = spectrum[2 * k] + m_c;
    return true;
  }

 private:
  // A count or index: below 0 none, from 1 its integer part, in between a
  // fraction of the N/2 cepstral values.
  int32_t Index(double v) const {
    if (!(v >= 0.0)) return 0;
    if (v >= 1.0) return static_cast<int32_t>(SaturatedTrunc(v));
    return static_cast<int32_t>(m_nN * v / 2.0);
  }

  int32_t m_nN = 2;
  bool m_bSmoothing = false;
  double m_count = 0.0;  // N
  double m_first = 0.0;  // I
  double m_c = 1.0;
  CFrameFft m_fft;  // the spectrum and the cepstrum, N points
};

}  // namespace

void RegisterSpectrumAtoms() {
  RegisterAtom<FftParAtom>();
  RegisterAtom<SpectrumAtom>();
  RegisterAtom<CepstrumAtom>();
}
