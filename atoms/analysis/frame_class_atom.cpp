// ADANA2: classifies frames of two decibel vectors X and A by five
// features (total level, share of high values, share of isolated peaks,
// level variance, concentration), averaged over a sliding window and
// turned into a score from 0 to 100 through soft limits. Each window's
// averages and score are appended to DATA; T adds up the frame steps of the
// frames that score above a threshold.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "atoms/analysis/parameter_table.h"
#include "dsp/statistics/level_descriptors.h"
#include "items/table/shell_table.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/item_share.h"
#include "spu/kit_atom.h"
#include "spu/output_write.h"

namespace {

constexpr int32_t kFeatures = 5;
// The soft limits give 5 % at the lower and 95 % at the upper limit.
constexpr double kStepEnds = 0.05;

// Lower and upper limit of one feature, used when the group is on.
struct SLimits {
  double m_a = 0.0, m_b = 0.0;
  bool m_bOn = false;
  double Step(double x) const { return SoftStep(x, m_a, m_b, kStepEnds); }
};

// Two groups combined: the geometric mean of those that are on, 1 for none.
double Combine(const SLimits& g, double x, const SLimits& h, double y) {
  if (g.m_bOn && h.m_bOn) return std::sqrt(g.Step(x) * h.Step(y));
  if (g.m_bOn) return g.Step(x);
  if (h.m_bOn) return h.Step(y);
  return 1.0;
}

class AdAna2Atom : public AtomOf<AdAna2Atom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"X", EInputKind::kVector, L"levels in dB of this frame; they give the total level feature"},
      {L"A", EInputKind::kVector, L"levels in dB of this frame, as long as X; they give the other four features"},
      {L"PARAM", EInputKind::kText,
       L"name of a TABLE item, one parameter per entry in field 0: 0 above 0 (unused), 1 frame step in s, 2 peak "
       L"threshold in dB, 3 start-up time in s, 4 averaging window in s, 5-19 lower limit, upper limit and switch "
       L"of each of the five features, 20 score threshold (1 to 99, else 50)"},
      {L"DATA", EInputKind::kText,
       L"name of a TABLE item that gets a row per frame once the window is full: mean level in dB, share of high "
       L"values in %, share of peaks in %, level variance in dB, concentration in %, score 0 to 100"}};
  static constexpr SOutputDecl kOutputs[] = {
      {L"T", L"time in seconds of the frames that scored above the threshold so far"}};
  static constexpr SAtomDescription kDescription{
      L"ADANA2", kInputs, kOutputs,
      L"scores frames of two level vectors by five averaged features, 0 to 100, into a table"};
  static constexpr InputId kX = InputOf(kInputs, L"X");
  static constexpr InputId kA = InputOf(kInputs, L"A");
  static constexpr InputId kParam = InputOf(kInputs, L"PARAM");
  static constexpr InputId kData = InputOf(kInputs, L"DATA");
  static constexpr OutputId kT = OutputOf(kOutputs, L"T");

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  bool ReadParameters();
  // *pPositive: the window is full and its score lies above the threshold.
  // False after Fail.
  bool AnalyseFrame(std::span<const double> x, std::span<const double> a, bool* pPositive);
  double Score(const double* means) const;

  ItemShare<CShellTable> m_data;
  std::vector<double> m_amplitudes;
  std::vector<std::array<double, kFeatures>> m_ring;
  std::array<SLimits, kFeatures> m_groups;
  size_t m_nLength = 0;
  int64_t m_nRingCount = 0;
  int64_t m_nCountdown = 0;
  double m_step = 1.0, m_peakRatio = 1.0, m_threshold = 50.0, m_t = 0.0;
};

bool AdAna2Atom::ReadParameters() {
  // Entries 3 and 4 (start-up and window) default to 0 s: two frames each.
  std::array<double, 21> p{};
  p[0] = p[1] = p[2] = NAN;
  p[20] = 50.0;
  if (!ReadParameterTable(*this, Value(kParam), 3, p))
    return Refuse(L"{} names no TABLE item with 3 entries or more and a numeric field 0", kParam);
  if (!(p[0] > 0.0) || !(p[1] > 0.0) || std::isnan(p[2])) return Refuse(L"{} entries 0 to 2 are not all valid", kParam);
  m_step = p[1];
  m_peakRatio = std::pow(10.0, p[2] / 20.0);
  m_nCountdown = static_cast<int64_t>(std::max(2.0, SaturatedTrunc(p[3] / m_step)));
  const double window = std::max(2.0, SaturatedTrunc(p[4] / m_step));
  // The window is kept whole: refuse one that cannot be had.
  if (window > 1e7) return Refuse(L"{} entry 4 gives a window of more than 10000000 frames", kParam);
  m_ring.assign(static_cast<size_t>(window), {});
  for (int32_t g = 0; g < kFeatures; ++g) {
    SLimits& limits = m_groups[static_cast<size_t>(g)];
    limits.m_a = p[static_cast<size_t>(5 + 3 * g)];
    limits.m_b = p[static_cast<size_t>(6 + 3 * g)];
    limits.m_bOn = p[static_cast<size_t>(7 + 3 * g)] > 0.0 && limits.m_a < limits.m_b;
  }
  m_threshold = p[20] >= 1.0 && p[20] <= 99.0 ? p[20] : 50.0;
  return true;
}

