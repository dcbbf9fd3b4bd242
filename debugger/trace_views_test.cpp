/*
 * Checks the row builders in two ways. The fixture runs a small macro whose method calls the probe
 * item; the probe's command runs Capture inside that call, which stores the views as plain rows,
 * and the fixture's tests compare them after the run. Views of the method must be built in
 * Capture, because its frames no longer stand once Run returns. The other tests run no macro and
 * pass small hand-made inputs to the text, breakpoint, source editor, label and table functions.
 */
#include "debugger/trace_views.h"

#include <gtest/gtest.h>

#include <functional>

#include "items/table/shell_table.h"
#include "items/table/text_collation.h"
#include "library/interpreter/frame.h"
#include "library/interpreter/interpreter_test_support.h"
#include "shell/core/macro_debugger.h"
#include "shell/items/shell_instance.h"
#include "shell/language/log_capture_test_support.h"
#include "shell/language/source_registry.h"
#include "shell/values/num_matrix.h"

namespace {

// An item whose command hands the running shell to the test: the views are
// built in the shell's thread while the macro's frames stand.
class CProbeItem : public CItem {
 public:
  explicit CProbeItem(std::function<void(CShell&)> onCommand) : m_onCommand(std::move(onCommand)) {}
  int GetTypeCode() const override { return CShell::kValue; }
  // Calls the test back before returning, so the macro waits at its probe line while the views are
  // built.
  int32_t RunCommand(CShell& shell, std::span<const CommandWord>, std::span<const OptionEntry>) override {
    m_onCommand(shell);
    return 0;
  }
  void AppendAttribute(CShell&, const std::vector<std::wstring>& args, std::wstring& text) override {
    if (args.empty()) text += L"probe description";
  }

 private:
  std::function<void(CShell&)> m_onCommand;
};

constexpr const char* kMacro =
    "[MACRO main]\n"
    "@dbgGlobal := g1\n"
    "shellVar := s1\n"
    "obj run 5\n"
    "EXIT 0\n"
    "[CLASS probeClass]\n"
    "public_run:\n"
    "&member := m1\n"
    "#local := l1\n"
    "#Alpha := 'a b'\n"
    "probe look\n"
    "EXIT\n";

// The row whose first column is the name, or none.
const std::vector<std::wstring>* FindRow(const TraceRows& rows, const std::wstring& name) {
  // The pointer goes into the caller's rows and holds while they stay unchanged; the name must
  // match exactly.
  for (const auto& row : rows)
    if (!row.empty() && row[0] == name) return &row;
  return nullptr;
}

std::vector<std::wstring> Column(const TraceRows& rows, size_t column) {
  std::vector<std::wstring> texts;
  for (const auto& row : rows) texts.push_back(row.at(column));
  return texts;
}

// The views of a macro stopped inside a method called from the main macro.
class TraceViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_fixture.Load(kMacro));
    CShell* pShell = m_fixture.Start();
    ASSERT_NE(pShell, nullptr);
    // The items have to exist before the run: the macro names "probe" and "obj", while "tab" is
    // there only to be hidden.
    pShell->AddItem(L"probe", new CProbeItem([this](CShell& shell) { Capture(shell); }), 0);
    pShell->AddItem(L"tab", new CShellTable(pShell, 1, 0u, 10, 10), 0);
    pShell->AddItem(L"obj", new CShellInstance(pShell, m_fixture.Env().FindMacro(L"probeClass")), 0);
    const std::vector<std::wstring> log = m_fixture.Run(L"main");
    // The log is joined as the failure text, so a script error that kept the probe from running
    // can be read there.
    std::wstring text;
    for (const auto& line : log) text += line + L"|";
    ASSERT_TRUE(m_bCaptured) << text;
  }

  void Capture(CShell& shell) {
    CShellServices& services = shell.GetServices();
    m_locals = VariableRows(*services.GetLocalVariables(shell), L"#");
    m_members = VariableRows(*services.GetInstanceVariables(shell), L"&");
    m_shellVariables = VariableRows(shell.GetShellVariables(), L"");
    m_globals = VariableRows(shell.GetEnvironment()->GetGlobalVariables(), L"@");
    // A numeric temporary is added so that its absence from the item rows proves the filter works.
    std::wstring temp;
    EXPECT_TRUE(shell.AddNumericTemp(temp, CNumMatrix(1, 1)));
    const std::vector<std::wstring> hidden = {L"tab"};
    m_items = ItemRows(shell, hidden, [](std::wstring_view name) { return name == L"obj" ? 5u : 0u; });
    m_sources = SourceRows(*shell.GetEnvironment());
    m_stack = StackRows(*shell.GetEnvironment(), static_cast<const CFrame*>(shell.GetTopFrame()));
    m_bCaptured = true;
  }

  CInterpreterFixture m_fixture;
  bool m_bCaptured = false;
  TraceRows m_locals, m_members, m_shellVariables, m_globals, m_items, m_sources, m_stack;
};

