#pragma once

#include <vector>

#include "shell/core/named_list.h"

// A keyed list that always copies keys and keeps an index of its nodes in key
// order (shorter keys first, then case-insensitively), for binary search.
// Duplicate keys are allowed; a new key goes before an equal one.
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

 private:
  size_t FindInsertPosition(std::wstring_view key) const;

  std::vector<Node*> m_index;
};

using SortedNamedList = TSortedNamedList<void>;
