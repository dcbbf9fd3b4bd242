#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/sorted_named_list.h"
#include "shell/language/macro_statement.h"
#include "shell/language/source_code.h"

// A compiled MACRO or CLASS section: its statements, with every control
// structure reduced to jumps, and its labels. Never changed once compiled.
class CMacroCode : public CSourceCode {
 public:
  enum EKind { kMacro = 0, kClass = 1 };

  // A parent's use count is raised while this section holds it.
  CMacroCode(int nKind, CMacroCode* pParent);
  ~CMacroCode() override;

  bool Compile(std::span<const CommandWord> header, const SNamedNode* pHeader, NamedList& constants,
               CShellLog& log) override;
  std::wstring GetTypeName() const override { return m_nKind == kClass ? L"CLASS" : L"MACRO"; }

  int GetKind() const { return m_nKind; }
  CMacroCode* GetParent() const { return m_pParent; }
  int32_t GetStatementCount() const { return static_cast<int32_t>(m_statements.size()); }
  // false outside 0 to count - 1.
  // Inline: the executor takes every statement through it.
  bool GetStatement(int32_t nIndex, const MacroStatement*& pStatement) const {
    if (nIndex < 0 || nIndex >= GetStatementCount()) return false;
    pStatement = &m_statements[static_cast<size_t>(nIndex)];
    return true;
  }
  // The statement index of the label (case-insensitive), or -1.
  int32_t FindLabel(std::wstring_view name) const;
  // A label with the prefix public_ (access 1), protected_ (2) or private_
  // (3), found by the name without the prefix; the index, or -1.
  int32_t FindMember(std::wstring_view name, int& nAccess) const;
  // A label as a reader lists it: a member by the name after its prefix
  // with its access (1 public, 2 protected, 3 private), any other label by
  // its whole name with access 0; each with its source line (index from 0).
  struct SLabel {
    std::wstring m_strName;
    int m_nAccess = 0;
    int32_t m_nLine = 0;
    bool operator==(const SLabel&) const = default;
  };
  // The labels in key order, then the members in key order.
  std::vector<SLabel> GetLabels() const;

  // Parses the text (marker form; none for a jump) into a new statement
  // and appends it. On failure message holds "line %d: " and the reason.
  bool AddStatement(const std::wstring* pText, uint32_t nType, int32_t nArgument, int32_t nLine, std::wstring& message);
  // Registers the upper-cased label at the current statement count; false
  // for an empty or duplicate name.
  bool AddLabel(std::wstring_view name, int32_t nLine);
  // Turns jump-label numbers into statement indexes (see macro_compiler).
  void ResolveJumps(const std::vector<int32_t>& labelIndexes);

 private:
  const int m_nKind;
  CMacroCode* const m_pParent;
  std::vector<MacroStatement> m_statements;
  SortedNamedList m_labels;   // flags: statement index; value: the line
  SortedNamedList m_members;  // flags: index | access << 16
};
