// ASEG1: segments a stream of parameter values (P0 .. P3, one set per step,
// DT apart) by rules in tables. TabP describes the parameters, TabC sets
// conditions on them (a window, or a hysteresis of two thresholds), TabS
// the segment types (minimum duration, bridging gap, lead and tail) and
// TabM each type's patterns over the conditions (0, 1 or don't care). A
// segment begins at the first step a pattern of its type matches and ends
// once none has matched for the bridging gap; segments long enough are
// appended to TabO as (type, begin, end).

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "items/table/shell_table.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/item_share.h"
#include "spu/kit_atom.h"

namespace {

struct SegParameter {
  bool m_bAlwaysValid = false;
  double m_missing = 0.0;  // the value that marks it missing
  double m_value = 0.0;
};

struct SegCondition {
  enum Mode : int32_t { kWindow, kHysteresis };
  enum Rule : int32_t { kFalse, kTrue, kUnchanged };
  int32_t m_nParameter = 0;
  int32_t m_nMode = kWindow;
  double m_lower = 0.0, m_upper = 0.0;
  int32_t m_nRule = kFalse;  // for a missing value
  int32_t m_nState = 0;

  void Evaluate(const SegParameter& p) {
    if (!p.m_bAlwaysValid && p.m_value == p.m_missing) {
      if (m_nRule != kUnchanged) m_nState = m_nRule;
    } else if (m_nMode == kWindow) {
      m_nState = m_lower <= p.m_value && p.m_value <= m_upper ? 1 : 0;
    } else if (m_nState == 0) {
      m_nState = p.m_value >= m_lower ? 1 : 0;
    } else {
      m_nState = p.m_value <= m_upper ? 0 : 1;
    }
  }
};

// Codes per pattern and condition: 0 false, 1 true, 2 don't care.
struct SegPatternSet {
  int32_t m_nConditions = 0;
  std::vector<int16_t> m_codes;

  // True when any pattern matches the conditions' states.
  bool Match(const std::vector<SegCondition>& conditions) const {
    for (size_t first = 0; first < m_codes.size(); first += static_cast<size_t>(m_nConditions)) {
      bool bMatch = true;
      for (size_t c = 0; c < conditions.size() && bMatch; ++c) {
        const int16_t code = m_codes[first + c];
        bMatch = code == 2 || code == conditions[c].m_nState;
      }
      if (bMatch) return true;
    }
    return false;
  }
};

struct SegType {
  double m_dt = 1.0;
  double m_minimum = 0.0, m_gap = 0.0, m_lead = 0.0, m_tail = 0.0;
  SegPatternSet m_patterns;
  double m_start = -1.0;  // -1: no segment open
  double m_end = -1.0;    // -1: the open segment has not ended
  double m_time = 0.0;

