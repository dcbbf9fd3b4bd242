/*
 * Checks the keyword lists from two sides: against the tables and functions through which the
 * commands look their words up, and through the ZEQCONSTANTS command itself. The list tests go
 * through ConstantWords, so they see the words before they are joined or put into a table. The
 * command tests then fix the exact text, blanks included, and the replacing of table rows. A word
 * added to or moved in a command's list has to be matched in the constant list, or these tests
 * fail.
 */
#include "library/commands/constants_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/wave/set_wave_command.h"
#include "display_items/axis_labels_from_table.h"
#include "display_items/display_command.h"
#include "display_items/graph_command.h"
#include "display_items/menu_command_words.h"
#include "display_items/new_display_args.h"
#include "graph/axis_arguments.h"
#include "items/dcom/set_dcom_command.h"
#include "items/dde/set_dde_conv_command.h"
#include "items/file/set_file_command.h"
#include "items/ip/set_ip_command.h"
#include "items/table/set_table_command.h"
#include "items/table/shell_table.h"
#include "items/value/set_value_command.h"
#include "library/commands/command_keywords.h"
#include "library/commands/command_test_support.h"
#include "library/commands/constant_lists.h"
#include "library/commands/name_command.h"
#include "shell/core/window_state.h"
#include "shell/core/tool_buttons.h"
#include "shell/items/argument_parsers.h"
#include "shell/items/instance_command.h"
#include "shell/items/link_item_attributes.h"
#include "shell/language/builtin_command_names.h"

