#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "library/commands/builtin_command.h"
#include "library/commands/builtin_command_table.h"
#include "shell/core/shell.h"
#include "shell/language/builtin_command_names.h"

// Runs built-in commands by name through their records in a real shell, as
// the executor does. A word written as 'text' is a quoted word.
class CommandTest : public ::testing::Test {
 protected:
  struct SOutcome {
    int32_t m_nCode;
    std::wstring m_strValue;
  };

  SOutcome Run(const wchar_t* pszCommand, std::initializer_list<std::wstring> texts) {
    std::vector<CommandWord> words;
    for (const std::wstring& text : texts) {
      if (text.size() >= 2 && text.front() == L'\'' && text.back() == L'\'')
        words.push_back({CommandWord::kQuoted, text.substr(1, text.size() - 2)});
      else
        words.push_back({CommandWord::kPlain, text});
    }
    const int index = FindBuiltinCommand(pszCommand);
    EXPECT_GE(index, 0) << "no command " << pszCommand;
    SOutcome outcome{0, L"stale"};
    bool bSoft = false;
    outcome.m_nCode = InvokeBuiltinCommand(m_shell, GetBuiltinCommand(index), words, outcome.m_strValue, bSoft);
    return outcome;
  }

  std::wstring Var(const wchar_t* pszName) { return m_shell.GetVariable(pszName); }

  CShell m_shell{nullptr, nullptr};
};