bool AdAna2Atom::Setup() {
  ShapeScalar(kT);
  m_t = 0.0;
  if (IsTrial()) return true;
  m_nLength = ElementsOf(*Value(kX)).size();
  if (ElementsOf(*Value(kA)).size() != m_nLength) return Refuse(L"{} differs from {} in length", kA, kX);
  if (!ReadParameters()) return false;
  m_amplitudes.assign(m_nLength, 0.0);
  if (!m_data.Take(*this, Value(kData), ETableKind::kAny)) return Refuse(L"{} names no TABLE item", kData);
  if (!m_data->AreFieldsNumeric(0, kFeatures + 1)) return Refuse(L"the fields 0 to 5 of {} are not all numeric", kData);
  m_nRingCount = 0;
  return true;
}

double AdAna2Atom::Score(const double* means) const {
  // means: level, high-value share, peak share, variance, concentration.
  const double s0 = Combine(m_groups[1], means[3], m_groups[0], means[0]);
  const double s1 = Combine(m_groups[2], means[1], m_groups[3], means[2]);
  const double s2 = m_groups[4].m_bOn ? m_groups[4].Step(means[4]) : 1.0;
  const double p = s0 * s1 * s2;
  if (!(p > 0.0)) return 0.0;
  return p > 1.0 ? 100.0 : 100.0 * std::sqrt(p);
}

bool AdAna2Atom::AnalyseFrame(std::span<const double> x, std::span<const double> a, bool* pPositive) {
  *pPositive = false;
  const size_t n = m_nLength;
  double sumX = 0.0, sumA = 0.0;
  for (size_t i = 0; i < n; ++i) {
    sumX += std::pow(10.0, x[i] / 20.0);
    m_amplitudes[i] = std::pow(10.0, a[i] / 20.0);
    sumA += m_amplitudes[i];
  }
  const double* v = m_amplitudes.data();
  const double mean = sumA / static_cast<double>(n);
  double variance = 0.0;
  for (size_t i = 0; i < n; ++i) variance += (v[i] - mean) * (v[i] - mean);
  variance /= static_cast<double>(n);
  const double limit = mean + 2.0 * std::sqrt(variance);
  double high = 0.0;
  for (size_t i = 0; i < n; ++i)
    if (v[i] > limit) high += v[i];
  // Isolated peaks: rising over two bins and falling over two, above r2.
  double peak = 0.0;
  for (size_t i = 2; i + 2 < n;) {
    if (v[i] > m_peakRatio && v[i - 2] < v[i - 1] && v[i - 1] <= v[i] && v[i] >= v[i + 1] && v[i + 1] > v[i + 2]) {
      peak += v[i - 1] + v[i] + v[i + 1];
      i += 3;
    } else {
      ++i;
    }
  }
  // The share of the largest amplitudes that makes 90 % of their sum.
  std::sort(m_amplitudes.begin(), m_amplitudes.end(),
            [](double p, double q) { return CompareDoubles(&p, &q) < 0; });
  const double target = 0.9 * sumA;
  double taken = 0.0, q90 = 1.0;
  for (size_t k = 0; k < n; ++k) {
    const double largest = m_amplitudes[n - 1 - k];
    if (taken + largest >= target) {
      q90 = (static_cast<double>(k) + (largest > 0.0 ? (target - taken) / largest : 0.0)) / static_cast<double>(n);
      break;
    }
    taken += largest;
  }
  std::array<double, kFeatures>& features = m_ring[static_cast<size_t>(m_nRingCount % static_cast<int64_t>(m_ring.size()))];
  features = {20.0 * std::log10(sumX), 100.0 * high / sumA, 100.0 * peak / sumA, 10.0 * std::log10(variance),
              100.0 * (1.0 - q90)};
  if (++m_nRingCount < static_cast<int64_t>(m_ring.size())) return true;

  double means[kFeatures + 1] = {};
  for (const std::array<double, kFeatures>& row : m_ring)
    for (int32_t f = 0; f < kFeatures; ++f) means[f] += row[static_cast<size_t>(f)];
  for (int32_t f = 0; f < kFeatures; ++f) means[f] /= static_cast<double>(m_ring.size());
  means[kFeatures] = Score(means);
  bool bWritten = true;
  {
    CTableLock lock(*m_data, *GetOwner());
    int32_t nRow = 0;
    int code = 0;
    bWritten = m_data->AppendRows(nRow, 1);
    for (int32_t f = 0; f <= kFeatures && bWritten; ++f) bWritten = m_data->SetCellNumber(nRow, f, means[f], &code);
  }
  if (!bWritten) return Fail(L"add/set table entry failed");
  *pPositive = means[kFeatures] > m_threshold;
  return true;
}

bool AdAna2Atom::Compute() {
  if (m_nCountdown-- > 0) return true;
  if (!KeepsLength(kX, m_nLength) || !KeepsLength(kA, m_nLength)) return false;
  bool bPositive = false;
  if (!AnalyseFrame(ElementsOf(In(kX)), ElementsOf(In(kA)), &bPositive)) return false;
  if (bPositive) m_t += m_step;
  WriteScalar(Out(kT), m_t);
  return true;
}

}  // namespace

void RegisterFrameClassAtom() { RegisterAtom<AdAna2Atom>(); }
