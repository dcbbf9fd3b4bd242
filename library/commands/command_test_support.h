#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/commands/builtin_command_table.h"
#include "library/commands/table_item.h"
#include "shell/core/shell.h"
#include "shell/language/builtin_command_names.h"
#include "shell/values/num_matrix.h"

// Runs command statements ("NEW TABLE t 3 /L") in a real shell the way the
// executor does: split into words, the first word finds the record.
class CommandTest : public ::testing::Test {
 protected:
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

  // The matrix of the numeric temporary that the statement's value names.
  const CNumMatrix* ValueMatrix() {
    return static_cast<const CNumMatrix*>(m_shell.FindItem(m_strValue, CShell::kNumericTemp));
  }

  CShellTable* Table(std::wstring_view name) { return FindTableItem(m_shell, name); }

  CShell m_shell{nullptr, nullptr};
  std::wstring m_strValue;
  bool m_bSoft = false;
};
