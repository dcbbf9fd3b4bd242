// PERTURBATION: the irregularity of a voice from its period marks (position,
// amplitude, run code as PERIODS writes them): per run of marks, jitter
// from the periods, shimmer from the amplitudes, or a K-point perturbation
// quotient of either, appended to an output table as (first position, last
// position, measure).

#include <cmath>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "items/table/shell_table.h"
#include "spu/atom_registry.h"
#include "spu/item_share.h"
#include "spu/output_write.h"
#include "spu/track_atom.h"

namespace {

// One run of marks: its first and last row and their positions.
struct SRun {
  int32_t m_nFirst = -1, m_nLast = -1;
  double m_dBegin = -1.0, m_dEnd = -1.0;
};

class PerturbationAtom : public AtomOf<PerturbationAtom, TrackAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"Table", EInputKind::kTable,
       L"the name of the TABLE of period marks, as PERIODS writes it (position, amplitude, run code)"},
      {L"OutputTable", EInputKind::kTable,
       L"the name of the TABLE a row per run is appended to: first position, last position, measure"},
      {L"SR", EInputKind::kInteger, kRequired, 1.0, L"the sampling rate of the marks' positions in Hz"},
      {L"Jitter", EInputKind::kInteger,
       L"not 0: jitter, from the periods between the marks; 0: shimmer, from their amplitudes"},
      {L"Method", EInputKind::kInteger, kRequired, 0.0, 2.0,
       L"0: absolute (jitter in s, shimmer in dB); 1: relative (mean change over the mean); 2: the Parameter-point "
       L"perturbation quotient"},
      {L"Parameter", EInputKind::kInteger, 0.0, 1.0, 19.0,
       L"the points of the quotient of Method 2; must be an odd number 1 to 19 for every Method (e.g. 5)"}};
  static constexpr SOutputDecl kOutputs[] = {{L"Ratio", L"the measure of the last run; -1 before any"}};
  static constexpr SAtomDescription kDescription{
      L"PERTURBATION", kInputs, kOutputs,
      L"The jitter or shimmer of a voice, run by run of its period marks, into a TABLE."};
  static constexpr InputId kTable = InputOf(kInputs, L"Table");
  static constexpr InputId kOutputTable = InputOf(kInputs, L"OutputTable");
  static constexpr InputId kRate = InputOf(kInputs, L"SR");
  static constexpr InputId kJitter = InputOf(kInputs, L"Jitter");
  static constexpr InputId kMethod = InputOf(kInputs, L"Method");
  static constexpr InputId kParameter = InputOf(kInputs, L"Parameter");
  static constexpr OutputId kRatio = OutputOf(kOutputs, L"Ratio");

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  void ReadMarks();
  bool NextRun(int32_t& row, SRun& run) const;
  void CollectValues(const SRun& run);
  double ComputePerturbation() const;
  double ComputePerturbationQuotient() const;

  ItemShare<CShellTable> m_table, m_output;
  double m_rate = 0.0;
  bool m_bJitter = false;
  int32_t m_nMethod = 0, m_nK = 1;
  double m_ratio = -1.0;
  // The marks of the step, and the values of one run.
  std::vector<double> m_positions, m_amplitudes, m_codes, m_values;
};

bool PerturbationAtom::Setup() {
  ShapeScalar(kRatio, -1.0);
  if (IsTrial()) return true;
  if (!m_table.Take(*this, Value(kTable))) return Refuse(L"{} names no extended TABLE item", kTable);
  if (!m_table->AreFieldsNumeric(0, 2)) return Refuse(L"the fields 0 and 1 of {} are not both numeric", kTable);
  if (!m_output.Take(*this, Value(kOutputTable))) return Refuse(L"{} names no extended TABLE item", kOutputTable);
  if (!m_output->AreFieldsNumeric(0, 3))
    return Refuse(L"the fields 0 to 2 of {} are not all numeric", kOutputTable);
  m_rate = Integer(kRate);
  m_bJitter = Integer(kJitter) != 0;
  m_nMethod = Integer(kMethod);
  m_nK = Integer(kParameter);
  if (m_nK % 2 == 0) return Refuse(L"{} is no odd number from 1 to 19", kParameter);
  m_ratio = -1.0;
  return true;
}

