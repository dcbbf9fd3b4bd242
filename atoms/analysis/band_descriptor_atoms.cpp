// ADSET1 and ADSET2: N amplitude spectra, one per cycle, described row by
// row in the matrix RES1. ADSET1 gives eight descriptors of one band (level,
// centroid, spread, slopes, correlation with the first spectrum, level
// roughness and deviation); ADSET2 the levels of M adjacent third-octave or
// one-Bark bands. Both may weight the spectrum by the inverse threshold of
// hearing first, so that levels are relative to the threshold in quiet.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "dsp/numeric/bark_scale.h"
#include "dsp/scales/frequency_scales.h"
#include "dsp/statistics/level_descriptors.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/kit_atom.h"
#include "spu/output_write.h"

namespace {

// The nearest bin of a frequency, by adding one half and truncating.
int32_t BinOf(double hz, double df) { return static_cast<int32_t>(SaturatedTrunc(hz / df + 0.5)); }

// 1 / the threshold of hearing as an amplitude, per bin of spacing df.
void ThresholdWeights(std::vector<double>& weights, size_t n, double df) {
  weights.resize(n);
  double f = 0.0;
  for (double& w : weights) {
    w = 1.0 / HearingThreshold(f, true);
    f += df;
  }
}

// The spectrum A of the cycle into work, multiplied by the weights when
// there are any.
void WeightSpectrum(std::span<const double> a, const std::vector<double>& weights, std::vector<double>& work) {
  for (size_t k = 0; k < work.size(); ++k) work[k] = weights.empty() ? a[k] : a[k] * weights[k];
}

class AdSet1Atom : public AtomOf<AdSet1Atom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {{L"N", EInputKind::kInteger, kRequired, 2.0},
                                           {L"A", EInputKind::kVector},
                                           {L"AREF", EInputKind::kNumber},
                                           {L"HTH", EInputKind::kSwitch, 0.0},
                                           {L"DF", EInputKind::kNumber},
                                           {L"FMIN", EInputKind::kNumber},
                                           {L"FMAX", EInputKind::kNumber},
                                           {L"AFLOOR", EInputKind::kNumber, 0.0}};
  static constexpr const wchar_t* kOutputs[] = {L"RES1"};
  static constexpr SAtomDescription kDescription{L"ADSET1", kInputs, kOutputs};
  static constexpr InputId kN = InputOf(kInputs, L"N");
  static constexpr InputId kA = InputOf(kInputs, L"A");
  static constexpr InputId kAref = InputOf(kInputs, L"AREF");
  static constexpr InputId kHth = InputOf(kInputs, L"HTH");
  static constexpr InputId kDf = InputOf(kInputs, L"DF");
  static constexpr InputId kFmin = InputOf(kInputs, L"FMIN");
  static constexpr InputId kFmax = InputOf(kInputs, L"FMAX");
  static constexpr InputId kAfloor = InputOf(kInputs, L"AFLOOR");
  static constexpr OutputId kRes = OutputOf(kOutputs, L"RES1");
  static constexpr int32_t kColumns = 8;

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  std::vector<double> m_work, m_weights, m_reference, m_frequencies, m_octaves;
  double m_aref = 1.0, m_floor = 0.0;
  int32_t m_nMin = 0, m_nBand = 0, m_nRows = 0, m_nRow = 0;
};

bool AdSet1Atom::Setup() {
  m_nRows = Integer(kN);
  m_nRow = 0;
  if (!ShapeMatrix(kRes, m_nRows, kColumns)) return Fail(L"RES1 cannot be shaped");
  if (!IsGiven(kA)) return IsTrial() || Fail(L"A missing");
  const size_t n = ElementsOf(*Value(kA)).size();
  m_aref = Number(kAref);
  if (!(m_aref > 0.0)) return Fail(L"AREF is no number above 0");
  m_floor = Number(kAfloor);
  const double df = Number(kDf);
  if (!(df > 0.0)) return Fail(L"DF is no number above 0");
  m_nMin = BinOf(Number(kFmin), df);
  const int32_t nMax = BinOf(Number(kFmax), df);
  if (m_nMin < 0 || nMax <= m_nMin || static_cast<size_t>(nMax) >= n)
    return Fail(L"FMIN and FMAX are no bins 0 <= FMIN < FMAX < the length of A");
  if (Switch(kHth))
    ThresholdWeights(m_weights, n, df);
  else
    m_weights.clear();
  m_work.assign(n, 0.0);
  m_nBand = nMax - m_nMin + 1;
  m_frequencies.resize(static_cast<size_t>(m_nBand));
  m_octaves.resize(static_cast<size_t>(m_nBand));
  m_reference.assign(static_cast<size_t>(m_nBand), 0.0);
  const double f0 = m_nMin * df;
  double f = f0;
  for (int32_t j = 0; j < m_nBand; ++j) {
    m_frequencies[static_cast<size_t>(j)] = f;
    // f0 = 0 leaves the octaves not finite, and the octave slope with them.
    m_octaves[static_cast<size_t>(j)] = std::log(f * (1.0 / f0)) / std::numbers::ln2;
    f += df;
  }
  return true;
}

