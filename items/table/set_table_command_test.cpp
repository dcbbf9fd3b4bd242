/*
 * Drives SetTableCommand as a SET statement would and compares its return codes, then the table's
 * cells, tags and view. The fixture makes two shells in one environment and an extended table, and
 * links the names in m_tables and the port P1 for the command to find. Run puts the word T1 in
 * front whichever table is passed, so log lines name T1 throughout. The second shell competes for
 * the lock and appends from a thread of its own.
 */
#include "items/table/set_table_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <new>
#include <thread>
#include <vector>

#include "items/table/shell_table.h"
#include "items/table/table_clipboard.h"
#include "items/table/table_shell_links.h"
#include "items/table/table_test_support.h"
#include "platform/memory/allocation_count.h"
#include "shell/core/shell_env.h"
#include "shell/core/shell_test_support.h"
#include "shell/values/shell_data.h"

namespace {

// Counts the writes begun and ended, so that a test can show they balance even after a COPY that
// failed.
class CFakePort : public CTablePort {
 public:
  CShellData* BeginWrite() override {
    ++m_nBegun;
    return &m_data;
  }
  void EndWrite() override { ++m_nEnded; }
  CShellData m_data;
  int m_nBegun = 0;
  int m_nEnded = 0;
};

// Keeps the text in a member, so that a copy can be inspected and then pasted back. Both calls
// report success.
class CMemoryClipboard : public CTableClipboard {
 public:
  bool ReadText(std::wstring& text, bool, int&) override {
    text = m_strText;
    return true;
  }
  bool WriteText(const std::wstring& text, int&) override {
    m_strText = text;
    return true;
  }
  std::wstring m_strText;
};

// Two shells of an environment whose log lines are kept, with named tables
// and ports for the command to find.
class SetTableCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pShell = m_env.CreateShell(nullptr, nullptr);
    m_pOtherShell = m_env.CreateShell(nullptr, nullptr);
    ASSERT_TRUE(m_pShell && m_pOtherShell);
    // The functions capture the fixture, which is why TearDown replaces them before it is gone.
    // The port is handed out through a CTablePortRef, so that the command can drop its pointer
    // while m_port lives on.
    SetTableShellLinks(
        {[this](CShell*, const std::wstring& name) -> CShellTable* {
           auto it = m_tables.find(name);
           return it == m_tables.end() ? nullptr : it->second;
         },
         [this](CShell*, const std::wstring& name) -> std::unique_ptr<CTablePort> {
           return name == L"P1" ? std::make_unique<CTablePortRef>(m_port) : nullptr;
         }});
    // Slots 0 to 3 are s, x, y and n; the tests below use these indexes directly.
    m_table = MakeTable({{kFieldString, L"s"}, {kFieldInt, L"x"}, {kFieldInt, L"y"}, {kFieldNum, L"n"}},
                        CShellTable::kExtended, m_pShell);
    m_tables[L"T1"] = m_table.get();
  }
  void TearDown() override { SetTableShellLinks({}); }

  int Run(std::initializer_list<const wchar_t*> words,
          std::initializer_list<std::pair<wchar_t, const wchar_t*>> options = {}, CShellTable* table = nullptr,
          CShell* shell = nullptr) {
    std::vector<CommandWord> list = Words({L"T1"});
    const std::vector<CommandWord> rest = Words(words);
    list.insert(list.end(), rest.begin(), rest.end());
    return SetTableCommand(shell ? shell : m_pShell, list, Options(options), table ? table : m_table.get());
  }
  void Fill(int rows) {
    // Rows read "r0;0", "r1;1" and so on: s and x are filled, y and n stay empty.
    for (int k = 0; k < rows; ++k) AddRow(*m_table, L"r" + std::to_wstring(k) + L";" + std::to_wstring(k));
  }

  RecordingWindowRouter m_router;
  CShellEnv m_env{1};
  CShell* m_pShell = nullptr;
  CShell* m_pOtherShell = nullptr;
  // Declared after m_env, so the table is destroyed before the environment whose shell it was made
  // with.
  std::unique_ptr<CShellTable> m_table;
  std::map<std::wstring, CShellTable*> m_tables;
  CFakePort m_port;
};

