#include "items/dde/dde_table_conversion.h"

#include <gtest/gtest.h>

#include <cstring>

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
  wchar_t lost = 0;
  ASSERT_TRUE(TableToXlTable(*table, nullptr, data, lost));
  const std::string expected = Record(0x10, std::string("\x02\x00\x02\x00", 4)) + Record(1, Number(1)) +
                               Record(2, "\x01" "a") + Record(1, Number(2)) + Record(2, "\x01" "b");
  EXPECT_EQ(data, expected);
}

TEST(DdeTableConversion, XlTableSplitsLongNumberRecords) {
  auto table = MakeTable({{kFieldNum, L"x"}});
  for (int i = 0; i < 10000; ++i) AddRow(*table, std::to_wstring(i));
  std::string data;
  wchar_t lost = 0;
  ASSERT_TRUE(TableToXlTable(*table, nullptr, data, lost));
  ASSERT_EQ(U16(data, 8), 1);
  EXPECT_EQ(U16(data, 10), 8161 * 8);
  const size_t second = 8 + 4 + 8161 * 8;
  EXPECT_EQ(U16(data, second), 1);
  EXPECT_EQ(U16(data, second + 2), 1839 * 8);
  EXPECT_EQ(data.size(), second + 4 + 1839 * 8);
}

TEST(DdeTableConversion, EmptyTableConvertsToNothing) {
  auto table = MakeTable({{kFieldNum, L"x"}});
  std::string data;
  wchar_t lost = 0;
  EXPECT_FALSE(TableToXlTable(*table, nullptr, data, lost));
  EXPECT_FALSE(TableToCsv(*table, nullptr, data, lost));
}

TEST(DdeTableConversion, XlTableReaderStoresEachKindByFieldType) {
  auto table = MakeTable({{kFieldInt, L"n"}, {kFieldString, L"s"}});
  AddRow(*table, L"9;old");
  const std::string data = kTableRecord + Record(1, Number(2.5)) + Record(2, "\x03" "abc") +
                           Record(5, std::string("\x02\x00", 2)) + Record(3, std::string("\x01\x00", 2)) +
                           Record(6, "ignored") + Record(7, std::string("\x01\x00", 2)) + Record(2, "\x02" "12");
  SAlteredCell altered;
  ASSERT_TRUE(XlTableToTable(*table, nullptr, data, altered));
  // Cells run row by row: (2.5, abc) (0, "") (1, skipped) (12 -> number in INT)
  ASSERT_EQ(table->GetRowCount(), 4);
  EXPECT_EQ(Column(*table, 0), L"2|0|1|12");
  EXPECT_EQ(Column(*table, 1), L"abc|||");
  // An empty cell's 0 and a truth value's 1 are the format's; 2.5 is not 2.
  EXPECT_EQ(altered.m_cell.m_nRow, 0);
  EXPECT_EQ(altered.m_cell.m_nSlot, 0);
  EXPECT_EQ(altered.m_cell.m_strItem, L"2.5");
  EXPECT_EQ(altered.m_strStored, L"2");
}

TEST(DdeTableConversion, XlTableReaderRefusesDataWithoutTableRecord) {
  auto table = MakeTable({{kFieldNum, L"x"}});
  SAlteredCell altered;
  EXPECT_FALSE(XlTableToTable(*table, nullptr, Record(1, Number(1)), altered));
  EXPECT_FALSE(XlTableToTable(*table, nullptr, std::string(), altered));
}

TEST(DdeTableConversion, XlTableReaderSurvivesLyingCounts) {
  auto table = MakeTable({{kFieldString, L"s"}});
  // Counts that run past the end of the data are cut to it.
  std::string data = kTableRecord + std::string("\x02\x00\xff\xff\x40" "ab", 7);
  SAlteredCell altered;
  ASSERT_TRUE(XlTableToTable(*table, nullptr, data, altered));
  EXPECT_EQ(Column(*table, 0), L"ab");
  data = kTableRecord + std::string("\x01\x00\x08\x00\x01\x02", 6);
  EXPECT_TRUE(XlTableToTable(*table, nullptr, data, altered));
}

