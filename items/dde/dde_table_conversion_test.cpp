#include "items/dde/dde_table_conversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "items/table/refused_item.h"
#include "items/table/table_row.h"
#include "items/table/table_test_support.h"

namespace {

uint16_t U16(const std::string& data, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(data[at]) | (static_cast<uint8_t>(data[at + 1]) << 8));
}

std::string Record(uint16_t type, const std::string& body) {
  std::string r(4, '\0');
  r[0] = static_cast<char>(type & 0xFF);
  r[1] = static_cast<char>(type >> 8);
  r[2] = static_cast<char>(body.size() & 0xFF);
  r[3] = static_cast<char>(body.size() >> 8);
  return r + body;
}

std::string Number(double v) {
  std::string bytes(8, '\0');
  std::memcpy(bytes.data(), &v, 8);
  return bytes;
}

const std::string kTableRecord = Record(0x10, std::string("\x01\x00\x02\x00", 4));

TEST(DdeTableConversion, XlTableAlternatingKindsOpenARecordPerCell) {
  auto table = MakeTable({{kFieldInt, L"n"}, {kFieldString, L"s"}});
  AddRow(*table, L"1;a");
  AddRow(*table, L"2;b");
  std::string data;
  SDdeWriteLoss loss;
  ASSERT_TRUE(TableToXlTable(*table, nullptr, data, loss));
  const std::string expected = Record(0x10, std::string("\x02\x00\x02\x00", 4)) + Record(1, Number(1)) +
                               Record(2, "\x01" "a") + Record(1, Number(2)) + Record(2, "\x01" "b");
  EXPECT_EQ(data, expected);
}

TEST(DdeTableConversion, XlTableSplitsLongNumberRecords) {
  auto table = MakeTable({{kFieldNum, L"x"}});
  for (int i = 0; i < 10000; ++i) AddRow(*table, std::to_wstring(i));
  std::string data;
  SDdeWriteLoss loss;
  ASSERT_TRUE(TableToXlTable(*table, nullptr, data, loss));
  ASSERT_EQ(U16(data, 8), 1);
  EXPECT_EQ(U16(data, 10), 8161 * 8);
  const size_t second = 8 + 4 + 8161 * 8;
  EXPECT_EQ(U16(data, second), 1);
  EXPECT_EQ(U16(data, second + 2), 1839 * 8);
  EXPECT_EQ(data.size(), second + 4 + 1839 * 8);
}

// The size record counts rows in 16 bits: a table of more says 65,535 and
// sends every row all the same.
TEST(DdeTableConversion, XlTableSizeRecordSaysAtMost65535Rows) {
  for (const int rows : {65535, 65536, 140000}) {
    SCOPED_TRACE(rows);
    auto table = MakeTable({{kFieldInt, L"n"}, {kFieldNum, L"x"}});
    for (int i = 0; i < rows; ++i) AddRow(*table, std::to_wstring(i) + L";0.5");
    std::string data;
    SDdeWriteLoss loss;
    ASSERT_TRUE(TableToXlTable(*table, nullptr, data, loss));
    EXPECT_EQ(U16(data, 4), 65535);
    EXPECT_EQ(U16(data, 6), 2);
    EXPECT_EQ(loss.m_nUncountedRows, rows > 65535 ? rows : -1);
    auto back = MakeTable({{kFieldInt, L"n"}, {kFieldNum, L"x"}});
    SDdeReadLoss read;
    ASSERT_TRUE(XlTableToTable(*back, nullptr, data, read));
    ASSERT_EQ(back->GetRowCount(), rows);
    EXPECT_EQ(RowText(*back, rows - 1), std::to_wstring(rows - 1) + L";0.5");
  }
}

// The counts of the empty-cell records of XlTable data, in order.
std::vector<uint16_t> BlankCounts(const std::string& data) {
  std::vector<uint16_t> counts;
  for (size_t at = 8; at + 4 <= data.size(); at += 4 + U16(data, at + 2))
    if (U16(data, at) == 5) counts.push_back(U16(data, at + 4));
  return counts;
}

