/*
 * Looks a kind name up to an index, gathers that kind's words into a vector, and sends the vector
 * out as one line of text or as the rows of a table. ConstantWords does the gathering and needs no
 * shell, so the tests call it directly. An index outside the kinds is not an error: it selects the
 * list of kind names. The vector is complete before a table is emptied.
 */
#include "library/commands/constants_command.h"

#include "items/table/refused_item.h"
#include "items/table/shell_table.h"
#include "items/table/table_row_feeder.h"
#include "library/commands/constant_lists.h"
#include "shell/core/font_family_names.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/core/tool_buttons.h"
#include "shell/items/item_lock_guard.h"
#include "shell/language/builtin_command_names.h"

namespace {

std::vector<std::wstring> ToolButtonNames(bool bSet1) {
  std::vector<std::wstring> names;
  std::wstring name;
  // Stops at the first index the look-up refuses, so a name's position in the vector is its button
  // index.
  for (int32_t n = 0; GetToolButtonByIndex(n, bSet1, nullptr, &name, nullptr); ++n) names.push_back(name);
  return names;
}

// A word list in text: the static lists put a blank after every word, the
// program's lists (fonts, buttons, commands) only between words.
std::wstring JoinWords(const std::vector<std::wstring>& words, bool bTrailingBlank) {
  std::wstring text;
  for (const std::wstring& word : words) {
    // The words A and B become "A B " with bTrailingBlank and "A B" without it.
    if (!bTrailingBlank && !text.empty()) text += L' ';
    text += word;
    if (bTrailingBlank) text += L' ';
  }
  return text;
}

CShellTable* FindTable(CShell& shell, std::wstring_view name) {
  return shell.FindItemOf<CShellTable>(name);
}

// The words as the table's rows, its count as the result; a table that
// takes no more keeps the rows it took, and the command answers 1.
int32_t FillTable(CShell& shell, CShellTable& table, const std::wstring& name, const std::vector<std::wstring>& words,
                  std::wstring& result) {
  CTableRowFeeder<CShellTable> rows(table);
  {
    CItemLockGuard lock(&shell, &table);
    // The old rows go before the first word is added: three words put into a table of three rows
    // leave 3 rows, not 6.
    table.ModifyAllRows(-1);
    for (const std::wstring& word : words) rows.AddCell(0, word);
    result = std::to_wstring(table.GetEntryCount());
    LogRefusedItem(shell, L"CONSTANTS into table " + name, table, rows.FirstRefused());
  }
  if (rows.TookAll()) return 0;
  // The count was stored before the outcome was known, so a shortfall has to take it back.
  result.clear();
  return shell.SetReturnReason(rc::kOutOfMemory, L"CONSTANTS: " + rows.Shortfall());
}

}  // namespace

std::vector<std::wstring> ConstantWords(int32_t nKind) {
  std::span<const SConstantKind> kinds = ConstantKinds();
  std::vector<std::wstring> words;
  // This range check must stay ahead of the indexing below; ConstantsCommand passes -1 when no
  // kind was given.
  if (nKind < 0 || static_cast<size_t>(nKind) >= kinds.size()) {
    for (const SConstantKind& kind : kinds) words.emplace_back(kind.m_pszName);
    return words;
  }
  switch (kinds[nKind].m_eSource) {
    case EConstantSource::kFonts:
      return FontFamilyNames();
    case EConstantSource::kButtons:
      return ToolButtonNames(true);
    case EConstantSource::kBitmaps:
      return ToolButtonNames(false);
    case EConstantSource::kCommands:
      return {std::begin(kBuiltinCommandNames), std::end(kBuiltinCommandNames)};
    case EConstantSource::kWords:
      break;
  }
  for (const wchar_t* pszWord : kinds[nKind].m_words) words.emplace_back(pszWord);
  return words;
}

int32_t ConstantsCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry>,
                         int32_t, std::wstring& result) {
  const int32_t nKind = argc > 0 ? ConstantKindKeywords().Lookup(argv[0].m_strText, true) : -1;
  const std::vector<std::wstring> words = ConstantWords(nKind);
  // A second word that names no table falls through to the text form and still answers 0.
  if (argc > 1)
    if (CShellTable* pTable = FindTable(shell, argv[1].m_strText)) {
      return FillTable(shell, *pTable, argv[1].m_strText, words, result);
    }
  // The sign is tested first because -1 must not index the kinds. The kind names themselves get
  // the trailing blank, like the static lists.
  result = JoinWords(words, nKind < 0 || ConstantKinds()[nKind].m_eSource == EConstantSource::kWords);
  return 0;
}
