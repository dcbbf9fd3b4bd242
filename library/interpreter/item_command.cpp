#include <cwchar>
#include <vector>

#include "audio/wave/set_wave_command.h"
#include "library/commands/extract_options.h"
#include "library/interpreter/file_command_items.h"
#include "library/interpreter/instance_command.h"
#include "library/interpreter/interpreter.h"
#include "items/file/set_file_command.h"
#include "items/file/shell_file.h"
#include "items/table/set_table_command.h"
#include "items/table/shell_table.h"
#include "library/commands/builtin_command_table.h"
#include "shell/core/shell.h"
#include "shell/items/set_value_command.h"
#include "shell/items/shell_instance.h"

namespace {

constexpr int32_t kUnsupportedItemType = 261;

// The handler of the item's type; item kinds not in this build answer that
// their command is not supported yet.
int32_t RunItemHandler(CShell& shell, int nType, void* pItem, std::span<const CommandWord> words,
                       std::span<const OptionEntry> options) {
  switch (nType) {
    case CShell::kTable:
      return SetTableCommand(&shell, words, options, static_cast<CShellTable*>(pItem));
    case CShell::kFile: {
      CShellFileCommandItems items(shell);
      return SetFileCommand(&shell, words, options, static_cast<CShellFile*>(pItem), &items);
    }
    case CShell::kInstance:
      return SetInstanceCommand(&shell, words, options, static_cast<CShellInstance*>(pItem));
    case CShell::kValue:
      return SetValueCommand(&shell, words, options, static_cast<CShellValue*>(pItem));
    case CShell::kWave:
      return SetWaveCommand(&shell, words, options, static_cast<CShellWave*>(pItem));
    case CShell::kMenu:
    case CShell::kSpu:
    case CShell::kDisplay:
    case CShell::kGraph:
    case CShell::kDdeConv:
    case CShell::kIp:
    case CShell::kDcom:
      return kCommandNotBuilt;
    default:
      return kUnsupportedItemType;
  }
}

}  // namespace

int32_t SetItemCommand(CShell& shell, SNamedNode* pNode, std::span<CommandWord> words, bool bAllowMethod,
                       bool* pMethodDone, std::wstring& result) {
  if (words.size() == 1) {
    result = words[0].m_strText;
    return 0;
  }
  int nType = static_cast<int>(pNode->m_nFlags & CShell::kTypeMask);
  if (bAllowMethod && nType == CShell::kInstance) {
    bool bDone = CallMethod(shell, words.subspan(1), static_cast<CShellInstance*>(pNode->m_pValue)) == 0;
    if (pMethodDone) *pMethodDone = bDone;
    if (bDone) return 0;
  }
  int32_t argc = static_cast<int32_t>(words.size());
  std::vector<OptionEntry> options;
  ExtractOptions(argc, words, options);
  int32_t nCode = RunItemHandler(shell, nType, pNode->m_pValue, words.first(static_cast<size_t>(argc)), options);
  wchar_t buffer[16];
  std::swprintf(buffer, 16, L"%d", nCode);
  result = buffer;
  return nCode;
}