TEST_F(TraceViewsTest, ScopesListPrefixedNamesInOrderWithValues) {
  // The order is checked with the collation SortRows falls back on; the prefix keeps every name
  // from being read as a number.
  const std::vector<std::wstring> names = Column(m_locals, 0);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end(),
                             [](const auto& a, const auto& b) { return CollateText(a, b, false) < 0; }));
  ASSERT_NE(FindRow(m_locals, L"#local"), nullptr);
  EXPECT_EQ(FindRow(m_locals, L"#local")->at(1), L"l1");
  EXPECT_EQ(FindRow(m_locals, L"#Alpha")->at(1), L"a b");
  EXPECT_EQ(FindRow(m_locals, L"#ARGV")->at(1), L"5");
  EXPECT_EQ(FindRow(m_locals, L"#THIS")->at(1), L"obj");
  EXPECT_EQ(m_members, (TraceRows{{L"&member", L"m1"}}));
  ASSERT_NE(FindRow(m_shellVariables, L"shellVar"), nullptr);
  EXPECT_EQ(FindRow(m_shellVariables, L"shellVar")->at(1), L"s1");
  EXPECT_EQ(FindRow(m_shellVariables, L"#local"), nullptr);
  ASSERT_NE(FindRow(m_globals, L"@dbgGlobal"), nullptr);
  EXPECT_EQ(FindRow(m_globals, L"@dbgGlobal")->at(1), L"g1");
}

TEST_F(TraceViewsTest, ItemsLeaveOutHiddenNamesAndNumericTemporaries) {
  // Comparing the full list also proves that "tab" and the temporary are missing. The description
  // of obj is taken from the result itself, so the next check only asks that it is not empty.
  EXPECT_EQ(m_items, (TraceRows{{L"obj", L"S-D-", L"Instance", FindRow(m_items, L"obj")->at(3)},
                                {L"probe", L"----", L"Value", L"probe description"}}));
  EXPECT_FALSE(FindRow(m_items, L"obj")->at(3).empty());
}

TEST_F(TraceViewsTest, SourcesAndStackNameTheRunningSections) {
  ASSERT_EQ(m_sources.size(), 2u);
  // Sorted by name, main comes before probeClass, so the kinds read Macro, then Class.
  EXPECT_EQ(Column(m_sources, 1), (std::vector<std::wstring>{L"Macro", L"Class"}));
  EXPECT_EQ(m_sources[0][2], m_fixture.Path());
  EXPECT_EQ(m_sources[1][2], m_fixture.Path());
  // The method stands at its probe (line 11), its caller at the call (line 4).
  ASSERT_EQ(m_stack.size(), 2u);
  // The names are taken from the source rows, so the test does not depend on how they are spelled.
  EXPECT_EQ(m_stack[0][0], m_sources[1][0] + L" (11)");
  EXPECT_EQ(m_stack[1][0], m_sources[0][0] + L" (4)");
}

TEST(TraceViewTextTest, WatchBitsAndTypeWords) {
  EXPECT_EQ(WatchBitsText(0), L"----");
  EXPECT_EQ(WatchBitsText(IMacroDebugger::kWatchAll), L"SMDE");
  EXPECT_EQ(WatchBitsText(IMacroDebugger::kWatchMessage | IMacroDebugger::kWatchFailure), L"-M-E");
  EXPECT_STREQ(ItemTypeWord(CShell::kTable), L"Table");
  EXPECT_STREQ(ItemTypeWord(CShell::kDdeConv), L"DDEConv");
  EXPECT_STREQ(ItemTypeWord(CShell::kIp), L"IP");
  EXPECT_STREQ(ItemTypeWord(CShell::kDcom), L"");
  EXPECT_STREQ(ItemTypeWord(99), L"");
  EXPECT_EQ(TraceViewCaption(kBreakpointView, 3), L"Break Points (3)");
  EXPECT_EQ(TraceViewTitle(8), nullptr);
}

