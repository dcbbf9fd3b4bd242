#include "library/interpreter/source_loader_hooks.h"

#include <functional>
#include <memory>
#include <vector>

#include "items/table/shell_table.h"
#include "platform/sync/critical_section.h"
#include "shell/core/shell_env.h"
#include "shell/language/source_registry.h"
#include "spu/spu_code.h"

namespace {

// The caller's constants, or a fresh list for this call.
struct SConstants {
  explicit SConstants(void* pGiven)
      : m_pOwn(pGiven ? nullptr : std::make_unique<NamedList>(true)),
        m_list(pGiven ? *static_cast<NamedList*>(pGiven) : *m_pOwn) {}
  std::unique_ptr<NamedList> m_pOwn;
  NamedList& m_list;
};

// Loads a source whose files `prepare` reads without the environment's
// lock: a switch to UTF-8 left on one of them may name a file it keeps
// beside it, a line that waits for the master window, whose thread may
// itself wait for that lock meanwhile (a shell's end, a window event). Its
// lines go through a channel of their own; the registry changes under the
// lock.
int LoadReadWithoutLock(CShellEnv& env, NamedList& constants, bool bLog,
                        const std::function<CSourceRegistry::SPrepared(CShellLog*)>& prepare) {
  CShellLog channel = env.GetLog().Channel();
  CSourceRegistry::SPrepared prepared = prepare(bLog ? &channel : nullptr);
  platform::CriticalSectionLock lock(env.GetLock());
  return env.GetSources().LoadPrepared(std::move(prepared), constants, bLog ? &env.GetLog() : nullptr) ? 1 : 0;
}

}  // namespace

void CSourceLoaderHooks::PrepareSources(CSourceRegistry& registry) {
  registry.SetSpuFactory([] { return new CSPUCode; });
}

int CSourceLoaderHooks::LoadSourceFile(CShellEnv& env, const std::wstring& path, void* pConstants, bool bLog) {
  SConstants constants(pConstants);
  return LoadReadWithoutLock(env, constants.m_list, bLog, [&](CShellLog* pLog) {
    return CSourceRegistry::PrepareSourceFile(path, constants.m_list, pLog);
  });
}

int CSourceLoaderHooks::LoadSourceTable(CShellEnv& env, CItem* pTable, void* pConstants, bool bLog) {
  auto* pShellTable = static_cast<CShellTable*>(pTable);
  if (!pShellTable) return 0;
  std::vector<std::wstring> rows;
  {
    platform::CriticalSectionLock lock(env.GetLock());
    for (int32_t nRow = -1; pShellTable->NextEntry(nRow);) {
      std::wstring text;
      pShellTable->GetCellText(nRow, 0, text);
      rows.push_back(std::move(text));
    }
  }
  SConstants constants(pConstants);
  return LoadReadWithoutLock(env, constants.m_list, bLog, [&](CShellLog* pLog) {
    return CSourceRegistry::PrepareSourceTable(rows, constants.m_list, pLog);
  });
}

int CSourceLoaderHooks::UnloadSource(CShellEnv& env, const std::wstring* pName, bool bLog, bool bRetry) {
  bool bDone = env.GetSources().UnloadSource(pName, bRetry, bLog ? &env.GetLog() : nullptr);
  return bDone ? 1 : 0;
}

// Touches no registry: all of it runs without the environment's lock, its
// lines through a channel of their own.
int CSourceLoaderHooks::AddSourceToLibrary(CShellEnv& env, const std::wstring& source, const std::wstring& library,
                                           void* pConstants, bool bLog) {
  SConstants constants(pConstants);
  CShellLog channel = env.GetLog().Channel();
  return CSourceRegistry::AddSourceToLibrary(source, library, constants.m_list, bLog ? &channel : nullptr) ? 1 : 0;
}

void* CSourceLoaderHooks::NewConstantsList() { return new NamedList(true); }

void CSourceLoaderHooks::DeleteConstantsList(void* pConstants) { delete static_cast<NamedList*>(pConstants); }
