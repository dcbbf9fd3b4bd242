/*
 * Tests EVAL at two levels. The first fixture runs command lines and looks at the value, the code
 * and the temporary item they leave. The second parses statements once and interprets each of them
 * both in compiled form and as expanded text, because the compiled form is a shortcut that must
 * not be noticeable in the result, RC or EMSG. It also checks when the shortcut is taken, since
 * equal results alone would not show that.
 */
#include "library/commands/eval_command.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

#include "library/commands/command_test_support.h"
#include "library/interpreter/interpreter.h"
#include "library/interpreter/interpreter_test_support.h"
#include "shell/language/compiled_words.h"
#include "shell/language/macro_markers.h"
#include "shell/language/macro_statement.h"
#include "shell/values/number_text.h"

namespace {

class EvalCommandTest : public CommandTest {};

TEST_F(EvalCommandTest, ValuesBecomeNumericTemporaries) {
  // The expected values fix the grammar: the sign binds before the power, so -2^2 is (-2)^2 = 4,
  // and powers group from the left, so 2^3^2 is 8^2 = 64 and not 2^9 = 512.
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
  // EVAL tells its failures apart while EVALCHECK folds them into 299: abc gives 32 with the one
  // and 299 with the other.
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
  // Counted once after all the cases, so an item left behind by any of them fails here.
  EXPECT_EQ(m_shell.GetItemTable().GetCount(), 0);
}

TEST_F(EvalCommandTest, TablesAreOperandsAndTheTemporaryCarriesTheDepth) {
  ASSERT_EQ(Run(L"NEW TABLE t * Number:x"), 0);
  CShellTable* table = Table(L"t");
  for (double value : {1.0, 2.0, 3.0}) {
    int32_t row = 0;
    EXPECT_TRUE(table->AppendRows(row, 1));
    table->SetCellNumber(row, 0, value, nullptr);
  }
  // The depth has to be set before EVAL runs, because the flags of the temporary are expected to
  // carry it.
  m_shell.SetDepth(3);
  ASSERT_EQ(Run(L"EVAL t * 2 + 1"), 0);
  const CNumMatrix* value = ValueMatrix();
  ASSERT_NE(value, nullptr);
  ASSERT_EQ(value->GetRows(), 3);
  // The third row holds 3, and 3 * 2 + 1 = 7; the scalar 2 and 1 are applied to each row.
  EXPECT_EQ(value->GetAt(2, 0), 7.0);
  const SItemNode* node = m_shell.FindItemNode(m_strValue, CShell::kNumericTemp);
  // The depth is packed into the item's flags, so it is masked out and shifted down before the
  // comparison with 3.
  EXPECT_EQ((node->m_nFlags & CShell::kDepthMask) >> CShell::kDepthShift, 3u);
  EXPECT_TRUE(node->m_nFlags & CShell::kTemporaryFlag);
}

}  // namespace

// The compiled form of EVAL statements against the expanded text it stands
// for. Every statement runs with every pair of values for $a and $b (and a
// number for $c) twice, compiled and as text, and must leave the same result,
// RC and EMSG; the compiled form must serve exactly when every variable holds
// one number.
class CompiledEvalTest : public ::testing::Test {
 protected:
  // The flag is the expectation for the compiled form: with false for a variable the statement
  // uses, that form must decline and leave the work to the text.
  struct SValue {
    const wchar_t* m_pszText;  // assigned as this text; null: m_dNumber assigned as a number
    double m_dNumber;
    bool m_bOneNumber;  // reads as one number
  };
  // Equality covers EMSG as well, but PrintTo prints only r and RC, so two outcomes that look
  // alike in a failure message differ in EMSG.
  struct SOutcome {
    std::wstring m_strResult, m_strRC, m_strEMSG;
    bool operator==(const SOutcome&) const = default;
    friend void PrintTo(const SOutcome& outcome, std::ostream* os) {
      *os << "r " << ::testing::PrintToString(outcome.m_strResult) << ", RC "
          << ::testing::PrintToString(outcome.m_strRC);
    }
  };

