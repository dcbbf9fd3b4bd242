/*
 * Implements a value that lives in an output port, can follow another output through an input
 * port, and can run a timer with an optional timeout. Writers obtain the value from LockData,
 * change it and end with UnlockData, which also decides whether followers are notified. Texts,
 * tables and other values are turned into a matrix and meet in SetElements and WriteElements,
 * while strings are edited in SetText. The lock is a single pointer and not a counter: a nested
 * LockData returns the same value, and the first UnlockData ends the lock for everyone.
 */
#include "items/value/shell_value.h"

#include <algorithm>
#include <chrono>

#include "platform/messages/thread_messages.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell_messages.h"
#include "shell/values/num_matrix.h"
#include "shell/values/number_parser.h"
#include "shell/values/shell_data.h"

namespace {

// The count wraps after about 49.7 days. Unsigned subtraction still gives the right distance: from
// 0xFFFFFFF0 to 0x00000010 is 32 ms.
uint32_t SteadyTicks() {
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// A parser's own code, or the caller's when the parser gave none.
int CodeOr(int nParserCode, int nDefault) { return nParserCode != 0 ? nParserCode : nDefault; }

bool IsAbsent(std::span<const std::wstring> indexes, size_t n) { return indexes.size() <= n || indexes[n] == L"*"; }

// Element (row, column) of a numeric value as CShellData::GetElement reads it.
double* ElementOf(CNumMatrix& matrix, int row, int column) {
  // A single column can also be addressed as a row: (0, 3) reaches the same element as (3, 0).
  if (matrix.GetColumns() == 1) return matrix.GetElementPtr(row == 0 && column >= 1 ? column : row, 0);
  return matrix.GetElementPtr(row, column);
}

// The value becomes a copy of the matrix; 4 when the matrix holds nothing.
int CopyInto(CShellData& value, const CNumMatrix& matrix) {
  if (!matrix.IsValid()) return rc::kInvalidArgument;
  return value.SetNumMatrix(new CNumMatrix(matrix), true) != CShellData::TypeEmpty ? 0 : rc::kInvalidArgument;
}

// Counts down the columns: in a matrix of 2 rows and 3 columns, k = 3 is row 1, column 1.
double ElementAt(const CNumMatrix& matrix, int k) {
  return matrix.GetAt(k % matrix.GetRows(), k / matrix.GetRows());
}

}  // namespace

CShellValue::CShellValue(CShell* pShell, bool bStartTimer, int32_t nInterval, int32_t nTimeout, bool bDataOnly)
    : m_pShell(pShell), m_nInterval(nInterval), m_nTimeout(nTimeout), m_bDataOnly(bDataOnly), m_pNow(SteadyTicks) {
  if (pShell) m_input.SetOwner(&m_relay.emplace(*pShell));
  // Both ticks start here, so GetElapsed has a defined origin even if no timer is ever started.
  m_nStartTick = m_nLastTick = Now();
  if (bStartTimer && m_nInterval > 0) SetTimer(true);
}

CShellValue::~CShellValue() {
  SetTimer(false);
  if (m_pLocked) m_output.Unlock(false);
}

CShellData* CShellValue::LockData(bool bRefresh) {
  // An existing lock is returned as it is, without a refresh even when bRefresh is set.
  if (m_pLocked) return m_pLocked;
  if (!m_output.Lock()) return nullptr;
  m_pLocked = &m_output.GetValue();
  if (bRefresh && m_input.IsConnected() && !m_input.HasSyncLink()) {
    if (const CShellData* pSource = m_input.LockSource()) m_pLocked->Assign(pSource);
    m_input.UnlockSource(true);
  }
  return m_pLocked;
}

void CShellValue::UnlockData(bool bNotify) {
  if (!m_pLocked) return;
  // Cleared before the port is unlocked, so that nothing reached from Unlock can take the item for
  // still locked.
  m_pLocked = nullptr;
  m_output.Unlock(bNotify);
}

bool CShellValue::SetTimer(bool bOn) {
  // The old timer goes first, so a changed interval takes effect only through a new call, and
  // there is one timer at most.
  if (m_nTimerId) platform::KillTimer(m_nTimerId);
  m_nTimerId = 0;
  if (bOn && m_nInterval > 0) {
    m_nTimerId = platform::SetTimer(0, static_cast<uint32_t>(m_nInterval));
    if (m_nTimerId) m_nStartTick = m_nLastTick = Now();
  }
  return m_nTimerId != 0;
}

int CShellValue::OnTimer(uint32_t nTimerId) {
  if (nTimerId == 0) return m_nTimerId != 0 ? 1 : 0;
  if (nTimerId != m_nTimerId) return 0;
  m_nLastTick = Now();
  // With interval 25 and timeout 100, the first tick at or after 100 ms stops the timer but still
  // returns 1. Clearing the id makes a late message with the old id return 0. A timeout below 1
  // means no limit.
  if (m_nTimeout >= 1 && m_nLastTick - m_nStartTick >= static_cast<uint32_t>(m_nTimeout)) {
    platform::KillTimer(m_nTimerId);
    m_nTimerId = 0;
  }
  return 1;
}

uint32_t CShellValue::GetElapsed(bool bUpToLastTick) const {
  return (bUpToLastTick ? m_nLastTick : Now()) - m_nStartTick;
}

// Needs the output locked, since it writes through m_pLocked. If the input has no data, the old
// value stays.
void CShellValue::TakeInputData() {
  if (const CShellData* pData = m_input.GetData()) m_pLocked->Assign(pData);
}

bool CShellValue::OnPortMessage(CSPIn* pInput, uint32_t& nMessage, uintptr_t nParam) {
  if (pInput != &m_input) return false;
  // The message belongs to this item even when the output cannot be locked, so it is reported as
  // handled though nothing is copied.
  if (!LockData(false)) return true;
  if (nMessage == shell_msg::kPortSync) {
    if (nParam != 0) TakeInputData();
  } else if (nMessage == shell_msg::kPortData) {
    // Over a synchronous link the data is copied first, then the input is released, and only then
    // are this item's own followers notified.
    if (m_input.HasSyncLink()) {
      TakeInputData();
      m_input.Release();
      UnlockData(true);
      return true;
    }
    const CShellData* pSource = m_input.LockSource();
    // A message may find no new data waiting; the value is then kept and the id set to 0.
    if (pSource && m_input.GetNewDataCount() != 0)
      m_pLocked->Assign(pSource);
    else
      nMessage = 0;
    m_input.UnlockSource(true);
  }
  UnlockData(true);
  return true;
}

int CShellValue::SetFromArguments(std::span<const std::wstring> words, int nKind) {
  if (words.empty()) return rc::kTooFewArguments;
  if (m_output.GetInputCount(false) > 0) return rc::kNotExecuted;
  // The new value is built apart from the item, so a bad argument returns its code with the old
  // value untouched. Codes 64, 65 and 66 point at the first, second and third argument unless the
  // parser supplied its own.
  CShellData value;
  int nCode = 0;
  double dFill = 0.0;
  int32_t nRows = 0, nColumns = 0;
  switch (nKind) {
    case 0:
      value.SetString(words[0]);
      break;
    case 1:
      if (!ParseNumber(words[0], dFill, &nCode)) return CodeOr(nCode, 64);
      value.SetScalar(dFill);
      break;
    case 2:
      if (!ParseInteger(words[0], nRows, &nCode) || nRows < 1) return CodeOr(nCode, 64);
      if (words.size() > 1 && !ParseNumber(words[1], dFill, &nCode)) return CodeOr(nCode, 65);
      value.SetVector(nRows, dFill);
      break;
    case 3:
      if (words.size() < 2) return rc::kTooFewArguments;
      if (!ParseInteger(words[0], nRows, &nCode) || nRows < 1) return CodeOr(nCode, 64);
      if (!ParseInteger(words[1], nColumns, &nCode) || nColumns < 1) return CodeOr(nCode, 65);
      if (words.size() > 2 && !ParseNumber(words[2], dFill, &nCode)) return CodeOr(nCode, 66);
      // SetMatrix takes columns before rows, the reverse of the words: "2 3" means 2 rows and 3
      // columns and is passed as (3, 2).
      value.SetMatrix(nColumns, nRows, dFill);
      break;
    default:
      return rc::kInvalidOption;
  }
  if (value.GetType() == CShellData::TypeEmpty) return rc::kNotExecuted;
  // A lock the caller already holds is left in place; only one taken here is released.
  bool bWasLocked = m_pLocked != nullptr;
  CShellData* pTarget = LockData(false);
  if (!pTarget) return rc::kNotExecuted;
  pTarget->Assign(&value);
  // Success is judged by the type that arrived after Assign, not by a result of the copy.
  bool bCopied = pTarget->GetType() == value.GetType();
  if (!bWasLocked) UnlockData(false);
  return bCopied ? 0 : rc::kNotExecuted;
}

int CShellValue::SetText(std::span<const std::wstring> indexes, const std::wstring* pText, bool bNotify) {
  CShellData* pValue = LockData(false);
  if (!pValue) return rc::kNotExecuted;
  // Without a text nothing is written; the call only unlocks and, if asked, notifies followers of
  // a change already made.
  if (!pText) {
    UnlockData(bNotify);
    return 0;
  }
  int nCode = 0;
  if (pValue->GetType() == CShellData::TypeString) {
    if (IsAbsent(indexes, 0)) {
      if (!pValue->ReplaceString(pText)) nCode = rc::kNotExecuted;
    } else {
      int32_t nAt = 0;
      std::wstring text = *pValue->GetString();
      if (!ParseInteger(indexes[0], nAt, &nCode) || nAt < 0 || static_cast<size_t>(nAt) >= text.size()) {
        nCode = CodeOr(nCode, 64);
      } else {
        // Whatever the parser left in nCode must not count as a failure, because nCode decides
        // below on both notification and return value.
        nCode = 0;
        // Overwrites in place and does not lengthen the string: "XYZ" at index 4 of "abcdef" gives
        // "abcdXY".
        size_t nLength = std::min(pText->size(), text.size() - nAt);
        text.replace(nAt, nLength, *pText, 0, nLength);
        pValue->ReplaceString(&text);
      }
    }
  } else {
    CNumMatrix numbers;
    auto parse = [](const std::wstring& word, double* pNumber) { return ParseNumber(word, *pNumber); };
    if (!numbers.ParseList(*pText, parse)) {
      nCode = rc::kInvalidArgument;
    } else {
      // The lock is still held here; SetElements gets the same one back from LockData and releases
      // it.
      return SetElements(indexes, numbers, bNotify);
    }
  }
  UnlockData(nCode == 0 && bNotify);
  return nCode;
}

// Expects the output to be locked by the caller. An empty value takes the whole matrix whatever
// the indexes say, and a scalar given a single number is replaced likewise. Otherwise the indexes
// select everything, a row, a column or one element, and the checks come before the first write,
// so a refusal leaves the value unchanged.
int CShellValue::WriteElements(CShellData& value, std::span<const std::wstring> indexes, const CNumMatrix& matrix) {
  switch (value.GetType()) {
    case CShellData::TypeEmpty:
      return CopyInto(value, matrix);
    case CShellData::TypeString:
      return rc::kInvalidArgument;
    case CShellData::TypeScalar:
      if (matrix.IsScalar()) {
        value.ReplaceScalar(matrix.GetAt(0, 0));
        return 0;
      }
      break;
    default:
      break;
  }
  bool bNoRow = IsAbsent(indexes, 0), bNoColumn = IsAbsent(indexes, 1);
  if (bNoRow && bNoColumn) return CopyInto(value, matrix);
  bool bNumber = value.GetType() == CShellData::TypeScalar;
  // A scalar counts as 0 by 0 here, so any given index fails its range check before pTarget is
  // used.
  int32_t nRows = bNumber ? 0 : value.GetRows(), nColumns = bNumber ? 0 : value.GetColumns();
  int32_t nRow = 0, nColumn = 0;
  CNumMatrix* pTarget = value.GetNumMatrix();
  int nCount = matrix.GetElementCount();
  if (bNoColumn) {
    // A row needs exactly as many numbers as there are columns, so "4 5 6" fits a row of a 3 by 3
    // matrix. A column, further down, also accepts more than it needs and ignores the rest.
    if (!ParseInteger(indexes[0], nRow) || nRow < 0 || nRow >= nRows || nCount != nColumns)
      return rc::kFirstArgumentInvalid;
    for (int k = 0; k < nColumns; ++k) *ElementOf(*pTarget, nRow, k) = ElementAt(matrix, k);
    return 0;
  }
  if (bNoRow) {
    if (!ParseInteger(indexes[1], nColumn) || nColumn < 0 || nColumn >= nColumns || nCount < nRows)
      return rc::kSecondArgumentInvalid;
    for (int k = 0; k < nRows; ++k) *ElementOf(*pTarget, k, nColumn) = ElementAt(matrix, k);
    return 0;
  }
  if (!ParseInteger(indexes[0], nRow) || !ParseInteger(indexes[1], nColumn) || nRow < 0 || nRow >= nRows ||
      nColumn < 0 || nColumn >= nColumns || !matrix.IsScalar())
    return rc::kInvalidArgument;
  *ElementOf(*pTarget, nRow, nColumn) = matrix.GetAt(0, 0);
  return 0;
}

int CShellValue::SetElements(std::span<const std::wstring> indexes, const CNumMatrix& matrix, bool bNotify) {
  CShellData* pValue = LockData(false);
  if (!pValue) return rc::kNotExecuted;
  int nCode = WriteElements(*pValue, indexes, matrix);
  UnlockData(nCode == 0 && bNotify);
  return nCode;
}

int CShellValue::SetFromTable(std::span<const std::wstring> indexes, const CTableNumberReader* pTable,
                              bool bNotify) {
  CNumMatrix numbers;
  // The numbers are read before the output is locked, so a refusal here has nothing to unlock.
  if (!pTable || !numbers.SetFromTable(pTable, -1, -1)) return rc::kInvalidArgument;
  return SetElements(indexes, numbers, bNotify);
}

int CShellValue::SetFromData(std::span<const std::wstring> indexes, const CShellData& source, bool bNotify) {
  switch (source.GetType()) {
    case CShellData::TypeScalar:
    case CShellData::TypeVector:
    case CShellData::TypeMatrix:
      return SetElements(indexes, *source.GetNumMatrix(), bNotify);
    case CShellData::TypeString: {
      CShellData* pValue = LockData(false);
      if (!pValue) return rc::kNotExecuted;
      // An empty value first becomes a copy of the string, since SetText edits characters only in
      // a value that is already a string. The unlock stays silent because SetText does the
      // notifying.
      if (pValue->GetType() == CShellData::TypeEmpty) pValue->Assign(&source);
      bool bString = pValue->GetType() == CShellData::TypeString;
      UnlockData(false);
      return bString ? SetText(indexes, source.GetString(), bNotify) : rc::kInvalidArgument;
    }
    default:
      return rc::kInvalidArgument;
  }
}
