/*
 * Runs a command addressed to an item: a lone name is its own value, an instance may answer with a
 * method, and otherwise the item's own handler gets the words.
 */
#include <cwchar>
#include <vector>

#include "library/commands/extract_options.h"
#include "library/interpreter/interpreter.h"
#include "shell/core/shell.h"
#include "shell/items/shell_instance.h"

int32_t SetItemCommand(CShell& shell, SItemNode* pNode, std::span<CommandWord> words, bool bAllowMethod,
                       bool* pMethodDone, std::wstring& result) {
  if (words.size() == 1) {
    result = words[0].m_strText;
    return 0;
  }
  if (CShellInstance* pInstance = bAllowMethod ? ItemAs<CShellInstance>(pNode) : nullptr) {
    // Any refusal, such as a method the caller may not reach, falls through to the item's own
    // command, whose code is then the answer.
    bool bDone = CallMethod(shell, words.subspan(1), pInstance) == 0;
    if (pMethodDone) *pMethodDone = bDone;
    // result stays untouched: the method's frame has only been pushed and its statements run
    // later.
    if (bDone) return 0;
  }
  int32_t argc = static_cast<int32_t>(words.size());
  std::vector<OptionEntry> options;
  ExtractOptions(argc, words, options);
  // The item may be gone after its command: the debugger compares it only.
  const CItem* pItem = pNode->m_pValue;
  IMacroDebugger* pDebugger = shell.GetDebugger();
  if (pDebugger) pDebugger->OnWatchEvent(*pItem, IMacroDebugger::kWatchCommand, {});
  int32_t nCode = pNode->m_pValue->RunCommand(shell, words.first(static_cast<size_t>(argc)), options);
  if (pDebugger && nCode != 0) pDebugger->OnWatchEvent(*pItem, IMacroDebugger::kWatchFailure, {});
  wchar_t buffer[16];
  std::swprintf(buffer, 16, L"%d", nCode);
  result = buffer;
  return nCode;
}