  // Table t is made here because some statements and one of the values name it.
  CompiledEvalTest() : m_shell(*m_fixture.Start()) {
    m_fixture.Env().SetReportErrors(false);
    Run(Parse(L"NEW TABLE t * Number:x"));
  }

  // Takes the line by value, since the special characters are encoded in place before parsing.
  static MacroStatement Parse(std::wstring line) {
    EncodeSpecialChars(line);
    MacroStatement statement;
    std::wstring message;
    EXPECT_TRUE(ParseCommandLine(statement, line, message)) << message;
    return statement;
  }

  void Assign(const wchar_t* pszName, const SValue& value) {
    if (value.m_pszText)
      m_shell.SetVariable(pszName, value.m_pszText);
    else
      m_shell.SetVariableNumber(pszName, value.m_dNumber);
  }

  // Both r and RC are reset first, so nothing left by the previous run can pass for this one's
  // outcome. The -5 also serves as the operand of the statement that reads $RC.
  SOutcome Run(const MacroStatement& statement) {
    m_shell.SetVariable(L"r", L"");
    m_shell.SetReturnCode(-5);
    Interpret(m_shell, statement, nullptr);
    return {m_shell.GetVariable(L"r"), m_shell.GetVariable(L"RC"), m_shell.GetVariable(L"EMSG")};
  }

  static std::wstring Describe(const SValue& value) {
    return value.m_pszText ? L"text '" + std::wstring(value.m_pszText) + L"'" : L"number " + FormatNumber(value.m_dNumber);
  }

  // Must stay declared ahead of m_shell: members are initialised in this order, and the reference
  // is bound to the shell that the started fixture returns.
  CInterpreterFixture m_fixture;
  CShell& m_shell;
};

