// ADSET1 and ADSET2: N amplitude spectra, one per cycle, described row by
// row in the matrix RES1. ADSET1 gives eight descriptors of one band (level,
// centroid, spread, slopes, correlation with the first spectrum, level
// roughness and deviation); ADSET2 the levels of M adjacent third-octave or
// one-Bark bands. Both may weight the spectrum by the inverse threshold of
// hearing first, so that levels are relative to the threshold in quiet.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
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

// What ADSET1 and ADSET2 share: N rows of RES1, one a cycle from the
// spectrum A (AREF its reference amplitude, DF its bin spacing), weighted
// by the inverse threshold of hearing when HTH is set.
class BandRowsAtom : public KitAtom {
 public:
  struct SPorts {
    InputId m_n, m_a, m_aref, m_hth, m_df;
    OutputId m_res;
  };

  explicit BandRowsAtom(const SPorts& ports) : m_ports(ports) {}

 protected:
  bool Setup() final;
  bool Compute() final;

  // The columns of RES1, valid from Setup on.
  virtual int32_t GetColumnCount() const = 0;
  // The derived atom's own inputs, for A of n bins spaced df; false after Fail.
  virtual bool SetupBands(size_t n, double df) = 0;
  // The row of this cycle's spectrum, weighted; the spectrum may be spent.
  virtual void Describe(std::span<double> spectrum, std::span<double> row) = 0;

  double Aref() const { return m_aref; }
  bool IsFirstRow() const { return m_nRow == 0; }

 private:
  const SPorts& m_ports;
  std::vector<double> m_work, m_weights, m_row;
  double m_aref = 1.0;
  int32_t m_nRows = 0, m_nRow = 0;
};

bool BandRowsAtom::Setup() {
  m_nRows = Integer(m_ports.m_n);
  m_nRow = 0;
  const int32_t nColumns = GetColumnCount();
  if (!ShapeMatrix(m_ports.m_res, m_nRows, nColumns)) return Refuse(L"{} cannot be shaped", m_ports.m_res);
  if (!IsGiven(m_ports.m_a)) return IsTrial() || Refuse(L"{} missing", m_ports.m_a);
  const size_t n = ElementsOf(*Value(m_ports.m_a)).size();
  m_aref = Number(m_ports.m_aref);
  if (!(m_aref > 0.0)) return Refuse(L"{} is no number above 0", m_ports.m_aref);
  const double df = Number(m_ports.m_df);
  if (!(df > 0.0)) return Refuse(L"{} is no number above 0", m_ports.m_df);
  if (!SetupBands(n, df)) return false;
  if (Switch(m_ports.m_hth))
    ThresholdWeights(m_weights, n, df);
  else
    m_weights.clear();
  m_work.assign(n, 0.0);
  m_row.assign(static_cast<size_t>(nColumns), 0.0);
  return true;
}

bool BandRowsAtom::Compute() {
  if (m_nRow >= m_nRows) return true;
  if (!KeepsLength(m_ports.m_a, m_work.size())) return false;
  const std::span<const double> a = ElementsOf(In(m_ports.m_a));
  for (size_t k = 0; k < m_work.size(); ++k) m_work[k] = m_weights.empty() ? a[k] : a[k] * m_weights[k];
  std::fill(m_row.begin(), m_row.end(), 0.0);
  Describe(m_work, m_row);
  CShellData& res = Out(m_ports.m_res);
  const auto nColumns = static_cast<int32_t>(m_row.size());
  if (!WriteMatrix(res, m_nRows, nColumns)) return Refuse(L"{} cannot be written", m_ports.m_res);
  for (int32_t c = 0; c < nColumns; ++c) {
    const std::span<double> column = WriteColumn(res, c, m_nRows);
    if (column.empty()) return Refuse(L"{} cannot be written", m_ports.m_res);
    column[static_cast<size_t>(m_nRow)] = m_row[static_cast<size_t>(c)];
  }
  ++m_nRow;
  return true;
}

