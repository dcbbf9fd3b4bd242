#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// One entry of a keyed list. The list never owns the value.
template <class T>
struct TNamedNode {
  const wchar_t* m_pszKey = nullptr;  // m_strKey's text, or the caller's text
  std::wstring m_strKey;              // the private copy when the list copies keys
  int32_t m_nKeyLen = 0;              // recorded only when the list copies keys
  T* m_pValue = nullptr;
  uint32_t m_nFlags = 0;
  TNamedNode* m_pPrev = nullptr;
  TNamedNode* m_pNext = nullptr;

  std::wstring_view GetKey() const {
    if (!m_strKey.empty()) return m_strKey;
    return m_pszKey ? std::wstring_view(m_pszKey) : std::wstring_view();
  }
};

// The interpreter's doubly linked keyed list of T values (void for lists of
// assorted objects). Keys compare by length first, then case-insensitively
// (key_compare.h). Only a list that copies keys can be searched by key. No
// lock: the owner guards the list, and even Find writes (it moves the
// look-up cursor).
template <class T>
class TNamedList {
 public:
  using Node = TNamedNode<T>;

  explicit TNamedList(bool bCopyKeys);
  virtual ~TNamedList();
  TNamedList(const TNamedList&) = delete;
  TNamedList& operator=(const TNamedList&) = delete;

  // Appends a node; none when a copying list is given an empty or missing key
  // or memory is short.
  virtual Node* Add(const wchar_t* pszKey, T* pValue, uint32_t nFlags);
  // Unlinks and frees the node; its value, or none for no node.
  virtual T* Remove(Node* pNode);
  // Frees every node; the values are left to the owner.
  virtual void RemoveAll();
  virtual Node* FindByValue(const T* pValue) const;
  // The node at that position from the head, or none.
  virtual Node* GetAt(int32_t nPosition) const;
  // A node with an equal key, or none. The search starts at the last hit and
  // wraps around, so repeated look-ups of one name are cheap.
  virtual Node* Find(std::wstring_view key);

  int32_t GetCount() const { return m_nCount; }
  Node* GetHead() const { return m_pHead; }
  Node* GetTail() const { return m_pTail; }

 private:
  Node* m_pHead = nullptr;
  Node* m_pTail = nullptr;
  int32_t m_nCount = 0;
  const bool m_bCopyKeys;
  Node* m_pCursor = nullptr;
};

using SNamedNode = TNamedNode<void>;
using NamedList = TNamedList<void>;
