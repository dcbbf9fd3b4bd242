// F0SIFT: the fundamental frequency of one frame per step by simplified
// inverse filter tracking. The frame is low-passed and decimated to at
// least 2000 Hz, whitened by a fourth-order linear-prediction inverse
// filter, Hamming-windowed and autocorrelated; the highest peak in the lag
// range, refined by a parabola, gives the period when it is high enough.
// A three-frame tracker (MODE) smooths outliers and onsets and so delays
// the result by two frames: the last two come at Stop.

#include <algorithm>
#include <cmath>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "dsp/filters/iir_filter.h"
#include "dsp/kit/window_functions.h"
#include "dsp/numeric/levinson_durbin.h"
#include "dsp/tracking/sift_period_picker.h"
#include "dsp/vec/autocorrelation.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/output_write.h"
#include "spu/track_atom.h"

namespace {

class F0SiftAtom : public AtomOf<F0SiftAtom, TrackAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"X", EInputKind::kVector,
       L"one frame of samples per cycle, its length fixed at preparation (15 samples or more after decimation)"},
      {L"SR", EInputKind::kNumber, kRequired, 1.0, L"sampling rate in Hz"},
      {L"FMIN", EInputKind::kNumber, 50.0, 0.0, L"lowest F0 in Hz; 0: the lag range ends at half the decimated frame"},
      {L"FMAX", EInputKind::kNumber, 400.0, 0.0, L"highest F0 in Hz, above FMIN and at most SR/2"},
      {L"MODE", EInputKind::kSwitch, 1.0,
       L"yes: a three-frame tracker smooths outliers and onsets, delaying F0 by two frames; no: each frame alone"},
      kTableDecl.Means(L"name of an extended TABLE item that gets one row per frame, its F0; none: no table"),
      {L"COL", EInputKind::kInteger, 0.0, L"field of TABLE written"}};
  static constexpr SOutputDecl kOutputs[] = {
      {L"F0", L"fundamental frequency in Hz, 0 when unvoiced or outside FMIN to FMAX"},
      {L"ACF", L"autocorrelation of the whitened, decimated frame, one value per lag from 0"}};
  static constexpr SAtomDescription kDescription{
      L"F0SIFT", kInputs, kOutputs,
      L"fundamental frequency of one frame per cycle by simplified inverse filter tracking (SIFT)"};
  static constexpr InputId kX = InputOf(kInputs, L"X");
  static constexpr InputId kSr = InputOf(kInputs, L"SR");
  static constexpr InputId kFMin = InputOf(kInputs, L"FMIN");
  static constexpr InputId kFMax = InputOf(kInputs, L"FMAX");
  static constexpr InputId kMode = InputOf(kInputs, L"MODE");
  static constexpr InputId kTable = InputOf(kInputs, L"TABLE");
  static constexpr InputId kCol = InputOf(kInputs, L"COL");
  static constexpr OutputId kF0 = OutputOf(kOutputs, L"F0");
  static constexpr OutputId kAcf = OutputOf(kOutputs, L"ACF");

  bool Stop() override;

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  static constexpr int32_t kOrder = 4;  // of the inverse filter

  // The decimator's low pass run on every sample (the filter's fast path),
  // every D-th output kept; none when undecimated.
  CIirFilter m_lowPass;
  std::vector<double> m_filtered;
  CIirFilter m_inverse;
  CSiftPeriodPicker m_picker;
  std::vector<double> m_window, m_workA, m_workB;
  std::vector<double> m_reflection, m_predictor, m_correlation;
  std::vector<double> m_one = {1.0};
  double m_sr = 1.0, m_fmin = 50.0, m_fmax = 400.0;
  bool m_bTracker = true;
  int32_t m_nD = 1, m_nL = 0, m_nM = 0;
  int32_t m_nMinLag = 0, m_nMaxLag = 0;
  int32_t m_nHeld = 0;  // frames the tracker holds back: 2 once it has seen two
};