// The rows both ADSET atoms begin with.
constexpr SInputDecl kBandSpectra{L"N", EInputKind::kInteger, kRequired, 2.0,
                              L"number of spectra, the rows of RES1 (2 or more); later cycles leave RES1 as it is"};
constexpr SInputDecl kBandSpectrum{L"A", EInputKind::kVector, L"amplitude spectrum of this cycle, bins DF apart from 0 Hz"};
constexpr SInputDecl kBandReference{L"AREF", EInputKind::kNumber, L"reference amplitude of the levels, above 0"};
constexpr SInputDecl kBandHearing{L"HTH", EInputKind::kSwitch, 0.0,
                              L"yes: weight by the inverse threshold of hearing, so levels are relative to it"};
constexpr SInputDecl kBandSpacing{L"DF", EInputKind::kNumber, L"bin spacing of A in Hz, above 0"};

class AdSet1Atom : public AtomOf<AdSet1Atom, BandRowsAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      kBandSpectra, kBandSpectrum, kBandReference, kBandHearing, kBandSpacing,
      {L"FMIN", EInputKind::kNumber, L"lower band edge in Hz"},
      {L"FMAX", EInputKind::kNumber, L"upper band edge in Hz, above FMIN and within A"},
      {L"AFLOOR", EInputKind::kNumber, 0.0,
       L"floor in dB subtracted from the band levels before the shape descriptors"}};
  static constexpr SOutputDecl kOutputs[] = {
      {L"RES1",
       L"N x 8 matrix, a row per spectrum: level in dB re AREF, centroid in Hz, relative spread, slope in dB per "
       L"octave, correlation with row 0, level roughness in dB, level deviation in dB, slope in dB per kHz"}};
  static constexpr SAtomDescription kDescription{
      L"ADSET1", kInputs, kOutputs,
      L"eight level and shape descriptors of one band of N amplitude spectra, a row each"};
  static constexpr InputId kFmin = InputOf(kInputs, L"FMIN");
  static constexpr InputId kFmax = InputOf(kInputs, L"FMAX");
  static constexpr InputId kAfloor = InputOf(kInputs, L"AFLOOR");
  static constexpr SPorts kPorts{InputOf(kInputs, L"N"),  InputOf(kInputs, L"A"),  InputOf(kInputs, L"AREF"),
                                 InputOf(kInputs, L"HTH"), InputOf(kInputs, L"DF"), OutputOf(kOutputs, L"RES1")};
  static constexpr int32_t kColumns = 8;

  AdSet1Atom() : AtomOf(kPorts) {}

 protected:
  int32_t GetColumnCount() const override { return kColumns; }
  bool SetupBands(size_t n, double df) override;
  void Describe(std::span<double> spectrum, std::span<double> row) override;

 private:
  std::vector<double> m_reference, m_frequencies, m_octaves;
  double m_floor = 0.0;
  int32_t m_nMin = 0, m_nBand = 0;
};

