#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/sync/critical_section.h"
#include "shell/core/sorted_named_list.h"

// The variables of one scope: name to non-empty text. An empty value does
// not exist: setting one removes the variable, reading a missing one gives
// an empty text. A variable assigned a finite number keeps the number, so
// that an expression reads it without parsing; its text (FormatNumber's
// form) is made when first read.
//
// A shared table guards every access with its own lock, so that any thread
// may read and write. A private table belongs to one thread (a frame's "#"
// variables, which only its shell's thread touches) and takes no lock.
class VariableTable : public SortedNamedList {
 public:
  enum EAccess { kShared, kPrivate };
  // Reads a number from a variable's text; false when the text is none.
  using TextNumberReader = bool (*)(std::wstring_view text, double& value);

  explicit VariableTable(EAccess access = kShared) : m_bShared(access == kShared) {}
  ~VariableTable() override;

  // An empty name does nothing; an empty value removes the variable.
  void Set(std::wstring_view name, std::wstring_view value);
  // Set for a caller that already holds GetLock(): several variables change
  // under one hold without re-entering the lock for each.
  void SetUnderLock(std::wstring_view name, std::wstring_view value);
  // Set that takes the value's text over: value is left holding another text.
  void Take(std::wstring_view name, std::wstring& value);
  // A finite number is kept as such; any other gets its text only.
  void SetNumber(std::wstring_view name, double value);
  // A copy of the value; empty when not set.
  std::wstring Get(std::wstring_view name);
  // Appends the value to text (nothing when not set).
  void AppendTo(std::wstring_view name, std::wstring& text);
  // The number the variable keeps, else what readText makes of its text;
  // false when it is not set or readText refuses its text.
  bool ReadNumber(std::wstring_view name, double& value, TextNumberReader readText);

  // Node values are variables owned by the table: removing a node frees its
  // variable.
  void* Remove(SNamedNode* pNode) override;
  void RemoveAll() override;

  // For owners that walk the nodes or change several variables at once.
  platform::CriticalSection& GetLock() { return m_lock; }

 private:
  struct SVariable;
  // The lock held for one access, none for a private table.
  std::unique_lock<platform::CriticalSection> Guard() {
    return m_bShared ? std::unique_lock(m_lock) : std::unique_lock<platform::CriticalSection>();
  }
  SVariable* FindVariable(std::wstring_view name);
  static size_t RecentSlot(std::wstring_view name);
  // The variable of that name, made (holding no value yet) when missing.
  SVariable* Obtain(std::wstring_view name);

  const bool m_bShared;
  platform::CriticalSection m_lock;
  // The nodes found last, by a hash of the name as written: a loop reads
  // and writes the same few names over and over. Emptied when a node goes.
  std::array<SNamedNode*, 16> m_recent{};
};
