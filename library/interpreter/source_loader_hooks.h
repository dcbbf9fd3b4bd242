#pragma once

#include "shell/core/shell_env_hooks.h"
#include "shell/language/source_registry.h"

// The environment's source loader over the macro and SPU registries. After
// every load and unload the environment's two source lists mirror the
// registries, so that look-ups through the environment see what is loaded.
class CSourceLoaderHooks : public CShellEnvHooks {
 public:
  // SPU sections compile into circuits.
  CSourceLoaderHooks();

  int LoadSourceFile(CShellEnv& env, const std::wstring& path, void* pConstants, bool bLog) override;
  int LoadSourceTable(CShellEnv& env, CItem* pTable, void* pConstants, bool bLog) override;
  int UnloadSource(CShellEnv& env, const std::wstring* pName, bool bLog, bool bRetry) override;
  int AddSourceToLibrary(CShellEnv& env, const std::wstring& source, const std::wstring& library, void* pConstants,
                         bool bLog) override;
  void* FindFirstMacroOfSource(const std::wstring& name) override;
  void* NewConstantsList() override;
  void DeleteConstantsList(void* pConstants) override;

  CSourceRegistry& GetRegistry() { return m_registry; }

 private:
  void MirrorLists(CShellEnv& env);

  CSourceRegistry m_registry;
};
