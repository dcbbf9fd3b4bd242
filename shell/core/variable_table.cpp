/*
 * Stores each variable as a heap object hung on a node of the sorted list, holding a text, a
 * number or both. Reads and writes go through FindVariable, which tries a small cache of recent
 * nodes before the list's own search. The table owns the objects, so each removal must empty the
 * cache and free the object along with its node.
 */
#include "shell/core/variable_table.h"

#include <cmath>
#include <memory>
#include <new>
#include <string>

#include "shell/core/key_compare.h"
#include "shell/values/number_text.h"

// A number's text is made when it is first read: most numbers a loop
// assigns are read once or not at all as text.
struct VariableTable::SVariable {
  std::wstring m_strText;  // the value, or once made the text of m_dNumber
  double m_dNumber = 0.0;
  bool m_bNumber = false;    // assigned a number
  bool m_bTextMade = false;  // with m_bNumber: m_strText is its text

  void SetText(std::wstring_view text) {
    m_strText.assign(text);
    m_bNumber = false;
  }
  // Swapping saves a copy and hands the caller the old buffer, whose content may be the stale text
  // of an earlier number.
  void TakeText(std::wstring& text) {
    m_strText.swap(text);
    m_bNumber = false;
  }
  void SetNumber(double number) {
    m_dNumber = number;
    m_bNumber = true;
    m_bTextMade = false;
  }
  // Reading may write here, so even a reader of a shared table needs the lock.
  const std::wstring& Text() {
    if (m_bNumber && !m_bTextMade) {
      m_strText.clear();
      AppendNumber(m_dNumber, m_strText);
      m_bTextMade = true;
    }
    return m_strText;
  }
};

// The base destructor can no longer reach this class's RemoveAll, so the variables must be freed
// here.
VariableTable::~VariableTable() { VariableTable::RemoveAll(); }

// The name must not be empty. "i" gives (105 * 7 + 105 + 1) % 16, slot 9.
size_t VariableTable::RecentSlot(std::wstring_view name) {
  return (static_cast<size_t>(name.back()) * 7 + static_cast<size_t>(name.front()) + name.size()) % 16;
}

VariableTable::SVariable* VariableTable::FindVariable(std::wstring_view name) {
  if (name.empty()) return nullptr;
  SNamedNode*& pRecent = m_recent[RecentSlot(name)];
  // Different names can share a slot, so the key is compared before the node is used. A failed
  // search leaves the slot as it was.
  if (!pRecent || !EqualExact(pRecent->m_strKey, name)) {
    SNamedNode* pNode = Find(name);
    if (!pNode) return nullptr;
    pRecent = pNode;
  }
  return static_cast<SVariable*>(pRecent->m_pValue);
}

VariableTable::SVariable* VariableTable::Obtain(std::wstring_view name) {
  if (SVariable* pVariable = FindVariable(name)) return pVariable;
  // The pointer keeps ownership until the list has the node, so a refused or throwing Add leaks
  // nothing.
  auto pVariable = std::make_unique<SVariable>();
  // The list refuses a node only for want of memory, which the caller
  // answers as any refused allocation: a variable left unset is no success.
  if (!SortedNamedList::Add(std::wstring(name).c_str(), pVariable.get(), 0)) throw std::bad_alloc();
  return pVariable.release();
}

void VariableTable::Set(std::wstring_view name, std::wstring_view value) {
  auto lock = Guard();
  SetUnderLock(name, value);
}

void VariableTable::SetUnderLock(std::wstring_view name, std::wstring_view value) {
  if (name.empty()) return;
  if (value.empty()) {
    // Remove takes the lock again inside this hold, which works only because the lock can be
    // re-entered by its thread.
    if (SNamedNode* pNode = Find(name)) Remove(pNode);
    return;
  }
  if (SVariable* pVariable = Obtain(name)) pVariable->SetText(value);
}

void VariableTable::Take(std::wstring_view name, std::wstring& value) {
  if (name.empty()) return;
  auto lock = Guard();
  if (value.empty()) {
    if (SNamedNode* pNode = Find(name)) Remove(pNode);
  } else if (SVariable* pVariable = Obtain(name)) {
    pVariable->TakeText(value);
  }
}

void VariableTable::SetNumber(std::wstring_view name, double value) {
  if (name.empty()) return;
  auto lock = Guard();
  // Infinities and NaN are stored as text, so ReadNumber passes them to the caller's reader.
  if (!std::isfinite(value)) {
    SetUnderLock(name, FormatNumber(value));
    return;
  }
  if (SVariable* pVariable = Obtain(name)) pVariable->SetNumber(value);
}

std::wstring VariableTable::Get(std::wstring_view name) {
  std::wstring value;
  AppendTo(name, value);
  return value;
}

void VariableTable::AppendTo(std::wstring_view name, std::wstring& text) {
  auto lock = Guard();
  if (SVariable* pVariable = FindVariable(name)) text += pVariable->Text();
}

bool VariableTable::ReadNumber(std::wstring_view name, double& value, TextNumberReader readText) {
  auto lock = Guard();
  const SVariable* pVariable = FindVariable(name);
  if (!pVariable) return false;
  if (!pVariable->m_bNumber) return readText(pVariable->m_strText, value);
  value = pVariable->m_dNumber;
  return true;
}

void* VariableTable::Remove(SNamedNode* pNode) {
  auto lock = Guard();
  // The whole cache goes, since one node may sit in several slots under different spellings of its
  // name.
  m_recent.fill(nullptr);
  delete static_cast<SVariable*>(SortedNamedList::Remove(pNode));
  return nullptr;
}

void VariableTable::RemoveAll() {
  auto lock = Guard();
  m_recent.fill(nullptr);
  // The values are freed first, while the nodes that lead to them still exist.
  for (SNamedNode* pNode = GetHead(); pNode; pNode = pNode->m_pNext) delete static_cast<SVariable*>(pNode->m_pValue);
  SortedNamedList::RemoveAll();
}
