#include <cmath>
#include <cwctype>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "atoms/analysis/analysis_atoms.h"
#include "dsp/synthesis/klatt_engine.h"
#include "shell/language/word_lists.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/item_share.h"
#include "spu/kit_atom.h"

namespace {

constexpr const wchar_t* kSynthesisModes[] = {L"loop", L"list", nullptr};
constexpr const wchar_t* kOutputModes[] = {L"all",    L"voice",       L"aspiration", L"frics",
                                           L"glotout", L"par_glotout", L"outbypas",   L"sourc", nullptr};
constexpr int32_t kListMode = 1;

// The largest integer not above the value plus 0.5, saturated.
int32_t RoundHalfUp(double value) {
  const double rounded = std::floor(value + 0.5);
  if (!(rounded > -2147483648.0)) return INT32_MIN;
  return rounded < 2147483647.0 ? static_cast<int32_t>(rounded) : INT32_MAX;
}

// A table's value of a parameter: rounded, F0 from Hz to tenths of Hz
// (saturated).
int32_t ParameterValue(size_t nParameter, double value) {
  const int32_t n = RoundHalfUp(value);
  return nParameter == kKlattF0 && n != -1 ? RoundHalfUp(10.0 * n) : n;
}

// The formant synthesiser: one frame of a frame TABLE per cycle, rendered
// into N samples. A configuration TABLE (fields ID, NumVal, StrVal) sets the
// synthesiser up and may fix parameters for every frame. In mode "list" the
// frames are the table's rows and the atom finishes after the last; in
// "loop" row 0 is rendered in every cycle, so a macro steers the voice live.
class KlattSynthesisAtom : public AtomOf<KlattSynthesisAtom, KitAtom> {
 public:
  // The atom reads its inputs itself, since its refusals have texts of their
  // own ("Argument SR must be a number"): SR (at least 1) and N (at least
  // 0) integers, a vector giving its length; SYNMODE and OUTMODE words of
  // kSynthesisModes and kOutputModes; TCONFIG and TFRAME names of extended
  // TABLE items.
  static constexpr SInputDecl kInputs[] = {
      {L"SR", EInputKind::kAny, L"sampling rate in Hz, an integer of 1 or more"},
      {L"N", EInputKind::kAny, L"samples rendered per cycle (frame length)"},
      {L"SYNMODE", EInputKind::kAny,
       L"\"list\": one TFRAME row per cycle, finishing after the last; \"loop\": row 0 every cycle"},
      {L"OUTMODE", EInputKind::kAny,
       L"signal put out: all, voice, aspiration, frics, glotout, par_glotout, outbypas or sourc"},
      {L"TCONFIG", EInputKind::kAny,
       L"name of an extended TABLE item of fields ID, NumVal, StrVal: synthesismodel, nfcascade, glsource, "
       L"samplefactor, f0flutter, and parameters fixed for every frame"},
      {L"TFRAME", EInputKind::kAny,
       L"name of a TABLE item with one frame per row, in fields named after the parameters (F0 in Hz, AV, F1, B1 "
       L".. Gain0); a missing field takes the default"}};
  static constexpr SOutputDecl kOutputs[] = {
      {L"Y", L"the N samples of this frame"},
      {L"I", L"number of frames rendered so far"},
      {L"T", L"time rendered so far in seconds"}};
  static constexpr SAtomDescription kDescription{
      L"KLATTSYN", kInputs, kOutputs,
      L"cascade/parallel formant synthesiser: one frame of parameters per cycle into N samples"};
  static constexpr InputId kRate = InputOf(kInputs, L"SR");
  static constexpr InputId kLength = InputOf(kInputs, L"N");
  static constexpr InputId kSynthesisMode = InputOf(kInputs, L"SYNMODE");
  static constexpr InputId kOutputMode = InputOf(kInputs, L"OUTMODE");
  static constexpr InputId kConfiguration = InputOf(kInputs, L"TCONFIG");
  static constexpr InputId kFrames = InputOf(kInputs, L"TFRAME");
  static constexpr OutputId kY = OutputOf(kOutputs, L"Y");
  static constexpr OutputId kI = OutputOf(kOutputs, L"I");
  static constexpr OutputId kT = OutputOf(kOutputs, L"T");

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  // The settings the configuration table gives, read under its lock.
  struct SConfiguration {
    int32_t nModel = CKlattEngine::kAllParallel;
    int32_t nCascade = 0;
    int32_t nSource = CKlattEngine::kNatural;
    double sampleFactor = 0.00001;
    int32_t nFlutter = 0;
    KlattFrame fixed{};
  };