TEST(DdeTableConversion, CsvQuotesEveryCellAndDoublesQuotesInTexts) {
  auto table = MakeTable({{kFieldInt, L"n"}, {kFieldString, L"s"}});
  int32_t row = 0;
  table->AppendRows(row, 1);
  table->SetCellNumber(row, 0, 7, nullptr);
  table->SetCellText(row, 1, L"say \"hi\"", nullptr);
  AddRow(*table, L"8;x");
  std::string data;
  wchar_t lost = 0;
  ASSERT_TRUE(TableToCsv(*table, nullptr, data, lost));
  EXPECT_EQ(data, std::string("\"7\",\"say \"\"hi\"\"\"\r\n\"8\",\"x\"\0", 26));

  auto back = MakeTable({{kFieldInt, L"n"}, {kFieldString, L"s"}});
  SAlteredCell altered;
  ASSERT_TRUE(CsvToTable(*back, nullptr, data, altered));
  EXPECT_EQ(Column(*back, 1), L"say \"hi\"|x");
  EXPECT_EQ(Column(*back, 0), L"7|8");
  EXPECT_FALSE(altered.Any());
}

TEST(DdeTableConversion, CsvReaderFillsSlotsAndDropsTheRest) {
  auto table = MakeTable({{kFieldNum, L"x"}, {kFieldString, L"s"}});
  SAlteredCell altered;
  ASSERT_TRUE(CsvToTable(*table, nullptr, "1.5,a,extra\r\n2\r\n,b", altered));
  ASSERT_EQ(table->GetRowCount(), 3);
  EXPECT_EQ(Column(*table, 0), L"1.5|2|");
  EXPECT_EQ(Column(*table, 1), L"a||b");
  double value = 0;
  EXPECT_FALSE(table->GetCellNumber(2, 0, &value)) << "an empty CSV field leaves a numeric cell empty";
  EXPECT_FALSE(altered.Any());
}

TEST(DdeTableConversion, CsvReaderEndsAtTheFirstZeroByte) {
  auto table = MakeTable({{kFieldString, L"s"}});
  SAlteredCell altered;
  ASSERT_TRUE(CsvToTable(*table, nullptr, std::string("a\r\nb\0c", 6), altered));
  EXPECT_EQ(Column(*table, 0), L"a|b");
  EXPECT_FALSE(CsvToTable(*table, nullptr, std::string(), altered));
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
    SAlteredCell altered;
    ASSERT_TRUE(CsvToTable(*table, nullptr, c.csv, altered)) << c.csv;
    EXPECT_EQ(Column(*table, 0), c.numbers) << c.csv;
    EXPECT_EQ(Column(*table, 1), c.integers) << c.csv;
    EXPECT_EQ(altered.m_cell.m_nRow, c.row) << c.csv;
    EXPECT_EQ(altered.m_cell.m_nSlot, c.slot) << c.csv;
    EXPECT_EQ(altered.m_cell.m_strItem, c.given) << c.csv;
    EXPECT_EQ(altered.m_strStored, c.stored) << c.csv;
  }
}

// The writers put "?" for a character windows-1252 lacks and name the first.
TEST(DdeTableConversion, WritersNameTheFirstCharacterWindows1252Lacks) {
  auto table = MakeTable({{kFieldString, L"s"}, {kFieldString, L"t"}});
  AddRow(*table, L"caf\u00e9;a \u2192 b");
  AddRow(*table, L"\U0001F3B5;x");
  std::string data;
  wchar_t lost = 0;
  ASSERT_TRUE(TableToCsv(*table, nullptr, data, lost));
  const char expected[] = "\"caf\xe9\",\"a ? b\"\r\n\"?\",\"x\"";
  EXPECT_EQ(data, std::string(expected, sizeof expected));
  EXPECT_EQ(lost, L'\u2192');
  ASSERT_TRUE(TableToXlTable(*table, nullptr, data, lost));
  EXPECT_EQ(lost, L'\u2192');
  auto plain = MakeTable({{kFieldString, L"s"}});
  AddRow(*plain, L"caf\u00e9");
  for (auto* write : {&TableToCsv, &TableToXlTable}) {
    lost = L'x';
    ASSERT_TRUE(write(*plain, nullptr, data, lost));
    EXPECT_EQ(lost, 0);
  }
}

}  // namespace
