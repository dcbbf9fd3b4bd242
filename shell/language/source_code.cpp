/*
 * Keeps the loader warnings flag, and for each section its use count and its entry in the source
 * record's list, which the destructor removes.
 */
#include "shell/language/source_code.h"

namespace {
std::atomic<bool> g_bLoaderWarnings{false};
}

void SetLoaderWarnings(bool bSet) { g_bLoaderWarnings = bSet; }
bool LoaderWarningsAllowed() { return g_bLoaderWarnings; }

CSourceCode::~CSourceCode() { SetSourceFile(nullptr); }

uint32_t CSourceCode::ChangeUseCount(int nDelta) {
  if (nDelta > 0) return ++m_nUseCount;
  if (nDelta < 0) {
    uint32_t nCount = m_nUseCount.load();
    // A failed exchange reloads nCount, so concurrent releases stop at 0 instead of wrapping.
    while (nCount > 0 && !m_nUseCount.compare_exchange_weak(nCount, nCount - 1)) {
    }
    return m_nUseCount.load();
  }
  return m_nUseCount.load();
}

void CSourceCode::SetSourceFile(SourceFile* pFile) {
  if (m_pSourceFile) m_pSourceFile->m_sections.Remove(m_pSourceFile->m_sections.FindByValue(this));
  m_pSourceFile = pFile;
  if (pFile) pFile->m_sections.Add(nullptr, this, 0);
}
