/*
 * Turns a function name into its table row. The map points at the rows instead of copying them, so
 * the table must outlive it.
 */
#include "library/eval/function_name_map.h"

CFunctionNameMap::CFunctionNameMap(const SBuiltinFunction* table) {
  for (const SBuiltinFunction* row = table; row->m_pszName; ++row) {
    // The list takes non-const pointers; Find hands them back as const.
    m_names.Add(row->m_pszName, const_cast<SBuiltinFunction*>(row), 0);
  }
}

const SBuiltinFunction* CFunctionNameMap::Find(std::wstring_view name) const {
  const SNamedNode* node = name.empty() ? nullptr : m_names.FindKey(name);
  return node ? static_cast<const SBuiltinFunction*>(node->m_pValue) : nullptr;
}

const CFunctionNameMap& FunctionNameMap() {
  // Made by the first expression that names a function, not at start-up.
  static const CFunctionNameMap map(BuiltinFunctionTable);
  return map;
}