namespace {

// The command passes true to Lookup where this passes false; with true, "sw" is enough to reach
// SWITCH, as a case below shows.
int32_t KindIndex(std::wstring_view name) { return ConstantKindKeywords().Lookup(name, false); }

// Every word of the kind, found by the look-up the commands use, must come
// back at its own position.
template <typename Lookup>
void ExpectPositions(std::wstring_view kind, Lookup lookup) {
  const std::vector<std::wstring> words = ConstantWords(KindIndex(kind));
  // An empty list would pass the loop without one comparison. The assertion leaves this helper
  // only, so the caller goes on to its next kind.
  ASSERT_FALSE(words.empty()) << std::wstring(kind);
  for (size_t i = 0; i < words.size(); ++i)
    EXPECT_EQ(lookup(words[i]), static_cast<int>(i)) << std::wstring(kind) << L" " << words[i];
}

TEST(ConstantLists, MatchTheKeywordTablesOfTheCommands) {
  ExpectPositions(L"LOAD", [](const std::wstring& w) { return SourceKindKeywords().FindExact(w); });
  ExpectPositions(L"NEW", [](const std::wstring& w) { return ItemTypeKeywords().FindExact(w); });
  ExpectPositions(L"LIST", [](const std::wstring& w) { return ListKindKeywords().FindExact(w); });
  ExpectPositions(L"MSG", [](const std::wstring& w) { return MessageKindKeywords().FindExact(w); });
  ExpectPositions(L"WINDOWMODE", [](const std::wstring& w) { return WindowModeKeywords().FindExact(w); });
  ExpectPositions(L"WINDOWSTYLE", [](const std::wstring& w) { return WindowStyleKeywords().FindExact(w); });
  ExpectPositions(L"COLORS", [](const std::wstring& w) { return FindColorIndex(w); });
  ExpectPositions(L"SWITCH", [](const std::wstring& w) { return FindOnOffIndex(w); });
  // The search returns the first index with that name, so a name occurring twice would fail at its
  // second position.
  ExpectPositions(L"BUTTONS", [](const std::wstring& w) {
    std::wstring name;
    for (int32_t n = 0; GetToolButtonByIndex(n, true, nullptr, &name, nullptr); ++n)
      if (name == w) return n;
    return -1;
  });
  // Position alone is not enough here: a name that BuiltinCommandTable does not find gives -1 and
  // fails too.
  ExpectPositions(L"COMMANDS", [](const std::wstring& w) {
    for (size_t i = 0; i < kBuiltinCommandCount; ++i)
      if (w == kBuiltinCommandNames[i] && BuiltinCommandTable().FindKey(w)) return static_cast<int>(i);
    return -1;
  });
  // The positions say nothing about words lacking at the end, so the number of names is compared
  // as well.
  EXPECT_EQ(ConstantWords(KindIndex(L"COMMANDS")).size(), kBuiltinCommandCount);
}

// The kinds that list the words of a command or parser list exactly those
// words, in their order.
TEST(ConstantLists, ListTheWordsTheCommandsRead) {
  // Kinds may share one list: YLABELMODE and ZLABELMODE are both held against AxisSideWords. Some
  // kinds are checked by position above as well, which tests the look-up, while this table tests
  // the lists.
  const struct {
    const wchar_t* pszKind;
    std::span<const wchar_t* const> words;
  } cases[] = {
      {L"LOAD", SourceKindWords()},         {L"NEW", ItemTypeWords()},
      {L"LIST", ListKindWords()},           {L"MSG", MessageKindWords()},
      {L"WINDOWMODE", WindowModeWords()},   {L"WINDOWSTYLE", WindowShowStateWords()},
      {L"COLORS", ColorWords()},            {L"SWITCH", OnOffWords()},
      {L"VALUE", ValueCommandWords()},      {L"TABLE", TableCommandWords()},
      {L"FILE", FileCommandWords()},        {L"INSTANCE", InstanceCommandWords()},
      {L"DDEFORMATS", DdeFormatWords()},    {L"SORTDIR", SortDirectionWords()},
      {L"YLABELMODE", AxisSideWords()},     {L"ZLABELMODE", AxisSideWords()},
      {L"GRIDMODE", FrameSideWords()},      {L"NAMETYPES", NameTypeWords()},
      {L"WAVE", WaveCommandWords()},        {L"IP", IpCommandWords()},
      {L"DDECONV", DdeConvCommandWords()},  {L"DCOM", DcomCommandWords()},
      {L"DISPLAY", DisplayCommandWords()},  {L"GRAPH", GraphCommandWords()},
      {L"WINDOWCOMMANDS", MenuCommandWords()},
      {L"DIALOGCOMMAND", MenuControlCommandWords()},
      {L"DIALOGCONTROLS", MenuControlTypeWords()},
      {L"ICONS", DisplayIconWords()},       {L"SCALETYPE", AxisLabelKindWords()},
  };
  for (const auto& c : cases) {
    const std::vector<std::wstring> words = ConstantWords(KindIndex(c.pszKind));
    // Whole vectors are compared, so a changed order, count, spelling or letter case fails.
    EXPECT_EQ(words, std::vector<std::wstring>(c.words.begin(), c.words.end())) << c.pszKind;
  }
  EXPECT_EQ(ColorWords().size(), static_cast<size_t>(kColorCount));
}

TEST(ConstantLists, EveryKindIsFoundAtItsPosition) {
  // The number is written out on purpose of the check: adding or removing a kind means changing it
  // here too.
  EXPECT_EQ(ConstantKinds().size(), 42u);
  // FindExact gives one index per name, so two kinds with the same name would fail at one of their
  // positions.
  for (size_t i = 0; i < ConstantKinds().size(); ++i)
    EXPECT_EQ(ConstantKindKeywords().FindExact(ConstantKinds()[i].m_pszName), static_cast<int32_t>(i));
}

TEST(ZeqConstantsCommand, ListsWordsAsText) {
  CShell shell{nullptr, nullptr};
  struct Case {
    std::initializer_list<std::wstring> words;
    const wchar_t* pszText;
  };
  // A number works as a kind too: 3 counts from 0 through LOAD, NEW, LIST to MSG. The two blanks
  // after DelToolBar belong to the expected text: JoinWords adds one blank per word, so the other
  // one comes from the word list itself and must not be tidied away here.
  const Case cases[] = {
      {{L"COLORS"},
       L"BLACK BLUE GREEN CYAN RED MAGENTA BROWN GRAY HLGRAY HLBLUE HLGREEN HLCYAN HLRED HLMAGENTA YELLOW WHITE "},
      {{L"3"}, L"LOOP MAIN MENU DESKTOP EXIT RUN LOGFILE BEEP DEBUG NOMAIN "},
      {{L"sw"}, L"Off On "},
      {{L"DISPLAY"},
       L"Height Width Axis Frame Markers Bgcolors Legend Title Print Graph AddToolBar SetToolBar DelToolBar  "
       L"DeleteToolBar AddPopup SetPopup DelPopup DeletePopup "},
      // A table that does not exist leaves the words as text.
      {{L"SORTDIR", L"notable"}, L"Ascending Descending "},
  };
  for (const Case& c : cases) {
    SCommandOutcome outcome = RunCommand(shell, L"ZEQCONSTANTS", c.words);
    EXPECT_EQ(outcome.m_nCode, 0);
    EXPECT_EQ(outcome.m_strValue, c.pszText);
  }
  // COMMANDS is a list of the program, so its text ends with the last word and no blank, unlike
  // the kind names checked below.
  std::wstring commands = RunCommand(shell, L"ZEQCONSTANTS", {L"COMMANDS"}).m_strValue;
  EXPECT_TRUE(commands.starts_with(L"INT NUM READVAR "));
  EXPECT_TRUE(commands.ends_with(L" SPELL STRCHR"));
  // No kind, or an unknown one, lists the kinds.
  std::wstring kinds = RunCommand(shell, L"ZEQCONSTANTS", {}).m_strValue;
  EXPECT_TRUE(kinds.starts_with(L"LOAD NEW LIST MSG SPUMODE "));
  EXPECT_TRUE(kinds.ends_with(L" BITMAPS BUTTONS COMMANDS "));
  // An unknown kind must give the very text that no kind gives, not merely a similar list.
  EXPECT_EQ(RunCommand(shell, L"ZEQCONSTANTS", {L"NOSUCHKIND"}).m_strValue, kinds);
}

TEST(ZeqConstantsCommand, FillsATableReplacingItsRows) {
  CShell shell{nullptr, nullptr};
  auto* pTable = new CShellTable(&shell, 1, 0, 0, 0);
  ASSERT_TRUE(shell.AddItem(L"words", pTable, CShell::kTable));
  int32_t row = 0;
  // Three rows are there before the command runs, so a fill that added to them would report 6
  // instead of the 3 expected below.
  EXPECT_TRUE(pTable->AppendRows(row, 3));
  SCommandOutcome outcome = RunCommand(shell, L"ZEQCONSTANTS", {L"LINESTYLE", L"words"});
  EXPECT_EQ(outcome.m_nCode, 0);
  EXPECT_EQ(outcome.m_strValue, L"3");
  std::wstring text;
  // Rows and columns count from 0, so this is the third and last word of LINESTYLE.
  ASSERT_TRUE(pTable->GetCellText(2, 0, text));
  EXPECT_EQ(text, L"Dot");
  // A second fill of the same table must report the 16 colors alone; with the three earlier rows
  // kept it would be 19.
  EXPECT_EQ(RunCommand(shell, L"ZEQCONSTANTS", {L"COLORS", L"words"}).m_strValue, L"16");
}

}  // namespace
