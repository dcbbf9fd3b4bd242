/*
 * Gives the attribute reader a picture of an instance's class chain, own class first. The
 * constructor walks the parent links once and stores name and class pairs; the chain and method
 * queries then work on that list, while members, shell and share count are read from the live
 * instance.
 */
#include "shell/items/shell_instance_view.h"

#include "platform/sync/critical_section.h"
#include "shell/core/key_compare.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"
#include "shell/items/shell_instance.h"
#include "shell/language/macro_code.h"

namespace {

constexpr const wchar_t* kAccessPrefixes[] = {L"public_", L"protected_", L"private_"};

}  // namespace

CShellInstanceView::CShellInstanceView(CShell& shell, CShellInstance& instance) : m_instance(instance) {
  CShellEnv* pEnv = shell.GetEnvironment();
  // Without an environment the chain stays empty, so no class names are listed and no method is
  // found.
  if (!pEnv) return;
  platform::CriticalSectionLock lock(pEnv->GetLock());
  for (const CMacroCode* pClass = instance.GetClass(); pClass; pClass = pClass->GetParent())
    m_chain.emplace_back(pEnv->GetMacroName(pClass), pClass);
}

std::vector<std::wstring> CShellInstanceView::GetClassChain() const {
  std::vector<std::wstring> names;
  for (const auto& link : m_chain) names.push_back(link.first);
  return names;
}

bool CShellInstanceView::FindMethod(const std::wstring& className, const std::wstring& method,
                                    std::wstring& prefix) const {
  for (const auto& [name, pClass] : m_chain) {
    if (!EqualNoCase(name, className)) continue;
    int nAccess = 0;
    // Only the named class is searched, not its parents. Access 1 to 3 picks prefix 0 to 2, so 2
    // gives "protected_"; on false the prefix is left unchanged.
    if (pClass->FindMember(method, nAccess) < 0 || nAccess < 1 || nAccess > 3) return false;
    prefix = kAccessPrefixes[nAccess - 1];
    return true;
  }
  return false;
}

VariableTable* CShellInstanceView::GetMembers() const { return &m_instance.GetMembers(); }

CShell* CShellInstanceView::GetOwnerShell() const { return m_instance.GetShell(); }

int32_t CShellInstanceView::GetShareCount() const { return m_instance.GetShareCount(); }
