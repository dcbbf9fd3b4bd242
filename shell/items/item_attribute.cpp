/*
 * Gives the attribute readers their common keyword lookup and the text for a shell.
 */
#include "shell/items/item_attribute.h"

#include "shell/core/keyword_table.h"
#include "shell/core/shell.h"

int32_t SelectAttributeKeyword(const KeywordTable& keywords, std::wstring_view argument, bool bIndex) {
  return keywords.LookupMarked(argument, bIndex);
}

std::wstring ShellKeyText(const CShell* pShell) {
  if (pShell && !pShell->GetName().empty()) return pShell->GetName();
  // Stands for no shell as well as for one without a name.
  return L"X00000000";
}
