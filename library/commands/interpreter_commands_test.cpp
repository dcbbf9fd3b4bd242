/*
 * Runs command lines through the fixture's shell with no macro frame and compares each return code
 * and value. One table of cases covers INTERPRET, ARG and IREF, all sharing the variables and
 * items set up first.
 */
#include "library/commands/arg_command.h"
#include "library/commands/interpret_command.h"
#include "library/commands/iref_command.h"

#include "library/commands/command_test_support.h"
#include "shell/core/shell_services.h"

namespace {

class InterpreterCommandsTest : public CommandTest {};

// Without a frame: empty texts still answer "0;", a text has nowhere to run.
TEST_F(InterpreterCommandsTest, WithoutFrame) {
  ASSERT_EQ(Run(L"NEW TABLE history"), 0);
  int32_t row = 0;
  EXPECT_TRUE(Table(L"history")->AppendRows(row, 2));
  // Only row 1 gets a text: entry 0 reads as empty and answers "0;", while entry 1 gets as far as
  // the missing frame and gives 8.
  EXPECT_TRUE(Table(L"history")->SetCellText(1, 0, L"SET x 5", nullptr));
  m_shell.SetVariable(L"blank", L"  ");
  m_shell.SetVariable(L"command", L"SET x 5");

  // INTERPRET tests for an empty text before it asks for a frame, so blank, unset and missing
  // sources succeed with "0;".
  const struct {
    std::wstring strLine;
    int32_t nCode;
    const wchar_t* pszValue;
  } cases[] = {
      {L"INTERPRET blank", 0, L"0;"},
      {L"INTERPRET unset", 0, L"0;"},
      {L"INTERPRET history 0 /T", 0, L"0;"},
      {L"INTERPRET history 7 /T", 0, L"0;"},
      {L"INTERPRET nothing 1 /T", 0, L"0;"},
      {L"INTERPRET command", 8, L""},
      {L"INTERPRET history 1 /T", 8, L""},
      {L"INTERPRET x /S", 8, L""},
      {L"ARG", 8, L""},
      {L"ARG 1", 8, L""},
      {L"IREF nothing", 291, L""},
      {L"IREF nothing /I", 323, L""},
      {L"IREF f", 64, L""},
      {L"IREF f /I", 323, L""},
      {L"IREF x", 2, L""},
      {L"IREF x nowhere", 290, L"290"},
      {L"IREF x /F", 289, L""},
      {L"IREF x /F /I", 322, L""},
      {L"IREF x nosuch /F", 65, L""},
      {L"IREF x a b c d /F", 3, L""},
  };
  // The IREF cases name f and x, so both items must exist before the loop.
  ASSERT_EQ(Run(L"NEW FILE f"), 0);
  ASSERT_EQ(Run(L"NEW FILE x /X"), 0);
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.strLine), c.nCode) << c.strLine;
    EXPECT_EQ(m_strValue, c.pszValue) << c.strLine;
  }
}

}  // namespace
