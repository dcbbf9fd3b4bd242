/*
 * Saves a place in an XML document under a given or generated name. The item's kind and document
 * are checked before the name is chosen, and the item is locked for the save itself.
 */
#include "library/commands/position_command.h"

#include <string>

#include "items/file/shell_file.h"
#include "items/xml/xml_file.h"
#include "shell/core/shell.h"
#include "shell/items/item_lock_guard.h"
#include "shell/values/number_parser.h"

int32_t PositionCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry>,
                        int32_t, std::wstring& result) {
  if (argc < 1) return 0;
  auto* pFile = shell.FindItemOf<CShellFile>(argv[0].m_strText);
  if (!pFile || pFile->GetType() != CShellFile::kXml || !pFile->GetDocument()) return 0;
  std::wstring name;
  int32_t number = 0;
  // A missing name, "*" and a word that reads as an integer, such as "12", lead to a generated
  // name.
  if (argc > 1 && argv[1].m_strText != L"*" && !ParseInteger(argv[1].m_strText, number))
    name = argv[1].m_strText;
  else
    name = L"P#" + std::to_wstring(pFile->NextPositionId());
  CItemLockGuard lock(&shell, pFile);
  if (pFile->GetDocument()->SavePosition(name)) result = name;
  return 0;
}