  // One step; true when a segment is complete.
  bool Step(const std::vector<SegCondition>& conditions) {
    const bool bMatch = m_patterns.Match(conditions);
    bool bComplete = false;
    if (bMatch) {
      if (m_start < 0.0) m_start = m_time;
      m_end = -1.0;
    } else if (m_start >= 0.0) {
      if (m_end < 0.0) m_end = m_time;
      if (m_time - m_end >= m_gap) {
        bComplete = m_end - m_start >= m_minimum;
        if (!bComplete) m_start = m_end = -1.0;
      }
    }
    m_time += m_dt;
    return bComplete;
  }
  // At Stop: an open segment ends at the last step, whatever its length.
  bool Flush() {
    if (m_start < 0.0) return false;
    m_end = m_time - m_dt;
    return true;
  }
};

class ASeg1Atom : public AtomOf<ASeg1Atom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"DT", EInputKind::kNumber,
       L"time advanced per cycle, in the unit of the segment times (e.g. the frame step in seconds), above 0"},
      {L"TabP", EInputKind::kText,
       L"name of an extended TABLE item, one row per parameter: always valid (not 0), missing-value marker"},
      {L"TabC", EInputKind::kText,
       L"name of an extended TABLE item, one row per condition: parameter index, mode (0 window, 1 hysteresis), "
       L"lower threshold, upper threshold, rule for a missing value (0 false, 1 true, 2 unchanged)"},
      {L"TabS", EInputKind::kText,
       L"name of an extended TABLE item, one row per segment type: minimum duration, bridging gap, lead, tail, "
       L"number of patterns"},
      {L"TabM", EInputKind::kText,
       L"name of an extended TABLE item of patterns, those of type 0 first: a text of one character per condition, "
       L"0 false, 1 true, any other don't care"},
      {L"TabO", EInputKind::kText,
       L"name of an extended TABLE item that gets a row per segment found: type, begin, end"},
      // The parameters, a value or a vector of them each; any may be left
      // out, and one that is no number or vector gives no parameter.
      SInputDecl{L"P0", EInputKind::kNumeric, kByAtom,
                 L"parameter value(s) of this cycle, a number or a vector; the parameters of P0 to P3 are numbered "
                 L"in turn"}
          .ReadsUnreadableAs(kNotGiven),
      SInputDecl{L"P1", EInputKind::kNumeric, kByAtom, L"further parameter value(s), after those of P0"}
          .ReadsUnreadableAs(kNotGiven),
      SInputDecl{L"P2", EInputKind::kNumeric, kByAtom, L"further parameter value(s), after those of P1"}
          .ReadsUnreadableAs(kNotGiven),
      SInputDecl{L"P3", EInputKind::kNumeric, kByAtom, L"further parameter value(s), after those of P2"}
          .ReadsUnreadableAs(kNotGiven)};
  static constexpr SAtomDescription kDescription{
      L"ASEG1", kInputs, {},
      L"segments a stream of parameter values by rules held in tables, appending (type, begin, end) rows"};
  static constexpr InputId kDt = InputOf(kInputs, L"DT");
  static constexpr InputId kTabP = InputOf(kInputs, L"TabP");
  static constexpr InputId kTabC = InputOf(kInputs, L"TabC");
  static constexpr InputId kTabS = InputOf(kInputs, L"TabS");
  static constexpr InputId kTabM = InputOf(kInputs, L"TabM");
  static constexpr InputId kTabO = InputOf(kInputs, L"TabO");
  static constexpr std::array<InputId, 4> kP = InputsOf(kInputs, {L"P0", L"P1", L"P2", L"P3"});

  bool Stop() override;

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  // Row r's fields 0 .. n - 1 of a rule table as numbers; false when one
  // is missing or no number.
  static bool ReadRow(const CShellTable& table, int32_t nRow, double* pValues, int32_t n);
  bool ReadParameters(const CShellTable& table);
  bool ReadConditions(const CShellTable& table);
  bool ReadTypes(const CShellTable& table, double dt);
  bool ReadPatterns(const CShellTable& table);
  // Steps every type (a flush without conditions) and appends the complete
  // segments to TabO.
  void UpdateSegments(bool bFlush);

  std::array<size_t, 4> m_lengths{};  // of P0 .. P3 at preparation
  std::vector<SegParameter> m_parameters;
  std::vector<SegCondition> m_conditions;
  std::vector<SegType> m_types;
  ItemShare<CShellTable> m_output;
};

bool ASeg1Atom::ReadRow(const CShellTable& table, int32_t nRow, double* pValues, int32_t n) {
  if (nRow >= table.GetEntryCount()) return false;
  for (int32_t f = 0; f < n; ++f)
    if (!table.GetCellNumber(nRow, f, &pValues[f]) || std::isnan(pValues[f])) return false;
  return true;
}

bool ASeg1Atom::ReadParameters(const CShellTable& table) {
  for (size_t i = 0; i < m_parameters.size(); ++i) {
    double row[2];
    if (!ReadRow(table, static_cast<int32_t>(i), row, 2))
      return Refuse(L"{} has no numbers in fields 0 and 1 of row {}", kTabP, i);
    m_parameters[i] = {row[0] != 0.0, row[1], 0.0};
  }
  return true;
}

bool ASeg1Atom::ReadConditions(const CShellTable& table) {
  const int32_t nRows = table.GetEntryCount();
  if (nRows < 1) return Refuse(L"{} has no condition", kTabC);
  m_conditions.assign(static_cast<size_t>(nRows), {});
  for (int32_t r = 0; r < nRows; ++r) {
    double row[5];
    if (!ReadRow(table, r, row, 5)) return Refuse(L"{} row {} has no numbers in fields 0 to 4", kTabC, r);
    const double parameter = std::trunc(row[0]), mode = std::trunc(row[1]), rule = std::trunc(row[4]);
    if (!(parameter >= 0 && parameter < static_cast<double>(m_parameters.size())))
      return Refuse(L"{} row {} names no parameter", kTabC, r);
    if (!(mode >= 0 && mode <= 1)) return Refuse(L"{} row {} has no mode 0 or 1", kTabC, r);
    if (!(rule >= 0 && rule <= 2)) return Refuse(L"{} row {} has no missing-value rule 0 to 2", kTabC, r);
    m_conditions[static_cast<size_t>(r)] = {static_cast<int32_t>(parameter), static_cast<int32_t>(mode), row[2], row[3],
                                            static_cast<int32_t>(rule), 0};
  }
  return true;
}

