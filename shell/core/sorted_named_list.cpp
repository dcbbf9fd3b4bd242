#include "shell/core/sorted_named_list.h"

#include <algorithm>
#include <new>

#include "shell/core/key_compare.h"

class CItem;

namespace {
// Entries of a block before it is split in two.
constexpr size_t kMaxBlock = 512;
}  // namespace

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
  Node* pNode = TNamedList<T>::Add(pszKey, pValue, nFlags);
  if (!pNode) return nullptr;
  SPosition at = LowerBound(pNode->m_strKey);
  if (!m_blocks.empty() && at.m_nBlock == m_blocks.size()) at = {m_blocks.size() - 1, m_blocks.back().size()};
  try {
    if (m_blocks.empty())
      m_blocks.push_back({pNode});
    else
      m_blocks[at.m_nBlock].insert(m_blocks[at.m_nBlock].begin() + static_cast<std::ptrdiff_t>(at.m_nEntry), pNode);
  } catch (const std::bad_alloc&) {
    TNamedList<T>::Remove(pNode);
    return nullptr;
  }
  NoteKeysChanged();
  if (m_blocks[at.m_nBlock].size() > kMaxBlock) {
    // Without the memory for the split the block just stays longer.
    try {
      Block& block = m_blocks[at.m_nBlock];
      Block upper(block.begin() + static_cast<std::ptrdiff_t>(kMaxBlock / 2), block.end());
      m_blocks.insert(m_blocks.begin() + static_cast<std::ptrdiff_t>(at.m_nBlock) + 1, std::move(upper));
      m_blocks[at.m_nBlock].resize(kMaxBlock / 2);
    } catch (const std::bad_alloc&) {
    }
  }
  return pNode;
}

template <class T>
typename TSortedNamedList<T>::SPosition TSortedNamedList<T>::LowerBound(std::wstring_view key) const {
  const auto less = [](const Node* pIndexed, std::wstring_view k) { return CompareKeys(pIndexed->m_strKey, k) < 0; };
  // The first block whose last key is not less than the key holds the place.
  auto block = std::lower_bound(m_blocks.begin(), m_blocks.end(), key,
                                [&less](const Block& b, std::wstring_view k) { return less(b.back(), k); });
  if (block == m_blocks.end()) return {m_blocks.size(), 0};
  auto entry = std::lower_bound(block->begin(), block->end(), key, less);
  return {static_cast<size_t>(block - m_blocks.begin()), static_cast<size_t>(entry - block->begin())};
}

// Found by its key among the nodes with an equal one, so that removing
// costs no more in a long list.
template <class T>
T* TSortedNamedList<T>::Remove(Node* pNode) {
  if (!pNode) return nullptr;
  for (SPosition at = LowerBound(pNode->m_strKey); at.m_nBlock < m_blocks.size();) {
    Block& block = m_blocks[at.m_nBlock];
    if (at.m_nEntry == block.size()) {
      at = {at.m_nBlock + 1, 0};
      continue;
    }
    Node* pIndexed = block[at.m_nEntry];
    if (CompareKeys(pIndexed->m_strKey, pNode->m_strKey) != 0) break;
    if (pIndexed != pNode) {
      ++at.m_nEntry;
      continue;
    }
    block.erase(block.begin() + static_cast<std::ptrdiff_t>(at.m_nEntry));
    if (block.empty()) m_blocks.erase(m_blocks.begin() + static_cast<std::ptrdiff_t>(at.m_nBlock));
    NoteKeysChanged();
    return TNamedList<T>::Remove(pNode);
  }
  return nullptr;
}

template <class T>
void TSortedNamedList<T>::RemoveAll() {
  m_blocks.clear();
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
  if (m_blocks.empty() || key.size() < m_blocks.front().front()->m_strKey.size() ||
      key.size() > m_blocks.back().back()->m_strKey.size())
    return nullptr;
  const SPosition at = LowerBound(key);
  if (at.m_nBlock == m_blocks.size()) return nullptr;
  Node* pNode = m_blocks[at.m_nBlock][at.m_nEntry];
  return CompareKeys(key, pNode->m_strKey) == 0 ? pNode : nullptr;
}

template <class T>
TNamedNode<T>* TSortedNamedList<T>::GetSortedAt(int32_t nPosition) const {
  if (nPosition < 0) return nullptr;
  size_t nLeft = static_cast<size_t>(nPosition);
  for (const Block& block : m_blocks) {
    if (nLeft < block.size()) return block[nLeft];
    nLeft -= block.size();
  }
  return nullptr;
}

template class TSortedNamedList<void>;
template class TSortedNamedList<CItem>;
