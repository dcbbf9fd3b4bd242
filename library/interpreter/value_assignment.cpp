/*
 * Writes a source into a value item, either over the whole value or at chosen elements. Both entry
 * points choose by the type bits of the source's node: another value, a table, a numeric
 * temporary, or, for other types and for no node, the text argument. Values and tables are read
 * inside a callback that runs while their own lock is held, and a numeric temporary is deleted
 * from the shell once its matrix has been used.
 */
#include "library/interpreter/value_assignment.h"

#include "items/table/shell_table.h"
#include "shell/core/shell.h"
#include "shell/items/shell_value.h"
#include "shell/values/num_matrix.h"
#include "shell/values/number_parser.h"
#include "shell/values/shell_data.h"
#include "shell/values/sp_out.h"

namespace {

constexpr int32_t kCommandError = 7;

int SourceType(const SNamedNode* pSource) {
  return pSource ? static_cast<int>(pSource->m_nFlags & CShell::kTypeMask) : 0;
}

// Runs the write with the source's value read under its port's lock.
template <typename Write>
int32_t WithSourceValue(CShellValue& source, Write write) {
  CSPOut* pPort = source.GetOutput().Lock();
  // Without the lock the write never runs, and there is nothing to unlock.
  if (!pPort) return kCommandError;
  int32_t nCode = write(pPort->GetValue());
  pPort->Unlock(false);
  return nCode;
}

// Runs the write with the table locked for this shell.
template <typename Write>
int32_t WithTable(CShell& shell, SNamedNode* pSource, Write write) {
  auto* pTable = static_cast<CShellTable*>(static_cast<CShellItem*>(pSource->m_pValue));
  // What Lock returns must reach the matching Unlock, so both calls stay in this one function.
  bool bHeld = pTable->Lock(&shell, false);
  int32_t nCode = write(*pTable);
  pTable->Unlock(bHeld);
  return nCode;
}

// A number text becomes a number, any other text a string.
void StoreText(CShellData& value, const std::wstring& text) {
  double dNumber = 0.0;
  if (ParseNumber(text, dNumber))
    value.SetScalar(dNumber);
  else
    value.SetString(text);
}

}  // namespace

int32_t AssignWholeValue(CShell& shell, CShellValue& target, SNamedNode* pSource, const std::wstring& text) {
  int nSourceType = SourceType(pSource);
  // With neither a source nor text the old value stays as it is, and this counts as success.
  if (!pSource && text.empty()) return 0;
  CShellData* pValue = target.LockData(false);
  if (!pValue) return kCommandError;
  int32_t nCode = 0;
  switch (nSourceType) {
    case CShell::kValue:
      nCode = WithSourceValue(*static_cast<CShellValue*>(pSource->m_pValue), [&](const CShellData& source) {
        pValue->Assign(&source);
        return 0;
      });
      break;
    case CShell::kTable:
      nCode = WithTable(shell, pSource, [&](const CShellTable& table) {
        CNumMatrix matrix;
        matrix.SetFromTable(&table, -1, -1);
        pValue->SetNumMatrix(&matrix, false);
        return 0;
      });
      break;
    case CShell::kNumericTemp:
      pValue->SetNumMatrix(static_cast<CNumMatrix*>(pSource->m_pValue), false);
      break;
    default:
      StoreText(*pValue, text);
      break;
  }
  // The unlock is told whether the write succeeded: a source port that could not be locked gives
  // code 7, hence false here.
  target.UnlockData(nCode == 0);
  // The matrix is reached through this node, so the delete has to follow the write.
  if (nSourceType == CShell::kNumericTemp) shell.DeleteItem(pSource);
  return nCode;
}

// The target is not locked here; its own setters get the indexes and supply the result code.
// Unlike a whole assignment, empty text without a source is still passed on.
int32_t AssignValueElements(CShell& shell, CShellValue& target, const std::vector<std::wstring>& indexes,
                            SNamedNode* pSource, const std::wstring& text) {
  switch (SourceType(pSource)) {
    case CShell::kValue:
      return WithSourceValue(*static_cast<CShellValue*>(pSource->m_pValue),
                             [&](const CShellData& source) { return target.SetFromData(indexes, source, true); });
    case CShell::kTable:
      return WithTable(shell, pSource,
                       [&](const CShellTable& table) { return target.SetFromTable(indexes, &table, true); });
    case CShell::kNumericTemp: {
      // The code is kept so that the temporary is deleted after a failed write too.
      int32_t nCode = target.SetElements(indexes, *static_cast<CNumMatrix*>(pSource->m_pValue), true);
      shell.DeleteItem(pSource);
      return nCode;
    }
    default:
      return target.SetText(indexes, &text, true);
  }
}
