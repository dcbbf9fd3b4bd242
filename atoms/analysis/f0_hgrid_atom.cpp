// F0HGRID: the fundamental frequency of a frame from its spectral peaks, by
// the harmonic grid that most peaks lie on. Candidates are the previous
// estimate, each peak in range and each difference of two peaks that are
// both its harmonics; the best-supported one gives the mean frequency per
// harmonic number. With levels it also gives the level of the harmonic peaks.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/output_write.h"
#include "spu/track_atom.h"

namespace {

struct HarmonicPeak {
  double m_frequency;
  double m_level;  // dB; 0 without levels
};

struct HarmonicFit {
  double m_f0 = 0.0;
  double m_error = 0.0;
  int32_t m_nCount = 0;
};

// The harmonic number of f on the grid of f0 within tol, or 0.
int32_t HarmonicNumber(double f, double f0, double tol) {
  const double k = std::floor(f / f0 + 0.5);
  if (!(k > 0.0)) return 0;
  const bool bOn = (f - tol) / (f0 + tol / k) <= k && (f + tol) / (f0 - tol / k) >= k;
  return bOn ? static_cast<int32_t>(std::min(k, 2147483647.0)) : 0;
}

// The peaks of positive frequency, ascending; peaks less than 1 Hz apart
// keep their order (an insertion sort, as the comparison by whole hertz is
// no strict order).
void CollectHarmonicPeaks(std::span<const double> f, std::span<const double> a, std::vector<HarmonicPeak>* pPeaks) {
  pPeaks->clear();
  for (size_t i = 0; i < f.size(); ++i) {
    if (!(f[i] > 0.0)) continue;
    const HarmonicPeak peak{f[i], a.empty() ? 0.0 : a[i]};
    size_t j = pPeaks->size();
    pPeaks->push_back(peak);
    for (; j > 0 && std::trunc(peak.m_frequency - (*pPeaks)[j - 1].m_frequency) < 0.0; --j) (*pPeaks)[j] = (*pPeaks)[j - 1];
    (*pPeaks)[j] = peak;
  }
}

// The fit of the grid of f0 to the peaks; its count is the harmonic peaks.
HarmonicFit FitGrid(std::span<const HarmonicPeak> peaks, double tol, double f0) {
  double sumK = 0.0, sumF = 0.0, sumRatio = 0.0;
  HarmonicFit fit;
  for (const HarmonicPeak& peak : peaks) {
    const int32_t k = HarmonicNumber(peak.m_frequency, f0, tol);
    if (k <= 0) continue;
    sumK += k;
    sumF += peak.m_frequency;
    sumRatio += peak.m_frequency / f0;
    ++fit.m_nCount;
  }
  if (fit.m_nCount > 0) {
    fit.m_f0 = sumF / sumK;
    fit.m_error = std::fabs(sumRatio / sumK - 1.0);
  }
  return fit;
}

// A fit replaces the best with more peaks, or as many and a smaller error.
void TryCandidate(std::span<const HarmonicPeak> peaks, double tol, double f0, HarmonicFit* pBest) {
  const HarmonicFit fit = FitGrid(peaks, tol, f0);
  if (fit.m_nCount >= 1 &&
      (fit.m_nCount > pBest->m_nCount || (fit.m_nCount == pBest->m_nCount && fit.m_error < pBest->m_error)))
    *pBest = fit;
}

// The best grid within fmin .. fmax; the best's f0 on entry is the hint.
void SearchGrid(std::span<const HarmonicPeak> peaks, double tol, double fmin, double fmax, HarmonicFit* pBest) {
  const double hint = pBest->m_f0;
  pBest->m_error = 0.0;
  pBest->m_nCount = 0;
  if (fmin <= hint && hint <= fmax) TryCandidate(peaks, tol, hint, pBest);
  for (size_t i = 0; i < peaks.size(); ++i) {
    const double fi = peaks[i].m_frequency;
    if (fmin <= fi && fi <= fmax) TryCandidate(peaks, tol, fi, pBest);
    for (size_t j = i + 1; j < peaks.size(); ++j) {
      const double fj = peaks[j].m_frequency;
      const double d = fj - fi;
      if (d >= fmax) break;
      if (d >= fmin && HarmonicNumber(fi, d, tol) != 0 && HarmonicNumber(fj, d, tol) != 0)
        TryCandidate(peaks, tol, d, pBest);
    }
  }
}

class F0HGridAtom : public AtomOf<F0HGridAtom, TrackAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"F", EInputKind::kVector, L"frequencies in Hz of this frame's spectral peaks (e.g. PEAKS' X)"},
      {L"A", EInputKind::kVector, kByAtom,
       L"their levels in dB, a vector as long as F (e.g. PEAKS' Y); none: no harmonic level"},
      {L"M", EInputKind::kNumber, L"number of valid peaks at the start of F (e.g. PEAKS' M)"},
      // the peaks of F to use
      // Read each cycle; a value that is no number takes the default.
      SInputDecl{L"DF", EInputKind::kNumber, 1.0, L"tolerance in Hz of a peak around a harmonic; 0 or less: 1"}
          .ScalarOnly(),
      SInputDecl{L"FMIN", EInputKind::kNumber, 50.0, L"lowest F0 searched, in Hz; 0 or less: 1"}.ScalarOnly(),
      SInputDecl{L"FMAX", EInputKind::kNumber, 400.0, L"highest F0 searched, in Hz; not above FMIN: 2 FMIN"}
          .ScalarOnly(),
      SInputDecl{L"N", EInputKind::kNumber, 1.0, L"fewest harmonic peaks an F0 needs; a frame with fewer gives 0"}
          .ScalarOnly(),
      kTableDecl.Means(L"name of an extended TABLE item that gets one row per cycle: F0, and RMSH when levels are "
                       L"computed; none: no table"),
      {L"COL", EInputKind::kInteger, 0.0, L"first field of TABLE written"},
      // With A, the frame length and the transform length (a
      // spectrum of LFFT/2 + 1 values stands for LFFT): the
      // table then takes the levels too. A WIN or FFT that is no
      // number or vector reads 0: no levels.
      SInputDecl{L"WIN", EInputKind::kNumber, kByAtom, L"with A: the frame length in samples, for RMSH"}
          .ReadsUnreadableAs(kNotGiven),
      SInputDecl{L"FFT", EInputKind::kNumeric, kByAtom,
                 L"with A: the transform length, or the spectrum of LFFT/2 + 1 values, for RMSH"}
          .ReadsUnreadableAs(kNotGiven)};
  static constexpr SOutputDecl kOutputs[] = {
      {L"F0", L"fundamental frequency in Hz of the harmonic grid most peaks lie on, 0 when none has N"},
      {L"RMSH", L"level in dB of the harmonic peaks (with A, WIN and FFT), -6140 when there are none"}};
  static constexpr SAtomDescription kDescription{
      L"F0HGRID", kInputs, kOutputs,
      L"fundamental frequency of a frame from its spectral peaks, by the harmonic grid that fits most of them"};
  static constexpr InputId kF = InputOf(kInputs, L"F");
  static constexpr InputId kA = InputOf(kInputs, L"A");
  static constexpr InputId kM = InputOf(kInputs, L"M");
  static constexpr InputId kDf = InputOf(kInputs, L"DF");
  static constexpr InputId kFMin = InputOf(kInputs, L"FMIN");
  static constexpr InputId kFMax = InputOf(kInputs, L"FMAX");
  static constexpr InputId kN = InputOf(kInputs, L"N");
  static constexpr InputId kTable = InputOf(kInputs, L"TABLE");
  static constexpr InputId kCol = InputOf(kInputs, L"COL");
  static constexpr InputId kWin = InputOf(kInputs, L"WIN");
  static constexpr InputId kFft = InputOf(kInputs, L"FFT");
  static constexpr OutputId kF0 = OutputOf(kOutputs, L"F0");
  static constexpr OutputId kRmsh = OutputOf(kOutputs, L"RMSH");

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  std::vector<HarmonicPeak> m_peaks;
  bool m_bLevels = false;
  double m_win = 0.0, m_fft = 0.0;
  double m_previous = 0.0;  // the last F0
};

