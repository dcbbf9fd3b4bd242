#include "shell/core/shell.h"
#include "shell/core/shell_env.h"
#include "shell/core/shell_services.h"
#include "shell/items/shell_instance.h"

namespace {

std::wstring_view StripMemberPrefix(std::wstring_view member) {
  return !member.empty() && member[0] == L'&' ? member.substr(1) : member;
}

}  // namespace

VariableTable* CShell::SelectScope(std::wstring_view& name) {
  if (name.empty()) return &m_variables;
  VariableTable* pTable = nullptr;
  switch (name[0]) {
    case L'@':
      pTable = m_pEnv ? &m_pEnv->GetGlobalVariables() : nullptr;
      break;
    case L'#':
      pTable = m_pServices->GetLocalVariables(*this);
      break;
    case L'&':
      pTable = m_pServices->GetInstanceVariables(*this);
      break;
    default:
      return &m_variables;
  }
  if (!pTable) return &m_variables;  // no frame or instance: the shell's own, prefix and all
  name.remove_prefix(1);
  return pTable;
}

void CShell::SetVariable(std::wstring_view name, std::wstring_view value, bool bConvertTemps) {
  std::wstring converted;
  if (bConvertTemps && !value.empty())
    if (SItemNode* pTemp = FindItemNode(value, kNumericTemp)) {
      NumericTempToText(pTemp, converted);
      value = converted;
    }
  if (size_t nPoint = name.find(L'.'); nPoint != std::wstring_view::npos) {
    if (auto* pInstance = FindItemOf<CShellInstance>(name.substr(0, nPoint)))
      pInstance->GetMembers().Set(StripMemberPrefix(name.substr(nPoint + 1)), value);
    return;
  }
  bool bGlobal = !name.empty() && name[0] == L'@';
  VariableTable* pTable = SelectScope(name);
  if (bGlobal && m_pEnv) {
    platform::CriticalSectionLock lock(m_pEnv->GetLock());
    pTable->Set(name, value);
  } else {
    pTable->Set(name, value);
  }
}

std::wstring CShell::GetVariable(std::wstring_view name, std::wstring* pCopy) {
  std::wstring value;
  AppendVariable(name, value);
  if (pCopy) *pCopy = value;
  return value;
}

void CShell::AppendVariable(std::wstring_view name, std::wstring& text) {
  if (size_t nPoint = name.find(L'.'); nPoint != std::wstring_view::npos) {
    if (auto* pInstance = FindItemOf<CShellInstance>(name.substr(0, nPoint)))
      pInstance->GetMembers().AppendTo(StripMemberPrefix(name.substr(nPoint + 1)), text);
    return;
  }
  bool bGlobal = !name.empty() && name[0] == L'@';
  VariableTable* pTable = SelectScope(name);
  if (bGlobal && m_pEnv) {
    platform::CriticalSectionLock lock(m_pEnv->GetLock());
    pTable->AppendTo(name, text);
  } else {
    pTable->AppendTo(name, text);
  }
}