TEST_F(SetTableCommandTest, LockTryLockUnlock) {
  Fill(2);
  // LOCK with S takes a snapshot along with the lock, and the table then refuses the append that
  // follows.
  EXPECT_EQ(Run({L"LOCK"}, {{L'S', L""}}), 0);
  EXPECT_EQ(Run({L"*", L"x", L"5"}), 4);  // no new rows under a snapshot
  EXPECT_TRUE(m_table->HasSnapshot());
  EXPECT_EQ(Run({L"LOCK"}, {{L'S', L""}}), 384);
  // The same state gives 383 without S and 384 with it.
  EXPECT_EQ(Run({L"LOCK"}), 383);
  // Timeout 0, so that the other shell gets its refusal without waiting for the lock.
  EXPECT_EQ(Run({L"TRYLOCK", L"0"}, {}, nullptr, m_pOtherShell), 381);
  EXPECT_EQ(Run({L"TRYLOCK", L"0"}, {{L'S', L""}}, nullptr, m_pOtherShell), 382);
  EXPECT_EQ(Run({L"TRYLOCK"}), 383);
  EXPECT_EQ(Run({L"1", L"x", L"5"}), 0);  // a command keeps the macro's lock
  EXPECT_EQ(m_table->GetLockOwner(), LockOwnerOf(m_pShell));
  EXPECT_EQ(Run({L"UNLOCK"}), 0);
  EXPECT_EQ(m_table->GetLockOwner(), LockOwner::kNone);
  EXPECT_FALSE(m_table->HasSnapshot());
  // Not held before the statement: UNLOCK refuses, and the lock that the statement took for itself
  // is gone again afterwards.
  EXPECT_EQ(Run({L"UNLOCK"}), 410);
  EXPECT_EQ(Run({L"UNLOCK"}, {{L'S', L""}}), 411);
  EXPECT_EQ(m_table->GetLockOwner(), LockOwner::kNone);
  EXPECT_EQ(Run({L"TRYLOCK", L"0"}, {}, nullptr, m_pOtherShell), 0);
  EXPECT_EQ(m_table->GetLockOwner(), LockOwnerOf(m_pOtherShell));
}

// Two shells append to one table at once: every row of both is kept, each
// in a row of its own.
TEST_F(SetTableCommandTest, TwoShellsAppendingKeepEveryRow) {
  constexpr int kRowsEach = 5000;
  auto append = [this](CShell* shell, const wchar_t* who) {
    for (int k = 0; k < kRowsEach; ++k) {
      const std::wstring number = std::to_wstring(k);
      ASSERT_EQ(Run({L"*", L"s", who, L"x", number.c_str()}, {}, nullptr, shell), 0);
    }
  };
  std::thread other(append, m_pOtherShell, L"other");
  append(m_pShell, L"main");
  other.join();
  // 10000 rows in total. Together with the flags below this shows that no number was lost or
  // written twice: a lost one leaves its flag unset, a doubled one makes the count too high.
  ASSERT_EQ(m_table->GetRowCount(), 2 * kRowsEach);
  std::map<std::wstring, std::vector<bool>> seen{{L"main", std::vector<bool>(kRowsEach)},
                                                 {L"other", std::vector<bool>(kRowsEach)}};
  for (int32_t r = 0; r < m_table->GetRowCount(); ++r) {
    double x = -1;
    ASSERT_TRUE(m_table->GetCellNumber(r, 1, &x));
    seen[Cell(*m_table, r, 0)][static_cast<size_t>(x)] = true;
  }
  for (const auto& [who, rows] : seen) EXPECT_EQ(std::count(rows.begin(), rows.end(), true), kRowsEach) << who;
}

TEST_F(SetTableCommandTest, RowFormAppendsAssignsTagsAndDeletes) {
  Fill(3);
  // Three rows are there, so position 5 appends rows 3, 4 and 5 and fills the last.
  EXPECT_EQ(Run({L"5", L"x", L"1"}), 0);
  EXPECT_EQ(m_table->GetRowCount(), 6);
  EXPECT_EQ(RowText(*m_table, 5), L";1;;");
  EXPECT_EQ(Run({L"*", L"s;7;8;1.5"}), 0);
  EXPECT_EQ(RowText(*m_table, 6), L"s;7;8;1.5");
  // T makes this a tagging; the same words without it delete the row three lines below.
  EXPECT_EQ(Run({L"2"}, {{L'T', L""}}), 0);
  EXPECT_TRUE(m_table->IsRowTagged(2));
  EXPECT_EQ(m_table->GetRowCount(), 7);
  EXPECT_EQ(Run({L"2"}), 0);
  EXPECT_EQ(m_table->GetRowCount(), 6);
  EXPECT_EQ(Cell(*m_table, 2, 0), L"");  // former row 3
  // D deletes without assigning, so the row that held r0 is gone and r1 comes first.
  EXPECT_EQ(Run({L"0", L"x", L"1"}, {{L'D', L""}}), 0);
  EXPECT_EQ(Column(*m_table, 0).substr(0, 3), L"r1|");
  // The known field y comes first, yet the unknown name after it decides the code, as the pairs go
  // in together or not at all.
  EXPECT_EQ(Run({L"0", L"y", L"4", L"nofield", L"1"}), 57);
  EXPECT_EQ(Run({L"0", L"x", L"abc"}), 154);
  EXPECT_EQ(Run({L"-1", L"x", L"1"}, {{L'S', L""}}), 153);
  EXPECT_EQ(Run({L"bogus"}), 32);  // the number reader's code for an unknown name
  EXPECT_EQ(Run({L"1x"}), 65);
}