TEST_F(CompiledEvalTest, GivesWhatTheTextGives) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // Kept numbers come first, then texts that read as one number, then texts that do not. The
  // borders are deliberate: "5." counts but " 5" and "+5" do not, and the text 1e999 counts
  // although a kept infinity does not.
  const SValue kValues[] = {
      {nullptr, 3, true},      {nullptr, 0, true},      {nullptr, -0.0, true},  {nullptr, -2.5, true},
      {nullptr, 0.1, true},    {nullptr, 2, true},      {nullptr, -1, true},    {nullptr, 1e300, true},
      {nullptr, 1e16, true},   {nullptr, -5e-324, true}, {nullptr, 1e-310, true}, {nullptr, kInf, false},
      {nullptr, std::nan(""), false},
      {L"7", 0, true},         {L"-7", 0, true},        {L".5", 0, true},       {L"5.", 0, true},
      {L"-0", 0, true},        {L"1e3", 0, true},       {L"2.5E-3", 0, true},   {L"1e999", 0, true},
      {L"123456789012345678", 0, true},
      {L" 5", 0, false},       {L"abc", 0, false},      {L"", 0, false},        {L"+5", 0, false},
      {L"--5", 0, false},      {L"5e", 0, false},       {L"1e+", 0, false},     {L"0x10", 0, false},
      {L"1 2", 0, false},      {L"nan", 0, false},      {L"t", 0, false},       {L"-", 0, false},
      {L".", 0, false},        {L"(1)", 0, false},
  };
  // The lines marked false are those that slots cannot stand for. With 3 and 2, the text of $a$b
  // is the single number 32, and 1$a with 3 is 13, whereas a slot is an operand of its own. Calls,
  // items, inline commands and incomplete expressions are left to the text as well.
  const struct {
    const wchar_t* pszLine;
    bool bCompiles;
  } kStatements[] = {
      {L"r := EVAL $a + $b", true},
      {L"r := EVAL $a - $b * $c", true},
      {L"r := EVAL $a / $b", true},
      {L"r := EVAL $a ?/ $b", true},
      {L"r := EVAL $a % $b", true},
      {L"r := EVAL $a ^ $b", true},
      {L"r := EVAL $a ?^ $b", true},
      {L"r := EVAL $a ?* $b ?- $c", true},
      {L"r := EVAL $a && $b || !$c", true},
      {L"r := EVAL $a ?&& $b", true},
      {L"r := EVAL ($a == $b) + ($a != $b) * 2 + ($a <> $c) * 4", true},
      {L"r := EVAL ($a < $b) + ($a <= $b) * 2 + ($a > $b) * 4 + ($a >= $b) * 8", true},
      {L"r := EVAL -$a -$b", true},
      {L"r := EVAL $a-$b", true},
      {L"r := EVAL --$a ^ 2 - !$b", true},
      {L"r := EVAL |$a| * |$b - 1|", true},
      {L"r := EVAL $a ? $b : $c", true},
      {L"r := EVAL ($a < $b) ? ($a) : $b + $c", true},
      {L"r := EVAL $a ^ -1 + $b ^ 0 + $c ^ 2", true},
      {L"r := EVAL 2 ^ $a ^ $b", true},
      {L"r := EVAL '$a +' $b", true},
      {L"r := EVAL $a + $RC", true},
      {L"r := EVAL $@g * $a", true},
      {L"r := EVALCHECK $a / $b", true},
      {L"r := EVAL $a?$b:$c", false},
      {L"r := EVAL $a$b", false},
      {L"r := EVAL $a.5", false},
      {L"r := EVAL 1$a", false},
      {L"r := EVAL $a e2", false},
      {L"r := EVAL $a + t", false},
      {L"r := EVAL abs($a)", false},
      {L"r := EVAL $a +", false},
      {L"r := EVAL ($a", false},
      {L"r := EVAL $(EVAL 1) + $a", false},
      {L"r := EVAL t[1,1] + $a", false},
  };
  // $c draws on these values alone, so whether the compiled form serves depends on $a and $b only.
  std::vector<const SValue*> numbers;
  for (const SValue& value : kValues)
    if (value.m_bOneNumber) numbers.push_back(&value);
  for (const auto& s : kStatements) {
    const MacroStatement compiled = Parse(s.pszLine);
    ASSERT_EQ(compiled.m_pCompiledWords != nullptr, s.bCompiles) << s.pszLine;
    // The copy differs from the original in nothing but the dropped compiled words, so
    // interpreting it has to go through the expanded text.
    MacroStatement textual = compiled;
    textual.m_pCompiledWords.reset();
    const std::wstring_view line(s.pszLine);
    for (size_t i = 0; i < std::size(kValues); ++i) {
      for (size_t j = 0; j < std::size(kValues); ++j) {
        const SValue& a = kValues[i];
        const SValue& b = kValues[j];
        // The sum of the indices varies $c along with the pair and wraps around: there are 20 such
        // numbers, so i = 12 and j = 10 give 22 % 20 = 2, the kept -0.0.
        const SValue& c = *numbers[(i + j) % numbers.size()];
        Assign(L"a", a);
        Assign(L"b", b);
        Assign(L"c", c);
        // The variable @g follows b, which is why $@g counts as a use of b below.
        Assign(L"@g", b);
        const std::wstring values = L" with a " + Describe(a) + L", b " + Describe(b) + L", c " + Describe(c);
        const SOutcome fromCompiled = Run(compiled);
        const SOutcome fromText = Run(textual);
        EXPECT_EQ(fromCompiled, fromText) << s.pszLine << values;
        if (compiled.m_pCompiledWords) {
          const bool bUsesA = line.find(L"$a") != line.npos;
          const bool bUsesB = line.find(L"$b") != line.npos || line.find(L"$@g") != line.npos;
          // A variable the line does not mention has no say: "abc" in $b does not stop a line that
          // reads only $a.
          const bool bServes = (!bUsesA || a.m_bOneNumber) && (!bUsesB || b.m_bOneNumber);
          std::wstring value;
          int32_t nCode = 0;
          // Asked directly, because a form that wrongly declined would fall back to the text and
          // still give equal outcomes above.
          EXPECT_EQ(compiled.m_pCompiledWords->Run(m_shell, value, nCode), bServes) << s.pszLine << values;
        }
        // Stops at the first bad pair; each statement runs through 36 * 36 = 1296 of them, and one
        // fault could fail in most.
        if (HasFailure()) return;
      }
    }
  }
}
