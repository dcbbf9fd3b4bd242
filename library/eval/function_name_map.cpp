#include "library/eval/function_name_map.h"

CFunctionNameMap::CFunctionNameMap(const SBuiltinFunction* table) {
  for (const SBuiltinFunction* row = table; row->m_pszName; ++row) {
    m_names.Add(row->m_pszName, const_cast<SBuiltinFunction*>(row), 0);
  }
}

const SBuiltinFunction* CFunctionNameMap::Find(std::wstring_view name) const {
  const SNamedNode* node = name.empty() ? nullptr : m_names.FindKey(name);
  return node ? static_cast<const SBuiltinFunction*>(node->m_pValue) : nullptr;
}

namespace {
const CFunctionNameMap g_functionNameMap(BuiltinFunctionTable);
}  // namespace

const CFunctionNameMap& FunctionNameMap() { return g_functionNameMap; }