// A row form that fails leaves the table as it was: the first pair that
// fails gives the code, whatever the order of the pairs; no cell is
// written, no tag changed, and the rows it appended go again.
TEST_F(SetTableCommandTest, FailedRowFormsLeaveTheTableAsItWas) {
  Fill(2);
  // One tagged and one untagged row, so that a tag changed by the T or U cases would show in the
  // state.
  m_table->SetRowTag(1, 1, nullptr);
  const auto state = [this] {
    std::wstring text;
    for (int32_t r = 0; r < m_table->GetRowCount(); ++r)
      text += RowText(*m_table, r) + (m_table->IsRowTagged(r) ? L" tagged|" : L"|");
    return text;
  };
  const std::wstring before = state();
  // Position 4 on two rows appends three before the assignment fails, and those must go again. The
  // order of the pairs picks the code: nofield before the bad number gives 57, after it 152.
  const struct {
    std::vector<const wchar_t*> words;
    std::vector<OptionEntry> options;
    int code;
  } cases[] = {
      {{L"*", L"n", L"hello"}, {}, 152},
      {{L"4", L"n", L"hello"}, {}, 152},
      {{L"4", L"n", L"bad", L"s", L"far"}, {}, 152},
      {{L"*", L"x", L"1", L"nofield", L"2"}, {}, 57},
      {{L"*", L"n", L"hello"}, {{L'S', L""}}, 152},
      {{L"*", L"x", L"7", L"n", L"hello"}, {{L'N', L"3"}}, 152},
      {{L"0", L"n", L"hello", L"s", L"two"}, {}, 152},
      {{L"0", L"s", L"three", L"n", L"hello"}, {}, 152},
      {{L"0", L"nofield", L"1", L"n", L"hello"}, {}, 57},
      {{L"0", L"n", L"hello", L"nofield", L"1"}, {}, 152},
      {{L"0", L"s", L"two", L"x", L"abc"}, {{L'T', L""}}, 154},
      {{L"1", L"s", L"two", L"x", L"abc"}, {{L'U', L""}}, 154},
  };
  for (const auto& c : cases) {
    std::vector<CommandWord> words = Words({L"T1"});
    for (const wchar_t* word : c.words) words.push_back({CommandWord::kPlain, word});
    EXPECT_EQ(SetTableCommand(m_pShell, words, c.options, m_table.get()), c.code) << c.words[0] << L" " << c.words[2];
    EXPECT_EQ(state(), before) << c.words[0] << L" " << c.words[2];
  }
}

// New rows of a ranged view are tagged, so that the values written to them
// stay in view.
TEST_F(SetTableCommandTest, RowFormInTheRangedView) {
  Fill(3);
  m_table->SetRowTag(1, 1, nullptr);
  m_table->SetRanged(1);
  // Row 1 is the one tagged row, so entry 0 of the view is row 1.
  EXPECT_EQ(Run({L"0", L"x", L"9"}), 0);
  EXPECT_EQ(Cell(*m_table, 1, 1), L"9");
  // The appended row 3 arrives tagged, which makes two entries: rows 1 and 3.
  EXPECT_EQ(Run({L"*", L"x", L"5"}), 0);
  EXPECT_EQ(m_table->GetEntryCount(), 2);
  EXPECT_EQ(Cell(*m_table, 3, 1), L"5");
  // Two entries are there, so position 3 appends two more rows; entry 3 is row 5.
  EXPECT_EQ(Run({L"3", L"s", L"far"}), 0);
  EXPECT_EQ(m_table->GetRowCount(), 6);
  EXPECT_EQ(Cell(*m_table, 5, 0), L"far");
  EXPECT_EQ(Run({L"0"}), 0);  // deletes entry 0, which is row 1
  // The cells come before the tag: a row that the tag takes out of view
  // has its cells all the same.
  EXPECT_EQ(Run({L"*", L"n", L"2"}, {{L'U', L""}}), 0);
  // Rows 2, 3 and 4 are the entries left. Row 5 was appended tagged, filled, and then untagged by
  // U.
  EXPECT_EQ(m_table->GetEntryCount(), 3);
  m_table->SetRanged(0);
  EXPECT_EQ(Column(*m_table, 0), L"r0|r2|||far|");
  EXPECT_EQ(Cell(*m_table, 5, 3), L"2");
  EXPECT_FALSE(m_table->IsRowTagged(5));
}

