/*
 * Checks a small table of three sub-commands that share the first letter, so that abbreviation,
 * order and argument bounds all matter. The two handlers add different offsets, which makes the
 * result of a call show which one was stored at a position.
 */
#include "shell/items/sub_command_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int First(int n) { return 10 + n; }
int Second(int n) { return 20 + n; }

// A kind with soft twins and both bounds.
const CSubCommandTable<int (*)(int)>& Table() {
  // In order, the codes mean unknown, too few, too many, soft too few and soft too many. All five
  // differ, so a mix-up shows. OPEN has no bounds, OUTPUT takes one or two arguments, ONE takes
  // none.
  static const CSubCommandTable<int (*)(int)> table(
      {{L"OPEN", First}, {L"OUTPUT", Second, 1, 2}, {L"ONE", First, 0, 0}}, {65, 2, 3, 351, 458});
  return table;
}

std::vector<CommandWord> Words(std::initializer_list<const wchar_t*> texts) {
  std::vector<CommandWord> words;
  for (const wchar_t* text : texts) words.push_back({CommandWord::kPlain, text});
  return words;
}

TEST(SubCommandTable, KeepsTheListOrderAndItsHandlers) {
  const std::vector<std::wstring> words(Table().Words().begin(), Table().Words().end());
  EXPECT_EQ(words, (std::vector<std::wstring>{L"OPEN", L"OUTPUT", L"ONE"}));
  EXPECT_EQ(Table().Handler(1)(1), 21);
  EXPECT_EQ(Table().Handler(2)(1), 11);
}

TEST(SubCommandTable, FindsByTheKeywordRules) {
  EXPECT_EQ(Table().Find(L"output"), 1);
  // All three keywords begin with O; ONE has three letters against four and six.
  EXPECT_EQ(Table().Find(L"O"), 2);   // the shortest keyword wins
  EXPECT_EQ(Table().Find(L"OP"), 0);
  EXPECT_EQ(Table().Find(L"OUT"), 1);
  EXPECT_EQ(Table().Find(L"1"), -1);  // no position numbers
  EXPECT_EQ(Table().Find(L"OPENED"), -1);
  EXPECT_EQ(Table().Find(L""), -1);
}

// Covers a missing keyword, an unknown one, and counts below, at and above the bounds. An unknown
// keyword gives 65 even with the soft option, as it has no soft twin.
TEST(SubCommandTable, SelectGivesTheCodeOfWhatIsWrong) {
  const struct {
    std::initializer_list<const wchar_t*> words;
    bool bSoft;
    int code;
    int32_t index;
  } cases[] = {
      {{L"x"}, false, 2, -1},
      {{L"x"}, true, 351, -1},
      {{L"x", L"CLOSE"}, true, 65, -1},
      {{L"x", L"OUT"}, false, 2, 1},
      {{L"x", L"OUT"}, true, 351, 1},
      {{L"x", L"OUT", L"a"}, false, 0, 1},
      {{L"x", L"OUT", L"a", L"b"}, false, 0, 1},
      {{L"x", L"OUT", L"a", L"b", L"c"}, false, 3, 1},
      {{L"x", L"OUT", L"a", L"b", L"c"}, true, 458, 1},
      {{L"x", L"ONE"}, false, 0, 2},
      {{L"x", L"ONE", L"a"}, false, 3, 2},
      {{L"x", L"OPEN", L"a", L"b", L"c", L"d"}, true, 0, 0},
  };
  for (const auto& c : cases) {
    const std::vector<CommandWord> words = Words(c.words);
    // Preset to -1, so the rows without a keyword show that Select leaves it alone.
    int32_t index = -1;
    EXPECT_EQ(Table().Select(words, c.bSoft, index), c.code) << words.size() << L" " << c.bSoft;
    EXPECT_EQ(index, c.index) << words.size();
  }
}

}  // namespace
