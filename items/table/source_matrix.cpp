/*
 * Fetches an assignment's numbers by taking over a numeric temporary's matrix or, failing that, by
 * reading a table.
 */
#include "items/table/source_matrix.h"

#include <utility>

#include "items/table/shell_table.h"
#include "shell/core/shell.h"
#include "shell/items/item_lock_guard.h"
#include "shell/items/numeric_temp.h"
#include "shell/values/num_matrix.h"

bool TakeSourceMatrix(CShell& shell, SItemNode* pSource, CNumMatrix& matrix) {
  if (CNumericTemp* pTemp = ItemAs<CNumericTemp>(pSource)) {
    // Must come before the delete, which ends the temporary that holds the values.
    matrix = std::move(pTemp->GetMatrix());
    shell.DeleteItem(pSource);
    return true;
  }
  CShellTable* pTable = ItemAs<CShellTable>(pSource);
  if (!pTable) return false;
  CItemLockGuard lock(&shell, pTable);
  return matrix.SetFromTable(pTable, -1, -1);
}
