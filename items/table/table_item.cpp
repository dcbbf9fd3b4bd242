// The TABLE item's face towards its shell: what CItem asks of it.
#include <memory>

#include "items/table/set_table_command.h"
#include "items/table/shell_table.h"
#include "items/table/table_attribute.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/items/item_lock_guard.h"
#include "shell/items/numeric_temp.h"
#include "shell/values/num_matrix.h"
#include "shell/values/number_parser.h"

namespace {

std::unique_ptr<CShellTable> TableFromText(CShell& shell, const std::wstring& text, int32_t nStart, int32_t nChunk) {
  double dValue = 0.0;
  if (ParseNumber(text, dValue)) {
    CNumMatrix matrix;
    matrix.CreateFilled(dValue, 1, 1);
    return CShellTable::CShellTableFromMatrix(&shell, matrix, false, L"X", nStart, nChunk);
  }
  auto pTable = std::make_unique<CShellTable>(&shell, 1, 0u, nStart, nChunk);
  int32_t nRow = 0;
  int nCode = 0;
  if (!pTable->AppendRows(nRow, 1) || !pTable->SetCellText(nRow, 0, text, &nCode)) return nullptr;
  return pTable;
}

// Why the row word of an element assignment names no row: empty when it
// does ("*" or a whole number from 0) or is an attribute's name.
std::wstring RowWordFault(const std::wstring& word) {
  int32_t row = 0;
  if (word == L"*" || word.starts_with(L'!') || (ParseInteger(word, row) && row >= 0)) return {};
  return L"'" + word + L"' should be * or a row index, 0 to 2147483647";
}

}  // namespace

int32_t CShellTable::RunCommand(CShell& shell, std::span<const CommandWord> words,
                                std::span<const OptionEntry> options) {
  std::wstring why;
  const int32_t code = SetTableCommand(&shell, words, options, this, &why);
  return why.empty() || code == 0 ? code : shell.SetReturnReason(code, why);
}

void CShellTable::AppendAttribute(CShell& shell, const std::vector<std::wstring>& args, std::wstring& text) {
  std::wstring attribute;
  ReadTableAttribute(shell, attribute, static_cast<int>(args.size()), args.data(), *this);
  text += attribute;
}

std::wstring CShellTable::GetCountText() {
  // An extended table that does not count rows as entries counts fields.
  bool bFields = IsExtended() && !(GetMode() & kModeEntries);
  return std::to_wstring(bFields ? GetFieldCount(false) : GetEntryCount());
}

// The table is replaced by a new one of the same name at the current depth,
// keeping its result and temporary flags; a source the table cannot take
// (a VALUE or WAVE item) changes nothing, nor does a matrix of more columns
// than a table's fields may be, which answers as a failed allocation.
int32_t CShellTable::AssignWhole(CShell& shell, SItemNode& self, SItemNode* pSource, const std::wstring& value) {
  int32_t nStart = GetStartSize();
  int32_t nChunk = GetChunkSize();
  std::unique_ptr<CShellTable> pNew;
  if (CShellTable* pFrom = ItemAs<CShellTable>(pSource)) {
    {
      CItemLockGuard lock(&shell, pFrom);
      pNew = CShellTableFromTable(&shell, *pFrom, 2, false, L"X", nStart > 0 ? nStart : pFrom->GetStartSize(),
                                  nChunk > 0 ? nChunk : pFrom->GetChunkSize());
    }
    if (!pNew) return rc::kOutOfMemory;  // the table stays as it was
  } else if (CNumericTemp* pTemp = ItemAs<CNumericTemp>(pSource)) {
    pNew = CShellTableFromMatrix(&shell, pTemp->GetMatrix(), false, L"X", nStart, nChunk);
    shell.DeleteItem(pSource);
    if (!pNew) return rc::kOutOfMemory;  // the table stays as it was
  } else if (!pSource && !value.empty()) {
    pNew = TableFromText(shell, value, nStart, nChunk);
    if (!pNew) return rc::kOutOfMemory;  // a plain table takes any text: only its row was refused
  }
  if (!pNew) return 0;
  // This table is gone once the new one stands in its place.
  if (!shell.ReplaceItem(self, pNew.get(), self.m_nFlags & (CShell::kResultFlag | CShell::kTemporaryFlag)))
    return rc::kOutOfMemory;
  pNew.release();
  return 0;
}

// A row beyond what a table holds is refused with its reason, as SET gives it.
int32_t CShellTable::AssignElements(CShell& shell, SItemNode&, const std::vector<std::wstring>& args,
                                    SItemNode* pSource, const std::wstring& value) {
  int32_t nCode = 0;
  if (CNumericTemp* pTemp = ItemAs<CNumericTemp>(pSource)) {
    nCode = AssignValue(args, pTemp->GetMatrix());
    shell.DeleteItem(pSource);
  } else if (CShellTable* pFrom = ItemAs<CShellTable>(pSource)) {
    nCode = AssignTable(args, *pFrom);
  } else {
    nCode = AssignText(args, value);
  }
  if (nCode == rc::kInvalidArgument && !args.empty())
    if (const std::wstring why = RowWordFault(args[0]); !why.empty()) return shell.SetReturnReason(nCode, why);
  // The codes a row that could not be appended answers.
  const bool bAppendFailed = nCode == rc::kOutOfMemory || nCode == rc::kNotExecuted || nCode == rc::kBadTableIndex;
  int32_t nEntry = 0;
  if (!bAppendFailed || args.empty() || !ParseInteger(args[0], nEntry)) return nCode;
  const std::wstring why = RowLimitReason(nEntry);
  return why.empty() ? nCode : shell.SetReturnReason(nCode, why);
}