bool F0HGridAtom::Setup() {
  ShapeScalar(kF0);
  ShapeScalar(kRmsh);
  m_previous = 0.0;
  m_bLevels = false;
  // Only in the trial: inputs fed by atoms not yet prepared.
  if (IsTrial()) return true;
  const CShellData* pF = Value(kF);
  const CShellData* pA = Value(kA);
  if (!IsEmptyValue(pA)) {
    if (pA->GetType() != CShellData::TypeVector || pA->GetRows() != pF->GetRows())
      return Refuse(L"{} is no vector of the length of {}", kA, kF);
    const CShellData* pFft = Value(kFft);
    m_win = std::trunc(NumberOr(kWin, 0.0));
    m_fft = IsScalarValue(pFft)                                 ? std::trunc(pFft->GetScalar())
            : pFft && pFft->GetType() == CShellData::TypeVector ? 2.0 * pFft->GetRows() - 2.0
                                                                : 0.0;
    m_bLevels = m_win != 0.0 && m_fft != 0.0;
  }
  const CShellData* pM = Value(kM);
  if (IsEmptyValue(pM) || pM->GetType() != CShellData::TypeScalar) return Refuse(L"{} is no number", kM);
  if (!OpenTable(kTable, kCol, m_bLevels ? 2 : 1)) return false;
  m_peaks.reserve(static_cast<size_t>(pF->GetRows()));
  return true;
}