TEST_F(SetTableCommandTest, RepeatedRowForm) {
  Fill(2);
  // Two rows and three repeats: the third one appends a row.
  EXPECT_EQ(Run({L"0", L"x", L"7"}, {{L'N', L"3"}}), 0);
  EXPECT_EQ(Column(*m_table, 1), L"7|7|7");
  EXPECT_EQ(Run({L"0", L"x", L"7"}, {{L'N', L"0"}}), 5);
  // Refused because there are no cells to repeat.
  EXPECT_EQ(Run({L"0"}, {{L'N', L"A"}}), 5);
  // A starts at the position given, so row 0 keeps its empty y.
  EXPECT_EQ(Run({L"1", L"y", L"2"}, {{L'N', L"A"}}), 0);
  EXPECT_EQ(Column(*m_table, 2), L"|2|2");
  m_table->SetRowTag(2, 1, nullptr);
  // T looks for tagged rows from entry 0 on and finds row 2 alone.
  EXPECT_EQ(Run({L"0", L"s", L"t"}, {{L'N', L"T"}}), 0);
  EXPECT_EQ(Column(*m_table, 0), L"r0|r1|t");
  m_table->SetMode(CShellTable::kModeEntries);
  EXPECT_EQ(Run({L"0", L"nofield", L"1"}, {{L'N', L"2"}}), 57);
}

TEST_F(SetTableCommandTest, ViewOptionsAndFind) {
  Fill(4);
  m_table->SetRowTag(1, 1, nullptr);
  EXPECT_EQ(Run({}, {{L'T', L""}}), 0);
  EXPECT_TRUE(m_table->IsRanged());
  // S is no view option, so this acts like the bare name: full view, tags cleared.
  EXPECT_EQ(Run({}, {{L'S', L""}}), 0);
  EXPECT_FALSE(m_table->IsRanged());
  EXPECT_EQ(m_table->GetTaggedCount(), 0);
  // With the tags just cleared, turning them round tags the four rows.
  EXPECT_EQ(Run({}, {{L'I', L""}}), 0);
  EXPECT_EQ(m_table->GetTaggedCount(), 4);
  // Of x = 0, 1, 2, 3 the rows with 2 and 3 stay in view; D then deletes those two and keeps the
  // others.
  EXPECT_EQ(Run({L"FIND", L"x:>:1"}, {{L'T', L""}}), 0);
  EXPECT_EQ(m_table->GetEntryCount(), 2);
  EXPECT_EQ(Run({}, {{L'D', L""}}), 0);
  EXPECT_EQ(m_table->GetRowCount(), 2);
  // F is taken as FIND and not as FORMAT, which would leave the view ranged when it has no
  // arguments.
  EXPECT_EQ(Run({L"F"}), 0);
  EXPECT_FALSE(m_table->IsRanged());
  EXPECT_EQ(m_table->GetTaggedCount(), 2);
  EXPECT_EQ(Run({L"FIND", L"nofield"}), 0);
}

TEST_F(SetTableCommandTest, DefineForms) {
  auto wide = MakeTable({{kFieldString, L"s"}, {kFieldInt, L"x"}}, CShellTable::kExtended, m_pShell);
  CShellTable table(m_pShell, 6, 0, 0, 0);
  table.DefineField(false, nullptr, 0, kFieldString, L"s", 0, 0);
  // Three fields from slot 1, numbered from 10: col10, col11 and col12 in slots 1 to 3.
  EXPECT_EQ(Run({L"DEFINE", L"1", L"INTEGER", L"col", L"3", L"10"}, {}, &table), 0);
  EXPECT_EQ(table.FindField(L"col10"), 1);
  EXPECT_EQ(table.FindField(L"col12"), 3);
  EXPECT_EQ(table.GetField(2)->m_nType, kFieldInt);
  // Slot 4 is the first free one.
  EXPECT_EQ(Run({L"DEFINE", L"*", L"NUM", L"v"}, {}, &table), 0);
  EXPECT_EQ(table.FindField(L"v"), 4);
  // The name v is in use, and with A the field is stored as v1 instead. The six slots are now
  // full, which the first two cases below rely on.
  EXPECT_EQ(Run({L"DEFINE", L"*", L"s", L"v"}, {{L'A', L""}}, &table), 0);
  EXPECT_EQ(table.GetField(5)->m_strName, L"v1");
  struct SCase {
    std::initializer_list<const wchar_t*> words;
    std::initializer_list<std::pair<wchar_t, const wchar_t*>> options;
    int code;
  };
  // The order of the checks shows in the codes. Slot 0 is in use, but a run of 9 is refused for
  // its length first, with 69; slot 1 passes the argument checks and fails on the field already
  // there, with 405.
  const SCase cases[] = {
      {{L"DEFINE", L"*", L"NUM", L"w"}, {}, 401},
      {{L"DEFINE", L"*", L"NUM", L"w"}, {{L'S', L""}}, 402},
      {{L"DEFINE", L"9", L"NUM", L"w"}, {}, 66},
      {{L"DEFINE", L"9", L"NUM", L"w"}, {{L'S', L""}}, 365},
      {{L"DEFINE", L"0", L"DATE", L"w"}, {}, 67},
      {{L"DEFINE", L"nofield"}, {{L'U', L""}}, 57},
      {{L"DEFINE", L"0", L"NUM", L"w", L"9"}, {}, 69},
      {{L"DEFINE", L"0", L"NUM", L"w", L"1", L"-1"}, {}, 70},
      {{L"DEFINE", L"1", L"NUM", L"w"}, {}, 405},
      {{L"DEFINE", L"s"}, {{L'R', L""}, {L'S', L""}}, 351},
      {{L"DEFINE", L"s", L"t", L"u", L"v"}, {{L'R', L""}}, 3},
      {{L"DEFINE", L"q", L"t"}, {{L'R', L""}}, 57},
      {{L"DEFINE", L"s", L"bad name"}, {{L'R', L""}}, 461},
      {{L"DEFINE", L"s", L"NUM"}, {}, 2},
  };
  for (const SCase& c : cases) EXPECT_EQ(Run(c.words, c.options, &table), c.code) << *(c.words.begin() + 1);
  EXPECT_EQ(Run({L"DEFINE", L"s", L"text"}, {{L'R', L""}}, &table), 0);
  EXPECT_EQ(Run({L"DEFINE", L"col11", L"col12"}, {{L'U', L""}}, &table), 0);
  EXPECT_EQ(table.FindField(L"col11"), -1);
  // A single name without U undefines as well.
  EXPECT_EQ(Run({L"DEFINE", L"v"}, {}, &table), 0);
  EXPECT_EQ(table.FindField(L"v"), -1);
}

