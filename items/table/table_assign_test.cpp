/*
 * Checks how values, texts and other tables are assigned into a table by a list of index texts,
 * and how rows go to and from the clipboard. The first index picks a row, a * or a keyword such as
 * !EDITABLE, and the next one a field; the answer is 0 or a message code, which the tests pin down
 * along with what stayed unchanged. The fake clipboard and the shell links are set globally and
 * refer to objects local to a test, so a test that sets one must reset it before it ends.
 */
#include <gtest/gtest.h>

#include "items/table/shell_table.h"
#include "items/table/table_clipboard.h"
#include "items/table/table_shell_links.h"
#include "items/table/table_test_support.h"
#include "shell/values/num_matrix.h"
#include "shell/values/shell_data.h"

namespace {

std::vector<std::wstring> Index(std::initializer_list<const wchar_t*> texts) { return {texts.begin(), texts.end()}; }

CNumMatrix Vector(std::initializer_list<double> values) {
  CNumMatrix matrix(static_cast<int>(values.size()), 1);
  int k = 0;
  for (const double v : values) *matrix.GetElementPtr(k++, 0) = v;
  return matrix;
}

TEST(TableAssign, NumbersIntoColumnsCellsAndRows) {
  auto table = MakeTable({{kFieldInt, L"x"}, {kFieldString, L"s"}, {kFieldNum, L"y"}});
  AddRow(*table, L"0");
  AddRow(*table, L"0");
  // One number for a column fills the first row alone and leaves the second, while four numbers
  // for two rows append the two that are missing.
  EXPECT_EQ(table->AssignValue(Index({L"*", L"x"}), Vector({3})), 0);
  EXPECT_EQ(Column(*table, 0), L"3|0");
  EXPECT_EQ(table->AssignValue(Index({L"*", L"y"}), Vector({1, 2, 3, 4.5})), 0);
  EXPECT_EQ(Column(*table, 2), L"1|2|3|4.5");
  // The numbers go across the row by slot: 7.9 is cut to 7 for the INT field, 8 is dropped at the
  // STRING field, and 9 replaces the 2 in y.
  EXPECT_EQ(table->AssignValue(Index({L"1"}), Vector({7.9, 8, 9})), 0);
  EXPECT_EQ(RowText(*table, 1), L"7;;9");

  auto empty = MakeTable({{kFieldInt, L"x"}, {kFieldInt, L"z"}});
  EXPECT_EQ(empty->AssignValue(Index({L"5", L"x"}), Vector({7})), 0);
  EXPECT_EQ(empty->GetRowCount(), 6);
  EXPECT_EQ(Cell(*empty, 5, 0), L"7");
  struct SCase {
    std::vector<std::wstring> index;
    int code;
  };
  const SCase cases[] = {{Index({L"0", L"nofield"}), 57},
                         {Index({L"-1", L"x"}), 151},
                         {Index({L"a", L"x"}), 151},
                         {Index({L"*"}), 151},
                         {Index({L"*", L"*"}), 151}};
  for (const SCase& c : cases) EXPECT_EQ(empty->AssignValue(c.index, Vector({1})), c.code) << c.index[0];
  EXPECT_EQ(empty->AssignValue(Index({L"0", L"x"}), Vector({1, 2})), 151);

  CShellData text;
  text.SetString(L"abc");
  EXPECT_EQ(empty->AssignData(Index({L"0", L"x"}), text), 96);
  CShellData scalar;
  scalar.SetScalar(42);
  EXPECT_EQ(empty->AssignData(Index({L"0", L"z"}), scalar), 0);
  EXPECT_EQ(Cell(*empty, 0, 1), L"42");
  auto source = MakeTable({{kFieldInt, L"v"}});
  AddRow(*source, L"11");
  EXPECT_EQ(empty->AssignTable(Index({L"1", L"z"}), *source), 0);
  EXPECT_EQ(Cell(*empty, 1, 1), L"11");
  auto noNumbers = MakeTable({{kFieldString, L"v"}, {kFieldString, L"w"}});
  EXPECT_EQ(empty->AssignTable(Index({L"1", L"z"}), *noNumbers), 96);
}

// A number into a STRING or NAME cell, or column, is refused with 155 and
// changes nothing: no value, no new row.
TEST(TableAssign, NumbersIntoTextFieldsAreRefused) {
  auto table = MakeTable({{kFieldString, L"s"}, {kFieldName, L"n"}, {kFieldNum, L"y"}});
  AddRow(*table, L"old;item;1");
  // Row 0 exists, while row 3 and the three numbers for * would need rows added, so the refusal is
  // tried with and without growth.
  for (const auto* index : {L"0", L"3", L"*"})
    for (const auto* field : {L"s", L"n"}) {
      EXPECT_EQ(table->AssignValue(Index({index, field}), Vector({42})), 155) << index << field;
      EXPECT_EQ(table->AssignValue(Index({L"*", field}), Vector({1, 2, 3})), 155) << field;
      EXPECT_EQ(table->GetRowCount(), 1) << index << field;
      EXPECT_EQ(RowText(*table, 0), L"old;item;1");
    }
  CShellData scalar;
  scalar.SetScalar(42);
  EXPECT_EQ(table->AssignData(Index({L"0", L"s"}), scalar), 155);
  // A whole row is treated more mildly than a cell: text fields are passed over, 7 and 8 are lost,
  // and 9 reaches the NUM field.
  EXPECT_EQ(table->AssignValue(Index({L"0"}), Vector({7, 8, 9})), 0);
  EXPECT_EQ(RowText(*table, 0), L"old;item;9");
}

TEST(TableAssign, TextsRowsTagsAndAttributes) {
  auto table = MakeTable({{kFieldString, L"a"}, {kFieldInt, L"b"}, {kFieldInt, L"c"}, {kFieldInt, L"d"}},
                         CShellTable::kExtended, FakeShell(1));
  table->UndefineField(3);
  EXPECT_EQ(table->AssignText(Index({L"2"}), L"x;4;5"), 0);
  EXPECT_EQ(RowText(*table, 2), L"x;4;5;");
  EXPECT_EQ(table->AssignText(Index({L"*"}), L"y"), 0);
  EXPECT_EQ(table->GetRowCount(), 4);
  EXPECT_EQ(table->AssignText(Index({L"1", L"b"}), L"12"), 0);
  EXPECT_EQ(Cell(*table, 1, 1), L"12");
  // A text a numeric cell cannot take answers as SET does; the cell keeps
  // its value, and an empty text still empties it.
  auto typed = MakeTable({{kFieldInt, L"i"}, {kFieldNum, L"n"}});
  AddRow(*typed, L"3;2.5");
  EXPECT_EQ(typed->AssignText(Index({L"0", L"i"}), L"abc"), 154);
  EXPECT_EQ(typed->AssignText(Index({L"0", L"n"}), L"abc"), 152);
  EXPECT_EQ(RowText(*typed, 0), L"3;2.5");
  EXPECT_EQ(typed->AssignText(Index({L"0", L"n"}), L""), 0);
  EXPECT_EQ(RowText(*typed, 0), L"3;");
  EXPECT_EQ(table->AssignText(Index({L"0", L"!TAG"}), L"5"), 0);
  EXPECT_TRUE(table->IsRowTagged(0));
  EXPECT_EQ(table->AssignText(Index({L"0", L"!tag"}), L"0"), 0);
  EXPECT_FALSE(table->IsRowTagged(0));
  EXPECT_EQ(table->AssignText(Index({L"0", L"!tag"}), L"yes"), 152);

  // The third index is a count of slots from the named field on, so this sets slots 0 to 2.
  EXPECT_EQ(table->AssignText(Index({L"!EDITABLE", L"a", L"3"}), L"1"), 0);
  for (int32_t slot = 0; slot < 3; ++slot) EXPECT_TRUE(table->IsFieldEditable(slot));
  struct SCase {
    std::vector<std::wstring> index;
    const wchar_t* text;
    int code;
  };
  // Codes 2 and 3 answer too few and too many indexes, 66 a count of 0, and 432 a !VFIELD set
  // before there is a value table. Two slots from c on run into the undefined slot 3 and so get
  // 57, like an unknown name. A row that is no number, or a third index after a cell, gets 4.
  const SCase cases[] = {
      {Index({L"!EDITABLE"}), L"1", 2},
      {Index({L"!multirow", L"a", L"1", L"x"}), L"1", 3},
      {Index({L"!VONLY", L"zz"}), L"1", 57},
      {Index({L"!VONLY", L"a", L"0"}), L"1", 66},
      {Index({L"!VONLY", L"a"}), L"on", 152},
      {Index({L"!VONLY", L"c", L"2"}), L"1", 57},
      {Index({L"!VFIELD", L"a"}), L"name", 432},
      {Index({L"5", L"zz"}), L"1", 57},
      {Index({L"x", L"a"}), L"1", 4},
      {Index({L"1", L"a", L"2"}), L"1", 4},
  };
  for (const SCase& c : cases) EXPECT_EQ(table->AssignText(c.index, c.text), c.code) << c.index[0];

  auto values = MakeTable({{kFieldString, L"w"}, {kFieldString, L"name"}});
  SetTableShellLinks(
      {[&](CShell*, const std::wstring& name) { return name == L"V" ? values.get() : nullptr; }, nullptr});
  // !VTABLE has to come first, since !VFIELD looks its name up in that table: name is slot 1
  // there.
  EXPECT_EQ(table->AssignText(Index({L"!VTABLE", L"a"}), L"V"), 0);
  EXPECT_EQ(table->AssignText(Index({L"!VFIELD", L"a"}), L"name"), 0);
  EXPECT_EQ(table->GetField(0)->m_nValueField, 1);
  EXPECT_EQ(table->AssignText(Index({L"!VFIELD", L"a"}), L"nope"), 57);
  SetTableShellLinks({});

  CShellTable parameter(nullptr, 2, CShellTable::kParameter, 0, 0);
  parameter.DefineField(false, nullptr, 0, kFieldNum, L"p", 0, 0);
  EXPECT_EQ(parameter.AssignText(Index({L"*", L"p"}), L"1;2.5;3"), 0);
  EXPECT_EQ(Column(parameter, 0), L"1|2.5|3");
  EXPECT_EQ(parameter.AssignText(Index({L"*", L"p"}), L"1;x"), 4);
}

TEST(TableAssign, RangedViewAppendsRowsThatStayVisible) {
  auto table = MakeTable({{kFieldInt, L"x"}, {kFieldInt, L"y"}});
  table->SetRanged(1);
  // The index counts entries of the view, so entry 2 of an empty view calls for three new rows,
  // and they have to be tagged at once to show up in it.
  EXPECT_EQ(table->AssignValue(Index({L"2", L"x"}), Vector({7})), 0);
  EXPECT_EQ(table->GetEntryCount(), 3);
  int32_t row = 0;
  ASSERT_TRUE(table->EntryToRow(row, 2));
  EXPECT_EQ(Cell(*table, row, 0), L"7");
}

// Keeps the text in memory and lets a test choose the failure: m_bOpens false refuses both
// directions, m_bHasText false refuses reading until the next write.
class CFakeClipboard : public CTableClipboard {
 public:
  bool ReadText(std::wstring& text, bool emptyAfter, int& code) override {
    if (!m_bOpens) {
      // A read that cannot open reports 0, not 412, and the paste test expects that code to come
      // through unchanged.
      code = 0;
      return false;
    }
    if (!m_bHasText) {
      code = 412;
      return false;
    }
    text = m_strText;
    if (emptyAfter) m_bHasText = false;
    return true;
  }
  bool WriteText(const std::wstring& text, int& code) override {
    if (!m_bOpens) {
      code = 412;
      return false;
    }
    m_strText = text;
    m_bHasText = true;
    return true;
  }
  std::wstring m_strText;
  bool m_bOpens = true;
  bool m_bHasText = true;
};

TEST(TableClipboard, PasteAndCopyUnicodeText) {
  CFakeClipboard clipboard;
  SetTableClipboard(&clipboard);
  auto table = MakeTable({{kFieldString, L"s"}, {kFieldInt, L"i"}});
  AddRow(*table, L"old;1");
  clipboard.m_strText = L"a;1\r\n\r\nÄpfel €;3";
  int code = -1;
  EXPECT_TRUE(table->PasteFromClipboard(false, false, &code));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Column(*table, 0), L"old|a||Äpfel €");
  // The two flags replace the old rows and empty the clipboard, which is why the next paste finds
  // no text and answers 412.
  EXPECT_TRUE(table->PasteFromClipboard(true, true, &code));
  EXPECT_EQ(Column(*table, 0), L"a||Äpfel €");
  EXPECT_FALSE(table->PasteFromClipboard(false, false, &code));
  EXPECT_EQ(code, 412);
  clipboard.m_bOpens = false;
  EXPECT_FALSE(table->PasteFromClipboard(false, false, &code));
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(table->CopyToClipboard(true, &code));
  EXPECT_EQ(code, 412);

  clipboard.m_bOpens = true;
  table->SetRowTag(2, 1, nullptr);
  table->SetRanged(1);
  EXPECT_TRUE(table->CopyToClipboard(true, &code));
  EXPECT_EQ(clipboard.m_strText, L"Äpfel €;3\r\n");
  table->SetRanged(0);
  // This form ends a value with a space instead of parting values by semicolons, and an empty row
  // is a bare line end.
  EXPECT_TRUE(table->CopyToClipboard(false, &code));
  EXPECT_EQ(clipboard.m_strText, L"a 1 \r\n\r\nÄpfel € 3 \r\n");
  SetTableClipboard(nullptr);
  EXPECT_FALSE(table->CopyToClipboard(false, &code));
  EXPECT_EQ(code, 412);
}

}  // namespace
