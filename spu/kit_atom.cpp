/*
 * Runs the life of an atom built on the kit: Prepare checks the inputs against their declared rows
 * and calls the derived Setup, then Process calls Compute in each cycle that may go ahead. Prepare
 * has two stages, a trial while connected inputs may still be empty and then the real one.
 * CheckInputs leaves the numbers and shell items it read in arrays with one entry per input, which
 * outlast both stages.
 */
#include "spu/kit_atom.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "shell/core/shell.h"
#include "shell/values/number_text.h"
#include "spu/atom_values.h"
#include "spu/output_write.h"

bool KitAtom::Prepare() {
  const int32_t nState = GetState();
  // Outside the two stages nothing is done: an atom already past them answers true, one merely
  // constructed or failed answers false.
  if (nState != kPortsDefined && nState != kFirstPrepared) return nState != kConstructed && nState != kFailed;
  const bool bTrial = nState == kPortsDefined;
  std::wstring what;
  SetTrial(bTrial);
  m_bTrial = bTrial;
  const int32_t nFailures = GetFailureCount();
  const bool bReady = CheckInputs(&what) ? Setup() : Fail(what);
  SetTrial(false);
  m_bTrial = false;
  // The trial's outcome is dropped, even a failed check or Setup, since a connected input may not
  // have its value yet; the next call gives the verdict. Setup therefore has to bear being run
  // twice.
  if (bTrial) {
    SetState(kFirstPrepared);
    return true;
  }
  if (!bReady) {
    // A refusal without a text of its own still says which atom refused.
    if (GetFailureCount() == nFailures) Fail(L"refused to prepare");
    return false;
  }
  SetState(kPrepared);
  return true;
}

bool KitAtom::Process() {
  bool bContinue = false;
  if (!BeginStep(&bContinue)) {
    // A connected input whose producer gave nothing ends the run: say which.
    if (GetState() == kInputMissing) return Fail(MissingInput());
    return bContinue;
  }
  const int32_t nFailures = GetFailureCount();
  // Cleared before each Compute, so a hold lasts only for the cycle that asked for it.
  m_bHold = false;
  if (!Compute()) {
    if (GetFailureCount() == nFailures) Fail(L"processing failed");
    return false;
  }
  return EndStep(true, !m_bHold);
}

std::wstring KitAtom::MissingInput() {
  for (int32_t i = 0; i < GetInputCount(); ++i) {
    const CShellData* pValue = ReadInput(i);
    // An unconnected empty input may be an optional one, so it is not blamed. ReadInput counts
    // from 0, InputAt from 1.
    if (!pValue || (IsEmptyValue(pValue) && InputAt(i + 1)->IsConnected()))
      return std::wstring(Name(InputId{i})) + L" has no value";
  }
  return L"an output cannot be written";
}

bool KitAtom::CheckInputs(std::wstring* pWhat) {
  const auto nInputs = static_cast<size_t>(GetInputCount());
  if (!m_pNumbers) {
    m_pNumbers = std::make_unique<double[]>(nInputs);
    m_ppItems = std::make_unique<CItem*[]>(nInputs);
    m_pFallbackLogged = std::make_unique<bool[]>(nInputs);
  }
  const std::span<const SInputDecl> decls = GetDescription().m_inputs;
  for (size_t i = 0; i < nInputs; ++i) {
    const SInputDecl& decl = decls[i];
    const CShellData* pValue = ReadInput(static_cast<int32_t>(i));
    if (m_bTrial && IsEmptyValue(pValue) && InputAt(static_cast<int32_t>(i) + 1)->IsConnected()) {
      // Not yet fed: Setup's trial reads the default meanwhile.
      m_pNumbers[i] = std::isnan(decl.m_default) ? 0.0 : decl.m_default;
      m_ppItems[i] = nullptr;
      continue;
    }
    // Cleared before the checks, so an item found by the trial does not linger when the name no
    // longer resolves.
    m_ppItems[i] = nullptr;
    bool bUnreadable = false;
    if (!CheckInput(decl, pValue, &m_pNumbers[i], pWhat, &bUnreadable)) {
      const InputId id{static_cast<int32_t>(i)};
      if (!TakesFallback(id, bUnreadable, &m_pNumbers[i])) {
        // A word refused names what came: a VALUE item of the word's name
        // may have given the input a number.
        if (decl.m_kind == EInputKind::kWord && !IsEmptyValue(pValue)) *pWhat += L": " + ValueText(pValue);
        return false;
      }
      // When DefaultAsNoScalar chose the number it has logged already, and the flag kept per input
      // drops this second line.
      LogFallback(id, *pWhat, DeclaredValueText(decl, m_pNumbers[i]));
      continue;
    }
    if (decl.m_kind != EInputKind::kTable && decl.m_kind != EInputKind::kWave) continue;
    if (IsEmptyValue(pValue)) continue;
    const int nType = decl.m_kind == EInputKind::kTable ? CShell::kTable : CShell::kWave;
    m_ppItems[i] = GetOwner() ? GetOwner()->GetShellItem(*pValue->GetString(), nType) : nullptr;
    if (!m_ppItems[i]) {
      *pWhat = std::wstring(decl.m_pszName) + (nType == CShell::kTable ? L" names no TABLE item" : L" names no WAVE item");
      return false;
    }
  }
  return true;
}

