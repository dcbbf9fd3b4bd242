#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "library/commands/builtin_command.h"
#include "library/commands/builtin_command_table.h"
#include "shell/core/shell.h"

// A command statement's outcome: its code and its value.
struct SCommandOutcome {
  int32_t m_nCode = -1;
  std::wstring m_strValue;
};

// Runs the built-in command of that name with plain words, through its
// record as the executor does (options, argument count, sub-keyword, value).
inline SCommandOutcome RunCommand(CShell& shell, std::wstring_view name, std::initializer_list<std::wstring> texts) {
  const SNamedNode* pNode = BuiltinCommandTable().FindKey(name);
  if (!pNode) return {};
  std::vector<CommandWord> words;
  for (const std::wstring& text : texts) words.push_back({CommandWord::kPlain, text});
  SCommandOutcome outcome;
  bool bSoft = false;
  outcome.m_nCode = InvokeBuiltinCommand(shell, *static_cast<const SBuiltinCommand*>(pNode->m_pValue), words,
                                         outcome.m_strValue, bSoft);
  return outcome;
}