bool F0SiftAtom::Setup() {
  ShapeScalar(kF0);
  // Only in the trial: X fed by an atom not yet prepared.
  if (!IsGiven(kX)) return true;
  m_nL = Value(kX)->GetRows();
  m_sr = Number(kSr);
  m_fmin = Number(kFMin);
  m_fmax = Number(kFMax);
  if (!(m_fmax > m_fmin)) return Refuse(L"{} is not above {}", kFMax, kFMin);
  if (m_fmax > m_sr * 0.5) return Refuse(L"{} is above {}/2", kFMax, kSr);
  m_bTracker = Switch(kMode);
  // A factor below 2 runs undecimated; above 50, where no decimator can be
  // designed, 50 keeps the decimated rate above 2000 Hz.
  m_nD = std::clamp(static_cast<int32_t>(m_sr / std::max(4.0 * m_fmax, 2000.0)), 1, 50);
  m_nM = m_nL / m_nD;
  if (m_nM < 15) return Refuse(L"{} gives fewer than 15 samples after decimation", kX);
  m_lowPass.Free();
  if (m_nD >= 2) {
    CIirFilter decimator;
    if (decimator.DesignDecimator(m_nD, 3, 0.5, 40, 3))
      m_lowPass.SetCoefficients(decimator.Denominator(), decimator.Numerator());
  }
  m_filtered.assign(static_cast<size_t>(m_nL), 0.0);
  const auto nM = static_cast<size_t>(m_nM);
  m_window = WindowOf(kWindowHamming, nM);
  m_workA.assign(nM + kOrder, 0.0);
  m_workB.assign(nM + kOrder, 0.0);
  m_reflection.assign(kOrder + 1, 0.0);
  m_predictor.assign(kOrder + 1, 0.0);
  m_correlation.assign(kOrder + 1, 0.0);
  m_inverse.SetCoefficients(m_one, m_predictor);
  const double rate = m_sr / m_nD;
  m_nMinLag = std::max(4, static_cast<int32_t>(SaturatedTrunc(rate / m_fmax)));
  m_nMaxLag = m_nM / 2 - 2;
  if (m_fmin > 0.0) m_nMaxLag = std::min(m_nMaxLag, static_cast<int32_t>(SaturatedTrunc(rate / m_fmin)));
  m_picker.Reset(m_bTracker, rate, m_nMinLag, m_nMaxLag);
  m_nHeld = 0;
  if (ShapeVector(kAcf, m_nM / 2).empty()) return Refuse(L"{} cannot be made", kAcf);
  return IsTrial() || OpenTable(kTable, kCol, 1);
}

bool F0SiftAtom::Compute() {
  if (!KeepsLength(kX, static_cast<size_t>(m_nL))) return false;
  const std::span<const double> x = ElementsOf(In(kX));
  const auto nM = static_cast<size_t>(m_nM);
  double* a = m_workA.data();
  double* b = m_workB.data();
  std::fill(m_workA.begin(), m_workA.end(), 0.0);
  std::fill(m_workB.begin(), m_workB.end(), 0.0);
  // Low-passed and decimated: the outputs after every D-th input.
  m_lowPass.Process(x.data(), m_filtered.data(), m_nL, true);
  for (size_t j = 0; j < nM; ++j) a[j] = m_filtered[(j + 1) * static_cast<size_t>(m_nD) - 1];
  // The first difference, windowed, gives the inverse filter.
  b[0] = a[0];
  for (size_t i = 1; i < nM; ++i) b[i] = a[i] - a[i - 1];
  for (size_t i = 0; i < nM; ++i) b[i] *= m_window[i];
  LevinsonDurbin(b, m_predictor.data(), m_reflection.data(), m_nM, kOrder, m_correlation.data());
  // The whitened decimated signal, its last p values the filter's tail.
  m_inverse.SetCoefficients(m_one, m_predictor);
  m_inverse.Process(a, b, m_nM + kOrder, false);
  double* whitened = b + kOrder;
  for (size_t i = 0; i < nM; ++i) whitened[i] *= m_window[i];
  const size_t nLags = nM / 2;
  vec::AutoCorr(std::span<const double>(whitened, nM), std::span<double>(a, nLags));
  const std::span<double> acf = WriteVector(Out(kAcf), static_cast<int>(nLags));
  if (acf.size() != nLags) return Refuse(L"{} cannot be written", kAcf);
  std::copy_n(a, nLags, acf.begin());
  double f = m_picker.PickPeriod(a);
  if (f < m_fmin || f > m_fmax) f = 0.0;
  // With the tracker the first two frames decide nothing yet.
  if (m_bTracker && m_nHeld < 2) {
    ++m_nHeld;
    HoldOutputs();
    return true;
  }
  WriteRow(std::span<const double>(&f, 1));
  WriteScalar(Out(kF0), f);
  return true;
}

bool F0SiftAtom::Stop() {
  if (GetState() == kRunning && m_bTracker) {
    for (int32_t n = 0; n < m_nHeld; ++n) {
      const double f = m_picker.PickPeriod(nullptr);
      WriteRow(std::span<const double>(&f, 1));
    }
    SetState(kFinished);
  }
  return TrackAtom::Stop();
}

}  // namespace

void RegisterF0SiftAtom() { RegisterAtom<F0SiftAtom>(); }