TEST_F(SetTableCommandTest, ConfigModeFormatAndPlainTables) {
  const std::wstring format = L"%.3f ";
  m_table->SetFieldFormat(3, -1, -1, 0, &format, -1, nullptr, 5.0);
  // The "*" keeps the format set above. The missing value has no such protection: with its word
  // left out it goes from 5 to 0.
  EXPECT_EQ(Run({L"CONFIG", L"n", L"On", L"Off", L"1", L"*", L"Off"}), 0);
  EXPECT_EQ(m_table->GetField(3)->m_strFormat, L"%.3f ");
  EXPECT_EQ(m_table->GetField(3)->m_dMissingValue, 0.0);
  EXPECT_EQ(Run({L"CONFIG", L"n", L"*", L"*", L"2", L"%g", L"On", L"-1", L"?", L"Head", L"40", L"1", L"1", L"1"}), 0);
  std::wstring text;
  m_table->GetFieldAttribute(3, L"HEADER", text);
  EXPECT_EQ(text, L"Head");
  m_table->GetFieldFormatText(3, text);
  // The 1 and 0 are the On and Off of the first CONFIG, kept by the two "*" of the second.
  EXPECT_EQ(text, L"4 n 1 0 2 %g -1 ?");
  EXPECT_EQ(Run({L"CONFIG"}), 2);
  EXPECT_EQ(Run({L"CONFIG", L"zz"}), 57);

  auto values = MakeTable({{kFieldString, L"w"}, {kFieldString, L"v"}});
  m_tables[L"V"] = values.get();
  // The twelve "*" fill words 3 to 14, so that V lands on word 15, the value table, and v on word
  // 16, its field. The last On is word 20, the multi-row switch.
  EXPECT_EQ(Run({L"CONFIG", L"s", L"*", L"*", L"*", L"*", L"*",  L"*",   L"*",   L"*",
                 L"*",      L"*", L"*", L"*", L"V", L"v", L"On", L"Off", L"Off", L"On"}),
            0);
  EXPECT_EQ(m_table->GetFieldValueTable(0), values.get());
  EXPECT_EQ(m_table->GetField(0)->m_nValueField, 1);
  EXPECT_TRUE(m_table->IsFieldMultiRow(0));

  EXPECT_EQ(Run({L"MODE", L"*", L"On"}), 0);
  EXPECT_EQ(m_table->GetMode(), CShellTable::kModeEntries | CShellTable::kModeRawRows);
  // Off clears kModeEntries, the "*" leaves kModeRawRows set, and the comma becomes the decimal
  // character.
  EXPECT_EQ(Run({L"MODE", L"Off", L"*", L"*", L","}), 0);
  EXPECT_EQ(m_table->GetMode(), CShellTable::kModeRawRows);
  EXPECT_EQ(m_table->GetDecimalChar(), L',');
  EXPECT_EQ(Run({L"FORMAT", L"On", L"%t", L"*", L"", L"%d"}), 0);
  bool tagged = false;
  std::wstring lsep, vsep, num, integer;
  m_table->GetIOSettings(tagged, lsep, vsep, num, integer);
  EXPECT_TRUE(tagged);
  EXPECT_EQ(lsep + L" " + vsep + L" " + num + L" " + integer, L"%t = %.20lg %d");

  // No field is defined here, so this is a plain table: the field commands answer 4, and the words
  // of a row form one text.
  CShellTable plain(m_pShell, 1, 0, 0, 0);
  EXPECT_EQ(Run({L"CONFIG", L"A"}, {}, &plain), 4);
  EXPECT_EQ(Run({L"*", L"two", L"words"}, {{L'T', L""}}, &plain), 0);
  EXPECT_EQ(Run({L"*", L"Beta"}, {}, &plain), 0);
  EXPECT_EQ(Run({L"*", L"alpha"}, {}, &plain), 0);
  EXPECT_EQ(Cell(plain, 0, 0), L"two words");
  EXPECT_TRUE(plain.IsRowTagged(0));
  // Case does not count, so alpha comes before Beta.
  EXPECT_EQ(Run({L"SORT", L"a"}, {}, &plain), 0);
  EXPECT_EQ(Column(plain, 0), L"alpha|Beta|two words");
  // The direction can be given by its index too: 1 is Descending.
  EXPECT_EQ(Run({L"SORT", L"1"}, {}, &plain), 0);
  EXPECT_EQ(Column(plain, 0), L"two words|Beta|alpha");
  EXPECT_EQ(Run({L"SORT", L"sideways"}, {}, &plain), 66);
  EXPECT_EQ(Run({L"1"}, {{L'U', L""}}, &plain), 0);
  EXPECT_EQ(Run({L"0"}, {}, &plain), 0);
  EXPECT_EQ(plain.GetRowCount(), 2);
  EXPECT_EQ(Run({L"7"}, {}, &plain), 0);  // appends up to entry 7, then deletes it
  // Two rows grow to eight to reach entry 7, and deleting that one leaves seven.
  EXPECT_EQ(plain.GetRowCount(), 7);
}

