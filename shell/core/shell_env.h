#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/messages/window_messages.h"

class CShell;

// The one environment: the shells, the global variables and the loaded
// sources. For now it holds the globals and the shell registry; the macro
// loader and the shells' interpreter are still to come.
class CShellEnv {
 public:
  explicit CShellEnv(platform::WindowHandle masterWindow);
  ~CShellEnv();

  platform::WindowHandle GetMasterWindow() const { return m_hMasterWindow; }

  void SetGlobalVariable(const std::wstring& name, const std::wstring& value);
  bool GetGlobalVariable(const std::wstring& name, std::wstring* value = nullptr) const;

  // Loads a macro source file into the section registries; false on failure.
  bool LoadSourceFile(const std::wstring& path, bool log);

  // A new shell, or none when it cannot be made.
  CShell* CreateShell(void* firstFrame, CShell* parent);
  // With a shell: removes and deletes it when it has ended. With none:
  // deletes every ended shell and tells whether none is left.
  bool DeleteShell(CShell* shell);
  // The shell registered under that name, the first one for an empty name.
  CShell* FindShell(const std::wstring& name) const;
  // Takes a shell into the registry; returns its registry name.
  std::wstring RegisterShell(std::unique_ptr<CShell> shell);

 private:
  const platform::WindowHandle m_hMasterWindow;
  mutable std::recursive_mutex m_mutex;
  std::map<std::wstring, std::wstring> m_globals;
  std::vector<std::pair<std::wstring, std::unique_ptr<CShell>>> m_shells;
  uint32_t m_nNextShellNumber = 1;
};
