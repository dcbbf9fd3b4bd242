#include "library/interpreter/source_loader_hooks.h"

#include <memory>
#include <vector>

#include "items/table/shell_table.h"
#include "shell/core/shell_env.h"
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

void CopyNodes(SortedNamedList& from, SortedNamedList& to) {
  to.RemoveAll();
  for (SNamedNode* pNode = from.GetHead(); pNode; pNode = pNode->m_pNext)
    to.Add(pNode->m_pszKey, pNode->m_pValue, pNode->m_nFlags);
}

}  // namespace

CSourceLoaderHooks::CSourceLoaderHooks() {
  m_registry.SetSpuFactory([] { return new CSPUCode; });
}

void CSourceLoaderHooks::MirrorLists(CShellEnv& env) {
  CopyNodes(m_registry.GetMacros(), env.GetMacroSources());
  CopyNodes(m_registry.GetSpus(), env.GetSpuSources());
}

int CSourceLoaderHooks::LoadSourceFile(CShellEnv& env, const std::wstring& path, void* pConstants, bool bLog) {
  SConstants constants(pConstants);
  bool bLoaded = m_registry.LoadSourceFile(path, constants.m_list, bLog ? &env.GetLog() : nullptr);
  MirrorLists(env);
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
  bool bLoaded = m_registry.LoadSourceTable(rows, constants.m_list, bLog ? &env.GetLog() : nullptr);
  MirrorLists(env);
  return bLoaded ? 1 : 0;
}

int CSourceLoaderHooks::UnloadSource(CShellEnv& env, const std::wstring* pName, bool bLog, bool bRetry) {
  bool bDone = m_registry.UnloadSource(pName, bRetry, bLog ? &env.GetLog() : nullptr);
  MirrorLists(env);
  return bDone ? 1 : 0;
}

int CSourceLoaderHooks::AddSourceToLibrary(CShellEnv& env, const std::wstring& source, const std::wstring& library,
                                           void* pConstants, bool bLog) {
  SConstants constants(pConstants);
  return CSourceRegistry::AddSourceToLibrary(source, library, constants.m_list, bLog ? &env.GetLog() : nullptr) ? 1
                                                                                                                 : 0;
}

void* CSourceLoaderHooks::FindFirstMacroOfSource(const std::wstring& name) {
  SourceFile* pFile = m_registry.FindSourceFile(name);
  if (!pFile) return nullptr;
  for (SNamedNode* pNode = pFile->m_sections.GetHead(); pNode; pNode = pNode->m_pNext) {
    auto* pCode = dynamic_cast<CMacroCode*>(static_cast<CSourceCode*>(pNode->m_pValue));
    if (pCode && pCode->GetKind() == CMacroCode::kMacro) return pCode;
  }
  return nullptr;
}

void* CSourceLoaderHooks::NewConstantsList() { return new NamedList(true); }

void CSourceLoaderHooks::DeleteConstantsList(void* pConstants) { delete static_cast<NamedList*>(pConstants); }