TEST_F(SetTableCommandTest, SortPairs) {
  for (const wchar_t* text : {L"a;1;2", L"b;2;1", L"c;1;1", L"d;2;2"}) AddRow(*m_table, text);
  EXPECT_EQ(Run({L"SORT", L"x"}), 2);
  EXPECT_EQ(Run({L"SORT", L"x", L"sideways"}), 4);
  EXPECT_EQ(Run({L"SORT", L"nofield", L"A"}), 4);
  // The three refused sorts left the rows in the order they were added.
  EXPECT_EQ(Column(*m_table, 0), L"a|b|c|d");
  // The first pair ranks first: b and d with x = 2 lead, and y puts b before d.
  EXPECT_EQ(Run({L"SORT", L"x", L"D", L"y", L"A"}), 0);
  EXPECT_EQ(Column(*m_table, 0), L"b|d|c|a");
  // Without keys the rows come out in the reverse of the order they had.
  EXPECT_EQ(Run({L"S"}), 0);
  EXPECT_EQ(Column(*m_table, 0), L"a|c|d|b");
}

TEST_F(SetTableCommandTest, ClipboardForm) {
  CMemoryClipboard clipboard;
  // No clipboard is set yet, so the copy fails with 412, and with 413 under S.
  EXPECT_EQ(Run({L"CLIPBOARD"}), 412);
  EXPECT_EQ(Run({L"CLIPBOARD"}, {{L'S', L""}}), 413);
  SetTableClipboard(&clipboard);
  AddRow(*m_table, L"a;1");
  EXPECT_EQ(Run({L"CLIP"}, {{L'W', L""}}), 0);
  EXPECT_EQ(clipboard.m_strText, L"a;1;;\r\n");
  // A paste adds to the rows that are there; with D as well, it replaces them.
  EXPECT_EQ(Run({L"CLIP"}, {{L'R', L""}}), 0);
  EXPECT_EQ(m_table->GetRowCount(), 2);
  EXPECT_EQ(Run({L"CLIP"}, {{L'R', L""}, {L'D', L""}}), 0);
  EXPECT_EQ(m_table->GetRowCount(), 1);
  // The clipboard is a local object, so the pointer to it must not outlast the test.
  SetTableClipboard(nullptr);
}