bool ASeg1Atom::ReadTypes(const CShellTable& table, double dt) {
  const int32_t nRows = table.GetEntryCount();
  if (nRows < 1) return Refuse(L"{} has no segment type", kTabS);
  m_types.assign(static_cast<size_t>(nRows), {});
  for (int32_t r = 0; r < nRows; ++r) {
    double row[5];
    if (!ReadRow(table, r, row, 5)) return Refuse(L"{} row {} has no numbers in fields 0 to 4", kTabS, r);
    const double patterns = std::trunc(row[4]);
    if (!(row[0] > 0 && row[1] >= 0 && row[2] >= 0 && row[3] >= 0 && patterns >= 1 && patterns <= 1 << 20))
      return Refuse(L"{} row {} is out of range (duration above 0, gap, lead and tail from 0, patterns from 1)", kTabS,
                    r);
    SegType& type = m_types[static_cast<size_t>(r)];
    type = {dt, row[0], row[1], row[2], row[3], {}, -1.0, -1.0, 0.0};
    type.m_patterns.m_nConditions = static_cast<int32_t>(m_conditions.size());
    type.m_patterns.m_codes.assign(static_cast<size_t>(patterns) * m_conditions.size(), 2);
  }
  return true;
}

bool ASeg1Atom::ReadPatterns(const CShellTable& table) {
  int32_t nRow = 0;
  std::wstring text;
  for (SegType& type : m_types) {
    std::vector<int16_t>& codes = type.m_patterns.m_codes;
    for (size_t first = 0; first < codes.size(); first += m_conditions.size(), ++nRow) {
      if (nRow >= table.GetEntryCount() || !table.GetCellText(nRow, 0, text))
        return Refuse(L"{} has no pattern in row {}", kTabM, nRow);
      // Positions beyond the text are don't care.
      for (size_t c = 0; c < m_conditions.size() && c < text.size(); ++c)
        codes[first + c] = text[c] == L'0' ? 0 : text[c] == L'1' ? 1 : 2;
    }
  }
  return true;
}

bool ASeg1Atom::Setup() {
  // Only in the trial: parameters fed by atoms not yet prepared.
  if (IsTrial()) return true;
  size_t nParameters = 0;
  for (size_t i = 0; i < kP.size(); ++i) {
    const CShellData* pValue = Value(kP[i]);
    m_lengths[i] = pValue ? ElementsOf(*pValue).size() : 0;
    nParameters += m_lengths[i];
  }
  if (nParameters < 1) return Refuse(L"{} to {} give no parameter", kP.front(), kP.back());
  const double dt = Number(kDt);
  if (!(dt > 0.0)) return Refuse(L"{} is no number above 0", kDt);
  m_parameters.assign(nParameters, {});
  ItemShare<CShellTable> rules;
  for (InputId table : {kTabP, kTabC, kTabS, kTabM}) {
    if (!rules.Take(*this, Value(table))) return Refuse(L"{} names no extended TABLE item", table);
    const bool bRead = table.m_nIndex == kTabP.m_nIndex   ? ReadParameters(*rules)
                       : table.m_nIndex == kTabC.m_nIndex ? ReadConditions(*rules)
                       : table.m_nIndex == kTabS.m_nIndex ? ReadTypes(*rules, dt)
                                                          : ReadPatterns(*rules);
    if (!bRead) return false;
  }
  rules.Release();
  if (!m_output.Take(*this, Value(kTabO))) return Refuse(L"{} names no extended TABLE item", kTabO);
  if (!m_output->AreFieldsNumeric(0, 3)) return Refuse(L"the fields 0 to 2 of {} are not all numeric", kTabO);
  return true;
}

bool ASeg1Atom::Compute() {
  size_t nNext = 0;
  for (size_t i = 0; i < kP.size(); ++i) {
    if (!KeepsLength(kP[i], m_lengths[i])) return false;
    for (double v : ElementsOf(In(kP[i]))) m_parameters[nNext++].m_value = v;
  }
  for (SegCondition& condition : m_conditions) condition.Evaluate(m_parameters[static_cast<size_t>(condition.m_nParameter)]);
  UpdateSegments(false);
  return true;
}

void ASeg1Atom::UpdateSegments(bool bFlush) {
  for (size_t i = 0; i < m_types.size(); ++i) {
    SegType& type = m_types[i];
    if (!(bFlush ? type.Flush() : type.Step(m_conditions))) continue;
    const double begin = type.m_start < type.m_lead ? 0.0 : type.m_start - type.m_lead;
    const double finish = type.m_end + type.m_tail;
    type.m_start = type.m_end = -1.0;
    CTableLock lock(*m_output, *GetOwner());
    int32_t nRow = -1;
    int code = 0;
    // A row that cannot be appended loses the segment; the run goes on.
    if (m_output->AppendRows(nRow, 1)) {
      m_output->SetCellNumber(nRow, 0, static_cast<double>(i), &code);
      m_output->SetCellNumber(nRow, 1, begin, &code);
      m_output->SetCellNumber(nRow, 2, finish, &code);
    }
  }
}

bool ASeg1Atom::Stop() {
  if (GetState() == kRunning) UpdateSegments(true);
  return KitAtom::Stop();
}

}  // namespace

void RegisterASeg1Atom() { RegisterAtom<ASeg1Atom>(); }
