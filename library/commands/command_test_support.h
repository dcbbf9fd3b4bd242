#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "library/commands/builtin_command.h"
#include "library/commands/builtin_command_table.h"
#include "library/commands/table_item.h"
#include "shell/core/shell.h"
#include "shell/items/numeric_temp.h"
#include "shell/language/builtin_command_names.h"
#include "shell/language/command_words.h"
#include "shell/values/num_matrix.h"

// A command statement's outcome: its code and its value.
struct SCommandOutcome {
  int32_t m_nCode = -1;
  std::wstring m_strValue;
};

// Runs the built-in command of that name through its record as the executor
// does (options, argument count, sub-keyword, value). A word written as
// 'text' is a quoted word.
inline SCommandOutcome RunCommand(CShell& shell, std::wstring_view name, std::initializer_list<std::wstring> texts) {
  const int index = FindBuiltinCommand(name);
  EXPECT_GE(index, 0) << "no command";
  if (index < 0) return {};
  std::vector<CommandWord> words;
  for (const std::wstring& text : texts) {
    if (text.size() >= 2 && text.front() == L'\'' && text.back() == L'\'')
      words.push_back({CommandWord::kQuoted, text.substr(1, text.size() - 2)});
    else
      words.push_back({CommandWord::kPlain, text});
  }
  SCommandOutcome outcome{0, L"stale"};
  bool bSoft = false;
  outcome.m_nCode = InvokeBuiltinCommand(shell, GetBuiltinCommand(index), words, outcome.m_strValue, bSoft);
  return outcome;
}

// Runs built-in commands in a real shell: either a whole statement line
// ("NEW TABLE t 3 /L"), split into words, or a command name with its words.
class CommandTest : public ::testing::Test {
 protected:
  using SOutcome = SCommandOutcome;

  int32_t Run(std::wstring_view line) { return RunIn(m_shell, line); }

  int32_t RunIn(CShell& shell, std::wstring_view line) {
    std::vector<CommandWord> words;
    SplitCommandWords(line, words);
    const int index = FindBuiltinCommand(words.at(0).m_strText);
    EXPECT_GE(index, 0) << words[0].m_strText;
    words.erase(words.begin());
    m_strValue = L"stale";
    return InvokeBuiltinCommand(shell, GetBuiltinCommand(index), words, m_strValue, m_bSoft);
  }

  SOutcome Run(const wchar_t* pszCommand, std::initializer_list<std::wstring> texts) {
    return RunCommand(m_shell, pszCommand, texts);
  }

  std::wstring Var(const wchar_t* pszName) { return m_shell.GetVariable(pszName); }

  // The matrix of the numeric temporary that the statement's value names.
  const CNumMatrix* ValueMatrix() {
    return CNumericTemp::MatrixOf(m_shell.FindItem(m_strValue, CShell::kNumericTemp));
  }

  CShellTable* Table(std::wstring_view name) { return FindTableItem(m_shell, name); }

  CShell m_shell{nullptr, nullptr};
  std::wstring m_strValue;
  bool m_bSoft = false;
};
