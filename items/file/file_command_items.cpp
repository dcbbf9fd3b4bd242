/*
 * Lets FILE commands reach the executing shell's items without knowing their classes: a table
 * appears as rows of text, and tables and numeric temporaries can be read or replaced as matrices.
 * Items are looked up by name at each call, and the item's type decides how the matrix is copied
 * or which code is returned. Messages about a table are put together here, with its name, and go
 * to the shell's log.
 */
#include "items/file/file_command_items.h"

#include "items/file/lock_wait_report.h"
#include "items/table/refused_item.h"
#include "items/table/shell_table.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"
#include "shell/items/item_lock_guard.h"
#include "shell/items/numeric_temp.h"
#include "shell/language/encoded_file_copy.h"
#include "shell/values/num_matrix.h"

namespace {

// A TABLE item as the FILE commands walk it, each call under its lock.
class CTableLines : public CFileTableAccess {
 public:
  // Shell and table are held by reference and must outlive this object; the name is a copy.
  CTableLines(CShell& shell, CShellTable& table, const std::wstring& name)
      : m_shell(shell), m_table(table), m_strName(name) {}

  int GetEntryCount() override { return m_table.GetEntryCount(); }
  bool NextEntry(int& row) override { return m_table.NextEntry(row); }
  void GetRowText(int row, std::wstring& text) override { m_table.GetRowText(row, text); }
  bool AppendRows(int& first, int count) override { return m_table.AppendRows(first, count); }
  SRefusedItem SetRowFromText(int row, const std::wstring& text) override {
    return m_table.SetRowFromText(row, text);
  }
  void DropLastRow() override { m_table.DropLastRow(); }
  bool CheckRowCarried(int row, const std::function<bool(std::wstring_view)>& lineCarries) override {
    return CheckTableRowCarried(m_shell, Writer(), m_table, row, lineCarries);
  }
  void SaveWaitsForLock(const std::wstring& path) override { LogLockWait(m_shell, Writer(), path); }
  // The count is worded for the report: 1 gives "1 row", while 0 and 2 give "0 rows" and "2 rows".
  void SaveEndedInLockWait(const std::wstring& path, int rows, bool stream) override {
    NoteEndedInLockWait(m_shell, Writer(), path, std::to_wstring(rows) + (rows == 1 ? L" row" : L" rows"), stream);
  }
  void ItemRefused(std::wstring_view statement, const SRefusedItem& first) override {
    LogRefusedItem(m_shell, std::wstring(statement) + L" of table " + m_strName, m_table, first);
  }
  void TookNoMoreRows(std::wstring_view statement, std::wstring_view shortfall) override {
    m_shell.LogLine(std::wstring(statement) + L" of table " + m_strName + L": " + std::wstring(shortfall));
  }
  // Another log line could fail for the same lack of memory, so the loss is noted in the
  // environment instead. A shell without an environment notes nothing.
  void LostLogLine() override {
    if (CShellEnv* pEnv = m_shell.GetEnvironment()) pEnv->NoteLostLogLine();
  }

 private:
  // The fixed word SAVE fits because only the calls made during a save use this; LOAD and LIST
  // pass their own statement.
  std::wstring Writer() const { return L"SAVE of table " + m_strName; }

  CShell& m_shell;
  CShellTable& m_table;
  std::wstring m_strName;
};

}  // namespace

bool CheckTableRowCarried(CShell& shell, std::wstring_view statement, const CShellTable& table, int row,
                          const std::function<bool(std::wstring_view)>& lineCarries) {
  // A negative slot means that every cell survives. Otherwise it is the field that would change,
  // and it is named in the log before false is returned.
  const int32_t slot = table.FindLostCell(row, lineCarries);
  if (slot < 0) return true;
  shell.LogLine(std::wstring(statement) + L": " + TableCellName(table, row, slot) +
                L": the saved line does not read back to the same cells");
  return false;
}

CShellFileCommandItems::CShellFileCommandItems(CShell& shell) : m_shell(shell) {}

CShellFileCommandItems::~CShellFileCommandItems() = default;

