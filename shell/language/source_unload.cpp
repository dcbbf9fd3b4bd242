// Unloading sources from the registry.
#include "shell/language/source_log.h"
#include "shell/language/source_registry.h"

// The record is gone once this returns, so UnloadSourceFile logs the file's name before the call.
void CSourceRegistry::DeleteRecord(SourceFile* pFile) {
  m_files.Remove(m_files.FindByValue(pFile));
  delete pFile;
}

// Removes every section of the record that is not in use; the number removed.
int CSourceRegistry::RemoveIdleSections(SourceFile* pFile) {
  int nRemoved = 0;
  SNamedNode* pNode = pFile->m_sections.GetTail();
  while (pNode) {
    // The predecessor is read first because deleting the section also takes its node out of this
    // list.
    SNamedNode* pPrev = pNode->m_pPrev;
    auto* pCode = static_cast<CSourceCode*>(pNode->m_pValue);
    if (pCode->GetUseCount() == 0) {
      // The registry's entry goes before the section does, so neither list keeps a pointer to
      // deleted code.
      for (SortedNamedList* pRegistry : {&m_macros, &m_spus}) {
        if (SNamedNode* pEntry = pRegistry->FindByValue(pCode)) {
          pRegistry->Remove(pEntry);
          break;
        }
      }
      delete pCode;  // leaves the record's list itself
      ++nRemoved;
    }
    pNode = pPrev;
  }
  return nRemoved;
}

// All or nothing: one section in use stops the unload before anything is removed.
bool CSourceRegistry::UnloadSourceFile(SourceFile* pFile, CShellLog& log) {
  for (SNamedNode* pNode = pFile->m_sections.GetHead(); pNode; pNode = pNode->m_pNext) {
    if (static_cast<CSourceCode*>(pNode->m_pValue)->GetUseCount() != 0) {
      PostLogLine(log, L"Sourcefile " + pFile->m_strName + L" unload failed because all/some code objects are in use");
      return false;
    }
  }
  RemoveIdleSections(pFile);
  PostLogLine(log, L"Sourcefile " + pFile->m_strName + L" unloaded.");
  DeleteRecord(pFile);
  return true;
}

// Rounds repeat as long as one removes something, since deleting a section can release another
// that the tail-first walk already passed. Of three sections, a first round may remove two and try
// again; if the next removes none, the unload fails with one left and the other two stay deleted.
// A record without sections finishes on trial 1.
bool CSourceRegistry::UnloadSourceFileRetry(SourceFile* pFile, CShellLog& log) {
  for (int nTrial = 1;; ++nTrial) {
    PostLogLine(log, L"Unload sourcefile " + pFile->m_strName + L". Trial #" + std::to_wstring(nTrial));
    int nRemoved = RemoveIdleSections(pFile);
    int nRemaining = pFile->m_sections.GetCount();
    if (nRemoved == 0 && nRemaining > 0) {
      PostLogLine(log, L"  " + std::to_wstring(nRemaining) + L" remaining code objects - failed!");
      return false;
    }
    PostLogLine(log, L"  " + std::to_wstring(nRemoved) + L" code objects removed - " +
                         (nRemaining == 0 ? L"finished" : L"try again"));
    if (nRemaining == 0) {
      DeleteRecord(pFile);
      return true;
    }
  }
}

bool CSourceRegistry::UnloadSource(const std::wstring* pName, bool bRetry, CShellLog* pLog) {
  CShellLog privateLog;
  CShellLog& log = pLog ? *pLog : privateLog;
  if (pName) {
    SourceFile* pFile = FindSourceFile(*pName);
    if (!pFile) return false;
    return bRetry ? UnloadSourceFileRetry(pFile, log) : UnloadSourceFile(pFile, log);
  }
  // With retry, a file still in use in one pass can go in the next, after its users went. Results
  // for single files are ignored: only an empty registry counts as success.
  for (int nPass = 0; nPass < (bRetry ? 3 : 1) && m_files.GetCount() > 0; ++nPass) {
    // Each pass copies the pointers afresh, because unloading deletes records and removes their
    // nodes from m_files.
    std::vector<SourceFile*> files;
    for (SNamedNode* pNode = m_files.GetHead(); pNode; pNode = pNode->m_pNext)
      files.push_back(static_cast<SourceFile*>(pNode->m_pValue));
    // Newest first, so derived classes release their parents first.
    for (auto it = files.rbegin(); it != files.rend(); ++it)
      bRetry ? UnloadSourceFileRetry(*it, log) : UnloadSourceFile(*it, log);
  }
  return m_files.GetCount() == 0;
}
