/*
 * Runs whole EMSG and NAME lines through the fixture's shell and compares the return code and the
 * value left in m_strValue. Single lines sit in case tables walked by one loop, which prints the
 * failing line. The table test first makes its target with NEW, so it needs that command to work
 * as well.
 */
#include "library/commands/emsg_command.h"
#include "library/commands/name_command.h"

#include "library/commands/command_test_support.h"

namespace {

class MessageAndNameCommandsTest : public CommandTest {};

TEST_F(MessageAndNameCommandsTest, EmsgLines) {
  const struct {
    const wchar_t* pszLine;
    int32_t nCode;
    const wchar_t* pszValue;
  } cases[] = {
      {L"EMSG 2", 0, L"error 2: too few arguments"},
      {L"EMSG 484", 0, L"warning 484: cannot allocate item (no reason given)"},
      {L"EMSG 999", 0, L"error 486: Unknown or invalid numerical error code."},
      {L"EMSG -3", 0, L"error 486: Unknown or invalid numerical error code."},
      {L"EMSG x", 115, L""},
      {L"EMSG", 2, L""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.pszLine), c.nCode) << c.pszLine;
    EXPECT_EQ(m_strValue, c.pszValue) << c.pszLine;
  }
}

TEST_F(MessageAndNameCommandsTest, EmsgFillsATableWithEveryCode) {
  ASSERT_EQ(Run(L"NEW TABLE codes"), 0);
  int32_t row = 0;
  // Three rows exist beforehand, so the exact count of 487 below shows that EMSG does not add its
  // codes, 0 to 486, after them.
  EXPECT_TRUE(Table(L"codes")->AppendRows(row, 3));
  EXPECT_EQ(Run(L"EMSG codes"), 0);
  EXPECT_EQ(m_strValue, L"codes");
  CShellTable* table = Table(L"codes");
  ASSERT_EQ(table->GetRowCount(), 487);
  std::wstring text;
  table->GetCellText(2, 0, text);
  EXPECT_EQ(text, ReturnCodeLine(2));
  table->GetCellText(486, 0, text);
  EXPECT_EQ(text, ReturnCodeLine(486));
  // The item lock was given back.
  EXPECT_EQ(table->GetLockOwner(), LockOwner::kNone);
}

TEST_F(MessageAndNameCommandsTest, NameChecksAndRepairs) {
  // A name that fails the check is no error: the code stays 0 and the value is empty. Repair puts
  // x for the offending character, so a.b becomes axb. A kind may be shortened, as TABLEF, or
  // given by index, as 4.
  const struct {
    const wchar_t* pszLine;
    int32_t nCode;
    const wchar_t* pszValue;
  } cases[] = {
      {L"NAME abc", 0, L"abc"},          {L"NAME 1abc", 0, L""},           {L"NAME 1abc ITEM 1", 0, L"xabc"},
      {L"NAME a.b * 1", 0, L"axb"},      {L"NAME a.b XMLID", 0, L"a.b"},   {L"NAME a_b 4", 0, L"a_b"},
      {L"NAME a-b TABLEF 1", 0, L"axb"}, {L"NAME a-b xmla", 0, L""},      {L"NAME x BAD", 65, L""},
      {L"NAME", 2, L""},                 {L"NAME p UNC", 0, L""},          {L"NAME p UNC 1", 0, L"p"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.pszLine), c.nCode) << c.pszLine;
    EXPECT_EQ(m_strValue, c.pszValue) << c.pszLine;
  }
}

}  // namespace