TEST_F(SetTableCommandTest, CopyFromTables) {
  auto source = MakeTable({{kFieldString, L"s"}, {kFieldInt, L"x"}, {kFieldString, L"y"}}, CShellTable::kExtended);
  m_tables[L"SRC"] = source.get();
  for (const wchar_t* text : {L"a;1;5", L"b;2;zz", L"c;3;7"}) AddRow(*source, text);
  EXPECT_EQ(Run({L"COPY", L"SRC"}), 0);  // s and x match in slot and type; y does not
  EXPECT_EQ(Column(*m_table, 0), L"a|b|c");
  EXPECT_EQ(Column(*m_table, 2), L"||");
  EXPECT_EQ(m_router.LogLines(), std::vector<std::wstring>{}) << "every cell taken";
  Fill(2);
  // The answer is the last cell's code; the first refused cell is named.
  EXPECT_EQ(Run({L"COPY", L"SRC", L"y"}, {{L'R', L""}}), 0);
  // R wrote over rows 0 to 2 from the top and appended nothing; the refused zz left row 1 empty.
  EXPECT_EQ(Column(*m_table, 2), L"5||7||");
  // Without R the three rows are appended as rows 5 to 7, so zz meets row 6.
  EXPECT_EQ(Run({L"COPY", L"SRC", L"y"}), 0);  // the failed zz was not the last cell
  const int32_t byY[] = {2};
  const int up[] = {0};
  // Sorted by y, the source ends with zz. Its refusal is now the last cell's code, at row 10 of
  // the target.
  source->Sort(1, byY, up, false);
  EXPECT_EQ(Run({L"COPY", L"SRC", L"y"}), 154);
  const std::wstring refused = L"SET of table T1 COPY: row ";
  const std::wstring why = L", field y: the field does not take 'zz' (code 154)";
  EXPECT_EQ(m_router.LogLines(), (std::vector<std::wstring>{refused + L"1" + why, refused + L"6" + why,
                                                              refused + L"10" + why}));
  EXPECT_EQ(Run({L"COPY", L"NOTHING"}), 96);
  EXPECT_EQ(Run({L"COPY"}), 2);

  // The names match but the types do not, so there is no field to copy.
  auto mismatched = MakeTable({{kFieldNum, L"s"}, {kFieldString, L"x"}}, CShellTable::kExtended, m_pShell);
  EXPECT_EQ(Run({L"COPY", L"SRC"}, {}, mismatched.get()), 4);
  CShellTable full(m_pShell, 2, 0, 0, 0);
  full.DefineField(false, nullptr, 0, kFieldInt, L"p", 0, 0);
  full.DefineField(false, nullptr, 1, kFieldInt, L"q", 0, 0);
  // C needs free slots for new fields, and both slots are taken.
  EXPECT_EQ(Run({L"COPY", L"SRC"}, {{L'C', L""}}, &full), 114);
  EXPECT_EQ(Run({L"COPY", L"SRC"}, {{L'C', L""}, {L'S', L""}}, &full), 420);
  CShellTable fresh(m_pShell, 4, 0, 0, 0);
  fresh.DefineField(false, nullptr, 0, kFieldInt, L"s", 0, 0);
  EXPECT_EQ(Run({L"COPY", L"SRC", L"s", L"y"}, {{L'C', L""}}, &fresh), 0);
  // The name s is in use by an integer field, so the new text field becomes s1, and y follows in
  // slot 2.
  EXPECT_EQ(fresh.GetField(1)->m_strName, L"s1");
  EXPECT_EQ(Column(fresh, 2), L"5|7|zz");

  const int32_t before = m_table->GetRowCount();
  m_tables[L"T1"] = m_table.get();
  // The rows to copy must be fixed at the start, or the copy would go on to read the rows it
  // appends.
  EXPECT_EQ(Run({L"COPY", L"T1"}), 0);  // into itself: the rows that were there
  EXPECT_EQ(m_table->GetRowCount(), 2 * before);
}

// A COPY or a paste into a ranged view, with each of its allocations
// refused in turn: the rows before the refusal stay as entries, none half
// filled; the log counts the rows kept; the other shell can lock the table
// at once.
TEST_F(SetTableCommandTest, ACopyThatMemoryCutsShortKeepsItsFirstRowsAndFreesTheLock) {
  auto source = MakeTable({{kFieldString, L"s"}}, CShellTable::kExtended);
  m_tables[L"SRC"] = source.get();
  CMemoryClipboard clipboard;
  SetTableClipboard(&clipboard);
  constexpr int kRows = 6;
  // The texts are long so that storing one needs an allocation of its own, which can then be
  // refused.
  for (int k = 0; k < kRows; ++k) AddRow(*source, L"row " + std::to_wstring(k) + L" with a text that needs a block");
  ASSERT_TRUE(source->CopyToClipboard(true, nullptr));
  for (const bool paste : {false, true}) {
    SCOPED_TRACE(paste ? "paste" : "COPY");
    // n is the number of allocations let through before one is refused. The loop goes on until a
    // run finishes without a refusal, so the refusal moves through the whole command step by step.
    for (int64_t n = 0;; ++n) {
      auto table = MakeTable({{kFieldString, L"s"}}, CShellTable::kExtended, m_pShell);
      table->SetRanged(1);
      const size_t nLinesBefore = m_router.LogLines().size();
      const int64_t nRefusedBefore = g_nCountdownRefusals;
      int code = -1;
      g_nAllocationsBeforeRefusal = n;
      try {
        code = paste ? Run({L"CLIPBOARD"}, {{L'R', L""}}, table.get()) : Run({L"COPY", L"SRC"}, {}, table.get());
      } catch (const std::bad_alloc&) {
        // 1 marks a refusal that came out as an exception; the check below accepts it next to 414.
        code = 1;
      }
      // Turned off before the checks, which allocate too.
      g_nAllocationsBeforeRefusal = -1;
      const int rows = table->GetRowCount();
      // Timeout 0: the other shell gets the lock just if the cut-short statement has given it
      // back.
      EXPECT_EQ(Run({L"TRYLOCK", L"0"}, {}, table.get(), m_pOtherShell), 0) << n;
      EXPECT_EQ(Run({L"UNLOCK"}, {}, table.get(), m_pOtherShell), 0);
      if (g_nCountdownRefusals == nRefusedBefore) {
        EXPECT_EQ(rows, kRows);
        break;
      }
      // The view is ranged, so equal counts mean that the rows kept are tagged and visible.
      EXPECT_EQ(table->GetEntryCount(), rows) << n;
      for (int r = 0; r < rows; ++r) EXPECT_EQ(Cell(*table, r, 0), Cell(*source, r, 0)) << n;
      // The refusal came after the last row was in, so no count of rows is due.
      if (rows == kRows) continue;
      EXPECT_TRUE(code == 1 || code == 414) << n << ": " << code;
      if (rows == 0) continue;  // nothing done, nothing to count
      const std::vector<std::wstring> lines = m_router.LogLines();
      const std::wstring counted = std::to_wstring(rows) + L" of " + std::to_wstring(kRows) + L" rows taken";
      // Looks at the lines written since this round began, as earlier rounds logged similar
      // counts.
      EXPECT_TRUE(std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(nLinesBefore), lines.end(),
                              [&](const std::wstring& line) { return line.find(counted) != std::wstring::npos; }))
          << n;
    }
  }
  SetTableClipboard(nullptr);
}

