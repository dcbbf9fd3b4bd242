/*
 * Answers reads of a VALUE item as text. ReadValueAttribute locks the output and sends a
 * description request to Describe, a word that starts with an exclamation mark to ReadKeyword and
 * other words to ReadElement. Numbers, strings and single elements come back as text, while a row,
 * a column or a whole matrix becomes a numeric temporary in the shell and its name is the answer.
 * A read that finds nothing leaves the caller's text untouched. The public functions unlock only
 * what they locked themselves, so they can be called on an item that is already locked.
 */
#include "items/value/value_attribute.h"

#include "items/value/shell_value.h"
#include "shell/core/keyword_table.h"
#include "shell/core/shell.h"
#include "shell/items/data_text.h"
#include "shell/items/item_attribute.h"
#include "shell/values/num_matrix.h"
#include "shell/values/number_parser.h"
#include "shell/values/number_text.h"
#include "shell/values/shell_data.h"

namespace {

// The order must match kValueKeywords, because the position Lookup finds is used as the case
// label; a new keyword goes to the same place in both.
enum { kValueInput, kValueOutput, kValueType, kValueData, kValueTimer, kValueTimeout, kValueElapsed, kValueDiffTime, kValueDataOnly, kValueRows, kValueColumns };
constexpr const wchar_t* kValueKeywords[] = {L"INPUT",   L"OUTPUT",   L"TYPE", L"DATA", L"TIMER", L"TIMEOUT",
                                        L"ELAPSED", L"DIFFTIME", L"DATAONLY", L"NROW", L"NCOL", nullptr};

const KeywordTable& Keywords() {
  // Built on the first call and kept for later ones.
  static const KeywordTable table(kValueKeywords);
  return table;
}

// The shape a macro sees: a number is 1 x 1, a string its length x 1, a
// matrix of one stored column a single row.
void ShapeOf(const CShellData* pData, int& nRows, int& nColumns) {
  // Set first, so null data and an empty value both end as 0 x 0.
  nRows = nColumns = 0;
  if (!pData) return;
  switch (pData->GetType()) {
    case CShellData::TypeScalar:
      nRows = nColumns = 1;
      break;
    case CShellData::TypeMatrix:
      nColumns = pData->GetColumns();
      nRows = pData->GetNumMatrix()->GetColumns() == 1 ? 1 : pData->GetRows();
      break;
    case CShellData::TypeString:
    case CShellData::TypeVector:
      nRows = pData->GetRows();
      nColumns = 1;
      break;
    default:
      break;
  }
}

// The size NROW, NCOL and the item's count give: a number, like an empty
// value, has no rows, though its element reads see it as 1 x 1.
void SizeOf(const CShellData* pData, int& nRows, int& nColumns) {
  ShapeOf(pData, nRows, nColumns);
  if (pData && pData->GetType() == CShellData::TypeScalar) nRows = nColumns = 0;
}

// The result, 0 to 2, is both the text of the keyword and the index into StateWord's words.
int InputState(CShellValue& value) {
  if (!value.GetInput().IsConnected()) return 0;
  return value.GetInput().HasSyncLink() ? 2 : 1;
}

int OutputState(CShellValue& value) {
  if (value.GetOutput().GetInputCount(false) == 0) return 0;
  return value.GetOutput().IsSynchronous() ? 2 : 1;
}

// Here pArgs[0] is the keyword itself, so element indexes start at pArgs[1]. An unknown keyword
// leaves the text alone.
void ReadKeyword(CShellValue& value, const CShellData* pData, int nKeyword, int nCount, const std::wstring* pArgs,
                 std::wstring& text) {
  int nRows = 0, nColumns = 0;
  SizeOf(pData, nRows, nColumns);
  switch (nKeyword) {
    case kValueInput:
      text = std::to_wstring(InputState(value));
      break;
    case kValueOutput:
      text = std::to_wstring(OutputState(value));
      break;
    case kValueType:
      text = GetDataTypeText(pData);
      break;
    case kValueData:
      // A row without a column reads column 0, so DATA with 1 gives element (1, 0).
      if (nCount < 2)
        text = GetDataText(pData);
      else
        GetDataElementText(pData, pArgs[1], nCount > 2 ? std::wstring_view(pArgs[2]) : L"0", text);
      break;
    case kValueTimer:
      text = FlagText(value.IsTimerRunning());
      break;
    case kValueTimeout:
      text = std::to_wstring(value.GetInterval());
      break;
    case kValueElapsed:
      text = std::to_wstring(static_cast<int32_t>(value.GetElapsed(true)));
      break;
    case kValueDiffTime:
      text = std::to_wstring(static_cast<int32_t>(value.GetElapsed(false)));
      break;
    case kValueDataOnly:
      text = FlagText(pData && value.IsDataOnly());
      break;
    case kValueRows:
      text = std::to_wstring(nRows);
      break;
    case kValueColumns:
      text = std::to_wstring(nColumns);
      break;
    default:
      break;
  }
}

// A missing, empty or star word means all. The count is tested first, so pArgs[n] is not read past
// the end.
bool IsAll(int nCount, const std::wstring* pArgs, int n) { return nCount <= n || pArgs[n].empty() || pArgs[n] == L"*"; }

void ReadElement(CShell& shell, const CShellData& data, int nCount, const std::wstring* pArgs, std::wstring& text) {
  // A number answers whatever the indexes are, even 7 and 7, without parsing them.
  if (data.GetType() == CShellData::TypeScalar) {
    text = FormatNumber(data.GetScalar());
    return;
  }
  // A -1 that no index replaces tells AddNumericTempFromValue to take all rows or columns.
  int32_t nRow = -1, nColumn = -1;
  bool bAllRows = IsAll(nCount, pArgs, 0), bAllColumns = IsAll(nCount, pArgs, 1);
  if (!bAllRows && !ParseInteger(pArgs[0], nRow)) return;
  if (data.GetType() == CShellData::TypeString) {
    const std::wstring& value = *data.GetString();
    if (bAllRows) {
      text = value;
      return;
    }
    // For a string the second word is a length, not a column; missing or unreadable, it counts as
    // 1.
    int32_t nLength = 1;
    if (nCount < 2 || !ParseInteger(pArgs[1], nLength)) nLength = 1;
    // The start is checked first because substr throws when it lies past the end. A length that is
    // too long is cut: start 5, length 9 in abcdef gives f.
    if (nRow >= 0 && static_cast<size_t>(nRow) < value.size() && nLength > 0) text = value.substr(nRow, nLength);
    return;
  }
  if (!bAllColumns && !ParseInteger(pArgs[1], nColumn)) return;
  // Two indexes name one element, answered directly; anything wider goes on to a temporary.
  if (!bAllRows && !bAllColumns) {
    int nRows = 0, nColumns = 0;
    ShapeOf(&data, nRows, nColumns);
    if (nRow >= 0 && nRow < nRows && nColumn >= 0 && nColumn < nColumns)
      text = FormatNumber(data.GetElement(nRow, nColumn));
    return;
  }
  std::wstring name;
  // Taken before the call, so that a false result caused by lack of memory can be told from other
  // refusals, which leave the text as it was.
  const unsigned failures = CNumMatrix::AllocationFailures();
  if (shell.AddNumericTempFromValue(name, &data, nRow, nColumn))
    text = name;
  else
    CNumMatrix::ThrowIfAllocationFailedSince(failures);  // numbers memory could not hold are no empty text
}

// The state must be 0, 1 or 2, as InputState and OutputState return; it is not checked here.
const wchar_t* StateWord(int nState) {
  static constexpr const wchar_t* kWords[] = {L"none", L"async", L"sync"};
  return kWords[nState];
}

// A number 3 with no links and no timer gives "in=none, out=none, data=Number (3), timer=off".
void Describe(CShellValue& value, const CShellData* pData, std::wstring& text) {
  text = std::wstring(L"in=") + StateWord(InputState(value)) + L", out=" + StateWord(OutputState(value)) +
         L", data=" + GetDataTypeText(pData) + L" (" + GetDataText(pData) + L"), timer=";
  if (value.IsTimerRunning())
    text += L"on, tick=" + std::to_wstring(value.GetInterval()) + L"ms, time=" +
            std::to_wstring(static_cast<int32_t>(value.GetElapsed(false))) + L"ms";
  else
    text += L"off";
}

}  // namespace

