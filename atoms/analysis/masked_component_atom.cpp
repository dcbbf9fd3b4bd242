#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "dsp/kit/frame_fft.h"
#include "dsp/numeric/bark_scale.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/kit_atom.h"

namespace {

constexpr const wchar_t* kModes[] = {L"Level", L"Energy", L"Bins"};
constexpr const wchar_t* kNorms[] = {L"no", L"forward", L"backward", L"full", L"old"};
enum : int32_t { kLevel = 0, kEnergy = 1, kBins = 2 };
enum : int32_t { kNormForward = 1, kNormBackward = 2, kNormOld = 4 };
// The finest Bark grid the map may ask for.
constexpr int32_t kMaxGrid = 1 << 22;
// The threshold search ends after this many moves when PAR cannot be reached
// (fewer non-zero bins than PAR asks for): 2^100, about 301 dB.
constexpr int kMaxMoves = 100;

// The critical bandwidth in Hz at f.
double CriticalBand(double f) { return 25.0 + 75.0 * std::pow(1.0 + 1.4e-6 * f * f, 0.69); }

// Removes the components of a half power spectrum that do not exceed its
// masking threshold: the spectrum spread over a fine Bark grid by a
// two-slope function (a circular convolution through the FFT). In "Level"
// mode MC is the fraction of bins removed; in "Energy" and "Bins" the
// threshold is first shifted until PAR of the energy or of the bins
// survives, and MC is that shift in dB. MA is MC's mean over the run.
class MaskedComponentAtom : public AtomOf<MaskedComponentAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"X", EInputKind::kVector, L"half power spectrum, N/2 + 1 bins of linear power, N a power of two"},
      {L"SR", EInputKind::kNumber, kRequired, 5000.0, L"sampling rate in Hz, 5000 or more"},
      {L"MODE", EInputKind::kWord, 0.0, 0.0, 2.0, kModes,
       L"Level: remove bins below the threshold shifted by PAR dB; Energy or Bins: shift the threshold until the "
       L"share PAR of the energy or of the bins survives"},
      // Level: a threshold offset in dB (0); the others: the share to keep (0.5).
      {L"PAR", EInputKind::kNumber, kByAtom,
       L"Level: threshold offset in dB (0); Energy, Bins: share to keep, between 0 and 1 (0.5)"},
      {L"L", EInputKind::kNumber, 27.0, kAboveZero, L"lower slope of the spreading function in dB per Bark"},
      {L"U", EInputKind::kNumber, 24.0, kAboveZero, L"upper slope of the spreading function in dB per Bark"},
      {L"T", EInputKind::kNumber, 0.3, 0.0, L"rounding of the spreading function's peak"},
      {L"NB", EInputKind::kNumber, kByAtom, 1.0, L"points of the Bark grid, lowered to a power of two; none: 2N"},
      {L"RHT", EInputKind::kNumber, 0.0, -std::numeric_limits<double>::infinity(), 1.0,
       L"weight of the spreading kernel's centre tap before normalisation, at most 1"},
      {L"NORM", EInputKind::kWord, 2.0, 0.0, 4.0, kNorms,
       L"critical-band weighting: no, forward, backward, full or old"}};
  static constexpr SOutputDecl kOutputs[] = {
      {L"Y", L"X with every bin not above the masking threshold set to 0"},
      {L"M", L"masking threshold per bin, linear power"},
      {L"MC", L"Level: share of bins removed; Energy, Bins: threshold shift in dB"},
      {L"MA", L"mean of MC over all cycles since preparation"}};
  static constexpr SAtomDescription kDescription{
      L"IRRECKEL", kInputs, kOutputs,
      L"removes the components of a power spectrum that lie below its masking threshold"};
  static constexpr InputId kX = InputOf(kInputs, L"X");
  static constexpr InputId kRate = InputOf(kInputs, L"SR");
  static constexpr InputId kMode = InputOf(kInputs, L"MODE");
  static constexpr InputId kPar = InputOf(kInputs, L"PAR");
  static constexpr InputId kLower = InputOf(kInputs, L"L");
  static constexpr InputId kUpper = InputOf(kInputs, L"U");
  static constexpr InputId kRounding = InputOf(kInputs, L"T");
  static constexpr InputId kGrid = InputOf(kInputs, L"NB");
  static constexpr InputId kCentre = InputOf(kInputs, L"RHT");
  static constexpr InputId kNorm = InputOf(kInputs, L"NORM");
  static constexpr OutputId kY = OutputOf(kOutputs, L"Y");
  static constexpr OutputId kM = OutputOf(kOutputs, L"M");
  static constexpr OutputId kMC = OutputOf(kOutputs, L"MC");
  static constexpr OutputId kMA = OutputOf(kOutputs, L"MA");

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  void BuildBandMap(double rate);
  bool BuildSpreadingKernel();
  void SpreadSpectrum(std::span<const double> x, std::span<double> m);
  // Y keeps the bins of X above M; returns the number kept.
  static size_t Prune(std::span<const double> x, std::span<const double> m, std::span<double> y);
  double SearchThreshold(std::span<const double> x, std::span<double> m, std::span<double> y) const;

  size_t m_nBins = 0;
  int32_t m_nGrid = 0;
  double m_dz = 0.0;
  int32_t m_nMode = kLevel;
  double m_par = 0.0;
  int64_t m_nCycles = 0;
  double m_mean = 0.0;
  std::vector<int32_t> m_map;
  // Per bin: the weights on the way onto the grid and back, and the offset.
  std::vector<double> m_toGrid, m_fromGrid, m_offset;
  std::vector<double> m_kernel;  // the spreading function's spectrum
  CFrameFft m_fft;          // the grid, 2 NB points
};