bool F0HGridAtom::Compute() {
  double df = CycleNumber(kDf);
  if (df <= 0.0) df = 1.0;
  double fmin = CycleNumber(kFMin);
  if (fmin <= 0.0) fmin = 1.0;
  double fmax = CycleNumber(kFMax);
  if (fmax <= fmin) fmax = 2.0 * fmin;
  const int32_t nMinimum = std::max(1, static_cast<int32_t>(SaturatedTrunc(CycleNumber(kN))));

  // M counts only the values F (and A) have.
  std::span<const double> f = ElementsOf(In(kF));
  std::span<const double> a;
  if (In(kA).GetType() == CShellData::TypeVector) a = ElementsOf(In(kA));
  const std::span<const double> m = ElementsOf(In(kM));
  size_t nCount = m.empty() ? 0 : static_cast<size_t>(std::max(0.0, SaturatedTrunc(m[0])));
  nCount = std::min(nCount, f.size());
  if (!a.empty()) nCount = std::min(nCount, a.size());
  f = f.first(nCount);
  if (!a.empty()) a = a.first(nCount);
  CollectHarmonicPeaks(f, a, &m_peaks);

  HarmonicFit best;
  best.m_f0 = m_previous;
  if (m_previous > 0.0) {
    SearchGrid(m_peaks, df, std::max(m_previous * 0.8333333333333334, fmin), std::min(m_previous * 1.2, fmax), &best);
    if (best.m_nCount < nMinimum) SearchGrid(m_peaks, df, fmin, fmax, &best);
  } else {
    SearchGrid(m_peaks, df, fmin, fmax, &best);
  }
  const double f0 = best.m_nCount >= nMinimum ? best.m_f0 : 0.0;
  m_previous = f0;
  WriteScalar(Out(kF0), f0);
  if (!m_bLevels) {
    WriteRow(std::span<const double>(&f0, 1));
    return true;
  }
  double sum = 0.0;
  if (f0 != 0.0)
    for (const HarmonicPeak& peak : m_peaks)
      if (HarmonicNumber(peak.m_frequency, f0, df) != 0) sum += std::pow(10.0, peak.m_level / 10.0);
  const double level = sum > FLT_MIN ? 10.0 * std::log10(m_win * sum / (2.0 * m_fft)) : -6140.0;
  WriteScalar(Out(kRmsh), level);
  const double row[] = {f0, level};
  WriteRow(row);
  return true;
}

}  // namespace

void RegisterF0HGridAtom() { RegisterAtom<F0HGridAtom>(); }