void ReadValueAttribute(CShell& shell, std::wstring& text, int nCount, const std::wstring* pArgs,
                        CShellValue& value) {
  // Released too when memory runs out in the read.
  struct SDataHold {
    CShellValue& m_value;
    // Must stay declared before m_pData: members are initialised in this order, and after LockData
    // the item would look locked beforehand and never be released.
    bool m_bWasLocked = m_value.IsLocked();
    const CShellData* m_pData = m_value.LockData(false);
    ~SDataHold() {
      // A read changes nothing, so unlocking announces nothing.
      if (!m_bWasLocked) m_value.UnlockData(false);
    }
  } hold{value};
  const CShellData* pData = hold.m_pData;
  // Tested first because a description comes without arguments, and the branches below read
  // pArgs[0].
  if (nCount == kDescribeItem || !pArgs) {
    Describe(value, pData, text);
  } else if (nCount >= 1 && !pArgs[0].empty() && pArgs[0][0] == L'!') {
    // The mark is cut off before the lookup, which also accepts shortened words such as TIMEO for
    // TIMEOUT.
    int nKeyword = Keywords().Lookup(std::wstring_view(pArgs[0]).substr(1), false);
    ReadKeyword(value, pData, nKeyword, nCount, pArgs, text);
  } else if (nCount >= 1 && pData && pData->GetType() != CShellData::TypeEmpty) {
    ReadElement(shell, *pData, nCount, pArgs, text);
  }
}

bool GetValueItemText(CShellValue& value, std::wstring& text) {
  // An item that is not data-only is turned away before locking, with the text unchanged.
  if (!value.IsDataOnly()) return false;
  bool bWasLocked = value.IsLocked();
  text = GetDataText(value.LockData(false));
  if (!bWasLocked) value.UnlockData(false);
  return true;
}

std::wstring GetValueRowCountText(CShellValue& value) {
  bool bWasLocked = value.IsLocked();
  int nRows = 0, nColumns = 0;
  // SizeOf accepts null, so a failed lock counts as no rows, as a number does.
  SizeOf(value.LockData(false), nRows, nColumns);
  if (!bWasLocked) value.UnlockData(false);
  return std::to_wstring(nRows);
}
