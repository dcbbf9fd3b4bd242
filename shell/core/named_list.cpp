#include "shell/core/named_list.h"

#include <new>

#include "shell/core/key_compare.h"

NamedList::NamedList(bool bCopyKeys) : m_bCopyKeys(bCopyKeys) {}

NamedList::~NamedList() { NamedList::RemoveAll(); }

SNamedNode* NamedList::Add(const wchar_t* pszKey, void* pValue, uint32_t nFlags) {
  if (m_bCopyKeys && (!pszKey || !*pszKey)) return nullptr;
  SNamedNode* pNode = new (std::nothrow) SNamedNode;
  if (!pNode) return nullptr;
  if (m_bCopyKeys) {
    try {
      pNode->m_strKey = pszKey;
    } catch (const std::bad_alloc&) {
      delete pNode;
      return nullptr;
    }
    pNode->m_pszKey = pNode->m_strKey.c_str();
    pNode->m_nKeyLen = static_cast<int32_t>(pNode->m_strKey.size());
  } else {
    pNode->m_pszKey = pszKey;
  }
  pNode->m_pValue = pValue;
  pNode->m_nFlags = nFlags;
  pNode->m_pPrev = m_pTail;
  if (m_pTail) m_pTail->m_pNext = pNode;
  else m_pHead = pNode;
  m_pTail = pNode;
  ++m_nCount;
  m_pCursor = nullptr;
  return pNode;
}

void* NamedList::Remove(SNamedNode* pNode) {
  if (!pNode) return nullptr;
  --m_nCount;
  m_pCursor = nullptr;
  if (pNode->m_pPrev) pNode->m_pPrev->m_pNext = pNode->m_pNext;
  else m_pHead = pNode->m_pNext;
  if (pNode->m_pNext) pNode->m_pNext->m_pPrev = pNode->m_pPrev;
  else m_pTail = pNode->m_pPrev;
  void* pValue = pNode->m_pValue;
  delete pNode;
  return pValue;
}

void NamedList::RemoveAll() {
  while (m_pHead) {
    SNamedNode* pNext = m_pHead->m_pNext;
    delete m_pHead;
    m_pHead = pNext;
  }
  m_pTail = nullptr;
  m_pCursor = nullptr;
  m_nCount = 0;
}

SNamedNode* NamedList::FindByValue(const void* pValue) const {
  for (SNamedNode* pNode = m_pHead; pNode; pNode = pNode->m_pNext)
    if (pNode->m_pValue == pValue) return pNode;
  return nullptr;
}

SNamedNode* NamedList::GetAt(int32_t nPosition) const {
  if (nPosition < 0 || nPosition >= m_nCount) return nullptr;
  SNamedNode* pNode = m_pHead;
  while (nPosition-- > 0) pNode = pNode->m_pNext;
  return pNode;
}

SNamedNode* NamedList::Find(std::wstring_view key) {
  if (!m_bCopyKeys || key.empty()) return nullptr;
  for (int32_t n = 0; n < m_nCount; ++n) {
    if (!m_pCursor) m_pCursor = m_pHead;
    if (EqualNoCase(m_pCursor->GetKey(), key)) return m_pCursor;
    m_pCursor = m_pCursor->m_pNext;
  }
  return nullptr;
}