TEST_F(SetTableCommandTest, CopyWithPorts) {
  m_port.m_data.SetScalar(4.5);
  EXPECT_EQ(Run({L"COPY", L"P1", L"*", L"n"}), 0);
  EXPECT_EQ(m_table->GetRowCount(), 1);
  EXPECT_EQ(Cell(*m_table, 0, 3), L"4.5");
  EXPECT_EQ(m_port.m_nBegun, m_port.m_nEnded);

  for (int k = 1; k <= 3; ++k) AddRow(*m_table, L";" + std::to_wstring(10 * k));
  m_port.m_data.SetVector(4, 0.0);
  // The vector asks for four values, and row 0 has an empty x, since it was made by the copy into
  // n.
  EXPECT_EQ(Run({L"COPY", L"P1", L"0", L"x"}, {{L'W', L""}}), 416);  // entry 0 has no x
  EXPECT_EQ(Run({L"COPY", L"P1", L"1", L"x"}, {{L'W', L""}}), 416);  // only three entries from 1 on
  m_table->SetCellNumber(0, 1, 0, nullptr);
  // With x of row 0 set, the four entries give 0, 10, 20 and 30, and element 3 is 30.
  EXPECT_EQ(Run({L"COPY", L"P1", L"0", L"x"}, {{L'W', L""}}), 0);
  EXPECT_EQ(m_port.m_data.GetElement(3, 0), 30);
  EXPECT_EQ(m_port.m_nBegun, m_port.m_nEnded);

  const double values[] = {1, 2, 3};
  m_port.m_data.SetVectorFrom(3, values);
  EXPECT_EQ(Run({L"COPY", L"P1", L"9", L"x"}, {{L'R', L""}}), 0);  // beyond the end: one new row
  // R lays the vector along one row, from x over y to n.
  EXPECT_EQ(RowText(*m_table, 4), L";1;2;3");
  // Starting at s, the first number meets a text field.
  EXPECT_EQ(Run({L"COPY", L"P1", L"0", L"s"}, {{L'R', L""}}), 155);

  double column0[] = {1, 2}, column1[] = {3, 4};
  const double* columns[] = {column0, column1};
  m_port.m_data.SetMatrixFrom(2, 2, columns);
  // The matrix goes in from row 1, field x: rows 1 and 2 get 1 and 2 in x, and 3 and 4 in y.
  EXPECT_EQ(Run({L"COPY", L"P1", L"1", L"x"}), 0);
  EXPECT_EQ(Column(*m_table, 1), L"0|1|2|30|1");
  EXPECT_EQ(Column(*m_table, 2), L"|3|4||2");

  m_port.m_data.SetString(L"hello");
  EXPECT_EQ(Run({L"COPY", L"P1", L"0", L"s"}), 0);
  EXPECT_EQ(Cell(*m_table, 0, 0), L"hello");
  m_port.m_data.SetString(L"");
  // The port holds a string, so W writes the cell as text.
  EXPECT_EQ(Run({L"COPY", L"P1", L"0", L"x"}, {{L'W', L""}}), 0);
  EXPECT_EQ(*m_port.m_data.GetString(), L"0");
  EXPECT_EQ(Run({L"COPY", L"P1", L"-1"}), 67);
  EXPECT_EQ(Run({L"COPY", L"P1", L"0", L"zz"}, {{L'S', L""}}), 367);
  m_port.m_data.Reset();
  EXPECT_EQ(Run({L"COPY", L"P1", L"0", L"x"}), 96);
  // Holds after the refused copies as well: a write that was begun is ended on the failing paths
  // too.
  EXPECT_EQ(m_port.m_nBegun, m_port.m_nEnded);
}

}  // namespace