// An empty-cell record counts at most 65,535 cells in its 16 bits: a longer
// run goes on in the next one, and the reader adds them up, across the
// fields of one row and across rows alike.
TEST(DdeTableConversion, XlTableSplitsARunOfEmptyCellsAt65535) {
  const struct {
    int32_t fields, rows;  // NUMBER fields, rows
    bool first;            // the first cell holds 1; the last always holds 7
    std::vector<uint16_t> counts;
  } cases[] = {
      {1, 65536, false, {65535}},
      {1, 65537, false, {65535, 1}},
      {1, 70001, false, {65535, 4465}},
      {70000, 1, true, {65535, 4463}},
      {1, 140000, false, {65535, 65535, 8929}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fields << " x " << c.rows);
    auto make = [&] {
      auto table = std::make_unique<CShellTable>(nullptr, c.fields, CShellTable::kExtended, 0, 0);
      table->DefineNumberedRun(false, nullptr, 0, c.fields, kFieldNum, L"f", false, 0);
      return table;
    };
    auto table = make();
    int32_t row = 0;
    ASSERT_TRUE(table->AppendRows(row, c.rows));
    if (c.first) table->SetCellNumber(0, 0, 1, nullptr);
    table->SetCellNumber(c.rows - 1, c.fields - 1, 7, nullptr);
    std::string data;
    SDdeWriteLoss loss;
    ASSERT_TRUE(TableToXlTable(*table, nullptr, data, loss));
    EXPECT_EQ(BlankCounts(data), c.counts);

    auto back = make();
    SDdeReadLoss read;
    ASSERT_TRUE(XlTableToTable(*back, nullptr, data, read));
    ASSERT_EQ(back->GetRowCount(), c.rows);
    const int32_t beforeLast = c.rows * c.fields - 2;
    EXPECT_EQ(Cell(*back, 0, 0), c.first ? L"1" : L"0");
    EXPECT_EQ(Cell(*back, beforeLast / c.fields, beforeLast % c.fields), L"0");
    EXPECT_EQ(Cell(*back, c.rows - 1, c.fields - 1), L"7");
  }
}

TEST(DdeTableConversion, EmptyTableConvertsToNothing) {
  auto table = MakeTable({{kFieldNum, L"x"}});
  std::string data;
  SDdeWriteLoss loss;
  EXPECT_FALSE(TableToXlTable(*table, nullptr, data, loss));
  EXPECT_FALSE(TableToCsv(*table, nullptr, data, loss));
}

TEST(DdeTableConversion, XlTableReaderStoresEachKindByFieldType) {
  auto table = MakeTable({{kFieldInt, L"n"}, {kFieldString, L"s"}});
  AddRow(*table, L"9;old");
  const std::string data = kTableRecord + Record(1, Number(2.5)) + Record(2, "\x03" "abc") +
                           Record(5, std::string("\x02\x00", 2)) + Record(3, std::string("\x01\x00", 2)) +
                           Record(6, "ignored") + Record(7, std::string("\x01\x00", 2)) + Record(2, "\x02" "12");
  SDdeReadLoss loss;
  ASSERT_TRUE(XlTableToTable(*table, nullptr, data, loss));
  // Cells run row by row: (2.5, abc) (0, "") (1, skipped) (12 -> number in INT)
  ASSERT_EQ(table->GetRowCount(), 4);
  EXPECT_EQ(Column(*table, 0), L"2|0|1|12");
  EXPECT_EQ(Column(*table, 1), L"abc|||");
  // A truth value's 1 is the format's; 2.5 is not 2, and comes before the
  // empty cell's 0.
  const SAlteredCell& altered = loss.m_altered;
  EXPECT_FALSE(altered.m_bRefused);
  EXPECT_EQ(altered.m_cell.m_nRow, 0);
  EXPECT_EQ(altered.m_cell.m_nSlot, 0);
  EXPECT_EQ(altered.m_cell.m_strItem, L"2.5");
  EXPECT_EQ(altered.m_strStored, L"2");
}

