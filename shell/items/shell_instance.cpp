#include "shell/items/shell_instance.h"

#include <cwchar>

#include "shell/language/macro_code.h"

CShellInstance::CShellInstance(CShell* shell, CMacroCode* pClass)
    : CShellItem(shell), m_pClass(pClass), m_pMembers(std::make_unique<VariableTable>()) {
  if (m_pClass) m_pClass->ChangeUseCount(1);
}

CShellInstance::~CShellInstance() {
  if (m_pClass) m_pClass->ChangeUseCount(-1);
}

void CShellInstance::Describe(std::wstring& text) {
  wchar_t buffer[160];
  std::swprintf(buffer, 160, L"CShellInstance %p for shell %p, class %p, table %p, usage count %d",
                static_cast<void*>(this), static_cast<void*>(GetShell()), static_cast<void*>(m_pClass),
                static_cast<void*>(m_pMembers.get()), GetShareCount());
  text = buffer;
}