void PerturbationAtom::ReadMarks() {
  CTableLock lock(*m_table, *GetOwner());
  const CShellTable& table = *m_table;
  const auto n = static_cast<size_t>(table.GetRowCount());
  m_positions.assign(n, 0.0);
  m_amplitudes.assign(n, 0.0);
  m_codes.assign(n, 1.0);  // a cell without a number continues the run
  for (size_t r = 0; r < n; ++r) {
    const auto row = static_cast<int>(r);
    table.GetCellNumber(row, 0, &m_positions[r]);
    table.GetCellNumber(row, 1, &m_amplitudes[r]);
    table.GetCellNumber(row, 2, &m_codes[r]);
  }
}

// The next run from row on (code 0 opens it, 2 closes it, 3 is a run of
// one mark); row ends one past the last row scanned. False at the end of
// the marks or at a malformed run.
bool PerturbationAtom::NextRun(int32_t& row, SRun& run) const {
  const auto n = static_cast<int32_t>(m_codes.size());
  run = SRun{};
  if (row < 0 || row >= n) return false;
  for (; row < n; ++row) {
    const double code = m_codes[static_cast<size_t>(row)], position = m_positions[static_cast<size_t>(row)];
    if (code == 0.0) {
      run.m_nFirst = row;
      run.m_dBegin = position;
    } else if (code == 2.0 || code == 3.0) {
      if (code == 3.0) {
        run.m_nFirst = row;
        run.m_dBegin = position;
      }
      run.m_nLast = row;
      run.m_dEnd = position;
      ++row;
      break;
    }
  }
  return run.m_nFirst >= 0 && run.m_nFirst <= run.m_nLast && run.m_nLast < n && run.m_dBegin >= 0.0 &&
         run.m_dBegin <= run.m_dEnd;
}

// Jitter: the periods between the run's marks; shimmer: their amplitudes.
void PerturbationAtom::CollectValues(const SRun& run) {
  m_values.clear();
  const auto first = static_cast<size_t>(run.m_nFirst), last = static_cast<size_t>(run.m_nLast);
  if (m_bJitter) {
    for (size_t r = first; r < last; ++r) m_values.push_back(std::fabs(m_positions[r + 1] - m_positions[r]));
  } else {
    for (size_t r = first; r <= last; ++r) m_values.push_back(std::fabs(m_amplitudes[r]));
  }
}

// Method 0: absolute jitter in seconds, or shimmer in dB; method 1: the
// mean change from value to value over the mean value.
double PerturbationAtom::ComputePerturbation() const {
  const size_t n = m_values.size();
  double sum = 0.0, total = m_values[0];
  for (size_t k = 1; k < n; ++k) {
    sum += m_nMethod == 0 && !m_bJitter ? std::fabs(20.0 * std::log10(m_values[k - 1] / m_values[k]))
                                        : std::fabs(m_values[k] - m_values[k - 1]);
    total += m_values[k];
  }
  const double meanChange = sum / static_cast<double>(n - 1);
  if (m_nMethod == 1) return meanChange / (total / static_cast<double>(n));
  return m_bJitter ? meanChange / m_rate : meanChange;
}

// The mean distance of each window of K values from its centre value, over
// the mean value.
double PerturbationAtom::ComputePerturbationQuotient() const {
  const size_t n = m_values.size(), k = static_cast<size_t>(m_nK), centre = (k + 1) / 2 - 1;
  double total = 0.0, sum = 0.0;
  for (double v : m_values) total += v;
  for (size_t i = 0; i + k <= n; ++i) {
    double window = 0.0;
    for (size_t j = i; j < i + k; ++j) window += m_values[j];
    sum += std::fabs(window / static_cast<double>(k) - m_values[i + centre]);
  }
  return sum / static_cast<double>(n - k + 1) / (total / static_cast<double>(n));
}

bool PerturbationAtom::Compute() {
  ReadMarks();
  m_ratio = -1.0;
  const int32_t nShortest = m_nMethod == 2 ? m_nK + 1 : 2;  // rows from the first to the last
  int32_t row = 0;
  SRun run;
  bool bWritten = true;
  while (bWritten && NextRun(row, run)) {
    if (run.m_nLast - run.m_nFirst < nShortest) continue;
    CollectValues(run);
    m_ratio = m_nMethod == 2 ? ComputePerturbationQuotient() : ComputePerturbation();
    const double values[] = {run.m_dBegin, run.m_dEnd, m_ratio};
    bWritten = AppendRow(*m_output, values);
  }
  WriteScalar(Out(kRatio), m_ratio);
  return bWritten || Fail(L"add/set table entry failed");
}

}  // namespace

void RegisterPerturbationAtom() { RegisterAtom<PerturbationAtom>(); }
