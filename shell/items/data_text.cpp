/*
 * Renders a tagged value, or one element of it, as text for macros. Each function switches on the
 * value's type and treats a null pointer as the empty type, so the other cases can dereference the
 * data. Element access parses its index texts first and writes the output after they pass the
 * range checks.
 */
#include "shell/items/data_text.h"

#include <algorithm>
#include <cstdint>

#include "shell/values/number_parser.h"
#include "shell/values/number_text.h"
#include "shell/values/shell_data.h"

namespace {

// A matrix value whose matrix has a single column holds one row of elements.
int MatrixRows(const CShellData& data) {
  // The pointer is used unchecked, so call this for values of TypeMatrix, as both callers do.
  const CNumMatrix* matrix = data.GetNumMatrix();
  return matrix->GetColumns() == 1 ? 1 : matrix->GetRows();
}

// The index may already be overwritten when the range check fails, so callers pass a local and use
// it on success alone. A count of 0 rejects every index.
bool IndexIn(std::wstring_view text, int32_t nCount, int32_t& index) {
  return ParseInteger(text, index) && index >= 0 && index < nCount;
}

}  // namespace

std::wstring GetDataTypeText(const CShellData* data) {
  switch (data ? data->GetType() : CShellData::TypeEmpty) {
    case CShellData::TypeString:
      return L"String";
    case CShellData::TypeScalar:
      return L"Number";
    case CShellData::TypeVector:
      return L"Vector";
    case CShellData::TypeMatrix:
      return L"Array";
    default:
      return L"*";
  }
}

std::wstring GetDataText(const CShellData* data) {
  switch (data ? data->GetType() : CShellData::TypeEmpty) {
    case CShellData::TypeString:
      // An empty string comes back as empty text, not as "*", which keeps it distinct from a
      // missing value.
      return *data->GetString();
    case CShellData::TypeScalar:
      return FormatNumber(data->GetScalar());
    case CShellData::TypeVector:
      return std::to_wstring(data->GetRows());
    case CShellData::TypeMatrix:
      return std::to_wstring(MatrixRows(*data)) + L' ' + std::to_wstring(data->GetColumns());
    default:
      return L"*";
  }
}

bool GetDataElementText(const CShellData* data, std::wstring_view rowText, std::wstring_view secondText,
                        std::wstring& text) {
  int32_t row = 0, column = 0;
  switch (data ? data->GetType() : CShellData::TypeEmpty) {
    case CShellData::TypeString: {
      const std::wstring& value = *data->GetString();
      if (!IndexIn(rowText, static_cast<int32_t>(value.size()), row)) return false;
      int32_t count = 1;
      // The reset makes the fallback independent of whatever a failed parse left in count.
      if (!ParseInteger(secondText, count)) count = 1;
      // The row is already below the size, so substr cannot throw, and it cuts a count that runs
      // past the end: "hello" from 3 for 10 gives "lo". Without the clamp, -4 would convert to a
      // huge unsigned length and return the whole rest instead of nothing.
      text = value.substr(row, std::max(count, 0));
      return true;
    }
    case CShellData::TypeVector:
      // A vector ignores the second text, even one that is no number.
      if (!IndexIn(rowText, data->GetRows(), row)) return false;
      text = FormatNumber(data->GetElement(row, 0));
      return true;
    case CShellData::TypeMatrix:
      if (!IndexIn(rowText, MatrixRows(*data), row) || !IndexIn(secondText, data->GetColumns(), column)) return false;
      text = FormatNumber(data->GetElement(row, column));
      return true;
    default:
      return false;
  }
}
