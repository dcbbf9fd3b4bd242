#pragma once

#include <utility>

#include "shell/items/shell_item.h"

// One counted share of a shared item: the item stays alive while a share
// lives, whatever its shell does with the name meanwhile. Copies take
// shares of their own.
class CItemShare {
 public:
  CItemShare() = default;
  explicit CItemShare(CShellItem* pItem) : m_pItem(pItem) {
    if (m_pItem) m_pItem->AddRef();
  }
  CItemShare(const CItemShare& other) : CItemShare(other.m_pItem) {}
  CItemShare& operator=(const CItemShare& other) {
    CItemShare copy(other);
    std::swap(m_pItem, copy.m_pItem);
    return *this;
  }
  ~CItemShare() {
    if (m_pItem) m_pItem->Release();
  }

  CShellItem* Get() const { return m_pItem; }
  bool operator==(const CItemShare& other) const { return m_pItem == other.m_pItem; }

 private:
  CShellItem* m_pItem = nullptr;
};
