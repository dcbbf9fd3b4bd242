/*
 * Reads a VALUE item in a test shell through ReadValueAttribute and the two item text functions,
 * and compares the answers as text. The Read helper stands for a macro's access: its words become
 * the arguments, and it checks that the lock is free again after the read. Where the answer is the
 * name of a numeric temporary, TempOf finds the matrix behind it so that its shape and contents
 * can be checked.
 */
#include "items/value/value_attribute.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "items/value/value_test_support.h"
#include "shell/items/numeric_temp.h"
#include "shell/values/shell_data.h"

namespace {

std::wstring Read(ValueShell& s, CShellValue& value, std::vector<std::wstring> args) {
  // Starts empty, so an access that finds nothing reads as an empty text.
  std::wstring text;
  ReadValueAttribute(s.m_shell, text, static_cast<int>(args.size()), args.data(), value);
  EXPECT_FALSE(value.IsLocked());
  return text;
}

// Numeric temporaries hold what they were made of.
const CNumMatrix* TempOf(ValueShell& s, const std::wstring& name) {
  return CNumericTemp::MatrixOf(s.m_shell.FindItem(name, CShell::kNumericTemp));
}

TEST(ValueAttribute, KeywordsOfAMatrix) {
  ValueShell s;
  CShellValue* value = s.AddValue(L"v");
  value->GetOutput().GetValue().SetMatrix(3, 2, 1.5);  // 2 rows, 3 columns
  // Sets the interval without starting the timer, so TIMEO gives 40 while TIMER gives 0.
  value->SetInterval(40);
  // This one link makes OUT 1, while IN stays 0 because the item itself follows nothing.
  CSPIn follower;
  follower.Connect(&value->GetOutput());
  struct Case {
    std::vector<std::wstring> args;
    const wchar_t* text;
  } cases[] = {
      {{L"!TYPE"}, L"Array"},  {{L"!DATA"}, L"2 3"},  {{L"!DATA", L"1", L"2"}, L"1.5"}, {{L"!DATA", L"2", L"0"}, L""},
      {{L"!NROW"}, L"2"},      {{L"!NCOL"}, L"3"},    {{L"!IN"}, L"0"},                 {{L"!OUT"}, L"1"},
      {{L"!TIMER"}, L"0"},     {{L"!TIMEO"}, L"40"},  {{L"!DATAONLY"}, L"0"},           {{L"!X"}, L""},
      {{L"1", L"2"}, L"1.5"},  {{L"5", L"0"}, L""},   {{L"a", L"0"}, L""},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(s, *value, c.args), c.text) << c.args[0];
  // "10" is a row here, never the position of a keyword: out of range.
  EXPECT_EQ(Read(s, *value, {L"10"}), L"");
}

TEST(ValueAttribute, ElementFormsMakeTemporaries) {
  ValueShell s;
  CShellValue* value = s.AddValue(L"v");
  CShellData& data = value->GetOutput().GetValue();
  data.SetMatrix(3, 2, 0.0);
  *data.GetNumMatrix()->GetElementPtr(1, 2) = 7.0;
  struct Case {
    std::vector<std::wstring> args;
    // The 7 sits in the last row and column, so it must come last in each form. A single row comes
    // back turned into a column, 3 x 1.
    int rows, columns;
  } cases[] = {{{L"*", L"*"}, 2, 3}, {{L"*"}, 2, 3}, {{L"*", L"2"}, 2, 1}, {{L"1"}, 3, 1}, {{L"1", L"*"}, 3, 1}};
  for (const Case& c : cases) {
    std::wstring name = Read(s, *value, c.args);
    const CNumMatrix* temp = TempOf(s, name);
    ASSERT_TRUE(temp) << name;
    EXPECT_EQ(temp->GetRows(), c.rows) << c.args[0];
    EXPECT_EQ(temp->GetColumns(), c.columns) << c.args[0];
    EXPECT_EQ(temp->GetAt(temp->GetRows() - 1, temp->GetColumns() - 1), 7.0);
  }
  // Strings and numbers answer directly.
  data.SetString(L"abcdef");
  EXPECT_EQ(Read(s, *value, {L"*"}), L"abcdef");
  EXPECT_EQ(Read(s, *value, {L"2", L"3"}), L"cde");
  // An unreadable length falls back to one character, so start 4 gives e.
  EXPECT_EQ(Read(s, *value, {L"4", L"x"}), L"e");
  EXPECT_EQ(Read(s, *value, {L"5", L"9"}), L"f");
  EXPECT_EQ(Read(s, *value, {L"9"}), L"");
  data.SetScalar(0.25);
  // A number ignores both indexes.
  EXPECT_EQ(Read(s, *value, {L"7", L"7"}), L"0.25");
  data.Reset();
  // An emptied value has no elements to give, yet its type can still be asked for.
  EXPECT_EQ(Read(s, *value, {L"0"}), L"");
  EXPECT_EQ(Read(s, *value, {L"!TYPE"}), L"*");
}

TEST(ValueAttribute, DescriptionAndItemTexts) {
  ValueShell s;
  CShellValue* value = s.AddValue(L"v");
  value->GetOutput().GetValue().SetScalar(3.0);
  std::wstring text;
  // The count -1 asks for the description, and null arguments are allowed with it.
  ReadValueAttribute(s.m_shell, text, -1, nullptr, *value);
  EXPECT_EQ(text, L"in=none, out=none, data=Number (3), timer=off");
  EXPECT_FALSE(GetValueItemText(*value, text));
  // The same value is refused as item text until the item is data-only.
  value->SetDataOnly(true);
  ASSERT_TRUE(GetValueItemText(*value, text));
  EXPECT_EQ(text, L"3");
  EXPECT_EQ(GetValueRowCountText(*value), L"0");  // a number has no rows
}

}  // namespace
