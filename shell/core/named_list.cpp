/*
 * Implements a doubly linked list whose nodes carry a key, flags and a value that stays the
 * caller's. Add appends at the tail and Remove unlinks, and both reset the cursor from which Find
 * resumes its search. The explicit instantiations at the end supply the code for two value types,
 * so another type would need its own line there.
 */
#include "shell/core/named_list.h"

#include <new>

#include "shell/core/key_compare.h"

class CItem;

template <class T>
TNamedList<T>::TNamedList(bool bCopyKeys) : m_bCopyKeys(bCopyKeys) {}

template <class T>
TNamedList<T>::~TNamedList() {
  // The qualified name calls this class's version; a derived override is out of reach in a base
  // destructor anyway.
  TNamedList::RemoveAll();
}

template <class T>
TNamedNode<T>* TNamedList<T>::Add(const wchar_t* pszKey, T* pValue, uint32_t nFlags) {
  if (m_bCopyKeys && (!pszKey || !*pszKey)) return nullptr;
  Node* pNode = new (std::nothrow) Node;
  if (!pNode) return nullptr;
  if (m_bCopyKeys) {
    try {
      pNode->m_strKey = pszKey;
    } catch (const std::bad_alloc&) {
      delete pNode;
      return nullptr;
    }
    // Taken after the copy, because the pointer must refer to the node's own string.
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

template <class T>
T* TNamedList<T>::Remove(Node* pNode) {
  if (!pNode) return nullptr;
  --m_nCount;
  // The cursor may stand on this node; kept, it would lead Find into freed memory.
  m_pCursor = nullptr;
  if (pNode->m_pPrev) pNode->m_pPrev->m_pNext = pNode->m_pNext;
  else m_pHead = pNode->m_pNext;
  if (pNode->m_pNext) pNode->m_pNext->m_pPrev = pNode->m_pPrev;
  else m_pTail = pNode->m_pPrev;
  T* pValue = pNode->m_pValue;
  delete pNode;
  return pValue;
}

template <class T>
void TNamedList<T>::RemoveAll() {
  while (m_pHead) {
    Node* pNext = m_pHead->m_pNext;
    delete m_pHead;
    m_pHead = pNext;
  }
  m_pTail = nullptr;
  m_pCursor = nullptr;
  m_nCount = 0;
}

template <class T>
TNamedNode<T>* TNamedList<T>::FindByValue(const T* pValue) const {
  for (Node* pNode = m_pHead; pNode; pNode = pNode->m_pNext)
    if (pNode->m_pValue == pValue) return pNode;
  return nullptr;
}

template <class T>
TNamedNode<T>* TNamedList<T>::GetAt(int32_t nPosition) const {
  if (nPosition < 0 || nPosition >= m_nCount) return nullptr;
  Node* pNode = m_pHead;
  while (nPosition-- > 0) pNode = pNode->m_pNext;
  return pNode;
}

template <class T>
TNamedNode<T>* TNamedList<T>::Find(std::wstring_view key) {
  if (!m_bCopyKeys || key.empty()) return nullptr;
  // One full turn at most: with three nodes and the cursor on the last, the order is third, first,
  // second. A cursor that ran past the tail is null and starts again at the head.
  for (int32_t n = 0; n < m_nCount; ++n) {
    if (!m_pCursor) m_pCursor = m_pHead;
    if (EqualNoCase(m_pCursor->GetKey(), key)) return m_pCursor;
    m_pCursor = m_pCursor->m_pNext;
  }
  return nullptr;
}

template class TNamedList<void>;
template class TNamedList<CItem>;