bool AdSet1Atom::SetupBands(size_t n, double df) {
  m_floor = Number(kAfloor);
  m_nMin = BinOf(Number(kFmin), df);
  const int32_t nMax = BinOf(Number(kFmax), df);
  if (m_nMin < 0 || nMax <= m_nMin || static_cast<size_t>(nMax) >= n)
    return Refuse(L"{} and {} are no bins 0 <= {} < {} < the length of {}", kFmin, kFmax, kFmin, kFmax, kPorts.m_a);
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

void AdSet1Atom::Describe(std::span<double> spectrum, std::span<double> row) {
  double* band = spectrum.data() + m_nMin;
  row[0] = BandLevelDecibels(band, m_nBand, Aref());
  row[4] = CorrelateWithReference(band, m_reference.data(), m_nBand, IsFirstRow());
  AmplitudesToDecibels(band, m_nBand, Aref());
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
}

class AdSet2Atom : public AtomOf<AdSet2Atom, BandRowsAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      kBandSpectra, kBandSpectrum, kBandReference, kBandHearing, kBandSpacing,
      {L"FMIN", EInputKind::kNumber, L"lower edge of the first band: in Hz, or in Bark when TYPE is 1"},
      {L"M", EInputKind::kInteger, kRequired, 1.0, L"number of adjacent bands, the columns of RES1"},
      // A TYPE that is no number gives third-octave bands.
      SInputDecl{L"TYPE", EInputKind::kInteger, 0.0, L"1: one-Bark bands; otherwise third-octave bands"}
          .ReadsUnreadableAs(0.0)};
  static constexpr SOutputDecl kOutputs[] = {
      {L"RES1", L"N x M matrix, a row per spectrum: the band levels in dB re AREF"}};
  static constexpr SAtomDescription kDescription{
      L"ADSET2", kInputs, kOutputs,
      L"levels of M adjacent third-octave or Bark bands of N amplitude spectra, a row each",
      L"A band's level is 20 log10(sqrt(the sum of its bins squared) / AREF). The bin at the edge of two bands "
      L"belongs to both, so that sums over the bands count it twice. A band at or below AREF (all zeros too) or "
      L"holding a NaN reads 0 dB: give AREF below the quietest band of interest. Over bins of 1 with DF 1 and FMIN "
      L"8, the bands of bins 8 to 10, 10 to 13 and 13 to 16, the last with a NaN, read 4.771, 6.021, 0 dB, with "
      L"AREF 1.8 0, 0.9151, 0."};
  static constexpr InputId kFmin = InputOf(kInputs, L"FMIN");
  static constexpr InputId kM = InputOf(kInputs, L"M");
  static constexpr InputId kType = InputOf(kInputs, L"TYPE");
  static constexpr SPorts kPorts{InputOf(kInputs, L"N"),  InputOf(kInputs, L"A"),  InputOf(kInputs, L"AREF"),
                                 InputOf(kInputs, L"HTH"), InputOf(kInputs, L"DF"), OutputOf(kOutputs, L"RES1")};

  AdSet2Atom() : AtomOf(kPorts) {}

 protected:
  int32_t GetColumnCount() const override { return Integer(kM); }
  bool SetupBands(size_t n, double df) override;
  void Describe(std::span<double> spectrum, std::span<double> row) override;

 private:
  std::vector<int32_t> m_edges;  // M + 1 bins; the bin between two bands is in both
};

bool AdSet2Atom::SetupBands(size_t n, double df) {
  // TYPE 1 is Bark bands; any other number third-octave bands.
  const int32_t nType = Integer(kType);
  const double fmin = Number(kFmin);
  m_edges.resize(static_cast<size_t>(GetColumnCount()) + 1);
  const double step = std::pow(2.0, 1.0 / 3.0);
  double f = fmin;
  for (size_t i = 0; i < m_edges.size(); ++i) {
    m_edges[i] = nType == 1 ? BinOf(BarkToHz(fmin + static_cast<double>(i)), df) : BinOf(f, df);
    f *= step;
    if (m_edges[i] < 0 || static_cast<size_t>(m_edges[i]) >= n || (i > 0 && m_edges[i] < m_edges[i - 1]))
      return Refuse(L"the band edges are no ascending bins of {}", kPorts.m_a);
  }
  return true;
}

void AdSet2Atom::Describe(std::span<double> spectrum, std::span<double> row) {
  for (size_t b = 0; b < row.size(); ++b) {
    const int32_t lo = m_edges[b], hi = m_edges[b + 1];
    row[b] = BandLevelDecibels(spectrum.data() + lo, hi - lo + 1, Aref());
  }
}

}  // namespace

void RegisterBandDescriptorAtoms() {
  RegisterAtom<AdSet1Atom>();
  RegisterAtom<AdSet2Atom>();
}
