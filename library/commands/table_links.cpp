#include "library/commands/table_links.h"

#include "items/table/shell_table.h"
#include "items/table/table_shell_links.h"
#include "shell/core/shell.h"

void LinkTablesToShells() {
  STableShellLinks links;
  links.m_findTable = [](CShell* pShell, const std::wstring& name) {
    return pShell ? pShell->FindItemOf<CShellTable>(name) : nullptr;
  };
  SetTableShellLinks(std::move(links));
}
