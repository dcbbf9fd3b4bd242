/*
 * Runs FIND, TAGS and LIST as whole statement lines and checks the return code and the value,
 * which the fixture keeps in m_strValue. Each test starts from a filled table "t". Within a test
 * the statements build on each other through the table's tags and rows and the shell's items, so
 * their order matters.
 */
#include "library/commands/find_command.h"
#include "library/commands/list_command.h"
#include "library/commands/tags_command.h"

#include "library/commands/command_test_support.h"
#include "shell/core/shell_env.h"
#include "shell/core/shell_test_support.h"
#include "shell/language/macro_code.h"

namespace {

// The rows are 0 apple 1, 1 Banana 2, 2 apricot 1 and 3 cherry 3; the numbers expected below refer
// to them.
class TableCommandsTest : public CommandTest {
 protected:
  // An extended table "t" of a name and a number per row.
  void SetUp() override {
    ASSERT_EQ(Run(L"NEW TABLE t * String:name Integer:n"), 0);
    int32_t row = 0;
    for (const wchar_t* text : {L"apple 1", L"Banana 2", L"apricot 1", L"cherry 3"}) {
      // AppendRows reports the new row's index in row, which the two cell writes then use.
      EXPECT_TRUE(Table(L"t")->AppendRows(row, 1));
      const std::wstring line(text);
      const size_t blank = line.find(L' ');
      EXPECT_TRUE(Table(L"t")->SetCellText(row, 0, line.substr(0, blank), nullptr));
      EXPECT_TRUE(Table(L"t")->SetCellText(row, 1, line.substr(blank + 1), nullptr));
    }
  }
};

TEST_F(TableCommandsTest, FindWalksTheMatches) {
  // The word after the table is "*" to begin at the top, or a row after which to begin: from 0 the
  // pattern a* finds 2, and from 2 nothing is left, giving 194. Without a pattern the next row
  // matches. The first switch limits the search to tagged rows, the second makes case count, so
  // "banana" misses "Banana". In the integer field 1.7 is read as 1 and finds row 2.
  const struct {
    const wchar_t* pszLine;
    int32_t nCode;
    const wchar_t* pszValue;
  } cases[] = {
      {L"FIND t * name a*", 0, L"0"},
      {L"FIND t 0 name a*", 0, L"2"},
      {L"FIND t 2 name a*", 194, L""},
      {L"FIND t * name banana", 0, L"1"},
      {L"FIND t * name banana off on", 194, L""},
      {L"FIND t * name B?nana off on", 0, L"1"},
      {L"FIND t * n 1", 0, L"0"},
      {L"FIND t 0 1 1.7", 0, L"2"},
      {L"FIND t * n x", 194, L""},
      {L"FIND t 1 name", 0, L"2"},
      {L"FIND t * name a* on", 194, L""},
      {L"FIND t * nothing", 66, L""},
      {L"FIND t x name", 32, L""},
      {L"FIND u * name", 64, L""},
      {L"FIND t *", 2, L""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.pszLine), c.nCode) << c.pszLine;
    EXPECT_EQ(m_strValue, c.pszValue) << c.pszLine;
  }
  Table(L"t")->SetRowTag(2, 1, nullptr);
  // Row 0 matches a* as well but has no tag, so the search goes on to row 2.
  EXPECT_EQ(Run(L"FIND t * name a* on"), 0);
  EXPECT_EQ(m_strValue, L"2");
}

TEST_F(TableCommandsTest, FindInAPlainTableSearchesItsOnlyField) {
  ASSERT_EQ(Run(L"NEW TABLE p"), 0);
  int32_t row = 0;
  EXPECT_TRUE(Table(L"p")->AppendRows(row, 2));
  EXPECT_TRUE(Table(L"p")->SetCellText(1, 0, L"here", nullptr));
  // The field name is not looked up in a plain table, so any word will do in its place.
  EXPECT_EQ(Run(L"FIND p * whatever here"), 0);
  EXPECT_EQ(m_strValue, L"1");
}

TEST_F(TableCommandsTest, TagsListsSetsAndResets) {
  EXPECT_EQ(Run(L"TAGS t off"), 0);
  EXPECT_EQ(m_strValue, L"");
  // Row 5 does not exist and x is no number: two rows tagged.
  EXPECT_EQ(Run(L"TAGS t off 1,3;x,5"), 0);
  EXPECT_EQ(m_strValue, L"2");
  // Without reset the tag of row 0 joins those of rows 1 and 3.
  EXPECT_EQ(Run(L"TAGS t off 0"), 0);
  EXPECT_EQ(Run(L"TAGS t off"), 0);
  EXPECT_EQ(m_strValue, L"0,1,3");
  // Reset with a list: only the listed rows stay tagged.
  EXPECT_EQ(Run(L"TAGS t on 2"), 0);
  EXPECT_EQ(m_strValue, L"1");
  // Reset without a list: listed, then cleared.
  EXPECT_EQ(Run(L"TAGS t 1"), 0);
  // This 2 is a row number; the value after a list, as above, is a count.
  EXPECT_EQ(m_strValue, L"2");
  EXPECT_EQ(Run(L"TAGS t off"), 0);
  EXPECT_EQ(m_strValue, L"");
  EXPECT_EQ(Run(L"TAGS u off"), 64);
}