bool KitAtom::TakesFallback(InputId id, bool bUnreadable, double* pTaken) {
  const SInputDecl& decl = Row(id);
  if (decl.m_bScalarOnly && !IsScalarValue(Value(id))) {
    *pTaken = DefaultAsNoScalar(id);
    return true;
  }
  // A number that was read but lies out of range is still refused; m_unreadable stands in only for
  // what cannot be read.
  if (!bUnreadable || !decl.m_bReadsUnreadable) return false;
  *pTaken = decl.m_unreadable;
  return true;
}

double KitAtom::ScalarOrDefault(InputId id) {
  const CShellData* pValue = Value(id);
  // A vector given for a number stands for its length, so 512 elements would read as 512; here it
  // takes the default instead.
  return pValue && pValue->GetType() == CShellData::TypeVector ? DefaultAsNoScalar(id) : Number(id);
}

double KitAtom::DefaultAsNoScalar(InputId id) {
  const SInputDecl& decl = Row(id);
  // kByAtom is a marker, not a usable number, so the atom gets NaN, which it can tell from a given
  // value.
  const double fallback = decl.m_default == kByAtom ? std::numeric_limits<double>::quiet_NaN() : decl.m_default;
  LogFallback(id, std::wstring(decl.m_pszName) + L" is no scalar", DeclaredValueText(decl, fallback));
  return fallback;
}

std::wstring KitAtom::PartText(double number) { return FormatNumber(number); }

std::wstring KitAtom::FillRefusal(std::wstring_view text, std::initializer_list<std::wstring> parts) {
  std::wstring filled;
  const std::wstring* pPart = parts.begin();
  for (size_t i = 0; i < text.size(); ++i) {
    // Each {} takes the next part: "{} differs from {} in length" with B and A gives "B differs
    // from A in length". A {} with no part left stays as it is, and surplus parts are dropped.
    if (text[i] == L'{' && i + 1 < text.size() && text[i + 1] == L'}' && pPart != parts.end()) {
      filled += *pPart++;
      ++i;
    } else {
      filled += text[i];
    }
  }
  return filled;
}

void KitAtom::LogFallback(InputId id, std::wstring_view what, std::wstring_view taken) {
  bool& bLogged = m_pFallbackLogged[static_cast<size_t>(id.m_nIndex)];
  // The trial returns before the flag is set, so the real stage can still log its line.
  if (m_bTrial || bLogged || !GetOwner()) return;
  bLogged = true;
  GetOwner()->WriteLog(L"atom " + std::wstring(GetKeyword()) + L", " + std::wstring(what) + L": " +
                       ValueText(Value(id)) + L" read as " + std::wstring(taken));
}

// Reads the value of the current cycle without applying the declared range. Anything but a scalar,
// a vector included, gives the default, and no line is logged.
double KitAtom::CycleNumber(InputId id) const {
  const CShellData& value = In(id);
  if (value.GetType() == CShellData::TypeScalar) return value.GetScalar();
  const double fallback = Row(id).m_default;
  return fallback == kByAtom ? std::numeric_limits<double>::quiet_NaN() : fallback;
}

bool KitAtom::KeepsLength(InputId id, size_t nLength) {
  if (ElementsOf(In(id)).size() == nLength) return true;
  return Refuse(L"{} has changed its length", id);
}

void KitAtom::ShapeScalar(OutputId id, double value) {
  CSPOut* pOutput = OutputAt(id.m_nIndex + 1);
  if (!pOutput->Lock()) return;
  WriteScalar(pOutput->GetValue(), value);
  pOutput->Unlock(false);
}

// The result is empty when the length is below 1 or the output cannot be locked; otherwise its
// elements start at 0.
std::span<double> KitAtom::ShapeVector(OutputId id, int32_t nLength) {
  CSPOut* pOutput = OutputAt(id.m_nIndex + 1);
  if (nLength < 1 || !pOutput->Lock()) return {};
  const std::span<double> elements = WriteVector(pOutput->GetValue(), nLength);
  std::ranges::fill(elements, 0.0);
  pOutput->Unlock(false);
  return elements;
}

bool KitAtom::ShapeMatrix(OutputId id, int32_t nRows, int32_t nColumns) {
  CSPOut* pOutput = OutputAt(id.m_nIndex + 1);
  if (nRows < 1 || nColumns < 1 || !pOutput->Lock()) return false;
  CShellData& value = pOutput->GetValue();
  const bool bShaped = WriteMatrix(value, nRows, nColumns);
  if (bShaped) value.GetNumMatrix()->SetAll(0.0);
  pOutput->Unlock(false);
  return bShaped;
}

// The first operand sets the shape, so the list must not be empty. If it has 4 elements, the
// others may be scalars or vectors of 4, and one of 5 is refused; if it is a scalar, a vector
// after it is refused. The output is shaped before the others are checked, so it may already have
// its new shape when a refusal comes.
bool KitAtom::ShapeElementWise(OutputId id, std::initializer_list<InputId> operands, bool* pVector) {
  const InputId first = *operands.begin();
  const CShellData* pFirst = Value(first);
  if (IsEmptyValue(pFirst)) return Refuse(L"{} missing", first);
  *pVector = pFirst->GetType() == CShellData::TypeVector;
  if (*pVector) ShapeVector(id, pFirst->GetRows());
  else ShapeScalar(id);
  for (InputId input : operands) {
    const CShellData* pValue = Value(input);
    if (IsEmptyValue(pValue)) return Refuse(L"{} missing", input);
    if (pValue->GetType() != CShellData::TypeVector) continue;
    if (!*pVector) return Refuse(L"{} is a vector but {} is none", input, first);
    if (pValue->GetRows() != pFirst->GetRows()) return Refuse(L"{} differs from {} in length", input, first);
  }
  return true;
}
