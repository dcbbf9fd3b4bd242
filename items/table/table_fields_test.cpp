/*
 * Checks the fields of a table: how they are defined, numbered, renamed and found, and how their
 * settings turn cell values into display text. Most tests build their own table, change one field
 * through its setters and compare the name, code or text that results. Many calls are tried hard
 * and soft, the soft flag choosing a second set of codes for the same refusals. Two tests touch
 * state shared by the process: the value table test installs shell links and removes them again,
 * and the end signal test runs in a child process.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "items/table/shell_table.h"
#include "items/table/table_shell_links.h"
#include "items/table/table_test_support.h"
#include "platform/process/end_signal.h"

namespace {

TEST(TableFields, DefineNumbersNamesAndReportsCodes) {
  CShellTable table(nullptr, 6, 0, 0, 0);
  ASSERT_TRUE(table.DefineField(false, nullptr, 0, kFieldInt, L"x", 0, 0));
  ASSERT_TRUE(table.DefineField(false, nullptr, 1, kFieldInt, L"x", 1, 0));
  ASSERT_TRUE(table.DefineField(false, nullptr, 2, kFieldInt, L"x", 1, 0));
  EXPECT_EQ(table.GetField(1)->m_strName, L"x1");
  EXPECT_EQ(table.GetField(2)->m_strName, L"x2");
  // Numbering mode 2 starts at the given number and moves on past names in use: the first field
  // becomes x5, and the second, also asked to start at 5, becomes x6.
  ASSERT_TRUE(table.DefineField(false, nullptr, 3, kFieldNum, L"x", 2, 5));
  ASSERT_TRUE(table.DefineField(false, nullptr, 4, kFieldNum, L"x", 2, 5));
  EXPECT_EQ(table.GetField(3)->m_strName, L"x5");
  EXPECT_EQ(table.GetField(4)->m_strName, L"x6");
  EXPECT_EQ(table.GetField(4)->m_strFormat, L"%.20lg ");

  struct SCase {
    int32_t slot;
    int32_t type;
    const wchar_t* name;
    int numbering;
    int hard, soft;
  };
  // Slot -1 lies before the table and slot 6 just past its six slots. Code 405 covers both a slot
  // already defined (slot 0) and a name already in use ("x" for slot 5). A bad type and a bad name
  // share 112. Since every case fails, slot 5 stays undefined for the ones after it.
  const SCase cases[] = {
      {-1, kFieldInt, L"a", 0, 403, 404}, {6, kFieldInt, L"a", 0, 401, 402},  {0, kFieldInt, L"a", 0, 405, 406},
      {5, kFieldInt, L"x", 0, 405, 406},  {5, 7, L"a", 0, 112, 409},          {5, kFieldInt, L"1a", 0, 112, 409},
      {5, kFieldInt, L"", 0, 112, 409},   {5, kFieldInt, L"a*", 0, 112, 409},
  };
  for (const SCase& c : cases) {
    for (const bool soft : {false, true}) {
      int code = 0;
      EXPECT_FALSE(table.DefineField(soft, &code, c.slot, c.type, c.name, c.numbering, 0)) << c.slot << c.name;
      EXPECT_EQ(code, soft ? c.soft : c.hard) << c.slot << c.name;
    }
  }
  // A parameter table refuses a text field, with 407 or, when soft, 408.
  CShellTable parameter(nullptr, 2, CShellTable::kParameter, 0, 0);
  int code = 0;
  EXPECT_FALSE(parameter.DefineField(false, &code, 0, kFieldString, L"s", 0, 0));
  EXPECT_EQ(code, 407);
  EXPECT_FALSE(parameter.DefineField(true, &code, 0, kFieldString, L"s", 0, 0));
  EXPECT_EQ(code, 408);
}

// A run of numbered fields names them, and refuses them with the codes, as
// one DefineField after the other does: the numbers the fields before it
// hold (case folded, written as a count writes them) are skipped or refused.
TEST(TableFields, NumberedRunsNameAsFieldAfterFieldDoes) {
  struct SCase {
    const char* what;
    std::vector<const wchar_t*> before;  // names of slots 0, 1, ...; null undefined
    int32_t slot, count, type;
    const wchar_t* name;
    bool renumber;
    int32_t start;
  };
  // In the second case the run defines a0, a1 and a2 and stops at a3, which "A3" holds once case
  // is folded; "a03" and "a3x" are other names and do not stand in the way. In the case starting
  // at 5 with renumbering, X6 and x8 are stepped over, so the fields become x5, x7, x9 and x10.
  const SCase cases[] = {
      {"fresh", {}, 0, 6, kFieldNum, L"a", false, 0},
      {"a name in use, case folded", {L"A3", L"a03", L"a3x"}, 3, 5, kFieldNum, L"a", false, 0},
      {"a prefix with digits", {L"a12"}, 1, 4, kFieldInt, L"a1", false, 0},
      {"a defined slot in the way", {L"q", nullptr, L"r"}, 1, 3, kFieldNum, L"b", false, 0},
      {"past the last slot", {}, 4, 4, kFieldNum, L"c", false, 0},
      {"no item name", {}, 0, 3, kFieldNum, L"1c", false, 0},
      {"a text field", {}, 0, 2, kFieldString, L"s", false, 0},
      {"renumbered past the names in use", {L"X6", L"x8", L"x05"}, 3, 4, kFieldNum, L"x", true, 5},
      {"renumbered in the middle", {L"id2", L"ID3"}, 2, 6, kFieldNum, L"id", true, 0},
  };
  for (const SCase& c : cases) {
    for (const bool soft : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (soft ? ", soft" : ""));
      // The STRING case needs a parameter table, where the field type is refused; the other cases
      // use an extended one.
      const uint32_t kind = c.type == kFieldString ? CShellTable::kParameter : CShellTable::kExtended;
      // Both tables start with the same fields; one gets the run in a single call, the other field
      // by field, and they must end alike.
      CShellTable run(nullptr, 8, kind, 0, 0), oneByOne(nullptr, 8, kind, 0, 0);
      for (size_t k = 0; k < c.before.size(); ++k) {
        if (!c.before[k]) continue;
        for (CShellTable* table : {&run, &oneByOne}) {
          ASSERT_TRUE(table->DefineField(false, nullptr, static_cast<int32_t>(k), kFieldNum, c.before[k], 0, 0));
        }
      }
      // Starts at -1, unlike the code beside it, so a run that leaves its code unset shows up as a
      // difference.
      int runCode = -1, code = 0;
      const bool ran = run.DefineNumberedRun(soft, &runCode, c.slot, c.count, c.type, c.name, c.renumber, c.start);
      bool defined = true;
      // Stops at the first refusal, keeping the fields defined until then, because the run is
      // expected to leave the same partial result.
      for (int32_t k = 0; k < c.count && defined; ++k)
        defined = c.renumber ? oneByOne.DefineField(soft, &code, c.slot + k, c.type, c.name, 2, c.start + k)
                             : oneByOne.DefineField(soft, &code, c.slot + k, c.type,
                                                    c.name + std::to_wstring(c.start + k), 0, 0);
      EXPECT_EQ(ran, defined);
      EXPECT_EQ(runCode, code);
      // Goes over all eight slots and not just those of the run, so a field defined beyond the
      // refusal or outside the range is noticed as well.
      for (int32_t slot = 0; slot < 8; ++slot) {
        const STableField* field = run.GetField(slot);
        const STableField* expected = oneByOne.GetField(slot);
        ASSERT_EQ(field != nullptr, expected != nullptr) << slot;
        if (field) {
          EXPECT_EQ(field->m_strName, expected->m_strName) << slot;
        }
      }
    }
  }
}

// The status of a run of numbered fields after the end signal came: 0 when
// it ended before its first field with kNotExecuted.
int NumberedRunAfterTheEndSignal() {
  platform::SetEndSignal(SIGTERM);
  CShellTable table(nullptr, 10000, CShellTable::kExtended, 0, 0);
  int code = 0;
  // Status 1 means the run went through in spite of the signal; 2 means it stopped with another
  // code or had already defined slot 0.
  if (table.DefineNumberedRun(false, &code, 0, 10000, kFieldNum, L"a", false, 0)) return 1;
  return code == 7 && !table.GetField(0) ? 0 : 2;
}

// The end signal is set once for the whole process: the case runs in a
// child of its own.
TEST(TableFields, NumberedRunEndsAtTheEndSignal) {
  // In this style the child starts the test program afresh instead of going on from a fork, so it
  // does not depend on threads the parent may have running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(NumberedRunAfterTheEndSignal()), ::testing::ExitedWithCode(0), "");
}

TEST(TableFields, RenameUndefineAndFind) {
  auto table = MakeTable({{kFieldString, L"name"}, {kFieldInt, L"3"}, {kFieldInt, L"n"}});
  // "3" is no item name, so slot 1 stays undefined; a field named like a
  // number could never be found by name anyway.
  EXPECT_EQ(table->FindField(L"1"), -1);
  // Digits are taken as a slot number, so "2" finds the field named "n", while the undefined slot
  // 1 is not found.
  EXPECT_EQ(table->FindField(L"2"), 2);
  EXPECT_EQ(table->FindField(L"NAME"), 0);
  EXPECT_EQ(table->FindField(L""), -1);

  AddRow(*table, L"abc;;5");
  int code = 0;
  EXPECT_FALSE(table->RenameField(false, &code, 1, L"y"));
  EXPECT_EQ(code, 57);
  EXPECT_FALSE(table->RenameField(true, &code, 0, L"bad name"));
  EXPECT_EQ(code, 462);
  // Slot 0 is called "name", and names are compared without regard to case, so "Name" is in use.
  EXPECT_FALSE(table->RenameField(false, &code, 2, L"Name"));
  EXPECT_EQ(code, 405);
  EXPECT_FALSE(table->RenameField(true, &code, 2, L"name"));
  EXPECT_EQ(code, 406);
  // A field may take its own name in other letter case; only the names of other fields are in the
  // way.
  EXPECT_TRUE(table->RenameField(false, &code, 2, L"N"));
  EXPECT_TRUE(table->RenameField(false, &code, 2, L"m"));
  EXPECT_EQ(table->FindField(L"m"), 2);
  EXPECT_EQ(table->FindField(L"name"), 0);
  EXPECT_TRUE(table->UndefineField(0));
  EXPECT_FALSE(table->UndefineField(0));
  EXPECT_TRUE(table->DefineField(false, nullptr, 0, kFieldInt, L"again", 0, 0));
  // The old text "abc" must not come back through the new INT field, so the cell is empty once the
  // slot is defined again.
  EXPECT_EQ(Cell(*table, 0, 0), L"");
}

TEST(TableFields, DisplayFormatsScaleAndMissingValues) {
  auto table = MakeTable({{kFieldNum, L"a"}, {kFieldString, L"s"}, {kFieldInt, L"i"}});
  const std::wstring format = L"%.1f ";
  // Turns the name prefix on and sets the scale to 1000, so 0.25 shows as "a=250.0 ", where the
  // blank at the end comes from the format.
  table->SetFieldFormat(0, -1, 1, 1000, &format, -1, nullptr, 0.0);
  const int32_t row = AddRow(*table, L"0.25;abcdef;7");
  std::wstring text;
  ASSERT_TRUE(table->FormatCell(row, 0, text));
  EXPECT_EQ(text, L"a=250.0 ");
  // The row text is the cell texts joined without a separator; the gaps come from the blanks that
  // end the formats.
  table->FormatRow(row, text);
  EXPECT_EQ(text, L"a=250.0 abcdef 7 ");

  const std::wstring autoFormat = L"auto";
  table->SetFieldFormat(1, -1, -1, 0, &autoFormat, -1, nullptr, 0.0);
  // AUTO takes the longest text of the column plus one: "abcdef" has 6 characters, which gives 7.
  // The column without rows further down gives 0 + 1.
  EXPECT_EQ(table->GetField(1)->m_strFormat, L"%-7.7s");
  // The second argument set to 0 hides the field, and a hidden field has no cell text.
  table->SetFieldFormat(2, 0, -1, 0, nullptr, -1, nullptr, 0.0);
  EXPECT_FALSE(table->FormatCell(row, 2, text));

  auto empty = MakeTable({{kFieldString, L"s"}, {kFieldNum, L"n"}});
  empty->SetFieldFormat(0, -1, -1, 0, &autoFormat, -1, nullptr, 0.0);
  EXPECT_EQ(empty->GetField(0)->m_strFormat, L"%-1.1s");

  struct SCase {
    const wchar_t* symbol;
    const wchar_t* missing;
    const wchar_t* other;
  };
  // The missing value is -1 in every case. "<blank>" shows one blank, "<empty>" nothing, and other
  // text shows as it is, while -2 goes through the number format as usual.
  const SCase cases[] = {{L"<blank>", L" ", L"-2"}, {L"<empty>", L"", L"-2"}, {L"n/a", L"n/a", L"-2"}};
  const std::wstring plain = L"%g";
  for (const SCase& c : cases) {
    const std::wstring symbol = c.symbol;
    empty->SetFieldFormat(1, -1, -1, 0, &plain, 1, &symbol, -1.0);
    const int32_t r = AddRow(*empty, L"x;-1");
    const int32_t r2 = AddRow(*empty, L"x;-2");
    ASSERT_TRUE(empty->FormatCell(r, 1, text));
    EXPECT_EQ(text, c.missing) << c.symbol;
    empty->FormatCell(r2, 1, text);
    EXPECT_EQ(text, c.other);
  }
}

// The tables' own number form "%.20lg", given at definition or by AUTO,
// shows the shortest text that reads back; any other format shows every
// digit it asks for.
TEST(TableFields, OwnNumberFormAndOtherFormats) {
  // A null format keeps the default, whose blank at the end is shown too; AUTO gives the same form
  // without it. The "|" in the last case means the format is no longer the tables' own form, so
  // all 20 digits appear. The decimal character is applied either way.
  struct SCase {
    const wchar_t* format;
    wchar_t decimal;
    const wchar_t* shown;
  } cases[] = {
      {nullptr, L'.', L"0.1 "},
      {L"AUTO", L',', L"0,1"},
      {L"%.18g ", L'.', L"0.100000000000000006 "},
      {L"%.20lg|", L',', L"0,10000000000000000555|"},
  };
  for (const SCase& c : cases) {
    auto table = MakeTable({{kFieldNum, L"a"}});
    const std::wstring format = c.format ? c.format : L"";
    table->SetFieldFormat(0, -1, -1, 0, c.format ? &format : nullptr, -1, nullptr, 0.0);
    table->SetDecimalChar(c.decimal);
    std::wstring text;
    ASSERT_TRUE(table->FormatCell(AddRow(*table, L"0.1"), 0, text));
    EXPECT_EQ(text, c.shown) << format;
  }
}

TEST(TableFields, AttributesAndFormatText) {
  auto table = MakeTable({{kFieldNum, L"a"}, {kFieldString, L"s"}});
  const std::wstring symbol = L"?";
  table->SetFieldFormat(0, -1, -1, 2.5, nullptr, 1, &symbol, -1);
  table->SetColumnFormat(0, nullptr, 80, 1, -1, 1, -1);
  struct SCase {
    int32_t slot;
    const wchar_t* word;
    const wchar_t* text;
  };
  // The words are taken in any letter case and may be shortened: "SC" reads the scale and "type"
  // the type.
  const SCase cases[] = {
      {0, L"SC", L"2.5"},   {0, L"mm", L"1"},       {0, L"M", L"1"},      {0, L"type", L"NUM"}, {0, L"MSYMBOL", L"?"},
      {0, L"WIDTH", L"80"}, {0, L"ALIGN", L"1"},    {0, L"EDIT", L"1"},   {0, L"V", L"0"},      {1, L"SCALE", L"1"},
      {1, L"NAME", L"s"},   {1, L"FORMAT", L"%s "}, {1, L"VFIELD", L"0"},
  };
  std::wstring text;
  for (const SCase& c : cases) {
    ASSERT_TRUE(table->GetFieldAttribute(c.slot, c.word, text)) << c.word;
    EXPECT_EQ(text, c.text) << c.word;
  }
  EXPECT_FALSE(table->GetFieldAttribute(0, L"nonsense", text));
  EXPECT_FALSE(table->GetFieldAttribute(5, L"NAME", text));
  ASSERT_TRUE(table->GetFieldFormatText(0, text));
  // The parts are type, name, visible, name prefix, scale, format, missing value and symbol. Two
  // blanks follow "%.20lg" because the format ends in one of its own.
  EXPECT_EQ(text, L"4 a 1 0 2.5 %.20lg  -1 ?");
  EXPECT_FALSE(table->GetFieldFormatText(3, text));
  EXPECT_TRUE(text.empty());
}

TEST(TableFields, ValueTablesAreFoundThroughTheShell) {
  auto values = MakeTable({{kFieldString, L"word"}});
  auto table = MakeTable({{kFieldString, L"s"}, {kFieldInt, L"i"}}, CShellTable::kExtended, FakeShell(1));
  // The lookup answers only for this shell and this name. It holds a reference to the local
  // "values", so the links have to be removed before the test returns.
  SetTableShellLinks({[&](CShell* shell, const std::wstring& name) -> CShellTable* {
                        return shell == FakeShell(1) && name == L"V" ? values.get() : nullptr;
                      },
                      nullptr});
  const std::wstring name = L"V";
  table->SetValueTable(0, &name, 0, true, true, false, false);
  EXPECT_EQ(table->GetFieldValueTable(0), values.get());
  EXPECT_EQ(table->GetField(0)->m_nFlags,
            STableField::kValueTable | STableField::kValueOnly | STableField::kValueDefault);
  // Without a table name the value-only and value-default switches are dropped although both are
  // passed as true; user default and multi-row do not need a table and stay.
  table->SetValueTable(1, nullptr, 0, true, true, true, true);
  EXPECT_EQ(table->GetField(1)->m_nFlags, STableField::kValueUserDefault | STableField::kMultiRow);
  EXPECT_FALSE(table->HasFieldValueTable(1));
  SetTableShellLinks({});
  // The table is looked up again on this call and not remembered from the earlier one, so removing
  // the links makes it null.
  EXPECT_EQ(table->GetFieldValueTable(0), nullptr);
}

}  // namespace

// Cells copied out of the table show as the table shows them, for every
// kind of table and only for the entries of the present view.
TEST(TableFields, CopiedCellsFormatAsTheTableDoes) {
  const uint32_t kinds[] = {CShellTable::kExtended, CShellTable::kExtended | CShellTable::kParameter};
  for (const uint32_t kind : kinds) {
    auto table = MakeTable({{kFieldNum, L"a"}, {kFieldInt, L"i"}}, kind);
    const std::wstring format = L"<%.2f>";
    table->SetFieldFormat(0, -1, 1, 10, &format, -1, nullptr, 0.0);
    for (const wchar_t* row : {L"0.5;1", L"0.25;2", L"0.125;3"}) AddRow(*table, row);
    table->SetRowTag(0, 1, nullptr);
    table->SetRowTag(2, 1, nullptr);
    table->SetRanged(1);
    // Slot 5 does not exist; it is asked for to see that it yields an empty cell instead of
    // shifting the ones after it.
    const int32_t slots[] = {0, 1, 5};
    const SCellFormat formats[] = {table->GetCellFormat(0), table->GetCellFormat(1), table->GetCellFormat(5)};
    std::vector<std::wstring> shown;
    size_t n = 0;
    table->ReadEntryCells(slots, [&](const STableCell& cell) {
      // Cells arrive entry by entry in the order of the slots, so the running count modulo 3 picks
      // the matching format. Two tagged entries with three slots make the six texts expected
      // below.
      FormatCellText(formats[n++ % 3], cell, shown.emplace_back());
    });
    std::vector<std::wstring> expected;
    // FormatCell is given the row numbers of the tagged entries, 0 and 2, and not their positions
    // in the view.
    for (const int32_t row : {0, 2})
      for (const int32_t slot : {0, 1}) table->FormatCell(row, slot, expected.emplace_back());
    ASSERT_EQ(shown.size(), 6u) << kind;
    EXPECT_EQ(shown[0], L"a=<5.00>") << kind;
    EXPECT_EQ((std::vector<std::wstring>{shown[0], shown[1], shown[3], shown[4]}), expected) << kind;
    EXPECT_EQ(shown[2], L"") << kind;  // no such field: an empty cell
  }
}
