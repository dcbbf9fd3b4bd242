#pragma once

#include <cstdint>
#include <string_view>

#include "library/eval/builtin_function.h"
#include "shell/core/sorted_named_list.h"

// The rows of a function table indexed by name (shorter names first, then
// case-insensitively), found by binary search. Built whole in its
// constructor and only read afterwards, so any number of threads may look up.
class CFunctionNameMap {
 public:
  // Indexes the rows up to the one with a null name.
  explicit CFunctionNameMap(const SBuiltinFunction* table);
  CFunctionNameMap(const CFunctionNameMap&) = delete;
  CFunctionNameMap& operator=(const CFunctionNameMap&) = delete;

  const SBuiltinFunction* Find(std::wstring_view name) const;
  int32_t GetCount() const { return m_names.GetCount(); }

 private:
  SortedNamedList m_names;
};

// The map of BuiltinFunctionTable, built during static initialisation before
// main, so no shell thread ever fills it.
const CFunctionNameMap& FunctionNameMap();
