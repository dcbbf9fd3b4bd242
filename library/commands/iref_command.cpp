/*
 * Moves an XML FILE item to a reference, or with F writes the ID path of an element as text. To
 * format a stored position the file must first move there, so F mode saves the current position,
 * lets the single or table branch move the file, and restores it at the end. Without F the move is
 * the purpose and stays in effect.
 */
#include "library/commands/iref_command.h"

#include "items/file/shell_file.h"
#include "items/table/shell_table.h"
#include "library/commands/builtin_command_table.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/items/item_lock_guard.h"

namespace {

constexpr wchar_t kSavedPosition[] = L"XMLIRefPos";

// An empty word or "*" names no position and stands for the current element.
bool Named(const std::wstring& word) { return !word.empty() && word != L"*"; }

// Paths of the positions that a table field names, into another field.
int32_t FormatTable(CShell& shell, CShellFile& file, std::span<CommandWord> argv, int32_t argc, bool forget,
                    bool taggedOnly, std::wstring& result) {
  auto* table = shell.FindItemOf<CShellTable>(argv[1].m_strText);
  int32_t positionField = table ? table->FindField(argv[2].m_strText) : -1;
  if (positionField < 0) return rc::kThirdArgumentInvalid;
  // With three arguments the paths replace the position names in their own field. The table exists
  // here, since without one positionField is -1 and the function has returned.
  int32_t pathField = argc >= 4 ? table->FindField(argv[3].m_strText) : positionField;
  if (pathField < 0) return rc::kFourthArgumentInvalid;
  CItemLockGuard lock(&shell, table);
  int count = 0;
  for (int32_t row = -1; table->NextEntry(row);) {
    if (taggedOnly && !table->IsRowTagged(row)) continue;
    std::wstring name;
    if (!table->GetCellText(row, positionField, name)) continue;
    // The fields hold texts (the position's name was read as one): they
    // take a path and the empty text.
    if (forget || pathField == positionField) (void)table->SetCellText(row, positionField, L"", nullptr);
    std::wstring path;
    // Restoring moves the file, so GetIdPath reads that row's element. If a step fails, the row
    // gets an empty path and isn't counted.
    if (file.RestorePosition(name) && file.GetIdPath(path) && table->SetCellText(row, pathField, path, nullptr)) {
      ++count;
    } else {
      (void)table->SetCellText(row, pathField, L"", nullptr);
    }
    // Only after the path is formatted, as the restore above needs the stored position.
    if (forget) file.RemovePosition(name, false);
  }
  result = std::to_wstring(count);
  return 0;
}

}  // namespace

int32_t IrefCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                    int32_t, std::wstring& result) {
  const bool soft = HasOption(options, L"Ii");
  auto code = [soft](int32_t hard, int32_t softCode) { return soft ? softCode : hard; };
  if (argc < 1) return code(rc::kTooFewArguments, rc::kBadFileArgument);
  auto* file = shell.FindItemOf<CShellFile>(argv[0].m_strText);
  if (!file) return code(rc::kNoSuchFileItem, rc::kBadFileArgument);
  if (file->GetType() != CShellFile::kXml) return code(rc::kFirstArgumentInvalid, rc::kBadFileArgument);
  const bool forget = HasOption(options, L"Dd");
  if (!HasOption(options, L"Ff")) {
    if (argc < 2) return rc::kTooFewArguments;
    const std::wstring& reference = argv[1].m_strText;
    int32_t rc = 0;
    // The reference is tried as an ID path first, then as a stored position.
    if (Named(reference) && !file->GoToIdPath(reference) && !file->RestorePosition(reference)) rc = rc::kIrefNotFound;
    result = std::to_wstring(rc);
    return rc;
  }
  if (argc > 4) return rc::kTooManyArguments;
  file->SavePosition(kSavedPosition);
  int32_t rc = 0;
  const std::wstring name = argc == 2 ? argv[1].m_strText : std::wstring();
  if (argc >= 3) {
    rc = FormatTable(shell, *file, argv, argc, forget, HasOption(options, L"Tt"), result);
  } else if (Named(name) && !file->RestorePosition(name)) {
    rc = code(rc::kSecondArgumentInvalid, rc::kNoSuchXmlPosition);
  } else if (!file->GetIdPath(result)) {
    rc = code(rc::kCannotFormatIref, rc::kCannotFormatIrefSoft);
  } else if (Named(name) && forget) {
    file->RemovePosition(name, false);
  }
  // No branch returns after the save, so failures restore the position too.
  file->PopPosition(kSavedPosition);
  return rc;
}