TEST_F(TableCommandsTest, TagsSeesEveryRowOfARangedTable) {
  Table(L"t")->SetRowTag(3, 1, nullptr);
  // TagsCommand turns the range off before it looks at rows and does not turn it on again, so row
  // 0 can be tagged and row 3 is listed.
  Table(L"t")->SetRanged(1);
  EXPECT_EQ(Run(L"TAGS t off 0"), 0);
  EXPECT_EQ(Run(L"TAGS t off"), 0);
  EXPECT_EQ(m_strValue, L"0,3");
}

TEST_F(TableCommandsTest, ListItemsIntoATable) {
  ASSERT_EQ(Run(L"NEW FILE f"), 0);
  ASSERT_EQ(Run(L"NEW TABLE names"), 0);
  EXPECT_EQ(Run(L"LIST TABLE"), 0);
  EXPECT_EQ(m_strValue, L"2");
  EXPECT_EQ(Run(L"LIST FILE names"), 0);
  EXPECT_EQ(m_strValue, L"1");
  // "on" empties the target first; otherwise the row written by LIST FILE would make three.
  EXPECT_EQ(Run(L"LIST T names x on"), 0);
  EXPECT_EQ(m_strValue, L"2");
  CShellTable* names = Table(L"names");
  ASSERT_EQ(names->GetRowCount(), 2);
  std::wstring first;
  names->GetCellText(0, 0, first);
  EXPECT_EQ(first, L"t");
  // A name that is no table only counts; an extended table needs its field.
  EXPECT_EQ(Run(L"LIST VALUE nothing"), 0);
  EXPECT_EQ(m_strValue, L"0");
  EXPECT_EQ(Run(L"LIST TABLE t nothing"), 65);
  EXPECT_EQ(Run(L"LIST TABLE t name"), 0);
  // Without "on" the two names are added behind the four rows already there.
  EXPECT_EQ(Table(L"t")->GetRowCount(), 6);
  EXPECT_EQ(Run(L"LIST NOTHING"), 64);
}

TEST_F(TableCommandsTest, ListShellsAndClassesOfTheEnvironment) {
  // Declared before the environment, so it is destroyed after it.
  RecordingWindowRouter router;
  CShellEnv env(77);
  CShell* first = env.CreateShell(nullptr, nullptr);
  CShell* second = env.CreateShell(nullptr, nullptr);
  ASSERT_TRUE(first && second);
  ASSERT_EQ(RunIn(*first, L"NEW TABLE names"), 0);
  EXPECT_EQ(RunIn(*first, L"LIST SHELL names"), 0);
  EXPECT_EQ(m_strValue, L"2");
  std::wstring name;
  auto* names = FindTableItem(*first, L"names");
  names->GetCellText(1, 0, name);
  EXPECT_EQ(name, second->GetName());

  CMacroCode base(CMacroCode::kClass, nullptr);
  CMacroCode derived(CMacroCode::kClass, &base);
  CMacroCode macro(CMacroCode::kMacro, nullptr);
  env.GetMacroSources().Add(L"Base", &base, 0);
  env.GetMacroSources().Add(L"Derived", &derived, 0);
  env.GetMacroSources().Add(L"Main", &macro, 0);
  EXPECT_EQ(RunIn(*first, L"LIST MACROCODE"), 0);
  EXPECT_EQ(m_strValue, L"3");
  // The macro is left out, and the 1 clears the shell names from the table. A derived class is
  // listed with its base behind it.
  EXPECT_EQ(RunIn(*first, L"LIST CLASS names x 1"), 0);
  EXPECT_EQ(m_strValue, L"2");
  std::wstring texts;
  for (int32_t row = 0; row < names->GetRowCount(); ++row) {
    names->GetCellText(row, 0, name);
    texts += name + L"|";
  }
  EXPECT_EQ(texts, L"Base|Derived Base|");
  EXPECT_EQ(RunIn(*first, L"LIST SOUNDFILE"), 0);
  EXPECT_EQ(m_strValue, L"0");
  // The sources hold pointers to the three local code objects, which are destroyed before env;
  // they have to be taken out first.
  env.GetMacroSources().RemoveAll();
}

}  // namespace
