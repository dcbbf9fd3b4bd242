#pragma once

#include "shell/core/shell_env_hooks.h"

// The environment's source loader: loads files and TABLE items into the
// environment's source registry and unloads from it.
class CSourceLoaderHooks : public CShellEnvHooks {
 public:
  // SPU sections compile into circuits.
  void PrepareSources(CSourceRegistry& registry) override;
  int LoadSourceFile(CShellEnv& env, const std::wstring& path, void* pConstants, bool bLog) override;
  int LoadSourceTable(CShellEnv& env, CItem* pTable, void* pConstants, bool bLog) override;
  int UnloadSource(CShellEnv& env, const std::wstring* pName, bool bLog, bool bRetry) override;
  int AddSourceToLibrary(CShellEnv& env, const std::wstring& source, const std::wstring& library, void* pConstants,
                         bool bLog) override;
  void* NewConstantsList() override;
  void DeleteConstantsList(void* pConstants) override;
};