// The result belongs to this object and lasts until the next successful lookup, which destroys it.
// A caller must therefore not keep two tables from here at once; a lookup that finds no table
// leaves the earlier one in place.
CFileTableAccess* CShellFileCommandItems::FindTable(const std::wstring& name) {
  auto* pTable = m_shell.FindItemOf<CShellTable>(name);
  if (!pTable) return nullptr;
  m_pTable = std::make_unique<CTableLines>(m_shell, *pTable, name);
  return m_pTable.get();
}

bool CShellFileCommandItems::ItemExists(const std::wstring& name) { return m_shell.FindItemNode(name) != nullptr; }

int CShellFileCommandItems::GetItemMatrix(const std::wstring& name, CNumMatrix& matrix) {
  SItemNode* pNode = m_shell.FindItemNode(name);
  // A temporary's matrix is copied, so later changes to the caller's matrix do not reach the item.
  // A table is converted cell by cell instead, under its lock.
  if (CNumericTemp* pTemp = ItemAs<CNumericTemp>(pNode)) {
    matrix = pTemp->GetMatrix();
    return 0;
  }
  if (CShellTable* pTable = ItemAs<CShellTable>(pNode)) {
    CItemLockGuard lock(&m_shell, pTable);
    matrix.SetFromTable(pTable, -1, -1);
    return 0;
  }
  return rc::kNotNumericSource;
}

std::wstring CShellFileCommandItems::FirstCellWithoutNumber(const std::wstring& name) {
  CShellTable* pTable = ItemAs<CShellTable>(m_shell.FindItemNode(name));
  if (!pTable || pTable->IsParameter()) return {};  // a parameter table holds numbers only
  CItemLockGuard lock(&m_shell, pTable);
  const int32_t fields = pTable->GetFieldCount(false);
  std::wstring cell;
  double number = 0;
  // Rows are walked in entry order and fields from left to right. Both loops test the cell's name
  // before going on, so the first hit ends the search and is not overwritten by a later one.
  for (int32_t row = -1; cell.empty() && pTable->NextEntry(row);)
    for (int32_t slot = 0; slot < fields && cell.empty(); ++slot) {
      // Slots without a defined field are skipped, as they have no cell to name. The number itself
      // is not used; only whether the cell has one counts.
      const STableField* field = pTable->GetField(slot);
      if (field && field->IsDefined() && !pTable->GetCellNumber(row, slot, &number))
        cell = TableCellName(*pTable, row, slot);
    }
  return cell;
}

// A temporary takes the numbers in place, but a table is exchanged for a new one built from the
// matrix, so pointers to the old table must not be used after a successful call.
int CShellFileCommandItems::PutItemMatrix(const std::wstring& name, CNumMatrix& matrix) {
  SItemNode* pNode = m_shell.FindItemNode(name);
  if (CNumericTemp* pTemp = ItemAs<CNumericTemp>(pNode)) {
    pTemp->GetMatrix() = matrix;
    return 0;
  }
  if (CShellTable* pOld = ItemAs<CShellTable>(pNode)) {
    // The old table's sizes are read here, while it is still the node's item.
    auto pNew = CShellTable::CShellTableFromMatrix(&m_shell, matrix, false, L"X", pOld->GetStartSize(),
                                                   pOld->GetChunkSize());
    if (!pNew) return rc::kOutOfMemory;
    if (!m_shell.ReplaceItem(*pNode, pNew.get(), pNode->m_nFlags)) return rc::kOutOfMemory;
    // Ownership is given up only after the shell has accepted the table. When ReplaceItem fails,
    // the early return leaves it with pNew, which disposes of it.
    pNew.release();
    return 0;
  }
  return rc::kCorruptRecordHeader;
}

bool CShellFileCommandItems::CopyFileEncoded(const std::wstring& source, const std::wstring& target,
                                             const std::wstring& password, bool decode) {
  std::wstring message;
  // The leading :: is needed to reach the free function, which this member of the same name hides.
  // Its message is logged whether or not the copy succeeded.
  bool bDone = ::CopyFileEncoded(source, target, password, decode, message);
  m_shell.LogLine(message);
  return bDone;
}
