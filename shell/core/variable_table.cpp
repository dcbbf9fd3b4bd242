#include "shell/core/variable_table.h"

namespace {
std::wstring* TextOf(SNamedNode* pNode) { return static_cast<std::wstring*>(pNode->m_pValue); }
}  // namespace

VariableTable::~VariableTable() { VariableTable::RemoveAll(); }

void VariableTable::Set(std::wstring_view name, std::wstring_view value) {
  platform::CriticalSectionLock lock(m_lock);
  SetUnderLock(name, value);
}

void VariableTable::SetUnderLock(std::wstring_view name, std::wstring_view value) {
  if (name.empty()) return;
  SNamedNode* pNode = Find(name);
  if (value.empty()) {
    if (pNode) Remove(pNode);
  } else if (pNode) {
    TextOf(pNode)->assign(value);
  } else {
    auto text = std::make_unique<std::wstring>(value);
    if (SortedNamedList::Add(std::wstring(name).c_str(), text.get(), 0)) text.release();
  }
}

std::wstring VariableTable::Get(std::wstring_view name) {
  std::wstring value;
  AppendTo(name, value);
  return value;
}

void VariableTable::AppendTo(std::wstring_view name, std::wstring& text) {
  if (name.empty()) return;
  platform::CriticalSectionLock lock(m_lock);
  if (SNamedNode* pNode = Find(name)) text += *TextOf(pNode);
}

void* VariableTable::Remove(SNamedNode* pNode) {
  platform::CriticalSectionLock lock(m_lock);
  delete static_cast<std::wstring*>(SortedNamedList::Remove(pNode));
  return nullptr;
}

void VariableTable::RemoveAll() {
  platform::CriticalSectionLock lock(m_lock);
  for (SNamedNode* pNode = GetHead(); pNode; pNode = pNode->m_pNext) delete TextOf(pNode);
  SortedNamedList::RemoveAll();
}
