#include "library/interpreter/source_loader_hooks.h"

#include <memory>
#include <vector>

#include "items/table/shell_table.h"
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

}  // namespace

void CSourceLoaderHooks::PrepareSources(CSourceRegistry& registry) {
  registry.SetSpuFactory([] { return new CSPUCode; });
}

int CSourceLoaderHooks::LoadSourceFile(CShellEnv& env, const std::wstring& path, void* pConstants, bool bLog) {
  SConstants constants(pConstants);
  bool bLoaded = env.GetSources().LoadSourceFile(path, constants.m_list, bLog ? &env.GetLog() : nullptr);
  return bLoaded ? 1 : 0;
}

int CSourceLoaderHooks::LoadSourceTable(CShellEnv& env, CItem* pTable, void* pConstants, bool bLog) {
  auto* pShellTable = static_cast<CShellTable*>(pTable);
  if (!pShellTable) return 0;
  std::vector<std::wstring> rows;
  for (int32_t nRow = -1; pShellTable->NextEntry(nRow);) {
    std::wstring text;
    pShellTable->GetCellText(nRow, 0, text);
    rows.push_back(std::move(text));
  }
  SConstants constants(pConstants);
  bool bLoaded = env.GetSources().LoadSourceTable(rows, constants.m_list, bLog ? &env.GetLog() : nullptr);
  return bLoaded ? 1 : 0;
}

int CSourceLoaderHooks::UnloadSource(CShellEnv& env, const std::wstring* pName, bool bLog, bool bRetry) {
  bool bDone = env.GetSources().UnloadSource(pName, bRetry, bLog ? &env.GetLog() : nullptr);
  return bDone ? 1 : 0;
}

int CSourceLoaderHooks::AddSourceToLibrary(CShellEnv& env, const std::wstring& source, const std::wstring& library,
                                           void* pConstants, bool bLog) {
  SConstants constants(pConstants);
  return CSourceRegistry::AddSourceToLibrary(source, library, constants.m_list, bLog ? &env.GetLog() : nullptr) ? 1
                                                                                                                 : 0;
}

void* CSourceLoaderHooks::NewConstantsList() { return new NamedList(true); }

void CSourceLoaderHooks::DeleteConstantsList(void* pConstants) { delete static_cast<NamedList*>(pConstants); }