bool MaskedComponentAtom::Setup() {
  const CShellData* pX = Value(kX);
  const size_t n = pX ? static_cast<size_t>(pX->GetRows()) : 0;
  if (n < 2 || !std::has_single_bit(2 * n - 2)) return Refuse(L"{} is no vector of 2^k + 1 values", kX);
  m_nBins = n;
  ShapeVector(kY, static_cast<int32_t>(n));
  ShapeVector(kM, static_cast<int32_t>(n));
  ShapeScalar(kMC);
  ShapeScalar(kMA);
  const double rate = Number(kRate);
  const int32_t nLength = static_cast<int32_t>(2 * n - 2);
  m_nMode = Word(kMode);
  const double parDefault = m_nMode == kLevel ? 0.0 : 0.5;
  m_par = NumberOr(kPar, parDefault);
  if (m_nMode != kLevel && !(m_par > 0.0 && m_par < 1.0)) return Refuse(L"{} out of range 0 to 1", kPar);
  const double grid = NumberOr(kGrid, 2.0 * nLength);
  m_nGrid = static_cast<int32_t>(std::bit_floor(static_cast<uint32_t>(std::min<double>(grid, kMaxGrid))));

  BuildBandMap(rate);
  if (m_nGrid > kMaxGrid || !BuildSpreadingKernel()) return Fail(L"the Bark grid cannot be had");

  const int32_t nNorm = Word(kNorm);
  const double c = m_nMode == kLevel ? m_par - 1.0 : -1.0;
  m_toGrid.assign(n, 1.0);
  m_fromGrid.assign(n, 1.0);
  m_offset.resize(n);
  const double df = rate / nLength;
  for (size_t i = 0; i < n; ++i) {
    const double band = CriticalBand(static_cast<double>(i) * df);
    if (nNorm & kNormForward) m_toGrid[i] = band / 100.0;
    if (nNorm & kNormBackward) m_fromGrid[i] = 100.0 / band;
    const double g = (nNorm & kNormOld) ? 10.0 * std::log10(band) - 20.0 : 0.0;
    m_offset[i] = std::pow(10.0, (g + c) / 10.0);
  }
  m_nCycles = 0;
  m_mean = 0.0;
  return true;
}

// Each bin's grid point, the grid refined until neighbouring bins fall on
// distinct points.
void MaskedComponentAtom::BuildBandMap(double rate) {
  const double df = rate / static_cast<double>(2 * m_nBins - 2);
  m_map.resize(m_nBins);
  for (bool bDistinct = false; !bDistinct && m_nGrid <= kMaxGrid;) {
    m_dz = HzToBark(rate / 2.0) / m_nGrid;
    bDistinct = true;
    for (size_t i = m_nBins; i-- > 0 && bDistinct;) {
      m_map[i] = static_cast<int32_t>(std::floor(HzToBark(static_cast<double>(i) * df) / m_dz + 0.5));
      bDistinct = i + 1 == m_nBins || m_map[i] != m_map[i + 1];
    }
    if (!bDistinct) m_nGrid *= 2;
  }
}

