/*
 * Checks one input value against its declared specification and turns numbers, words and switches
 * into a double. CheckInput settles the default first, then branches on the kind: the readers of
 * atom_values convert numeric kinds, while the other kinds only have their type compared. A
 * refusal yields a text that begins with the input's name.
 */
#include "spu/atom_spec.h"

#include <cmath>
#include <cwchar>

#include "shell/values/shell_data.h"
#include "spu/atom_values.h"

namespace {

// %g keeps six significant digits, so a limit of 1000000 reads "1e+06" in a message.
std::wstring NumberText(double value) {
  wchar_t buffer[32];
  std::swprintf(buffer, std::size(buffer), L"%g", value);
  return buffer;
}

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

// Names of texts, tables and waves are only checked to be strings here, not to refer to an
// existing item. A vector passes as a matrix, but a scalar does not.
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

}  // namespace

bool IsEmptyValue(const CShellData* pValue) { return !pValue || pValue->GetType() == CShellData::TypeEmpty; }

// A NaN default marks a required input, and *pNumber then starts at 0. On refusal *pNumber still
// holds that starting value, and *pWhat is written only then.
bool CheckInput(const SInputSpec& spec, const CShellData* pValue, double* pNumber, std::wstring* pWhat) {
  auto fail = [&](const std::wstring& what) {
    *pWhat = std::wstring(spec.m_pszName) + L" " + (spec.m_pszRefusal ? std::wstring(spec.m_pszRefusal) : what);
    return false;
  };
  *pNumber = std::isnan(spec.m_default) ? 0.0 : spec.m_default;
  // Comes before the test for a missing value, so an input of this kind is accepted even when
  // empty and without a default.
  if (spec.m_kind == EInputKind::kAny) return true;
  if (IsEmptyValue(pValue) && std::isnan(spec.m_default)) return fail(L"missing");
  switch (spec.m_kind) {
    case EInputKind::kNumber:
    case EInputKind::kInteger: {
      double value = 0.0;
      if (!ReadNumber(pValue, spec.m_default, &value)) return fail(std::wstring(L"is no ") + KindText(spec.m_kind));
      // Truncation precedes the range check: with a maximum of 2, an integer input of 2.9 passes
      // as 2, while a number input of 2.9 is refused.
      if (spec.m_kind == EInputKind::kInteger) value = SaturatedTrunc(value);
      // Written as a negated "inside" test so that NaN, which fails every comparison, is refused
      // too. An empty value brings its default here, which must also lie in range.
      if (!(value >= spec.m_min && value <= spec.m_max))
        return fail(L"out of range " + NumberText(spec.m_min) + L" to " + NumberText(spec.m_max));
      *pNumber = value;
      return true;
    }
    case EInputKind::kWord: {
      int32_t nIndex = 0;
      if (!ReadKeyword(pValue, spec.m_words, static_cast<int32_t>(spec.m_default), &nIndex)) {
        std::wstring words;
        for (const wchar_t* pszWord : spec.m_words) words += (words.empty() ? L"" : L"/") + std::wstring(pszWord);
        return fail(L"is none of " + words);
      }
      *pNumber = nIndex;
      return true;
    }
    case EInputKind::kSwitch: {
      bool bYes = false;
      // ReadSwitch would turn an empty value into "no"; the line after this keeps the
      // specification's default instead.
      if (!ReadSwitch(IsEmptyValue(pValue) ? nullptr : pValue, &bYes)) return fail(L"is no switch");
      *pNumber = IsEmptyValue(pValue) ? *pNumber : (bYes ? 1.0 : 0.0);
      return true;
    }
    default:
      if (!IsEmptyValue(pValue) && !IsKind(spec.m_kind, pValue->GetType()))
        return fail(std::wstring(L"is no ") + KindText(spec.m_kind));
      return true;
  }
}
