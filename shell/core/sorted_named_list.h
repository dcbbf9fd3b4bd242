#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "shell/core/named_list.h"

// The next of the process-wide key generations of sorted lists.
uint64_t NextKeyGeneration();

// A keyed list that always copies keys and keeps an index of its nodes in key
// order (shorter keys first, then case-insensitively), for binary search.
// Duplicate keys are allowed; a new key goes before an equal one. The index
// is held in blocks, so that a node added or removed in the middle of a
// long list moves one block's entries, not the whole index.
template <class T>
class TSortedNamedList : public TNamedList<T> {
 public:
  using Node = TNamedNode<T>;

  TSortedNamedList();
  ~TSortedNamedList() override;

  Node* Add(const wchar_t* pszKey, T* pValue, uint32_t nFlags) override;
  // A node that is not in the index is left alone and none is returned.
  T* Remove(Node* pNode) override;
  void RemoveAll() override;
  // Position in insertion order, not key order.
  Node* GetAt(int32_t nPosition) const override;
  Node* Find(std::wstring_view key) override;

  // The node whose key equals the text; a caller looks up a leading part of
  // a longer text by passing only that part.
  Node* FindKey(std::wstring_view key) const;

  // The node at that position in key order, or none.
  Node* GetSortedAt(int32_t nPosition) const;

  // Changes whenever a key comes or goes, so that a reader can keep what a
  // look-up found (or did not find) until the key set changes. Unique in the
  // process: no two lists, nor one list before and after a change, share a
  // generation, so a list made where another was is no other. Readable from
  // any thread; writers are serialised by the list's owner.
  uint64_t GetKeyGeneration() const { return m_nKeyGeneration.load(std::memory_order_acquire); }

 private:
  using Block = std::vector<Node*>;
  struct SPosition {
    size_t m_nBlock;
    size_t m_nEntry;
  };
  // Where the first node with a key not less than the given one is, or
  // where a greater key would go.
  SPosition LowerBound(std::wstring_view key) const;
  void NoteKeysChanged() { m_nKeyGeneration.store(NextKeyGeneration(), std::memory_order_release); }

  // Blocks in key order, none empty.
  std::vector<Block> m_blocks;
  std::atomic<uint64_t> m_nKeyGeneration{NextKeyGeneration()};
};

using SortedNamedList = TSortedNamedList<void>;
