/*
 * Checks how cells take values and give them back: through the data text of a row, through single
 * writes, and through bulk numbers for a column or row. Most tests write into a small table, read
 * the cells as text and compare. The data text is also read into a second row, since what it
 * writes has to restore the same cells. The later tests cover directory ranges, cells whose text
 * cannot survive that round trip, and numbers that are not finite.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "items/table/shell_table.h"
#include "items/table/table_test_support.h"

namespace {

struct SIoCase {
  int tagged;
  const wchar_t* lsep;
  const wchar_t* vsep;
  wchar_t decimal;
  const wchar_t* input;    // read into a fresh row
  const wchar_t* cells;    // the cells afterwards, "|"-joined
  const wchar_t* written;  // the row's data text
  const wchar_t* refused;  // the first item a field did not take, "slot:item"
};

// Fields: s STRING, i INT, n NUM (MSYMBOL n/a for -1), t NAME.
TEST(TableCells, DataTextReadsAndWritesBack) {
  // Without tags, items go to the slots in order, and empty cells at the end keep their
  // separators: "1;;2" is written as "1;;2;". With a blank as separator a run of blanks counts
  // once. In "a, 2,3" the separator is ", ", so slot 1 is offered "2,3", refuses it and stays
  // empty. With tags, "2=5;s=abc;junk" finds fields by slot or name, ignores "junk" without
  // reporting it, and is written by slot as "0=abc;2=5", empty cells left out.
  const SIoCase cases[] = {
      {0, L";", nullptr, L'.', L"1;;2", L"1||2|", L"1;;2;", L""},
      {0, L";", nullptr, L'.', L"a;2;1.5;nm", L"a|2|1.5|nm", L"a;2;1.5;nm", L""},
      {0, L";", nullptr, L'.', L"a;;;c", L"a|||c", L"a;;;c", L""},
      {0, L" ", nullptr, L'.', L"  a   7", L"a|7||", L"a 7  ", L""},
      {0, L"%t", nullptr, L'.', L"\t\ta\t\t7\t", L"a|7||", L"a\t7\t\t", L""},
      {0, L", ", nullptr, L'.', L"a, 2,3", L"a|||", L"a, , , ", L"1:2,3"},
      {0, L";", nullptr, L',', L";;1,5", L"||1.5|", L";;1,5;", L""},
      {0, L";", nullptr, L'.', L"x;;n/a", L"x||-1|", L"x;;n/a;", L""},
      {1, L";", L"=", L'.', L"2=5;s=abc;junk", L"abc||5|", L"0=abc;2=5", L""},
      {1, L";", L":", L'.', L" i : 4 ; 3:nm", L"|4||nm", L"1:4;3:nm", L""},
      {0, L";", nullptr, L'.', L"a;12abc;1;9bad", L"a||1|", L"a;;1;", L"1:12abc"},
      // The item is named as the text gave it, before the decimal character.
      {1, L";", L"=", L',', L"9=1;n= 1,5x ;t=a b", L"|||", L"", L"2:1,5x"},
      {0, L";", nullptr, L'.', L"a;1;2;a b;more", L"a|1|2|", L"a;1;2;", L"3:a b"},
      // Texts of 17 digits, as files written before hold, read to the same
      // doubles, which cells and written rows give as their shortest texts.
      {0, L";", nullptr, L'.', L"a;;0.10000000000000001;", L"a||0.1|", L"a;;0.1;", L""},
      {0, L";", nullptr, L',', L";;0,59999999999999998;", L"||0.6|", L";;0,6;", L""},
  };
  for (const SIoCase& c : cases) {
    auto table = MakeTable({{kFieldString, L"s"}, {kFieldInt, L"i"}, {kFieldNum, L"n"}, {kFieldName, L"t"}});
    const std::wstring symbol = L"n/a";
    // Sets only the missing mode, symbol and value of the NUM field; -1, 0 and null leave its
    // other settings as they are.
    table->SetFieldFormat(2, -1, -1, 0, nullptr, 1, &symbol, -1.0);
    const std::wstring lsep = c.lsep, vsep = c.vsep ? c.vsep : L"=";
    table->SetIOSettings(c.tagged, &lsep, &vsep, nullptr, nullptr);
    table->SetDecimalChar(c.decimal);
    int32_t row = 0;
    ASSERT_TRUE(table->AppendRows(row, 1));
    const SRefusedItem refused = table->SetRowFromText(row, c.input);
    // Only the first refusal is reported: "a;12abc;1;9bad" gives "1:12abc", though slot 3 stays
    // empty too.
    EXPECT_EQ(refused.Any() ? std::to_wstring(refused.m_nSlot) + L":" + refused.m_strItem : L"", c.refused) << c.input;
    EXPECT_EQ(refused.m_nRow, refused.Any() ? row : -1);
    std::wstring cells;
    for (int32_t f = 0; f < 4; ++f) cells += (f ? L"|" : L"") + Cell(*table, row, f);
    EXPECT_EQ(cells, c.cells) << c.input;
    const std::wstring written = RowText(*table, row);
    EXPECT_EQ(written, c.written) << c.input;
    // Reading the written text into another row restores the cells.
    const int32_t again = AddRow(*table, written);
    for (int32_t f = 0; f < 4; ++f) EXPECT_EQ(Cell(*table, again, f), Cell(*table, row, f)) << c.input << " slot " << f;
  }
}

TEST(TableCells, CellWritesConvertAndRefuse) {
  auto table = MakeTable({{kFieldString, L"s"}, {kFieldInt, L"i"}, {kFieldNum, L"n"}, {kFieldName, L"t"}});
  const int32_t row = AddRow(*table, L"a;5;1.5;nm");
  int code = -1;
  struct SCase {
    int32_t row, slot;
    const wchar_t* text;
    int code;
    const wchar_t* after;
  };
  // The cases run in order on one row, so each builds on the cells left before it. A refused write
  // keeps the old value: slot 1 is still 5 after "12abc". "2*3" is calculated to 6, and empty text
  // empties the cell. The slot is checked before the row, so row 5 with slot 7 gives 57 and not
  // 153.
  const SCase cases[] = {
      {0, 1, L"12abc", 154, L"5"}, {0, 2, L"x", 152, L"1.5"}, {0, 3, L"bad name", 31, L"nm"}, {0, 1, L"2*3", 0, L"6"},
      {0, 2, L"", 0, L""},         {0, 7, L"1", 57, nullptr}, {5, 1, L"1", 153, nullptr},     {5, 7, L"1", 57, nullptr},
  };
  for (const SCase& c : cases) {
    EXPECT_EQ(table->SetCellText(c.row, c.slot, c.text, &code), c.code == 0) << c.text;
    EXPECT_EQ(code, c.code) << c.text;
    if (c.after) {
      EXPECT_EQ(Cell(*table, c.row, c.slot), c.after) << c.text;
    }
  }
  // A number written to an INT cell is cut towards zero, 2.9 to 2 and -2.9 to -2, and one beyond
  // the range is held at its limit, 1e12 to 2147483647.
  EXPECT_TRUE(table->SetCellNumber(row, 1, 2.9, &code));
  EXPECT_EQ(Cell(*table, row, 1), L"2");
  EXPECT_TRUE(table->SetCellNumber(row, 1, -2.9, &code));
  EXPECT_EQ(Cell(*table, row, 1), L"-2");
  EXPECT_TRUE(table->SetCellNumber(row, 1, 1e12, &code));
  EXPECT_EQ(Cell(*table, row, 1), L"2147483647");
  EXPECT_FALSE(table->SetCellNumber(row, 0, 1.0, &code));
  EXPECT_EQ(code, 155);
  double value = 0;
  EXPECT_FALSE(table->GetCellNumber(row, 0, &value));
  EXPECT_FALSE(table->GetCellNumber(row, 2, &value));  // emptied above
}

TEST(TableCells, IntegerFormatGoesThroughOurFormatter) {
  auto table = MakeTable({{kFieldInt, L"i"}, {kFieldNum, L"n"}});
  // The default format writes every integer whole, the extremes too.
  for (const wchar_t* text : {L"-2147483648;0", L"2147483647;-1", L"-7;1"})
    EXPECT_EQ(RowText(*table, AddRow(*table, text)), text);
  // The third format asks for arguments that a single number cannot supply. The writer must then
  // fall back to the plain number text, so the same row that gave "   42;2.500" gives "42;2.5".
  const std::wstring intFormat = L"%5i", numFormat = L"%.3f", hostile = L"%s%s%n%p";
  table->SetIOSettings(-1, nullptr, nullptr, &numFormat, &intFormat);
  const int32_t row = AddRow(*table, L"42;2.5");
  EXPECT_EQ(RowText(*table, row), L"   42;2.500");
  table->SetIOSettings(-1, nullptr, nullptr, &hostile, &hostile);
  EXPECT_EQ(RowText(*table, row), L"42;2.5");
}

TEST(TableCells, BulkNumbersFollowTheView) {
  for (const uint32_t kind : {CShellTable::kExtended, CShellTable::kParameter}) {
    CShellTable table(nullptr, 3, kind, 0, 0);
    // Slots 0 and 2 are defined and slot 1 is left undefined, so the row calls below pass a value
    // for a slot that has no field.
    table.DefineField(false, nullptr, 0, kFieldInt, L"i", 0, 0);
    table.DefineField(false, nullptr, 2, kFieldNum, L"n", 0, 0);
    int32_t row = 0;
    EXPECT_TRUE(table.AppendRows(row, 4));
    table.SetRowTag(1, 1, nullptr);
    table.SetRowTag(3, 1, nullptr);
    table.SetRanged(1);
    const double values[] = {1.7, -2.2, 9};
    // In the ranged view the values go to the tagged rows only: 1.7 to row 1 as 1, -2.2 to row 3
    // as -2, and 9 finds no row left. The untagged rows show 0 in a parameter table and stay empty
    // in an extended one.
    table.SetColumnNumbers(0, values, 3);
    table.SetRanged(0);
    const bool parameter = kind == CShellTable::kParameter;
    EXPECT_EQ(Column(table, 0), parameter ? L"0|1|0|-2" : L"|1||-2");
    // With the whole table in view the three values fill rows 0 to 2, and row 3 keeps the -2 from
    // the ranged write.
    table.SetColumnNumbers(0, values, 3);
    EXPECT_EQ(Column(table, 0), L"1|-2|9|-2") << kind;
    const double row1[] = {5.5, 6, 7.25};
    table.SetRowNumbers(1, row1, 3);
    double out[3] = {-1, -1, -1};
    table.GetRowNumbers(1, out, 3);
    // The INT field of a parameter table gives the 5.5 back unchanged, while the extended table
    // has cut it to 5.
    EXPECT_EQ(out[0], parameter ? 5.5 : 5);
    EXPECT_EQ(out[2], 7.25);
    double column[4] = {};
    table.GetColumnNumbers(2, column, 4);
    EXPECT_EQ(column[1], 7.25);
  }
}

TEST(TableCells, DirectoryRanges) {
  CShellTable table(nullptr, 0, CShellTable::kDirectory, 0, 0);
  EXPECT_TRUE(table.SetDirectoryRange(L"seg1", 100, 250, false));
  EXPECT_TRUE(table.SetDirectoryRange(L"other", 5, 6, false));
  // With false as the last argument a name already in the directory is refused; with true, as
  // further down, its range is replaced, so the row count stays 2.
  EXPECT_FALSE(table.SetDirectoryRange(L"seg1", 1, 2, false));
  EXPECT_FALSE(table.SetDirectoryRange(L"bad*", 1, 2, true));
  int32_t begin = 0, end = 0;
  // A lookup takes a pattern, so "seg?" finds "seg1", but a name with "*" cannot be stored. Letter
  // case counts: "SEG1" finds nothing.
  ASSERT_TRUE(table.GetDirectoryRange(L"seg?", begin, end));
  EXPECT_EQ(begin, 100);
  EXPECT_EQ(end, 250);
  EXPECT_FALSE(table.GetDirectoryRange(L"SEG1", begin, end));
  EXPECT_TRUE(table.SetDirectoryRange(L"seg1", 10, 20, true));
  table.GetDirectoryRange(L"seg1", begin, end);
  EXPECT_EQ(end - begin, 10);
  EXPECT_EQ(table.GetRowCount(), 2);
}

}  // namespace

namespace {

// The data text has no escape: a cell it cannot give back is found by its
// slot, and a file form may refuse the line as well.
TEST(TableCells, CellsTheDataTextCannotCarry) {
  struct SCase {
    const wchar_t* lsep;
    int tagged;
    const wchar_t* s;
    const wchar_t* t;
    int32_t lost;
  };
  // The last value is the slot of the first cell that would not read back, -1 when none is lost.
  // Reading trims blanks and tabs around an item, so " a" and "b\t" are lost. With a blank as
  // separator an empty first cell vanishes, and "b" would land in slot 0. With ";;" the row "a;"
  // and "b" becomes "a;;;b", which splits right after "a". With ", " a lone comma is harmless.
  const SCase cases[] = {
      {L";", 0, L"a", L"b c", -1},      {L";", 0, L"a;b", L"c", 0},     {L";", 0, L"a", L"line\nbreak", 1},
      {L";", 0, L" a", L"b", 0},        {L";", 0, L"a", L"b\t", 1},     {L" ", 0, L"", L"b", 1},
      {L" ", 0, L"a b", L"", 0},        {L"%t", 0, L"a b", L"c", -1},   {L"%t", 0, L"a\tb", L"c", 0},
      {L";;", 0, L"a;", L"b", 0},       {L", ", 0, L"a,b", L"c", -1},   {L";", 1, L"a", L"x;y", 1},
      {L";", 1, L"", L"b", -1},         {L";", 0, L"", L"b", -1},
  };
  for (const SCase& c : cases) {
    auto table = MakeTable({{kFieldString, L"s"}, {kFieldString, L"t"}, {kFieldNum, L"n"}});
    const std::wstring lsep = c.lsep;
    table->SetIOSettings(c.tagged, &lsep, nullptr, nullptr, nullptr);
    int32_t row = 0;
    EXPECT_TRUE(table->AppendRows(row, 1));
    EXPECT_TRUE(table->SetCellText(row, 0, c.s, nullptr));
    EXPECT_TRUE(table->SetCellText(row, 1, c.t, nullptr));
    EXPECT_EQ(table->FindLostCell(row, nullptr), c.lost) << c.lsep << " [" << c.s << "|" << c.t << "]";
  }
  auto table = MakeTable({{kFieldString, L"s"}, {kFieldString, L"t"}});
  const int32_t row = AddRow(*table, L"a;see http://x");
  // Stands for a file form in which "//" starts a comment. The data text itself carries the cell,
  // so slot 1 counts as lost only when this check is passed.
  const auto noComment = [](std::wstring_view line) { return line.find(L"//") == std::wstring_view::npos; };
  EXPECT_EQ(table->FindLostCell(row, nullptr), -1);
  EXPECT_EQ(table->FindLostCell(row, noComment), 1);
  // A row without items: a form that drops an empty line loses it, named by
  // its first field; a line of separators stays.
  const auto noEmptyLine = [](std::wstring_view line) { return !line.empty(); };
  for (const int32_t fields : {1, 2}) {
    // With one field a blank row is written as an empty line; with two it is ";", which the check
    // accepts.
    auto empty =
        fields == 1 ? MakeTable({{kFieldString, L"s"}}) : MakeTable({{kFieldString, L"s"}, {kFieldString, L"t"}});
    const int32_t blank = AddRow(*empty, L"");
    EXPECT_EQ(empty->FindLostCell(blank, nullptr), -1);
    EXPECT_EQ(empty->FindLostCell(blank, noEmptyLine), fields == 1 ? 0 : -1) << fields;
  }
}

// What the data text writes for a number that is not finite, it reads back.
TEST(TableCells, NonFiniteNumbersReadBack) {
  for (const uint32_t kind : {CShellTable::kExtended, CShellTable::kParameter}) {
    auto table = MakeTable({{kFieldNum, L"n"}, {kFieldNum, L"m"}, {kFieldNum, L"k"}}, kind);
    int32_t row = 0;
    EXPECT_TRUE(table->AppendRows(row, 1));
    table->SetCellNumber(row, 0, HUGE_VAL, nullptr);
    table->SetCellNumber(row, 1, -HUGE_VAL, nullptr);
    table->SetCellNumber(row, 2, -std::nan(""), nullptr);
    const std::wstring written = RowText(*table, row);
    const int32_t again = AddRow(*table, written);
    double n = 0, m = 0, k = 0;
    ASSERT_TRUE(table->GetCellNumber(again, 0, &n) && table->GetCellNumber(again, 1, &m) &&
                table->GetCellNumber(again, 2, &k))
        << written;
    // NaN does not compare equal even to itself, so it is tested with isnan; the sign it was
    // written with is not compared.
    EXPECT_TRUE(n == HUGE_VAL && m == -HUGE_VAL && std::isnan(k)) << written;
  }
  auto table = MakeTable({{kFieldNum, L"n"}, {kFieldInt, L"i"}});
  // The form of NaN with a payload in parentheses is read as NaN too.
  const int32_t row = AddRow(*table, L"NAN(0x8);inf");
  double n = 0;
  EXPECT_TRUE(table->GetCellNumber(row, 0, &n) && std::isnan(n));
  EXPECT_EQ(Cell(*table, row, 1), L"") << "an INT cell takes no infinity";
}

}  // namespace
