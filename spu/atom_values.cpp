/*
 * Reads shell values as numbers, switches, keyword indices or spans of elements. The readers share
 * one pattern: a null or empty value succeeds with a default, an unsuitable type returns false,
 * and the result is written only on success. ReadInteger builds on ReadNumber and SaturatedTrunc.
 */
#include "spu/atom_values.h"

#include <cmath>
#include <limits>

#include "shell/core/key_compare.h"
#include "spu/atom_base.h"
#include "spu/output_write.h"

namespace {

// True when text is a non-empty case-insensitive abbreviation of word.
bool Abbreviates(std::wstring_view text, std::wstring_view word) {
  // The length test comes first because the comparison reads text.size() characters of word and
  // would otherwise run past its end.
  return !text.empty() && text.size() <= word.size() && CompareNoCase(text.data(), word.data(), text.size()) == 0;
}

}  // namespace

// The span points into the value's own storage, so it must not outlive the value or a change of
// its shape.
std::span<const double> ElementsOf(const CShellData& value) {
  const CNumMatrix* pMatrix = value.GetNumMatrix();
  if (!pMatrix || pMatrix->GetColumns() < 1) return {};
  return {pMatrix->GetColumnPtr(0), static_cast<size_t>(pMatrix->GetRows())};
}

std::span<double> ElementsOf(CShellData& value) {
  CNumMatrix* pMatrix = value.GetNumMatrix();
  if (!pMatrix || pMatrix->GetColumns() < 1) return {};
  return {pMatrix->GetColumnPtr(0), static_cast<size_t>(pMatrix->GetRows())};
}

bool ReadKeyword(const CShellData* pValue, std::span<const wchar_t* const> words, int32_t nDefault, int32_t* pIndex) {
  if (!pValue || pValue->GetType() == CShellData::TypeEmpty) {
    *pIndex = nDefault;
    return true;
  }
  if (pValue->GetType() == CShellData::TypeScalar) {
    const double value = pValue->GetScalar();
    // The fraction is cut toward zero: with three words, 2.9 gives index 2 and -0.5 gives 0, while
    // 3, -1 and NaN are refused.
    if (!(value > -1.0 && value < static_cast<double>(words.size()))) return false;
    *pIndex = static_cast<int32_t>(value);
    return true;
  }
  if (const std::wstring* pText = pValue->GetString()) {
    // The order of the words decides ambiguous abbreviations: with "Max" and "Mean", "M" gives 0
    // and "Me" gives 1.
    for (size_t i = 0; i < words.size(); ++i) {
      if (Abbreviates(*pText, words[i])) {
        *pIndex = static_cast<int32_t>(i);
        return true;
      }
    }
  }
  return false;
}

bool ReadSwitch(const CShellData* pValue, bool* pYes) {
  if (!pValue || pValue->GetType() == CShellData::TypeEmpty) {
    *pYes = false;
    return true;
  }
  if (pValue->GetType() == CShellData::TypeScalar) {
    *pYes = pValue->GetScalar() != 0.0;
    return true;
  }
  // "n" and "NO" are no, but "None" is longer than "No" and therefore yes.
  if (const std::wstring* pText = pValue->GetString()) {
    *pYes = !Abbreviates(*pText, L"No");
    return true;
  }
  return false;
}

bool ReadNumber(const CShellData* pValue, double defaultValue, double* pNumber) {
  if (!pValue || pValue->GetType() == CShellData::TypeEmpty) {
    *pNumber = defaultValue;
    return true;
  }
  // A vector stands for its number of elements (a length given as the
  // vector it measures).
  if (pValue->GetType() == CShellData::TypeVector) {
    *pNumber = pValue->GetRows();
    return true;
  }
  if (pValue->GetType() != CShellData::TypeScalar) return false;
  *pNumber = pValue->GetScalar();
  return true;
}

bool ReadInteger(const CShellData* pValue, int32_t nDefault, int32_t* pNumber) {
  double value = 0.0;
  // The default passes through a double, which holds every 32-bit integer exactly.
  if (!ReadNumber(pValue, nDefault, &value)) return false;
  *pNumber = static_cast<int32_t>(SaturatedTrunc(value));
  return true;
}

// Limits the value before any cast, since casting a double outside the integer range is undefined:
// 1e12 gives 2147483647 and -2.7 gives -2.
double SaturatedTrunc(double value) {
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  if (std::isnan(value)) return 0.0;
  if (value <= kMin) return kMin;
  if (value >= kMax) return kMax;
  return std::trunc(value);
}
