#include "items/dde/dde_table_conversion.h"

#include <gtest/gtest.h>

#include <cstring>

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
  ASSERT_TRUE(TableToXlTable(*table, nullptr, data));
  const std::string expected = Record(0x10, std::string("\x02\x00\x02\x00", 4)) + Record(1, Number(1)) +
                               Record(2, "\x01" "a") + Record(1, Number(2)) + Record(2, "\x01" "b");
  EXPECT_EQ(data, expected);
}

TEST(DdeTableConversion, XlTableSplitsLongNumberRecords) {
  auto table = MakeTable({{kFieldNum, L"x"}});
  for (int i = 0; i < 10000; ++i) AddRow(*table, std::to_wstring(i));
  std::string data;
  ASSERT_TRUE(TableToXlTable(*table, nullptr, data));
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
  EXPECT_FALSE(TableToXlTable(*table, nullptr, data));
  EXPECT_FALSE(TableToCsv(*table, nullptr, data));
}

TEST(DdeTableConversion, XlTableReaderStoresEachKindByFieldType) {
  auto table = MakeTable({{kFieldInt, L"n"}, {kFieldString, L"s"}});
  AddRow(*table, L"9;old");
  const std::string data = kTableRecord + Record(1, Number(2.5)) + Record(2, "\x03" "abc") +
                           Record(5, std::string("\x02\x00", 2)) + Record(3, std::string("\x01\x00", 2)) +
                           Record(6, "ignored") + Record(7, std::string("\x01\x00", 2)) + Record(2, "\x02" "12");
  ASSERT_TRUE(XlTableToTable(*table, nullptr, data));
  // Cells run row by row: (2.5, abc) (0, "") (1, skipped) (12 -> number in INT)
  ASSERT_EQ(table->GetRowCount(), 4);
  EXPECT_EQ(Column(*table, 0), L"2|0|1|12");
  EXPECT_EQ(Column(*table, 1), L"abc|||");
}

TEST(DdeTableConversion, XlTableReaderRefusesDataWithoutTableRecord) {
  auto table = MakeTable({{kFieldNum, L"x"}});
  EXPECT_FALSE(XlTableToTable(*table, nullptr, Record(1, Number(1))));
  EXPECT_FALSE(XlTableToTable(*table, nullptr, std::string()));
}

TEST(DdeTableConversion, XlTableReaderSurvivesLyingCounts) {
  auto table = MakeTable({{kFieldString, L"s"}});
  // Counts that run past the end of the data are cut to it.
  std::string data = kTableRecord + std::string("\x02\x00\xff\xff\x40" "ab", 7);
  ASSERT_TRUE(XlTableToTable(*table, nullptr, data));
  EXPECT_EQ(Column(*table, 0), L"ab");
  data = kTableRecord + std::string("\x01\x00\x08\x00\x01\x02", 6);
  EXPECT_TRUE(XlTableToTable(*table, nullptr, data));
}

TEST(DdeTableConversion, CsvQuotesEveryCellAndDoublesQuotesInTexts) {
  auto table = MakeTable({{kFieldInt, L"n"}, {kFieldString, L"s"}});
  int32_t row = 0;
  table->AppendRows(row, 1);
  table->SetCellNumber(row, 0, 7, nullptr);
  table->SetCellText(row, 1, L"say \"hi\"", nullptr);
  AddRow(*table, L"8;x");
  std::string data;
  ASSERT_TRUE(TableToCsv(*table, nullptr, data));
  EXPECT_EQ(data, std::string("\"7\",\"say \"\"hi\"\"\"\r\n\"8\",\"x\"\0", 26));

  auto back = MakeTable({{kFieldInt, L"n"}, {kFieldString, L"s"}});
  ASSERT_TRUE(CsvToTable(*back, nullptr, data));
  EXPECT_EQ(Column(*back, 1), L"say \"hi\"|x");
  EXPECT_EQ(Column(*back, 0), L"7|8");
}

TEST(DdeTableConversion, CsvReaderFillsSlotsAndDropsTheRest) {
  auto table = MakeTable({{kFieldNum, L"x"}, {kFieldString, L"s"}});
  ASSERT_TRUE(CsvToTable(*table, nullptr, "1.5,a,extra\r\n2\r\n,b"));
  ASSERT_EQ(table->GetRowCount(), 3);
  EXPECT_EQ(Column(*table, 0), L"1.5|2|");
  EXPECT_EQ(Column(*table, 1), L"a||b");
  double value = 0;
  EXPECT_FALSE(table->GetCellNumber(2, 0, &value)) << "an empty CSV field leaves a numeric cell empty";
}

TEST(DdeTableConversion, CsvReaderEndsAtTheFirstZeroByte) {
  auto table = MakeTable({{kFieldString, L"s"}});
  ASSERT_TRUE(CsvToTable(*table, nullptr, std::string("a\r\nb\0c", 6)));
  EXPECT_EQ(Column(*table, 0), L"a|b");
  EXPECT_FALSE(CsvToTable(*table, nullptr, std::string()));
}

}  // namespace