bool AdSet1Atom::Compute() {
  if (m_nRow >= m_nRows) return true;
  if (!KeepsLength(kA, m_work.size())) return false;
  WeightSpectrum(ElementsOf(In(kA)), m_weights, m_work);
  double* band = m_work.data() + m_nMin;
  double row[kColumns] = {};
  row[0] = BandLevelDecibels(band, m_nBand, m_aref);
  row[4] = CorrelateWithReference(band, m_reference.data(), m_nBand, m_nRow == 0);
  AmplitudesToDecibels(band, m_nBand, m_aref);
  row[6] = StandardDeviation(band, m_nBand);
  row[5] = CentreDeviationSum(band, m_nBand, 1);
  double sum = 0.0;
  for (int32_t j = 0; j < m_nBand; ++j) {
    band[j] = std::max(band[j] - m_floor, 0.0);
    sum += band[j];
  }
  if (sum > 0.0) {
    row[1] = WeightedMean(band, m_frequencies.data(), m_nBand, sum);
    row[2] = RelativeSpread(band, m_frequencies.data(), m_nBand, row[1], sum);
    row[7] = 1000.0 * LinearRegression(m_frequencies.data(), band, m_nBand).m_dSlope;
    row[3] = LinearRegression(m_octaves.data(), band, m_nBand).m_dSlope;
  }
  CShellData& res = Out(kRes);
  if (!WriteMatrix(res, m_nRows, kColumns)) return Fail(L"RES1 cannot be written");
  for (int32_t c = 0; c < kColumns; ++c) WriteColumn(res, c)[m_nRow] = row[c];
  ++m_nRow;
  return true;
}

class AdSet2Atom : public AtomOf<AdSet2Atom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {{L"N", EInputKind::kInteger, kRequired, 2.0},
                                           {L"A", EInputKind::kVector},
                                           {L"AREF", EInputKind::kNumber},
                                           {L"HTH", EInputKind::kSwitch, 0.0},
                                           {L"DF", EInputKind::kNumber},
                                           {L"FMIN", EInputKind::kNumber},
                                           {L"M", EInputKind::kInteger, kRequired, 1.0},
                                           {L"TYPE", EInputKind::kAny}};
  static constexpr const wchar_t* kOutputs[] = {L"RES1"};
  static constexpr SAtomDescription kDescription{L"ADSET2", kInputs, kOutputs};
  static constexpr InputId kN = InputOf(kInputs, L"N");
  static constexpr InputId kA = InputOf(kInputs, L"A");
  static constexpr InputId kAref = InputOf(kInputs, L"AREF");
  static constexpr InputId kHth = InputOf(kInputs, L"HTH");
  static constexpr InputId kDf = InputOf(kInputs, L"DF");
  static constexpr InputId kFmin = InputOf(kInputs, L"FMIN");
  static constexpr InputId kM = InputOf(kInputs, L"M");
  static constexpr InputId kType = InputOf(kInputs, L"TYPE");
  static constexpr OutputId kRes = OutputOf(kOutputs, L"RES1");

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  std::vector<double> m_work, m_weights;
  std::vector<int32_t> m_edges;  // M + 1 bins; the bin between two bands is in both
  double m_aref = 1.0;
  int32_t m_nRows = 0, m_nRow = 0;
};

bool AdSet2Atom::Setup() {
  m_nRows = Integer(kN);
  m_nRow = 0;
  const int32_t nBands = Integer(kM);
  if (!ShapeMatrix(kRes, m_nRows, nBands)) return Fail(L"RES1 cannot be shaped");
  if (!IsGiven(kA)) return IsTrial() || Fail(L"A missing");
  const size_t n = ElementsOf(*Value(kA)).size();
  m_aref = Number(kAref);
  if (!(m_aref > 0.0)) return Fail(L"AREF is no number above 0");
  const double df = Number(kDf);
  if (!(df > 0.0)) return Fail(L"DF is no number above 0");
  // TYPE 1 is Bark bands; anything else, also a value that is no number,
  // third-octave bands.
  int32_t nType = 0;
  if (!ReadInteger(Value(kType), 0, &nType)) nType = 0;
  const double fmin = Number(kFmin);
  m_edges.resize(static_cast<size_t>(nBands) + 1);
  const double step = std::pow(2.0, 1.0 / 3.0);
  double f = fmin;
  for (size_t i = 0; i < m_edges.size(); ++i) {
    m_edges[i] = nType == 1 ? BinOf(BarkToHz(fmin + static_cast<double>(i)), df) : BinOf(f, df);
    f *= step;
    if (m_edges[i] < 0 || static_cast<size_t>(m_edges[i]) >= n || (i > 0 && m_edges[i] < m_edges[i - 1]))
      return Fail(L"the band edges are no ascending bins of A");
  }
  if (Switch(kHth))
    ThresholdWeights(m_weights, n, df);
  else
    m_weights.clear();
  m_work.assign(n, 0.0);
  return true;
}

bool AdSet2Atom::Compute() {
  if (m_nRow >= m_nRows) return true;
  if (!KeepsLength(kA, m_work.size())) return false;
  WeightSpectrum(ElementsOf(In(kA)), m_weights, m_work);
  CShellData& res = Out(kRes);
  const int32_t nBands = static_cast<int32_t>(m_edges.size()) - 1;
  if (!WriteMatrix(res, m_nRows, nBands)) return Fail(L"RES1 cannot be written");
  for (int32_t b = 0; b < nBands; ++b) {
    const int32_t lo = m_edges[static_cast<size_t>(b)], hi = m_edges[static_cast<size_t>(b) + 1];
    WriteColumn(res, b)[m_nRow] = BandLevelDecibels(m_work.data() + lo, hi - lo + 1, m_aref);
  }
  ++m_nRow;
  return true;
}

}  // namespace

void RegisterBandDescriptorAtoms() {
  RegisterAtom<AdSet1Atom>();
  RegisterAtom<AdSet2Atom>();
}
