#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/sync/critical_section.h"
#include "shell/core/sorted_named_list.h"

// The variables of one scope: name to non-empty text, under the table's own
// lock so that any thread may read and write. An empty value does not exist:
// setting one removes the variable, reading a missing one gives an empty text.
class VariableTable : public SortedNamedList {
 public:
  VariableTable() = default;
  ~VariableTable() override;

  // An empty name does nothing; an empty value removes the variable.
  void Set(std::wstring_view name, std::wstring_view value);
  // Set for a caller that already holds GetLock(): several variables change
  // under one hold without re-entering the lock for each.
  void SetUnderLock(std::wstring_view name, std::wstring_view value);
  // A copy of the value, taken under the lock; empty when not set.
  std::wstring Get(std::wstring_view name);
  // Appends the value, under the lock, to text (nothing when not set).
  void AppendTo(std::wstring_view name, std::wstring& text);

  // Node values are heap std::wstring texts owned by the table: removing a
  // node frees its text.
  void* Remove(SNamedNode* pNode) override;
  void RemoveAll() override;

  // For owners that walk the nodes.
  platform::CriticalSection& GetLock() { return m_lock; }

 private:
  platform::CriticalSection m_lock;
};
