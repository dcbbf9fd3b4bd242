/*
 * Carries an assignment from another value item, a table, a numeric temporary or plain text into a
 * VALUE item, choosing the path by the type of the source node. A whole assignment locks the
 * target here, rewrites its data in place and announces it on unlocking; an element assignment
 * calls the target's setters without locking it first. Value items and tables are read under a
 * lock of their own, and a numeric temporary is deleted once it has been used.
 */
#include "items/value/value_assignment.h"

#include <memory>
#include <utility>

#include "items/table/shell_table.h"
#include "items/value/shell_value.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/items/item_lock_guard.h"
#include "shell/items/numeric_temp.h"
#include "shell/values/num_matrix.h"
#include "shell/values/number_parser.h"
#include "shell/values/shell_data.h"
#include "shell/values/sp_out.h"

namespace {

// Runs the write with the source's value read under its port's lock.
template <typename Write>
int32_t WithSourceValue(CShellValue& source, Write write) {
  CSPOut* pPort = source.GetOutput().Lock();
  // Without the lock the write is not run, and there is nothing to unlock.
  if (!pPort) return rc::kNotExecuted;
  int32_t nCode = write(pPort->GetValue());
  // The source was only read, so its own followers are told of no change.
  pPort->Unlock(false);
  return nCode;
}

// Runs the write with the table locked for this shell.
template <typename Write>
int32_t WithTable(CShell& shell, CShellTable& table, Write write) {
  // The guard lives until the write has returned, so the table stays locked throughout the read.
  CItemLockGuard lock(&shell, &table);
  return write(table);
}

// A number text becomes a number, any other text a string.
void StoreText(CShellData& value, const std::wstring& text) {
  double dNumber = 0.0;
  if (ParseNumber(text, dNumber))
    value.SetScalar(dNumber);
  else
    value.SetString(text);
}

// The value takes the matrix's elements over (they may be shared with a
// table's numbers): a whole assignment copies nothing.
void StoreMatrix(CShellData& value, CNumMatrix&& matrix) {
  auto owned = std::make_unique<CNumMatrix>(std::move(matrix));
  // The value owns the matrix unless SetNumMatrix answers TypeEmpty; in that case the unique_ptr
  // keeps it and frees it here.
  if (value.SetNumMatrix(owned.get(), true) != CShellData::TypeEmpty) owned.release();
}

}  // namespace

int32_t AssignWholeValue(CShell& shell, CShellValue& target, SItemNode* pSource, const std::wstring& text) {
  // Returns before the lock is taken, so followers hear nothing of it.
  if (!pSource && text.empty()) return 0;
  CShellData* pValue = target.LockData(false);
  if (!pValue) return rc::kNotExecuted;
  int32_t nCode = 0;
  // Looked up ahead of the branches because the deletion after the unlock needs it too.
  CNumericTemp* pTemp = ItemAs<CNumericTemp>(pSource);
  if (CShellValue* pFrom = ItemAs<CShellValue>(pSource)) {
    nCode = WithSourceValue(*pFrom, [&](const CShellData& source) {
      pValue->Assign(&source);
      return 0;
    });
  } else if (CShellTable* pTable = ItemAs<CShellTable>(pSource)) {
    nCode = WithTable(shell, *pTable, [&](const CShellTable& table) {
      CNumMatrix matrix;
      // A row and column of -1 stand for all of them.
      matrix.SetFromTable(&table, -1, -1);
      StoreMatrix(*pValue, std::move(matrix));
      return 0;
    });
  } else if (pTemp) {
    // Moving empties the temporary's matrix, which is harmless because the temporary is deleted
    // below.
    StoreMatrix(*pValue, std::move(pTemp->GetMatrix()));
  } else {
    StoreText(*pValue, text);
  }
  // Followers are told only after a successful write, and the lock is given back either way.
  target.UnlockData(nCode == 0);
  if (pTemp) shell.DeleteItem(pSource);
  return nCode;
}

int32_t AssignValueElements(CShell& shell, CShellValue& target, const std::vector<std::wstring>& indexes,
                            SItemNode* pSource, const std::wstring& text) {
  if (CShellValue* pFrom = ItemAs<CShellValue>(pSource))
    return WithSourceValue(*pFrom,
                           [&](const CShellData& source) { return target.SetFromData(indexes, source, true); });
  if (CShellTable* pTable = ItemAs<CShellTable>(pSource))
    return WithTable(shell, *pTable,
                     [&](const CShellTable& table) { return target.SetFromTable(indexes, &table, true); });
  if (CNumericTemp* pTemp = ItemAs<CNumericTemp>(pSource)) {
    int32_t nCode = target.SetElements(indexes, pTemp->GetMatrix(), true);
    // Deleted after a refused write as well, and only once SetElements has read the matrix.
    shell.DeleteItem(pSource);
    return nCode;
  }
  return target.SetText(indexes, &text, true);
}