// The spreading function on the grid in circular order, normalised, held
// as its spectrum.
bool MaskedComponentAtom::BuildSpreadingKernel() {
  const double lower = Number(kLower), upper = Number(kUpper), t = Number(kRounding);
  const double c0 = std::sqrt(lower * upper * t), a = (lower - upper) / 2.0;
  const double x0 = a * std::sqrt(t / (lower * upper)), b = (lower + upper) / 2.0;
  const size_t nLength = 2 * static_cast<size_t>(m_nGrid);
  std::vector<double> taps(nLength);
  taps[0] = Number(kCentre);
  double sum = 0.0;
  for (size_t k = 1; k < nLength; ++k) {
    const double d = (k < static_cast<size_t>(m_nGrid) ? static_cast<double>(k) : static_cast<double>(k) - nLength) * m_dz;
    const double level = c0 + a * (d + x0) - b * std::sqrt((d + x0) * (d + x0) + t);
    taps[k] = std::pow(10.0, level / 10.0);
    sum += taps[k];
  }
  const double scale = static_cast<double>(nLength) / (120.0 * (2.0 * sum + 1.0));
  for (double& tap : taps) tap *= scale;
  if (!m_fft.Init(std::countr_zero(nLength), vec::FftScaling::kInverse)) return false;
  const std::span<const double> kernel = m_fft.Forward(taps);
  m_kernel.assign(kernel.begin(), kernel.end());
  return true;
}

void MaskedComponentAtom::SpreadSpectrum(std::span<const double> x, std::span<double> m) {
  const std::span<double> grid = m_fft.Points();
  std::fill(grid.begin(), grid.end(), 0.0);
  for (size_t i = 0; i < m_nBins; ++i) grid[static_cast<size_t>(m_map[i])] = x[i] * m_toGrid[i];
  const std::span<double> spectrum = m_fft.Forward();
  auto* pSpectrum = reinterpret_cast<std::complex<double>*>(spectrum.data());
  const auto* pKernel = reinterpret_cast<const std::complex<double>*>(m_kernel.data());
  for (size_t k = 0; k < spectrum.size() / 2; ++k) pSpectrum[k] *= pKernel[k];
  m_fft.Inverse();
  for (size_t i = 0; i < m_nBins; ++i) m[i] = grid[static_cast<size_t>(m_map[i])] * m_fromGrid[i] / m_offset[i];
}

size_t MaskedComponentAtom::Prune(std::span<const double> x, std::span<const double> m, std::span<double> y) {
  size_t nKept = 0;
  for (size_t i = 0; i < y.size(); ++i) {
    const bool bKept = m[i] < x[i];
    y[i] = bKept ? x[i] : 0.0;
    nKept += bKept;
  }
  return nKept;
}

// Shifts the threshold by steps that shrink whenever the search turns,
// until PAR of the energy or bins survives (within 0.5 percent), the step
// is 1.005 or less, or the moves run out; the shift in dB.
double MaskedComponentAtom::SearchThreshold(std::span<const double> x, std::span<double> m, std::span<double> y) const {
  double sumX = 0.0, sumM = 0.0;
  for (size_t i = 0; i < x.size(); ++i) {
    sumX += x[i];
    sumM += m[i];
  }
  if (!(sumX > 0.0) || !(sumM > 0.0)) {
    std::fill(y.begin(), y.end(), 0.0);
    return 0.0;
  }
  double step = 2.0, total = 1.0;
  int nLastMove = 0;  // +1 raised, -1 lowered
  for (int nMoves = 0; nMoves < kMaxMoves; ++nMoves) {
    const size_t nKept = Prune(x, m, y);
    double r = static_cast<double>(nKept) / static_cast<double>(y.size());
    if (m_nMode == kEnergy) {
      double kept = 0.0;
      for (double v : y) kept += v;
      r = kept / sumX;
    }
    double move = 1.0;
    if (r < 0.995 * m_par) {
      if (nLastMove > 0) step = std::sqrt(step);
      move = 1.0 / step;
      nLastMove = -1;
    } else if (r > 1.005 * m_par) {
      if (nLastMove < 0) step = std::sqrt(step);
      move = step;
      nLastMove = 1;
    } else {
      break;
    }
    total *= move;
    for (double& v : m) v *= move;
    if (step <= 1.005) break;
  }
  return 10.0 * std::log10(total);
}

bool MaskedComponentAtom::Compute() {
  if (!KeepsLength(kX, m_nBins)) return false;
  const std::span<const double> x = ElementsOf(In(kX));
  const std::span<double> y = ElementsOf(Out(kY));
  const std::span<double> m = ElementsOf(Out(kM));
  SpreadSpectrum(x, m);
  double figure = 0.0;
  if (m_nMode == kLevel) figure = static_cast<double>(m_nBins - Prune(x, m, y)) / static_cast<double>(m_nBins);
  else figure = SearchThreshold(x, m, y);
  const auto c = static_cast<double>(m_nCycles);
  m_mean = m_mean * (c / (c + 1.0)) + figure / (c + 1.0);
  ++m_nCycles;
  Out(kMC).ReplaceScalar(figure);
  Out(kMA).ReplaceScalar(m_mean);
  return true;
}

}  // namespace

void RegisterMaskedComponentAtom() { RegisterAtom<MaskedComponentAtom>(); }
