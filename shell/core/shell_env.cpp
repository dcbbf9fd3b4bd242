#include "shell/core/shell_env.h"

#include <cwchar>

#include "shell/core/shell.h"

CShellEnv::CShellEnv(platform::WindowHandle masterWindow) : m_hMasterWindow(masterWindow) {}

CShellEnv::~CShellEnv() = default;

void CShellEnv::SetGlobalVariable(const std::wstring& name, const std::wstring& value) {
  std::lock_guard lock(m_mutex);
  m_globals[name] = value;
}

bool CShellEnv::GetGlobalVariable(const std::wstring& name, std::wstring* value) const {
  std::lock_guard lock(m_mutex);
  auto it = m_globals.find(name);
  if (it == m_globals.end()) return false;
  if (value) *value = it->second;
  return true;
}

bool CShellEnv::LoadSourceFile(const std::wstring&, bool) {
  return false;  // no macro loader yet: start-up reports the missing library
}

CShell* CShellEnv::CreateShell(void*, CShell*) { return nullptr; }

bool CShellEnv::DeleteShell(CShell* shell) {
  std::lock_guard lock(m_mutex);
  for (auto it = m_shells.begin(); it != m_shells.end();) {
    if ((shell == nullptr || it->second.get() == shell) && it->second->IsEnded()) {
      it = m_shells.erase(it);
      if (shell) return true;
    } else {
      ++it;
    }
  }
  return shell ? false : m_shells.empty();
}

CShell* CShellEnv::FindShell(const std::wstring& name) const {
  std::lock_guard lock(m_mutex);
  for (auto& [key, shell] : m_shells)
    if (name.empty() || key == name) return shell.get();
  return nullptr;
}

std::wstring CShellEnv::RegisterShell(std::unique_ptr<CShell> shell) {
  std::lock_guard lock(m_mutex);
  wchar_t name[16];
  swprintf(name, 16, L"X%.08X", m_nNextShellNumber++);
  m_shells.emplace_back(name, std::move(shell));
  return name;
}
