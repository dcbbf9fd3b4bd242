#include "library/commands/eval_command.h"

#include "library/commands/command_test_support.h"

namespace {

class EvalCommandTest : public CommandTest {};

TEST_F(EvalCommandTest, ValuesBecomeNumericTemporaries) {
  const struct {
    const wchar_t* pszLine;
    double dValue;
  } cases[] = {
      {L"EVAL 1 + 2", 3.0},        {L"EVAL -2^2", 4.0},          {L"EVAL 2^3^2", 64.0},
      {L"EVAL 1 ? 2 : 3", 2.0},    {L"EVAL 2 * (3 + 4)", 14.0},  {L"EVAL 7 % 4 == 3", 1.0},
      {L"EVALCHECK 1+2", 3.0},     {L"eval   1    +   2  ", 3.0},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Run(c.pszLine), 0) << c.pszLine;
    const CNumMatrix* value = ValueMatrix();
    ASSERT_NE(value, nullptr) << c.pszLine << " gave " << m_strValue;
    EXPECT_TRUE(value->IsScalar());
    EXPECT_EQ(value->GetAt(0, 0), c.dValue) << c.pszLine;
  }
}

TEST_F(EvalCommandTest, FailuresLeaveNoValueAndNoTemporary) {
  const struct {
    const wchar_t* pszLine;
    int32_t nCode;
  } cases[] = {
      {L"EVAL", 2},        {L"EVAL 1 2", 17},         {L"EVAL 1 +", 34},      {L"EVAL abc", 32},
      {L"EVAL (1", 28},    {L"EVAL 1 ? 2 3", 161},    {L"EVALCHECK abc", 299}, {L"EVALCHECK", 299},
      {L"EVALCHECK 1 2", 299},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.pszLine), c.nCode) << c.pszLine;
    EXPECT_EQ(m_strValue, L"") << c.pszLine;
  }
  EXPECT_EQ(m_shell.GetItemTable().GetCount(), 0);
}

TEST_F(EvalCommandTest, TablesAreOperandsAndTheTemporaryCarriesTheDepth) {
  ASSERT_EQ(Run(L"NEW TABLE t * Number:x"), 0);
  CShellTable* table = Table(L"t");
  for (double value : {1.0, 2.0, 3.0}) {
    int32_t row = 0;
    table->AppendRows(row, 1);
    table->SetCellNumber(row, 0, value, nullptr);
  }
  m_shell.SetDepth(3);
  ASSERT_EQ(Run(L"EVAL t * 2 + 1"), 0);
  const CNumMatrix* value = ValueMatrix();
  ASSERT_NE(value, nullptr);
  ASSERT_EQ(value->GetRows(), 3);
  EXPECT_EQ(value->GetAt(2, 0), 7.0);
  const SItemNode* node = m_shell.FindItemNode(m_strValue, CShell::kNumericTemp);
  EXPECT_EQ((node->m_nFlags & CShell::kDepthMask) >> CShell::kDepthShift, 3u);
  EXPECT_TRUE(node->m_nFlags & CShell::kTemporaryFlag);
}

}  // namespace
