#include "shell/core/sorted_named_list.h"

#include <algorithm>
#include <new>

#include "shell/core/key_compare.h"

class CItem;

namespace {
// The index grows by half at least, so that a list that grows by one node
// at a time does not copy its whole index every few nodes.
constexpr size_t kMinIndexGrowth = 10;
}

uint64_t NextKeyGeneration() {
  static std::atomic<uint64_t> s_nNext{1};
  return s_nNext.fetch_add(1, std::memory_order_relaxed);
}

template <class T>
TSortedNamedList<T>::TSortedNamedList() : TNamedList<T>(true) {}

template <class T>
TSortedNamedList<T>::~TSortedNamedList() {
  TSortedNamedList::RemoveAll();
}

template <class T>
TNamedNode<T>* TSortedNamedList<T>::Add(const wchar_t* pszKey, T* pValue, uint32_t nFlags) {
  if (pszKey && *pszKey && m_index.size() == m_index.capacity()) {
    try {
      m_index.reserve(m_index.capacity() + std::max(kMinIndexGrowth, m_index.capacity() / 2));
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  Node* pNode = TNamedList<T>::Add(pszKey, pValue, nFlags);
  if (!pNode) return nullptr;
  const size_t nPosition = FindInsertPosition(pNode->GetKey());
  m_index.insert(m_index.begin() + static_cast<std::ptrdiff_t>(nPosition), pNode);
  NoteKeysChanged();
  return pNode;
}

// Binary search that places a key before an equal one; the order of
// duplicates follows from it.
template <class T>
size_t TSortedNamedList<T>::FindInsertPosition(std::wstring_view key) const {
  if (m_index.empty()) return 0;
  int32_t nLow = 0;
  int32_t nHigh = static_cast<int32_t>(m_index.size()) - 1;
  int32_t nMiddle = 0;
  while (nLow <= nHigh) {
    nMiddle = (nLow + nHigh) / 2;
    const int nOrder = CompareKeys(key, m_index[static_cast<size_t>(nMiddle)]->m_strKey);
    if (nOrder == 0) break;
    if (nLow == nHigh) return static_cast<size_t>(nOrder > 0 ? nMiddle + 1 : nMiddle);
    if (nOrder < 0) nHigh = nMiddle - 1;
    else nLow = nMiddle + 1;
  }
  return static_cast<size_t>(nMiddle);
}

// Found by its key among the nodes with an equal one, so that removing
// costs no more in a long list.
template <class T>
T* TSortedNamedList<T>::Remove(Node* pNode) {
  if (!pNode) return nullptr;
  auto it = std::lower_bound(m_index.begin(), m_index.end(), pNode->m_strKey,
                             [](const Node* pIndexed, const std::wstring& key) {
                               return CompareKeys(pIndexed->m_strKey, key) < 0;
                             });
  while (it != m_index.end() && *it != pNode && CompareKeys((*it)->m_strKey, pNode->m_strKey) == 0) ++it;
  if (it == m_index.end() || *it != pNode) return nullptr;
  m_index.erase(it);
  NoteKeysChanged();
  return TNamedList<T>::Remove(pNode);
}

template <class T>
void TSortedNamedList<T>::RemoveAll() {
  m_index.clear();
  NoteKeysChanged();
  TNamedList<T>::RemoveAll();
}

template <class T>
TNamedNode<T>* TSortedNamedList<T>::GetAt(int32_t nPosition) const {
  return TNamedList<T>::GetAt(nPosition);
}

template <class T>
TNamedNode<T>* TSortedNamedList<T>::Find(std::wstring_view key) {
  return key.empty() ? nullptr : FindKey(key);
}

template <class T>
TNamedNode<T>* TSortedNamedList<T>::FindKey(std::wstring_view key) const {
  // Shorter keys sort first: a key shorter than the first or longer than the
  // last has no equal, and variable names often miss the item table so.
  if (m_index.empty() || key.size() < m_index.front()->m_strKey.size() || key.size() > m_index.back()->m_strKey.size())
    return nullptr;
  int32_t nLow = 0;
  int32_t nHigh = static_cast<int32_t>(m_index.size()) - 1;
  while (nLow <= nHigh) {
    const int32_t nMiddle = (nLow + nHigh) / 2;
    Node* pNode = m_index[static_cast<size_t>(nMiddle)];
    const int nOrder = CompareKeys(key, pNode->m_strKey);
    if (nOrder == 0) return pNode;
    if (nOrder < 0) nHigh = nMiddle - 1;
    else nLow = nMiddle + 1;
  }
  return nullptr;
}

template <class T>
TNamedNode<T>* TSortedNamedList<T>::GetSortedAt(int32_t nPosition) const {
  if (nPosition < 0 || static_cast<size_t>(nPosition) >= m_index.size()) return nullptr;
  return m_index[static_cast<size_t>(nPosition)];
}

template class TSortedNamedList<void>;
template class TSortedNamedList<CItem>;