  // An integer argument: a number truncated, a vector its length.
  bool ReadCount(InputId id, int32_t nLeast, int32_t* pValue);
  bool ReadMode(InputId id, const wchar_t* const* ppszWords, int32_t* pIndex);
  bool ReadConfiguration(SConfiguration* pConfiguration);

  int32_t m_nLength = 0;
  int32_t m_nRate = 0;
  int32_t m_nFrame = 0;
  int32_t m_nEntries = 0;
  CKlattEngine m_engine;
  ItemShare<CShellTable> m_frames;
  // The frame table's field of each parameter, -1 where it has none.
  KlattFrame m_columns{};
  KlattFrame m_frame{};
};

bool KlattSynthesisAtom::ReadCount(InputId id, int32_t nLeast, int32_t* pValue) {
  const CShellData* pValue0 = Value(id);
  const int nType = pValue0 ? pValue0->GetType() : CShellData::TypeEmpty;
  double value = NAN;
  if (nType == CShellData::TypeScalar) value = std::trunc(pValue0->GetScalar());
  if (nType == CShellData::TypeVector) value = pValue0->GetRows();
  if (!(value >= nLeast && value <= 1e9))
    return FailWith(L"Argument " + std::wstring(Name(id)) + L" must be a number");
  *pValue = static_cast<int32_t>(value);
  return true;
}

bool KlattSynthesisAtom::ReadMode(InputId id, const wchar_t* const* ppszWords, int32_t* pIndex) {
  const CShellData* pValue = Value(id);
  const std::wstring* pText = pValue ? pValue->GetString() : nullptr;
  if (!pValue || pValue->GetType() != CShellData::TypeString || !pText)
    return FailWith(L"Argument " + std::wstring(Name(id)) + L" must be a string");
  *pIndex = -1;
  for (int32_t i = 0; !pText->empty() && ppszWords[i] && *pIndex < 0; ++i) {
    const std::wstring_view word(ppszWords[i]);
    if (word.size() < pText->size()) continue;
    bool bMatch = true;
    for (size_t c = 0; c < pText->size() && bMatch; ++c) bMatch = static_cast<wchar_t>(std::towlower((*pText)[c])) == word[c];
    if (bMatch) *pIndex = i;
  }
  if (*pIndex < 0) return FailWith(L"Illegal value for argument " + std::wstring(Name(id)));
  return true;
}

// The configuration table is locked while its fields and settings are read
// and unlocked on every path out.
bool KlattSynthesisAtom::ReadConfiguration(SConfiguration* pConfiguration) {
  CShellTable* pTable = FindNamedItem<CShellTable>(*this, Value(kConfiguration));
  if (!pTable) return FailWith(L"Argument " + std::wstring(Name(kConfiguration)) + L" must be a Zeq shell table item");
  CTableLock lock(*pTable, *GetOwner());
  if (!pTable->IsExtended())
    return FailWith(L"Argument " + std::wstring(Name(kConfiguration)) + L" must be a extended table");
  const std::wstring names[] = {L"ID", L"NumVal", L"StrVal"};
  const int32_t nId = pTable->LookupField(&names[0]);
  const int32_t nNumber = pTable->LookupField(&names[1]);
  const int32_t nText = pTable->LookupField(&names[2]);
  if (pTable->GetFieldCount(false) != 3 || nId < 0 || nNumber < 0 || nText < 0)
    return FailWith(L"Argument " + std::wstring(Name(kConfiguration)) + L" must have 3 fields: ID,NumVal,StrVal");

  const CShellTable& table = *pTable;
  auto row = [&](const std::wstring& name) {
    int32_t nRow = -1;  // from the first row
    return table.FindNextRow(nRow, false, nId, &name, false) ? nRow : -1;
  };
  auto number = [&](const std::wstring& name, double* pValue) {
    const int32_t nRow = row(name);
    return nRow >= 0 && table.GetCellNumber(nRow, nNumber, pValue);
  };
  auto text = [&](const std::wstring& name, std::wstring* pValue) {
    const int32_t nRow = row(name);
    return nRow >= 0 && table.GetCellText(nRow, nText, *pValue);
  };
  auto equal = [](const std::wstring& a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (size_t c = 0; c < a.size(); ++c)
      if (std::towlower(a[c]) != std::towlower(b[c])) return false;
    return true;
  };

  SConfiguration& config = *pConfiguration;
  std::wstring word;
  if (text(L"synthesismodel", &word) && equal(word, L"cascadeparallel")) config.nModel = CKlattEngine::kCascadeParallel;
  double value = 0.0;
  config.nCascade = config.nModel == CKlattEngine::kCascadeParallel ? 5 : 0;
  if (number(L"nfcascade", &value)) config.nCascade = RoundHalfUp(value);
  if (text(L"glsource", &word)) {
    if (equal(word, L"impulsive")) config.nSource = CKlattEngine::kImpulsive;
    if (equal(word, L"sampled")) config.nSource = CKlattEngine::kSampled;
  }
  if (number(L"samplefactor", &value)) config.sampleFactor = value;
  if (number(L"f0flutter", &value)) config.nFlutter = RoundHalfUp(value);
  for (size_t p = 0; p < config.fixed.size(); ++p)
    config.fixed[p] = number(kKlattParameterNames[p], &value) ? ParameterValue(p, value) : -1;
  return true;
}

bool KlattSynthesisAtom::Setup() {
  int32_t nMode = 0, nOutput = 0;
  if (!ReadCount(kRate, 1, &m_nRate) || !ReadCount(kLength, 0, &m_nLength)) return false;
  if (!ReadMode(kSynthesisMode, kSynthesisModes, &nMode) || !ReadMode(kOutputMode, kOutputModes, &nOutput))
    return false;
  SConfiguration config;
  if (!ReadConfiguration(&config)) return false;
  if (!m_frames.Take(*this, Value(kFrames), ETableKind::kAny))
    return FailWith(L"Argument " + std::wstring(Name(kFrames)) + L" must be a Zeq shell table item");
  {
    CTableLock lock(*m_frames, *GetOwner());
    m_nEntries = m_frames->GetEntryCount();
    // The columns are found once; a column defined later is not seen.
    for (size_t p = 0; p < m_columns.size(); ++p) {
      const std::wstring name = kKlattParameterNames[p];
      m_columns[p] = m_frames->LookupField(&name);
    }
  }
  m_engine.Init(nMode, nOutput, m_nRate, m_nLength, config.fixed, config.nModel, config.nCascade, config.nSource,
                config.sampleFactor, config.nFlutter);
  m_nFrame = 0;
  if (m_nLength > 0 && ShapeVector(kY, m_nLength).empty()) return Refuse(L"{} cannot hold {} samples", kY, kLength);
  ShapeScalar(kI);
  ShapeScalar(kT);
  return true;
}

bool KlattSynthesisAtom::Compute() {
  const bool bList = m_engine.GetMode() == kListMode;
  {
    CTableLock lock(*m_frames, *GetOwner());
    const int32_t nRow = bList ? m_nFrame : 0;
    for (size_t p = 0; p < m_frame.size(); ++p) {
      double value = 0.0;
      m_frame[p] = m_columns[p] >= 0 && m_frames->GetCellNumber(nRow, m_columns[p], &value) ? ParameterValue(p, value)
                                                                                           : -1;
    }
  }
  ++m_nFrame;
  const std::span<double> y = ElementsOf(Out(kY));
  if (m_nLength > 0 && y.size() >= static_cast<size_t>(m_nLength)) m_engine.RenderFrame(m_frame, y.data());
  Out(kI).ReplaceScalar(m_nFrame);
  Out(kT).ReplaceScalar(static_cast<double>(m_nLength) * m_nFrame / m_nRate);
  if (bList && m_nFrame == m_nEntries) {
    m_nFrame = 0;
    GetOwner()->SetDone();
  }
  return true;
}

}  // namespace

void RegisterKlattSynthesisAtom() { RegisterAtom<KlattSynthesisAtom>(); }
