#include "shell/items/delete_command.h"

#include "platform/memory/memory_reserve.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"

int32_t DeleteCommand(CShell& shell, std::span<const CommandWord> words, std::span<const OptionEntry> options) {
  const bool bSoft = HasOption(options, L"Ss");
  const bool bUnprotect = HasOption(options, L"u");
  int nCode = 0;
  for (size_t i = 1; i < words.size(); ++i) {
    SItemNode* pNode = shell.FindItemNode(words[i].m_strText);
    if (!pNode) {
      if (nCode == 0) nCode = bSoft ? rc::kNoSuchItem + 1 : rc::kNoSuchItem;
      continue;
    }
    if (bUnprotect) pNode->m_nFlags &= ~CShell::kProtectedFlag;
    shell.DeleteItemNode(&nCode, bSoft, pNode, nullptr, false);
  }
  // What the items held is free: the reserve a refusal gave up is taken
  // again, for the next time memory fills.
  platform::HoldMemoryReserve();
  return nCode;
}