// An XlTable empty cell or error value stores 0 into a numeric field: the
// first such cell is named as any cell not stored as written is. A text
// field holds them as its empty text; a skipped cell is stored nowhere.
TEST(DdeTableConversion, XlTableReaderNamesAnEmptyCellOrErrorStoredAs0) {
  const std::string one(std::string("\x01\x00", 2));
  const struct {
    const char* what;
    std::string records;  // after the table record, into NUMBER a, STRING s, INTEGER n
    int32_t slot;         // the cell named in row 0, -1 none
    const wchar_t* given;
    bool noText;
  } cases[] = {
      {"empty number", Record(5, one) + Record(2, "\x01x") + Record(1, Number(3)), 0, L"an empty cell", true},
      {"error integer", Record(1, Number(1)) + Record(2, "\x01x") + Record(4, std::string("\x2a\x00", 2)), 2,
       L"an error value", true},
      {"text field, skipped", Record(1, Number(1)) + Record(5, one) + Record(7, one), -1, L"", false},
      {"a text first", Record(2, std::string("\x03" "abc\x01x", 6)) + Record(5, one), 0, L"abc", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto table = MakeTable({{kFieldNum, L"a"}, {kFieldString, L"s"}, {kFieldInt, L"n"}});
    SDdeReadLoss loss;
    ASSERT_TRUE(XlTableToTable(*table, nullptr, kTableRecord + c.records, loss));
    const SAlteredCell& altered = loss.m_altered;
    EXPECT_EQ(altered.m_cell.m_nSlot, c.slot);
    EXPECT_EQ(altered.m_cell.m_nRow, c.slot < 0 ? -1 : 0);
    EXPECT_EQ(altered.m_cell.m_strItem, c.given);
    EXPECT_EQ(altered.m_bNoText, c.noText);
    EXPECT_EQ(altered.m_strStored, c.slot < 0 ? L"" : L"0");
  }
}

// Rows wrap at the table's width whatever the table record says; a record
// of another width than the table's fields is told.
TEST(DdeTableConversion, XlTableReaderTellsATableRecordOfAnotherWidth) {
  auto size = [](uint16_t rows, uint16_t columns) {
    return Record(0x10, std::string{static_cast<char>(rows), 0, static_cast<char>(columns), 0});
  };
  std::string numbers;
  for (double v : {1, 2, 3, 4, 11, 12, 13, 14, 21, 22, 23, 24}) numbers += Number(v);
  const struct {
    const char* what;
    std::string data;
    const wchar_t* first;  // the first field's column
    int32_t columns;       // what the loss names, -1 nothing
  } cases[] = {
      {"3 x 4", size(3, 4) + Record(1, numbers), L"1|4|13|22", 4},
      {"4 x 3", size(4, 3) + Record(1, numbers), L"1|4|13|22", -1},
      {"2 x 2", size(2, 2) + Record(1, numbers.substr(0, 32)), L"1|4", 2},
      {"no size", Record(0x10, "") + Record(1, numbers.substr(0, 24)), L"1", -1},
  };
  for (const auto& c : cases) {
    auto table = MakeTable({{kFieldNum, L"a"}, {kFieldNum, L"b"}, {kFieldNum, L"c"}});
    SDdeReadLoss loss;
    ASSERT_TRUE(XlTableToTable(*table, nullptr, c.data, loss)) << c.what;
    EXPECT_EQ(Column(*table, 0), c.first) << c.what;
    EXPECT_EQ(loss.m_nDataColumns, c.columns) << c.what;
  }
}

// Data that do not begin with the table-size record are no XlTable: the
// reader refuses them before it touches the table, which keeps its rows
// and its ranged view.
TEST(DdeTableConversion, XlTableReaderKeepsTheTableForDataThatAreNoXlTable) {
  const struct {
    const char* what;
    std::string data;
  } cases[] = {
      {"csv", std::string("1,2,3\r\n4,5,6\r\n\0", 15)},
      {"numbers first", Record(1, Number(1))},
      {"three bytes", std::string("\x10\x00\x04", 3)},
      {"no bytes", std::string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(IsXlTable(c.data));
    auto table = MakeTable({{kFieldNum, L"x"}, {kFieldNum, L"y"}, {kFieldNum, L"z"}});
    for (const wchar_t* row : {L"1;2;3", L"4;5;6", L"7;8;9"}) AddRow(*table, row);
    table->SetRanged(1);
    SDdeReadLoss loss;
    EXPECT_FALSE(XlTableToTable(*table, nullptr, c.data, loss));
    EXPECT_TRUE(table->IsRanged());
    table->SetRanged(0);
    EXPECT_EQ(Column(*table, 2), L"3|6|9");
  }
  EXPECT_TRUE(IsXlTable(kTableRecord));
}

TEST(DdeTableConversion, XlTableReaderSurvivesLyingCounts) {
  auto table = MakeTable({{kFieldString, L"s"}});
  // Counts that run past the end of the data are cut to it.
  std::string data = kTableRecord + std::string("\x02\x00\xff\xff\x40" "ab", 7);
  SDdeReadLoss loss;
  ASSERT_TRUE(XlTableToTable(*table, nullptr, data, loss));
  EXPECT_EQ(Column(*table, 0), L"ab");
  data = kTableRecord + std::string("\x01\x00\x08\x00\x01\x02", 6);
  EXPECT_TRUE(XlTableToTable(*table, nullptr, data, loss));
}

// A number its record or the data end inside is stored as 0 and named
// with the bytes of it there were.
TEST(DdeTableConversion, XlTableReaderNamesANumberCutShort) {
  const struct {
    const char* what;
    std::string data;
    const wchar_t* first;  // the two fields' columns
    const wchar_t* second;
    int32_t row, slot;  // the cut cell, slot -1 when none
    size_t bytes;
  } cases[] = {
      {"data end", kTableRecord + std::string("\x01\x00\x10\x00", 4) + Number(1.5) + Number(2).substr(0, 3), L"1.5",
       L"0", 0, 1, 3},
      {"record end", kTableRecord + Record(1, Number(1.5) + Number(2).substr(0, 7)) + Record(1, Number(3)), L"1.5|3",
       L"0|", 0, 1, 7},
      {"whole", kTableRecord + Record(1, Number(1.5) + Number(2)), L"1.5", L"2", -1, -1, 0},
  };
  for (const auto& c : cases) {
    auto table = MakeTable({{kFieldNum, L"a"}, {kFieldInt, L"b"}});
    SDdeReadLoss loss;
    ASSERT_TRUE(XlTableToTable(*table, nullptr, c.data, loss)) << c.what;
    EXPECT_EQ(Column(*table, 0), c.first) << c.what;
    EXPECT_EQ(Column(*table, 1), c.second) << c.what;
    EXPECT_EQ(loss.m_nCutNumberRow, c.row) << c.what;
    EXPECT_EQ(loss.m_nCutNumberSlot, c.slot) << c.what;
    EXPECT_EQ(loss.m_nCutNumberBytes, c.bytes) << c.what;
    EXPECT_FALSE(loss.m_altered.Any()) << c.what;
  }
}

TEST(DdeTableConversion, CsvQuotesEveryCellAndDoublesQuotesInTexts) {
  auto table = MakeTable({{kFieldInt, L"n"}, {kFieldString, L"s"}});
  int32_t row = 0;
  EXPECT_TRUE(table->AppendRows(row, 1));
  table->SetCellNumber(row, 0, 7, nullptr);
  EXPECT_TRUE(table->SetCellText(row, 1, L"say \"hi\"", nullptr));
  AddRow(*table, L"8;x");
  std::string data;
  SDdeWriteLoss written;
  ASSERT_TRUE(TableToCsv(*table, nullptr, data, written));
  EXPECT_EQ(data, std::string("\"7\",\"say \"\"hi\"\"\"\r\n\"8\",\"x\"\0", 26));

  auto back = MakeTable({{kFieldInt, L"n"}, {kFieldString, L"s"}});
  SDdeReadLoss read;
  ASSERT_TRUE(CsvToTable(*back, nullptr, data, read));
  EXPECT_EQ(Column(*back, 1), L"say \"hi\"|x");
  EXPECT_EQ(Column(*back, 0), L"7|8");
  EXPECT_FALSE(read.m_altered.Any());
}

// Fields past the table's slots are dropped; the first row that lost any
// is named with how many it lost (an empty one loses nothing).
TEST(DdeTableConversion, CsvReaderFillsSlotsAndNamesTheFirstRowThatDropsFields) {
  struct Case {
    const char* csv;
    const wchar_t* numbers;  // the NUMBER field x, then the STRING field s
    const wchar_t* texts;
    int32_t wideRow, dropped;
  } cases[] = {
      {"1.5,a,extra\r\n2\r\n,b", L"1.5|2|", L"a||b", 0, 1},
      {"1,a\r\n2,b,\"\",\r\n3,c,LOST,\"LOST\"\r\n4,d,LOST", L"1|2|3|4", L"a|b|c|d", 2, 2},
      {"1,a,,\"\"\n2", L"1|2", L"a|", -1, 0},
  };
  for (const Case& c : cases) {
    auto table = MakeTable({{kFieldNum, L"x"}, {kFieldString, L"s"}});
    SDdeReadLoss loss;
    ASSERT_TRUE(CsvToTable(*table, nullptr, c.csv, loss)) << c.csv;
    EXPECT_EQ(Column(*table, 0), c.numbers) << c.csv;
    EXPECT_EQ(Column(*table, 1), c.texts) << c.csv;
    EXPECT_EQ(loss.m_nWideRow, c.wideRow) << c.csv;
    EXPECT_EQ(loss.m_nDroppedFields, c.dropped) << c.csv;
    EXPECT_FALSE(loss.m_altered.Any()) << c.csv;
  }
  auto table = MakeTable({{kFieldNum, L"x"}, {kFieldString, L"s"}});
  SDdeReadLoss loss;
  ASSERT_TRUE(CsvToTable(*table, nullptr, "1,a\r\n,b", loss));
  double value = 0;
  EXPECT_FALSE(table->GetCellNumber(1, 0, &value)) << "an empty CSV field leaves a numeric cell empty";
}

// A row ends at CR LF or at a bare LF outside quotes; a CR alone is text.
TEST(DdeTableConversion, CsvRowsEndAtCrLfOrLf) {
  const struct {
    std::string csv;
    const wchar_t* first;  // the STRING fields s and t over the rows
    const wchar_t* second;
  } cases[] = {
      {"\"a\",\"1\"\n\"b\",\"2\"\n", L"a|b", L"1|2"},
      {"\"a\",\"1\"\r\n\"b\",\"2\"\r\n", L"a|b", L"1|2"},
      {"a,1\nb,2", L"a|b", L"1|2"},
      {"a,1\r\nb,2\nc,3", L"a|b|c", L"1|2|3"},
      {"\"x\ny\",\"1\r\n2\"\nz", L"x\ny|z", L"1\r\n2|"},
      {"a\r\n\nb,\n", L"a||b", L"||"},
      {"a\rb,1\r\n", L"a\rb", L"1"},
      {std::string("a\nb\0c\n", 7), L"a|b", L"|"},
  };
  for (const auto& c : cases) {
    auto table = MakeTable({{kFieldString, L"s"}, {kFieldString, L"t"}});
    SDdeReadLoss loss;
    ASSERT_TRUE(CsvToTable(*table, nullptr, c.csv, loss)) << c.csv;
    EXPECT_EQ(Column(*table, 0), c.first) << c.csv;
    EXPECT_EQ(Column(*table, 1), c.second) << c.csv;
    EXPECT_EQ(loss.m_nWideRow, -1) << c.csv;
  }
  auto table = MakeTable({{kFieldString, L"s"}});
  SDdeReadLoss loss;
  EXPECT_FALSE(CsvToTable(*table, nullptr, std::string(), loss));
}

// A numeric field takes "nan" and "inf" as those numbers; the first cell
// that does not hold what the CSV wrote is named, with what it holds.
TEST(DdeTableConversion, CsvReaderNamesTheFirstCellNotStoredAsWritten) {
  struct Case {
    const char* csv;
    const wchar_t* numbers;  // the NUMBER field x, then the INTEGER field i
    const wchar_t* integers;
    int32_t row, slot;  // the first cell altered, slot -1 when none
    const wchar_t* given;
    const wchar_t* stored;
  } cases[] = {
      {"nan,1\r\ninf,-2\r\n-inf, 3 ", L"nan|inf|-inf", L"1|-2|3", -1, -1, L"", L""},
      {"1.5,1.7\r\nabc,abc", L"1.5|0", L"1|0", 0, 1, L"1.7", L"1"},
      {"abc,2\r\n1,99999999999", L"0|1", L"2|2147483647", 0, 0, L"abc", L"0"},
      {"2,99999999999\r\n1x,3", L"2|1", L"2147483647|3", 0, 1, L"99999999999", L"2147483647"},
      {"2,3\r\n1x,nan", L"2|1", L"3|0", 1, 0, L"1x", L"1"},
  };
  for (const Case& c : cases) {
    auto table = MakeTable({{kFieldNum, L"x"}, {kFieldInt, L"i"}});
    SDdeReadLoss loss;
    ASSERT_TRUE(CsvToTable(*table, nullptr, c.csv, loss)) << c.csv;
    const SAlteredCell& altered = loss.m_altered;
    EXPECT_EQ(Column(*table, 0), c.numbers) << c.csv;
    EXPECT_EQ(Column(*table, 1), c.integers) << c.csv;
    EXPECT_EQ(altered.m_cell.m_nRow, c.row) << c.csv;
    EXPECT_EQ(altered.m_cell.m_nSlot, c.slot) << c.csv;
    EXPECT_EQ(altered.m_cell.m_strItem, c.given) << c.csv;
    EXPECT_EQ(altered.m_strStored, c.stored) << c.csv;
    EXPECT_FALSE(altered.m_bRefused) << c.csv;
  }
}

// A NAME field takes only a text that is an item name: any other text or
// number leaves its cell empty and is named as the first cell the field
// refused, in CSV and XlTable alike.
TEST(DdeTableConversion, ReadersNameTheFirstCellANameFieldRefuses) {
  const struct {
    const char* what;
    std::string data;
    bool xl;
    const wchar_t* texts;  // the STRING field s, then the NAME field m
    const wchar_t* names;
    int32_t row, slot;  // the first cell refused, slot -1 when none
    const wchar_t* given;
  } cases[] = {
      {"csv", "\"a\",\"a b\"\r\n\"c\",\"x\"", false, L"a|c", L"|x", 0, 1, L"a b"},
      {"csv name", "\"a\",\"ok\"\n\"b b\",\"1x\"", false, L"a|b b", L"ok|", 1, 1, L"1x"},
      {"xl number", kTableRecord + Record(2, "\x01" "a") + Record(1, Number(1.5)), true, L"a", L"", 0, 1, L"1.5"},
      {"xl text", kTableRecord + Record(2, std::string("\x01" "a\x03" "a b", 6)), true, L"a", L"", 0, 1, L"a b"},
      {"xl fine", kTableRecord + Record(2, std::string("\x01" "a\x02" "ok", 5)), true, L"a", L"ok", -1, -1, L""},
  };
  for (const auto& c : cases) {
    auto table = MakeTable({{kFieldString, L"s"}, {kFieldName, L"m"}});
    SDdeReadLoss loss;
    ASSERT_TRUE(c.xl ? XlTableToTable(*table, nullptr, c.data, loss) : CsvToTable(*table, nullptr, c.data, loss))
        << c.what;
    EXPECT_EQ(Column(*table, 0), c.texts) << c.what;
    EXPECT_EQ(Column(*table, 1), c.names) << c.what;
    const SAlteredCell& refused = loss.m_altered;
    EXPECT_EQ(refused.m_cell.m_nRow, c.row) << c.what;
    EXPECT_EQ(refused.m_cell.m_nSlot, c.slot) << c.what;
    EXPECT_EQ(refused.m_cell.m_strItem, c.given) << c.what;
    EXPECT_EQ(refused.m_bRefused, c.slot >= 0) << c.what;
  }
}

// The writers put "?" for a character windows-1252 lacks and name the first.
TEST(DdeTableConversion, WritersNameTheFirstCharacterWindows1252Lacks) {
  auto table = MakeTable({{kFieldString, L"s"}, {kFieldString, L"t"}});
  AddRow(*table, L"caf\u00e9;a \u2192 b");
  AddRow(*table, L"\U0001F3B5;x");
  std::string data;
  SDdeWriteLoss loss;
  ASSERT_TRUE(TableToCsv(*table, nullptr, data, loss));
  const char expected[] = "\"caf\xe9\",\"a ? b\"\r\n\"?\",\"x\"";
  EXPECT_EQ(data, std::string(expected, sizeof expected));
  EXPECT_EQ(loss.m_cLost, L'\u2192');
  ASSERT_TRUE(TableToXlTable(*table, nullptr, data, loss));
  EXPECT_EQ(loss.m_cLost, L'\u2192');
  auto plain = MakeTable({{kFieldString, L"s"}});
  AddRow(*plain, L"caf\u00e9");
  for (auto* write : {&TableToCsv, &TableToXlTable}) {
    loss.m_cLost = L'x';
    ASSERT_TRUE(write(*plain, nullptr, data, loss));
    EXPECT_EQ(loss.m_cLost, 0);
  }
}

// An XlTable text takes at most 255 bytes: a longer one is cut to them, and
// the first cut cell is named with its length in bytes; CSV keeps it whole.
TEST(DdeTableConversion, XlTableNamesTheFirstTextCutTo255Bytes) {
  auto table = MakeTable({{kFieldString, L"s"}, {kFieldString, L"t"}});
  const std::wstring exact(255, L'e'), longer(300, L'\u00e9'), longest(400, L'x');
  AddRow(*table, L"a;" + exact);
  AddRow(*table, longest + L";" + longer);
  std::string data;
  SDdeWriteLoss loss;
  ASSERT_TRUE(TableToXlTable(*table, nullptr, data, loss));
  // The table record, then one text record of four texts of 255 bytes at most.
  ASSERT_EQ(data.size(), 8 + 4 + 2 + 256 + 256 + 256);
  EXPECT_EQ(data.substr(8 + 4 + 2 + 256 + 256 + 1), std::string(255, '\xe9'));
  EXPECT_EQ(loss.m_nCutRow, 1);
  EXPECT_EQ(loss.m_nCutSlot, 0);
  EXPECT_EQ(loss.m_nCutBytes, 400u);
  EXPECT_EQ(loss.m_cLost, 0);

  ASSERT_TRUE(TableToCsv(*table, nullptr, data, loss));
  EXPECT_NE(data.find(std::string(300, '\xe9')), std::string::npos);
  EXPECT_EQ(loss.m_nCutSlot, -1);
  auto shorter = MakeTable({{kFieldString, L"s"}});
  AddRow(*shorter, exact);
  ASSERT_TRUE(TableToXlTable(*shorter, nullptr, data, loss));
  EXPECT_EQ(loss.m_nCutSlot, -1);
}

}  // namespace
