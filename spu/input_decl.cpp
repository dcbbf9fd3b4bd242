/*
 * Turns the value that reaches an input into the number its declaration asks for, or into the
 * reason for refusing it. CheckInput works by kind: parameters are read and ranged, while data and
 * name inputs only have their type compared. The other functions word the refusals and, for log
 * lines, what came and what was taken. Nothing here keeps state between calls.
 */
#include "spu/input_decl.h"

#include <cmath>
#include <limits>

#include "shell/values/number_text.h"
#include "shell/values/shell_data.h"
#include "spu/atom_values.h"

namespace {

const wchar_t* KindText(EInputKind kind) {
  switch (kind) {
    case EInputKind::kNumber: return L"number";
    case EInputKind::kInteger: return L"integer";
    case EInputKind::kWord: return L"known word";
    case EInputKind::kSwitch: return L"switch";
    case EInputKind::kText:
    case EInputKind::kTable:
    case EInputKind::kWave: return L"name";
    case EInputKind::kNumeric: return L"number or vector";
    case EInputKind::kVector: return L"vector";
    case EInputKind::kMatrix: return L"matrix";
    case EInputKind::kAny: break;
  }
  return L"value";
}

bool IsKind(EInputKind kind, int nType) {
  switch (kind) {
    case EInputKind::kText:
    case EInputKind::kTable:
    case EInputKind::kWave: return nType == CShellData::TypeString;
    case EInputKind::kNumeric: return nType == CShellData::TypeScalar || nType == CShellData::TypeVector;
    case EInputKind::kVector: return nType == CShellData::TypeVector;
    case EInputKind::kMatrix: return nType == CShellData::TypeMatrix || nType == CShellData::TypeVector;
    default: return true;
  }
}

// What a number out of its range is told: "out of range 1 to 8", "out of
// range above 0 to inf", "at most 1" for a range open below.
std::wstring RangeRefusal(const SInputDecl& decl) {
  if (decl.m_min == -kUnbounded) return L"at most " + FormatNumber(decl.m_max);
  return L"out of range " + (decl.m_min == kAboveZero ? L"above 0" : FormatNumber(decl.m_min)) + L" to " +
         FormatNumber(decl.m_max);
}

}  // namespace

bool IsEmptyValue(const CShellData* pValue) { return !pValue || pValue->GetType() == CShellData::TypeEmpty; }

bool IsScalarValue(const CShellData* pValue) { return pValue && pValue->GetType() == CShellData::TypeScalar; }

std::wstring ValueText(const CShellData* pValue) {
  if (IsEmptyValue(pValue)) return L"nothing";
  switch (pValue->GetType()) {
    case CShellData::TypeString: return pValue->GetString()->empty() ? L"an empty text" : *pValue->GetString();
    case CShellData::TypeScalar: return FormatNumber(pValue->GetScalar());
    case CShellData::TypeVector: return L"a vector of " + std::to_wstring(pValue->GetRows());
    default: return L"a matrix";
  }
}

std::wstring DeclaredValueText(const SInputDecl& decl, double number) {
  if (std::isnan(number)) return L"nothing";
  switch (decl.m_kind) {
    case EInputKind::kNumber:
    case EInputKind::kInteger:
    case EInputKind::kSwitch: return FormatNumber(number);
    case EInputKind::kWord: {
      const auto nIndex = static_cast<size_t>(SaturatedTrunc(number));
      // -0.5 truncates to 0 and would print as the first word, so the sign is tested on the number
      // itself. An index past the words prints as a plain number.
      return number >= 0.0 && nIndex < decl.m_words.size() ? decl.m_words[nIndex] : FormatNumber(number);
    }
    default: return L"nothing";
  }
}

bool CheckInput(const SInputDecl& decl, const CShellData* pValue, double* pNumber, std::wstring* pWhat,
                bool* pUnreadable) {
  // Failures before the range check mean a value that is missing or cannot be read, so the flag
  // starts true and is cleared just ahead of that check. The lambda captures it by reference and
  // reports its state at the moment of failure; on success the caller's flag is left untouched.
  bool bUnreadable = true;
  auto fail = [&](const std::wstring& what) {
    *pWhat = std::wstring(decl.m_pszName) + L" " + (decl.m_pszRefusal ? std::wstring(decl.m_pszRefusal) : what);
    if (pUnreadable) *pUnreadable = bUnreadable;
    return false;
  };
  *pNumber = std::isnan(decl.m_default) ? 0.0 : decl.m_default;
  // Comes before the test for a missing value, so kAny accepts nothing given even when its default
  // is kRequired.
  if (decl.m_kind == EInputKind::kAny) return true;
  if (IsEmptyValue(pValue) && std::isnan(decl.m_default)) return fail(L"missing");
  switch (decl.m_kind) {
    case EInputKind::kNumber:
    case EInputKind::kInteger: {
      // Has to return before the range check: kByAtom is the lowest double, and a lower bound such
      // as 1 would refuse it.
      if (decl.m_default == kByAtom && IsEmptyValue(pValue)) {
        *pNumber = std::numeric_limits<double>::quiet_NaN();
        return true;
      }
      double value = 0.0;
      if (!ReadNumber(pValue, decl.m_default, &value)) return fail(std::wstring(L"is no ") + KindText(decl.m_kind));
      // Truncates before the range is checked: for 1 to 8, 8.9 becomes 8 and passes, while 1 is
      // missed by 0.9, which becomes 0.
      if (decl.m_kind == EInputKind::kInteger) value = SaturatedTrunc(value);
      // A number without bounds takes any value, NaN too (an operand).
      const bool bBounded = decl.m_min > -kUnbounded || decl.m_max < kUnbounded;
      bUnreadable = false;
      // NaN fails both comparisons, so this negated form refuses it; testing for below or above
      // the bounds would let it through.
      if (bBounded && !(value >= decl.m_min && value <= decl.m_max)) return fail(RangeRefusal(decl));
      *pNumber = value;
      return true;
    }
    case EInputKind::kWord: {
      int32_t nIndex = 0;
      if (!ReadKeyword(pValue, decl.m_words, static_cast<int32_t>(decl.m_default), &nIndex)) {
        std::wstring words;
        for (const wchar_t* pszWord : decl.m_words) words += (words.empty() ? L"" : L"/") + std::wstring(pszWord);
        return fail(L"is none of " + words);
      }
      *pNumber = nIndex;
      return true;
    }
    case EInputKind::kSwitch: {
      bool bYes = false;
      // Nothing given keeps the default instead of reading as no: a switch with default 1 stays 1
      // when empty.
      if (!ReadSwitch(IsEmptyValue(pValue) ? nullptr : pValue, &bYes)) return fail(L"is no switch");
      *pNumber = IsEmptyValue(pValue) ? *pNumber : (bYes ? 1.0 : 0.0);
      return true;
    }
    default:
      // An empty value that gets this far has a default, so it passes whatever the kind and
      // *pNumber keeps that default.
      if (!IsEmptyValue(pValue) && !IsKind(decl.m_kind, pValue->GetType()))
        return fail(std::wstring(L"is no ") + KindText(decl.m_kind));
      return true;
  }
}
