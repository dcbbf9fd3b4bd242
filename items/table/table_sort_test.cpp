/*
 * Exercises text collation and the sorting, searching and filtering of table rows. The table cases
 * fill a small CShellTable, run one operation on it and compare a column, a found row or a string
 * of tag digits with the expected result. In the sort cases one field numbers the rows, so reading
 * that field afterwards shows where each row went. Change flags are read and cleared before a
 * sort, so that those seen later come from the sort and not from filling the table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "items/table/shell_table.h"
#include "items/table/table_test_support.h"
#include "items/table/text_collation.h"

namespace {

// An earlier level decides before a later one counts: Bär sorts before Bas because r comes before
// s, whatever the accent, but after Bar because there only the accent differs. Digits compare one
// character at a time, so 10 comes before 9.
TEST(TextCollation, GermanOrderWithoutTheProcessLocale) {
  struct SCase {
    const wchar_t* a;
    const wchar_t* b;
    bool caseSensitive;
    int sign;
  };
  const SCase cases[] = {
      {L"apple", L"Apple", false, 0}, {L"apple", L"Apple", true, -1},    {L"Bär", L"Bar", false, 1},
      {L"Bär", L"Bas", false, -1},    {L"Straße", L"Strasse", false, 0}, {L"Zebra", L"ähnlich", false, 1},
      {L"10", L"9", false, -1},       {L"-x", L"1", false, -1},          {L"9", L"a", false, -1},
      {L"ab", L"abc", false, -1},     {L"Öl", L"Ol", false, 1},          {L"ol", L"Ol", true, -1},
  };
  for (const SCase& c : cases) {
    const int result = CollateText(c.a, c.b, c.caseSensitive);
    // Only the sign of the result is promised, so it is reduced to -1, 0 or 1 before the
    // comparison.
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " " << c.b;
    // Swapping the texts must flip the sign; without that a sort has no consistent order to work
    // with.
    const int reverse = CollateText(c.b, c.a, c.caseSensitive);
    EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign) << c.a << " " << c.b;
  }
}

TEST(TableSort, KeysDirectionsEmptyCellsAndReversal) {
  auto table = MakeTable({{kFieldNum, L"n"}, {kFieldString, L"s"}, {kFieldInt, L"i"}});
  for (const wchar_t* text : {L"3;b;1", L";a;2", L"1;b;3", L"3;a;4", L"1;c;5"}) AddRow(*table, text);
  table->GetAndClearChangeFlags(0);

  const int32_t byN[] = {0};
  const int up[] = {0}, down[] = {1};
  table->Sort(1, byN, up, false);
  EXPECT_EQ(Column(*table, 0).substr(0, 1), L"|");  // the empty cell first
  table->Sort(1, byN, down, false);
  EXPECT_EQ(Column(*table, 0).substr(Column(*table, 0).size() - 1), L"|");
  EXPECT_EQ(table->GetAndClearChangeFlags(0), CShellTable::kChangedRows | CShellTable::kChangedData);

  // Field 1 descending, then field 0 ascending: the c row is 5, the b rows follow as 3 and 1 (n is
  // 1, then 3), and the a rows as 2 and 4 because an empty n comes first.
  const int32_t keys[] = {1, 0};
  const int directions[] = {1, 0};
  table->Sort(2, keys, directions, false);
  EXPECT_EQ(Column(*table, 2), L"5|3|1|2|4");
  // Without keys the present row order is reversed, so this result depends on the sort just before
  // it.
  table->Sort(0, nullptr, nullptr, false);
  EXPECT_EQ(Column(*table, 2), L"4|2|1|3|5");

  auto one = MakeTable({{kFieldInt, L"i"}, {kFieldInt, L"j"}});
  AddRow(*one, L"1");
  one->GetAndClearChangeFlags(0);
  // Reversing a single row moves nothing, so no change may be reported.
  one->Sort(0, nullptr, nullptr, false);
  EXPECT_EQ(one->GetAndClearChangeFlags(0), 0u);
}

TEST(TableSort, TextCollationFlag) {
  auto table = MakeTable({{kFieldString, L"s"}, {kFieldInt, L"i"}});
  for (const wchar_t* text : {L"Apple;1", L"apple;2", L"Äpfel;3", L"Birne;4", L"apfel;5"}) AddRow(*table, text);
  const int32_t key[] = {0};
  const int up[] = {0};
  // The last argument switches case sensitivity on. Case decides only between apple and Apple;
  // apfel and Äpfel are told apart by the accent with either setting.
  table->Sort(1, key, up, true);
  EXPECT_EQ(Column(*table, 1), L"5|3|2|1|4");
  table->Sort(1, key, up, false);
  const std::wstring order = Column(*table, 1);
  EXPECT_EQ(order.substr(0, 3), L"5|3");  // apfel, Äpfel; then the two apples in any order
  EXPECT_EQ(order.back(), L'4');
}

// Field b keeps the original row number k, so after the sort it tells which tag a row must still
// carry.
TEST(TableSort, ParameterRowsKeepTheirValuesAndTags) {
  CShellTable table(nullptr, 2, CShellTable::kParameter, 0, 0);
  table.DefineField(false, nullptr, 0, kFieldNum, L"a", 0, 0);
  table.DefineField(false, nullptr, 1, kFieldNum, L"b", 0, 0);
  for (int k = 0; k < 200; ++k) {
    int32_t row = 0;
    EXPECT_TRUE(table.AppendRows(row, 1));
    // Only the values 0 to 10 occur, so about 18 rows share each one and the second key has real
    // work to do.
    table.SetCellNumber(row, 0, (k * 37) % 11, nullptr);
    table.SetCellNumber(row, 1, k, nullptr);
    table.SetRowTag(row, k % 3 == 0, nullptr);
  }
  // Row 5 held (5 * 37) % 11 = 9 until now. The loop below stops at row 198 because NaN would fail
  // its comparisons.
  table.SetCellNumber(5, 0, std::nan(""), nullptr);
  const int32_t keys[] = {0, 1};
  const int directions[] = {0, 1};
  table.Sort(2, keys, directions, false);
  double previousA = -1, previousB = 1e9, a = 0, b = 0;
  for (int32_t r = 0; r < 199; ++r) {
    table.GetCellNumber(r, 0, &a);
    table.GetCellNumber(r, 1, &b);
    EXPECT_TRUE(a > previousA || (a == previousA && b < previousB)) << r;
    EXPECT_EQ(table.IsRowTagged(r), static_cast<int>(b) % 3 == 0);
    previousA = a;
    previousB = b;
  }
  table.GetCellNumber(199, 1, &b);
  EXPECT_EQ(b, 5);  // NaN sorts last
}

// The search begins after the cursor and does not wrap: from row 1 the value 2 is found in row 2,
// from row 2 it is not found. A null value asks for a filled cell, and slot 7, which no field has,
// accepts any row that passes the tag condition.
TEST(TableSearch, FindNextRow) {
  auto table = MakeTable({{kFieldInt, L"i"}, {kFieldString, L"s"}, {kFieldName, L"t"}});
  for (const wchar_t* text : {L"1;Abc", L"2;abc;x1", L"2;;y", L";abd"}) AddRow(*table, text);
  struct SCase {
    int32_t cursor;
    int32_t slot;
    const wchar_t* value;
    bool caseSensitive;
    bool tagged;
    int32_t found;  // -1: none
  };
  const SCase cases[] = {
      {-1, 0, L"2.7", false, false, 1},      {1, 0, L"2", false, false, 2},    {2, 0, L"2", false, false, -1},
      {-1, 1, L"ab*", true, false, 1},       {-1, 1, L"ab*", false, false, 0}, {-1, 1, L"", false, false, 0},
      {-1, 2, nullptr, false, false, 1},     {-1, 0, L"x", false, false, -1},  {-1, 2, L"1x", false, false, -1},
      {-1, 7, L"whatever", false, false, 0}, {0, 7, nullptr, false, true, 3},  {-1, 1, L"?bd", false, false, 3},
  };
  table->SetRowTag(3, 1, nullptr);
  for (const SCase& c : cases) {
    // FindNextRow moves the cursor to the row it finds, so it gets a copy and the expected value
    // is checked only after a hit.
    int32_t cursor = c.cursor;
    const std::wstring value = c.value ? c.value : L"";
    const bool found = table->FindNextRow(cursor, c.tagged, c.slot, c.value ? &value : nullptr, c.caseSensitive);
    EXPECT_EQ(found, c.found >= 0) << c.slot << " " << value;
    if (found) {
      EXPECT_EQ(cursor, c.found) << c.slot << " " << value;
    }
  }
  // Two rows appended without values count as empty cells, so a null value finds neither.
  CShellTable parameter(nullptr, 1, CShellTable::kParameter, 0, 0);
  parameter.DefineField(false, nullptr, 0, kFieldNum, L"v", 0, 0);
  int32_t row = 0;
  EXPECT_TRUE(parameter.AppendRows(row, 2));
  row = -1;
  EXPECT_FALSE(parameter.FindNextRow(row, false, 0, nullptr, false));
}

// Row 3 (x 1, y c, z q) proves the grouping: (x > 3 AND y == b) OR z takes it through z, whereas x
// > 3 AND (y == b OR z) would drop it. Conditions that cannot be evaluated still return 0 but tag
// nothing.
TEST(TableFilter, ConditionsJoinLeftToRight) {
  auto make = [] {
    auto table = MakeTable({{kFieldInt, L"x"}, {kFieldString, L"y"}, {kFieldString, L"z"}});
    for (const wchar_t* text : {L"5;b", L"5;c", L"1;b", L"1;c;q", L"9;B;", L";b"}) AddRow(*table, text);
    return table;
  };
  struct SCase {
    std::vector<const wchar_t*> words;
    const wchar_t* options;
    const wchar_t* tags;  // one digit per row
  };
  const SCase cases[] = {
      {{L"x:>:3", L"AND", L"y:==:b", L"OR", L"z"}, L"S", L"100110"},
      {{L"x:>:3", L"&&", L"y:==:b"}, L"S", L"100010"},
      {{L"y:=R:b"}, L"S", L"101001"},
      {{L"y:!i:B"}, L"S", L"010100"},
      {{L"x:!"}, L"S", L"000001"},
      {{L"x:5:5"}, L"S", L"110010"},  // position 5 is ">="
      {{L"x:>:3"}, L"SI", L"001101"},
      {{L"x:>:3", L"AND"}, L"S", L"000000"},
      {{L"nofield"}, L"S", L"000000"},
      {{L"x:~:3"}, L"S", L"000000"},
      {{L"y:=="}, L"S", L"000000"},
      {{L"x:>:3"}, L"", L"000000"},  // without S only tagged rows are looked at
  };
  for (const SCase& c : cases) {
    // Filter leaves its result in the row tags and can read them as input, so each case needs a
    // fresh table.
    auto table = make();
    std::vector<CommandWord> words;
    for (const wchar_t* w : c.words) words.push_back({CommandWord::kPlain, w});
    std::vector<OptionEntry> options;
    for (const wchar_t* o = c.options; *o; ++o) options.push_back({*o, L""});
    EXPECT_EQ(table->Filter(words, options), 0);
    std::wstring tags;
    for (int32_t r = 0; r < table->GetRowCount(); ++r) tags += table->IsRowTagged(r) ? L'1' : L'0';
    EXPECT_EQ(tags, c.tags) << c.words[0];
    EXPECT_EQ(table->GetTaggedCount(), static_cast<int32_t>(std::count(tags.begin(), tags.end(), L'1')));
  }
  auto table = make();
  // With T added the table becomes ranged to the hits: y is c in rows 1 and 3, hence two entries.
  const auto options = Options({{L'S', L""}, {L'T', L""}});
  const auto words = Words({L"y:==:c"});
  table->Filter(words, options);
  EXPECT_TRUE(table->IsRanged());
  EXPECT_EQ(table->GetEntryCount(), 2);
}

}  // namespace