TEST(TraceViewTextTest, TabsExpandToColumnsOfFourOutsideQuotes) {
  struct SCase {
    const wchar_t* pszLine;
    const wchar_t* pszShown;
  };
  // In the fourth case the quoted tab stays and counts as one character: the text before the
  // second tab is 8 long, so four blanks follow. In the fifth the quote never closes and the tab
  // stays.
  const SCase kCases[] = {
      {L"\tx", L"    x"},
      {L"ab\tc", L"ab  c"},
      {L"abcd\te", L"abcd    e"},
      {L"x := '\t'\ty", L"x := '\t'    y"},
      {L"'open\tquote", L"'open\tquote"},
      {L"", L""},
  };
  for (const SCase& c : kCases) EXPECT_EQ(ExpandSourceTabs(c.pszLine), c.pszShown) << c.pszShown;
}

TEST(TraceViewTextTest, BreakpointsSortByLineNumberThenFile) {
  // Indexes 9, 1 and 9 show as 10, 2 and 10. Compared as text "10" would come before "2"; the
  // equal lines are settled by the file.
  const STraceBreakpoint points[] = {{L"b.mac", 9, true}, {L"a.mac", 1, false}, {L"a.mac", 9, false}};
  EXPECT_EQ(BreakpointRows(points),
            (TraceRows{{L"2", L"off", L"a.mac"}, {L"10", L"off", L"a.mac"}, {L"10", L"ON", L"b.mac"}}));
}

TEST(TraceViewTextTest, SourceEditorTagsLinesWithEnabledBreakpoints) {
  // The line nodes' own flags are the loader's: only the flag words count.
  NamedList lines(true);
  // Bit 17 is set on the node here but not in the flag words, so the row must stay untagged.
  lines.Add(L"[MACRO m]", nullptr, 0x30000);
  lines.Add(L"\tx := 1", nullptr, 0);
  lines.Add(L"y := 2", nullptr, 0);
  CLineFlags lineFlags;
  lineFlags.Reset(3);
  lineFlags.Set(1, 0x30000);
  lineFlags.Set(2, 0x10000);  // a disabled breakpoint
  SSourceEditorRows editor = SourceEditorRows(lines, lineFlags);
  EXPECT_EQ(editor.m_rows, (TraceRows{{L"[MACRO m]"}, {L"    x := 1"}, {L"y := 2"}}));
  EXPECT_EQ(editor.m_tagged, (std::vector<bool>{false, true, false}));
}

TEST(TraceTableTest, FillingReplacesRowsAndTags) {
  CShellTable table(nullptr, 2, CShellTable::kExtended, 0, 0);
  ASSERT_TRUE(table.DefineField(false, nullptr, 0, kFieldString, L"name", 0, 0));
  ASSERT_TRUE(table.DefineField(false, nullptr, 1, kFieldString, L"value", 0, 0));
  // The table has no shell here, so its own address serves as the owner.
  const LockOwner shell = MakeLockOwner(&table);
  // Three rows first, then two: a count of 2 shows that the second call replaced them.
  FillTraceTable(shell, table, {{L"old", L"row"}, {L"x", L"y"}, {L"z", L"w"}});
  const std::vector<bool> tagged = {false, true};
  FillTraceTable(shell, table, {{L"a", L"1"}, {L"b", L"2"}}, &tagged);
  ASSERT_EQ(table.GetRowCount(), 2);
  std::wstring text;
  ASSERT_TRUE(table.GetCellText(1, 0, text));
  EXPECT_EQ(text, L"b");
  ASSERT_TRUE(table.GetCellText(0, 1, text));
  EXPECT_EQ(text, L"1");
  EXPECT_FALSE(table.IsRowTagged(0));
  EXPECT_TRUE(table.IsRowTagged(1));
  FillTraceTable(shell, table, {});
  EXPECT_EQ(table.GetRowCount(), 0);
}

}  // namespace

namespace {

// Labels and members of a class mix in one list by text; the lines lead
// the source view to each.
TEST(TraceViewTextTest, SectionLabelsMixLabelsAndPrefixedMembersByText) {
  CCapturedLog capture;
  CSourceRegistry registry;
  NamedList constants(true);
  // The position in this list is the line index: zeta is 1, loop is 4.
  ASSERT_TRUE(registry.LoadSourceTable({L"[CLASS c]", L"zeta: a", L"Public_Run: b", L"protected_alpha:", L"loop: c"},
                                       constants, &capture.m_log))
      << capture.All();
  const CMacroCode* pCode = registry.FindMacro(L"c");
  ASSERT_NE(pCode, nullptr);
  // The prefixes come from SectionLabels in lower case, even for "Public_Run". With case set
  // aside, "protected_" sorts before "public_" and both fall between LOOP and ZETA.
  EXPECT_EQ(SectionLabels(*pCode), (std::vector<STraceLabel>{
                                       {L"LOOP", 4}, {L"protected_ALPHA", 3}, {L"public_RUN", 2}, {L"ZETA", 1}}));
}

}  // namespace
