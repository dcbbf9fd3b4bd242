#include "dialogs/controls/sp_edit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QTest>
#include <cwchar>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/controls/control_test_dialog.h"
#include "items/table/shell_table.h"
#include "items/table/table_row.h"
#include "platform/ui/clipboard.h"

namespace dialogs {
namespace {

using Report = CFakeControlHost::SReport;

constexpr int kId = kFirstControlId;
const LockOwner kOtherShell = static_cast<LockOwner>(2);

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// An EDIT control in a test dialog, with the TABLE items of its shell.
struct CEditFixture {
  // A TABLE item of the dialog's shell: one text field, a row per text.
  CShellTable& Table(const std::wstring& name, std::initializer_list<const wchar_t*> rows = {}) {
    auto& table = Own(name, std::make_unique<CShellTable>(nullptr, 1, 0, 0, 0));
    table->DefineField(false, nullptr, 0, kFieldString, L"text", 0, 0);
    for (const wchar_t* text : rows) {
      int32_t row = 0;
      EXPECT_TRUE(table->AppendRows(row, 1));
      EXPECT_TRUE(table->SetCellText(row, 0, text, nullptr));
    }
    return *table;
  }
  // A settings table; its rows are tagged unless said otherwise.
  CShellTable& Settings(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> rows) {
    auto& table = Own(L"s", std::make_unique<CShellTable>(nullptr, 2, 0, 0, 0));
    table->DefineField(false, nullptr, 0, kFieldString, L"parameter", 0, 0);
    table->DefineField(false, nullptr, 1, kFieldString, L"string", 0, 0);
    for (const auto& [parameter, value] : rows) AddSetting(*table, parameter, value);
    return *table;
  }
  static void AddSetting(CShellTable& table, const wchar_t* parameter, const wchar_t* value, bool tagged = true) {
    int32_t row = 0;
    EXPECT_TRUE(table.AppendRows(row, 1));
    EXPECT_TRUE(table.SetCellText(row, 0, parameter, nullptr));
    EXPECT_TRUE(table.SetCellText(row, 1, value, nullptr));
    if (tagged) table.SetRowTag(row, 1, nullptr);
  }
  // Keeps the table and hands it to the dialog's shell under that name.
  std::unique_ptr<CShellTable>& Own(const std::wstring& name, std::unique_ptr<CShellTable> pTable) {
    d.m_host.m_items[name] = pTable.get();
    return m_tables[name] = std::move(pTable);
  }
  // An EDIT control 0 bound to `variable` with the settings table "s".
  CSPEdit& Make(std::wstring variable = L"v", uint32_t options = 0, std::wstring secondName = L"s") {
    SControlInfo info = CControlTestDialog::Info(kEditControl, 0, 1, 1, std::move(variable), std::move(secondName));
    info.m_dWidth = 40;
    info.m_dHeight = 8;
    info.m_nOptions = options;
    EXPECT_TRUE(d.Add(info));
    d.Create();
    QApplication::processEvents();
    return d.As<CSPEdit>(0);
  }
  platform::CScintillaCtrl& Sci() { return d.As<CSPEdit>(0).Editor().Editor(); }
  std::wstring Text() { return Sci().GetText(); }
  static std::wstring Rows(const CShellTable& table) {
    std::wstring joined, text;
    for (int32_t row = -1; table.NextEntry(row);) {
      table.GetRowText(row, text);
      joined += (joined.empty() ? L"" : L"|") + text;
    }
    return joined;
  }
  static std::vector<bool> Tags(const CShellTable& table) {
    std::vector<bool> tags;
    for (int32_t row = 0; row < table.GetRowCount(); ++row) tags.push_back(table.IsRowTagged(row));
    return tags;
  }
  std::vector<uint32_t> ReportCodes() {
    std::vector<uint32_t> codes;
    for (const Report& report : d.TakeReports()) codes.push_back(report.m_nCode);
    return codes;
  }
  std::wstring& Var(const std::wstring& name) { return d.Var(name); }

  std::map<std::wstring, std::unique_ptr<CShellTable>> m_tables;  // outlive the dialog
  CControlTestDialog d;
};

class EditControlTest : public ::testing::Test, public CEditFixture {};

// Put then Get for each mode, kind of variable and numeric option: what the
// editor shows, and what the variable (or the table's rows) holds after the
// user's text was read back.
TEST(EditTransfers, ModeVariableKindAndNumericOption) {
  struct Case {
    const wchar_t* mode;  // the "type" setting, none: "edit"
    bool table;           // the variable is a TABLE item (rows joined by '|')
    uint32_t options;
    std::wstring stored, shown, typed, after;
  };
  const Case cases[] = {
      {nullptr, false, 0, L"a\tb", L"a\tb", L"x\ty\r\nz", L"x y  z"},
      {nullptr, false, option::kEditNumbers, L"abc", L"0", L"2.5e1", L"25"},
      {nullptr, false, option::kEditNumbers, L"1.5", L"1.5", L"abc", L"1.5"},
      {nullptr, false, option::kEditNumbers, L"1", L"1", L"0.6", L"0.6"},  // as macros write numbers
      {nullptr, false, option::kEditIntegers, L"1.5", L"0", L"12", L"12"},
      {nullptr, false, option::kEditIntegers, L"7", L"7", L"x", L"7"},
      {L"log", false, 0, L"first", L"first", L"typed", L"first"},
      {L"code", false, 0, L"source", L"", L"", L"source"},
      {L"EDIT", false, 0, L"text", L"", L"typed", L"text"},
      {nullptr, true, option::kEditNumbers, L"one|two", L"one\r\ntwo", L"uno\r\ndos\r\ntres", L"uno|dos|tres"},
      {L"log", true, 0, L"one|two", L"one\r\ntwo", L"typed", L"one|two"},
      {L"code", true, 0, L"one|two", L"one\r\ntwo", L"typed", L"one|two"},
      {L"EDIT", true, option::kEditIntegers, L"one|two", L"one\r\ntwo", L"uno", L"uno"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(std::wstring(c.mode ? c.mode : L"edit") + (c.table ? L" table " : L" plain ") +
                        std::to_wstring(c.options) + L" " + c.stored));
    CEditFixture f;
    CShellTable& settings = f.Settings({});
    if (c.mode) CEditFixture::AddSetting(settings, L"type", c.mode);
    CShellTable* pTable = c.table ? &f.Table(L"t", {L"one", L"two"}) : nullptr;
    f.d.Var(L"v") = c.stored;
    CSPEdit& edit = f.Make(c.table ? L"t" : L"v", c.options);
    ASSERT_EQ(edit.Put(), 0);
    EXPECT_EQ(f.Text(), c.shown);
    f.Sci().SetText(c.typed);  // refused by the read-only modes
    ASSERT_EQ(edit.Get(), 0);
    EXPECT_EQ(pTable ? CEditFixture::Rows(*pTable) : f.d.Var(L"v"), c.after);
  }
}

// A number or integer field whose typed text does not read keeps the
// macro's value and says so in one log line naming the field and the text;
// a text that reads is stored without a word.
TEST(EditNumbers, ATypedTextThatDoesNotReadKeepsTheVariableAndIsLogged) {
  struct Case {
    uint32_t options;
    const wchar_t* typed;
    const wchar_t* after;
    std::vector<std::wstring> logged;
  };
  const Case cases[] = {
      {option::kEditNumbers, L"1,5", L"5", {L"EDIT control 0 (v): \"1,5\" is not a number; v keeps its value"}},
      {option::kEditNumbers, L"7 kg", L"5", {L"EDIT control 0 (v): \"7 kg\" is not a number; v keeps its value"}},
      {option::kEditIntegers, L"2.5", L"5", {L"EDIT control 0 (v): \"2.5\" is not an integer; v keeps its value"}},
      {option::kEditNumbers, L"1e400", L"5", {L"EDIT control 0 (v): \"1e400\" is not a number; v keeps its value"}},
      {option::kEditNumbers, L"inf", L"5", {L"EDIT control 0 (v): \"inf\" is not a number; v keeps its value"}},
      {option::kEditNumbers, L"1.5e1", L"15", {}},
      // Read as expressions, as every number of a macro is.
      {option::kEditNumbers, L"2024-01-15", L"2008", {}},
      {option::kEditNumbers, L"e", L"2.718281828459045", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.typed));
    CEditFixture f;
    f.Settings({});
    f.Var(L"v") = L"5";
    CSPEdit& edit = f.Make(L"v", c.options);
    ASSERT_EQ(edit.Put(), 0);
    f.Sci().SetText(L"");
    ASSERT_TRUE(f.d.m_driver.Type(0, c.typed));
    ASSERT_EQ(edit.Get(), 0);
    EXPECT_EQ(f.Var(L"v"), c.after);
    EXPECT_EQ(f.d.m_host.m_log, c.logged);
  }
}

TEST_F(EditControlTest, SettingsActOncePerTaggedRowOnePerNameAndPut) {
  CShellTable& settings = Settings({{L"type", L"log"},
                                    {L"outputMode", L"append"},
                                    {L"outputMode", L"newLine"},
                                    {L"outputMode", L"overwriteLastLine"},
                                    {L"unknown", L"x"}});
  AddSetting(settings, L"lineNumbers", L"on", false);
  d.m_host.m_bHasShell = false;  // made without a shell in hand: all wait
  CSPEdit& edit = Make();
  EXPECT_EQ(Tags(settings), (std::vector<bool>{true, true, true, true, true, false}));
  d.m_host.m_bHasShell = true;
  for (const wchar_t* value : {L"a", L"b", L"c"}) {
    Var(L"v") = value;
    ASSERT_EQ(edit.Put(), 0);
  }
  EXPECT_EQ(Text(), L"a\r\nc");  // append, then newLine, then overwriteLastLine
  EXPECT_EQ(Tags(settings), (std::vector<bool>{false, false, false, false, true, false}));
  EXPECT_EQ(Sci().GetMarginWidthN(0), 0);  // the untagged row never acts
}

TEST_F(EditControlTest, SettingsLockedByAnotherShellWaitForTheNextPut) {
  CShellTable& settings = Settings({{L"type", L"log"}});
  bool bAlready = false;
  ASSERT_TRUE(settings.TryLock(kOtherShell, &bAlready, 0, false));
  Var(L"v") = L"line";
  CSPEdit& edit = Make();  // does not wait for the lock: the settings stay tagged
  EXPECT_EQ(edit.Editor().Mode(), L"edit");
  EXPECT_TRUE(settings.IsRowTagged(0));
  EXPECT_EQ(edit.Put(), kItemLocked);
  EXPECT_EQ(Text(), L"");
  settings.Unlock(false);
  EXPECT_EQ(edit.Put(), 0);
  EXPECT_EQ(edit.Editor().Mode(), L"log");
  EXPECT_FALSE(settings.IsRowTagged(0));
  EXPECT_EQ(Text(), L"line");
}

TEST_F(EditControlTest, LogKeepsTheLastThousandLinesOfAThousandAndOnePuts) {
  Settings({{L"type", L"log"}});
  CSPEdit& edit = Make();
  for (int i = 1; i <= 1001; ++i) {
    Var(L"v") = L"line " + std::to_wstring(i);
    ASSERT_EQ(edit.Put(), 0);
  }
  EXPECT_EQ(Sci().GetLineCount(), 1000);
  EXPECT_EQ(Sci().GetLine(0), L"line 2\r\n");
  EXPECT_EQ(Sci().GetLine(999), L"line 1001");
  EXPECT_EQ(Sci().Send(QsciScintillaBase::SCI_CANUNDO), 0);  // no history of the lines gone
  Var(L"v") = L"";
  ASSERT_EQ(edit.Put(), 0);
  EXPECT_EQ(Text(), L"");
}

TEST_F(EditControlTest, AMarginClickThenGetTagsThatRowAndPutShowsTagsAsBreakpoints) {
  Settings({{L"type", L"code"}, {L"breakpoints", L"on"}});
  CShellTable& source = Table(L"src", {L"a", L"b", L"c", L"d", L"e"});
  CSPEdit& edit = Make(L"src");
  ASSERT_EQ(edit.Put(), 0);
  QsciScintillaBase* pEditor = Sci().Widget();
  const int x = Sci().GetMarginWidthN(0) + Sci().GetMarginWidthN(1) / 2;
  const intptr_t top = Sci().Send(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, Sci().PositionFromLine(3));
  const int y = static_cast<int>(top) + 4;
  ASSERT_TRUE(d.m_driver.ClickAt(0, pEditor->viewport()->mapTo(&edit, QPoint(x, y))));
  EXPECT_EQ(d.TakeReports(), (std::vector<Report>{{kNotifyUpdate, kId, 0}}));
  ASSERT_EQ(edit.Get(), 0);
  EXPECT_EQ(Tags(source), (std::vector<bool>{false, false, false, true, false}));
  EXPECT_EQ(Rows(source), L"a|b|c|d|e");
  // Tags set by the macro become the breakpoints.
  source.SetRowTag(3, 0, nullptr);
  source.SetRowTag(1, 1, nullptr);
  ASSERT_EQ(edit.Put(), 0);
  EXPECT_TRUE(edit.Editor().HasBreakpoint(1));
  EXPECT_FALSE(edit.Editor().HasBreakpoint(3));
}

// Rows a macro wrote from literals keep brackets and quotes as markers; the
// editor shows the characters.
TEST_F(EditControlTest, MarkersInTableRowsShowAsTheCharactersTheyStandFor) {
  Settings({{L"type", L"code"}});
  Table(L"src", {L"\x03MACRO hello\x04", L"x := \x01" L"a\x02" L"b\x01"});
  ASSERT_EQ(Make(L"src").Put(), 0);
  EXPECT_EQ(Text(), L"[MACRO hello]\r\nx := 'a~b'");
}

TEST_F(EditControlTest, CtrlBIsReportedInEveryModeAndByThePasswordField) {
  for (const wchar_t* mode : {L"edit", L"log", L"cli", L"code", L"password"}) {
    SCOPED_TRACE(Narrow(mode));
    CEditFixture f;
    const bool bPassword = std::wcscmp(mode, L"password") == 0;
    f.Settings({{L"type", bPassword ? L"edit" : mode}});
    f.Make(L"v", bPassword ? option::kPassword : 0);
    f.d.m_driver.PressKey(0, Qt::Key_B, Qt::ControlModifier);
    f.d.m_driver.PressKey(0, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(f.d.TakeReports(),
              (std::vector<Report>{{kNotifyKey, kId, 66 + 0x10000}, {kNotifyKey, kId, 68 + 0x30000}}));
  }
}

// Keys released: the classes the options ask for, Enter as the action of a
// single-line field (and its OK), Escape as Cancel, every key as a change.
// A key typed with Ctrl is the combination also when Ctrl goes up first.
TEST(EditKeys, ReleasedKeysAreReportedByTheirClasses) {
  struct Case {
    const char* name;
    uint32_t options;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::vector<Report> expected;
    bool bCtrlUpFirst = false;
  };
  const Case cases[] = {
      {"text key", 0x20000, Qt::Key_A, Qt::NoModifier, {{kNotifyKey, kId, 65}}},
      {"text key asked, function key", 0x20000, Qt::Key_F5, Qt::NoModifier, {}},
      {"function key", 0x40000, Qt::Key_F5, Qt::NoModifier, {{kNotifyKey, kId, 116}}},
      {"navigation key", 0x80000, Qt::Key_Left, Qt::NoModifier, {{kNotifyKey, kId, 37}}},
      {"combination", 0x200000, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier,
       {{kNotifyKey, kId, 65 + 0x30000}}},
      {"text key held with Ctrl", 0x20000, Qt::Key_A, Qt::ControlModifier, {}},
      {"combination, Ctrl up first", 0x200000, Qt::Key_S, Qt::ControlModifier, {{kNotifyKey, kId, 83 + 0x10000}}, true},
      {"text key asked, Ctrl up first", 0x20000, Qt::Key_S, Qt::ControlModifier, {}, true},
      {"every key a change", 0x10000, Qt::Key_A, Qt::NoModifier, {{kNotifyUpdate, kId, 0}}},
      {"Enter, single line", 0, Qt::Key_Return, Qt::NoModifier, {{kNotifyOkay, -1, 0}, {kNotifyCommand, kId, 0}}},
      {"Enter, multi-line", option::kMultiLine, Qt::Key_Return, Qt::NoModifier, {}},
      {"Ctrl+Enter, multi-line", option::kMultiLine, Qt::Key_Return, Qt::ControlModifier,
       {{kNotifyCommand, kId, 0}}},
      {"Escape", 0, Qt::Key_Escape, Qt::NoModifier, {{kNotifyCancel, -1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CControlTestDialog d;
    SControlInfo info = CControlTestDialog::Info(kEditControl, 0, 1, 1);
    info.m_nOptions = c.options;
    ASSERT_TRUE(d.Add(info));
    d.Create();
    if (c.bCtrlUpFirst) {
      QWidget* pReceiver = d.m_driver.KeyReceiver(0);
      QTest::keyPress(pReceiver, c.key, c.modifiers);
      QTest::keyRelease(pReceiver, Qt::Key_Control);
      QTest::keyRelease(pReceiver, c.key);
    } else {
      d.m_driver.PressKey(0, c.key, c.modifiers);
    }
    EXPECT_EQ(d.TakeReports(), c.expected);
  }
}

TEST_F(EditControlTest, LeavingTheControlIsAChangeExceptInTheConsole) {
  for (const wchar_t* mode : {L"edit", L"code", L"cli"}) {
    SCOPED_TRACE(Narrow(mode));
    CEditFixture f;
    f.Settings({{L"type", mode}});
    SControlInfo other = CControlTestDialog::Info(kCheckBoxControl, 1, 1, 12);
    ASSERT_TRUE(f.d.Add(other));
    CSPEdit& edit = f.Make();
    QApplication::setActiveWindow(&f.d.m_window);
    edit.setFocus(Qt::TabFocusReason);
    f.d.Ctrl(1).GetWnd()->setFocus(Qt::TabFocusReason);
    const bool bConsole = std::wcscmp(mode, L"cli") == 0;
    EXPECT_EQ(f.ReportCodes(), bConsole ? std::vector<uint32_t>{} : std::vector<uint32_t>{kNotifyUpdate});
  }
}

TEST_F(EditControlTest, TabLeavesAnEditFieldAndTheNextOneTakesItsText) {
  ASSERT_TRUE(d.Add(CControlTestDialog::Info(kEditControl, 1, 1, 12, L"w")));
  Var(L"v") = L"first";
  Var(L"w") = L"second";
  CSPEdit& edit = Make();
  auto& next = d.As<CSPEdit>(1);
  ASSERT_EQ(edit.Put(), 0);
  ASSERT_EQ(next.Put(), 0);
  QApplication::setActiveWindow(&d.m_window);
  edit.setFocus(Qt::OtherFocusReason);
  Sci().SetSel(0, 3);
  d.TakeReports();
  d.m_driver.PressKey(0, Qt::Key_Tab);
  EXPECT_TRUE(next.Editor().Editor().Widget()->hasFocus());
  EXPECT_EQ(Sci().Send(QsciScintillaBase::SCI_GETSELECTIONSTART),
            Sci().Send(QsciScintillaBase::SCI_GETSELECTIONEND));  // no selection left behind
  // Reached by Tab: its whole text is chosen.
  EXPECT_EQ(next.Editor().Editor().Send(QsciScintillaBase::SCI_GETSELECTIONEND), 6);
  EXPECT_EQ(d.TakeReports(), (std::vector<Report>{{kNotifyUpdate, kId, 0}}));
}

// Another window takes the keys and gives them back, in a field of one line
// or of several: the user types on where the caret was, or over what was
// selected, as leaving the window did not move them; the field still
// reports the change as it loses the focus.
TEST(EditFocus, AnotherWindowTakingTheKeysLeavesCaretAndSelectionWhereTheyWere) {
  struct Case {
    const char* name;
    uint32_t options;
    int selectFrom, selectTo;  // -1: the caret stays after the typed text
    std::wstring expected;
  };
  const Case cases[] = {
      {"caret, one line", 0, -1, -1, L"abcd"},
      {"caret, several lines", option::kMultiLine, -1, -1, L"abcd"},
      {"selection, one line", 0, 1, 2, L"adc"},
      {"selection, several lines", option::kMultiLine, 1, 2, L"adc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CEditFixture f;
    CSPEdit& edit = f.Make(L"v", c.options, L"");
    QApplication::setActiveWindow(&f.d.m_window);
    edit.setFocus(Qt::TabFocusReason);
    f.d.m_driver.Type(0, L"abc");
    if (c.selectFrom >= 0) f.Sci().SetSel(c.selectFrom, c.selectTo);
    f.d.TakeReports();
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    EXPECT_EQ(f.d.TakeReports(), (std::vector<Report>{{kNotifyUpdate, kId, 0}}));
    QApplication::setActiveWindow(&f.d.m_window);
    ASSERT_TRUE(f.d.m_driver.KeyReceiver(0)->hasFocus());
    f.d.m_driver.Type(0, L"d");
    EXPECT_EQ(f.Text(), c.expected);
  }
}

// Disabled text is grey in every mode; enabled again, each mode looks as
// before: a log or console hidden and shown again must not stay grey.
TEST_F(EditControlTest, DisabledTextTurnsGreyAndEnabledTextLooksAsBefore) {
  for (const wchar_t* mode : {L"edit", L"log", L"cli", L"code"}) {
    SCOPED_TRACE(Narrow(mode));
    CEditFixture f;
    f.Settings({{L"type", mode}});
    const bool bCode = std::wcscmp(mode, L"code") == 0;
    if (bCode)
      f.Table(L"src", {L"[MACRO main]", L"// note"});
    else
      f.Var(L"v") = L"[MACRO main]";
    CSPEdit& edit = f.Make(bCode ? L"src" : L"v");
    ASSERT_EQ(edit.Put(), 0);
    f.Sci().Colourise(0, -1);
    const int style = f.Sci().GetStyleAt(1);
    const uint32_t back = f.Sci().StyleGetBack(32);
    edit.setEnabled(false);
    EXPECT_EQ(f.Sci().GetStyleAt(1), 19);
    EXPECT_NE(f.Sci().StyleGetBack(32), back);
    edit.setEnabled(true);
    EXPECT_EQ(f.Sci().GetStyleAt(1), style);
    EXPECT_EQ(f.Sci().StyleGetBack(32), back);
  }
}

TEST_F(EditControlTest, AFontOfItsOwnReachesEveryStyle) {
  CSPEdit& edit = Make();
  QFont font(QStringLiteral("Courier"));
  font.setPointSize(14);
  edit.setFont(font);
  for (int style : {0, 5, 21, 32}) EXPECT_EQ(Sci().Send(QsciScintillaBase::SCI_STYLEGETSIZE, style), 14) << style;
}

TEST_F(EditControlTest, APasswordIsAMaskedFieldThatOnlyEdits) {
  Settings({{L"type", L"log"}});
  Var(L"v") = L"secret";
  CSPEdit& edit = Make(L"v", option::kPassword);
  ASSERT_EQ(edit.Put(), 0);
  ASSERT_NE(edit.PasswordField(), nullptr);
  EXPECT_FALSE(edit.Editor().Editor().IsCreated());
  EXPECT_EQ(edit.PasswordField()->text(), QStringLiteral("secret"));
  EXPECT_FALSE(edit.PasswordField()->displayText().contains(QStringLiteral("secret")));
  EXPECT_TRUE(m_tables[L"s"]->IsRowTagged(0));  // takes no settings
  edit.PasswordField()->setText(QStringLiteral("new one"));
  ASSERT_EQ(edit.Get(), 0);
  EXPECT_EQ(Var(L"v"), L"new one");
}

// The control's own text (set by the dialog) is what the user sees, in
// every mode, read-only or not, and what the next Get stores.
TEST(EditText, IsShownInEveryModeAndStoredByTheNextGet) {
  struct Case {
    const wchar_t* mode;
    bool table;
    uint32_t options;
    std::wstring shown, stored;
  };
  const Case cases[] = {
      {L"edit", false, 0, L"new\r\ntext", L"new  text"},
      {L"edit", true, 0, L"new\r\ntext", L"new|text"},
      {L"log", false, 0, L"new\r\ntext", L"old"},
      {L"code", true, 0, L"new\r\ntext", L"new|text"},
      {L"cli", false, 0, L"new\r\ntext\r\n>   ", L""},
      {L"edit", false, option::kPassword, L"new\r\ntext", L"new  text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(std::wstring(c.mode) + (c.table ? L" table " : L" plain ") + std::to_wstring(c.options)));
    CEditFixture f;
    f.Settings({{L"type", c.mode}});
    CShellTable* pTable = c.table ? &f.Table(L"t", {L"old"}) : nullptr;
    f.Var(L"v") = L"old";
    CSPEdit& edit = f.Make(c.table ? L"t" : L"v", c.options);
    ASSERT_EQ(edit.Put(), 0);
    const bool readOnly = edit.PasswordField() == nullptr && f.Sci().GetReadOnly();
    edit.SetText(L"new\r\ntext");
    if (edit.PasswordField()) {
      EXPECT_EQ(edit.PasswordField()->text().toStdWString(), c.shown);
    } else {
      EXPECT_EQ(f.Text(), c.shown);
      EXPECT_EQ(f.Sci().GetReadOnly(), readOnly);
    }
    ASSERT_EQ(edit.Get(), 0);
    EXPECT_EQ(pTable ? CEditFixture::Rows(*pTable) : f.Var(L"v"), c.stored);
  }
}

TEST_F(EditControlTest, TextSetBeforeTheEditorIsMadeIsShownOnceItIs) {
  SControlInfo info = CControlTestDialog::Info(kEditControl, 0, 1, 1, L"v", L"s");
  info.m_dWidth = 40;
  info.m_dHeight = 2;
  ASSERT_TRUE(d.Add(info));
  d.As<CSPEdit>(0).SetText(L"early");
  d.Create();
  EXPECT_EQ(Text(), L"early");
}

TEST(EditWithoutEditor, TransfersDoNothingAndTheLogSaysWhyOnce) {
  class CNoEditor : public CSPEdit {
   public:
    using CSPEdit::CSPEdit;

   protected:
    bool MakeEditor() override { return false; }
  };
  CFakeControlHost host;
  CNoEditor edit(host, kId + 4, L"v", L"", 0, false, false);
  edit.SetLive();
  EXPECT_FALSE(edit.CreateEditor());
  host.m_variables[L"v"] = L"kept";
  EXPECT_EQ(edit.Put(), 0);
  EXPECT_EQ(edit.Get(), 0);
  EXPECT_EQ(host.m_variables[L"v"], L"kept");
  ASSERT_EQ(host.m_log.size(), 1u);
  EXPECT_NE(host.m_log[0].find(L"EDIT control 4"), std::wstring::npos);
}

// --- the console ----------------------------------------------------------------------

class ConsoleControlTest : public EditControlTest {
 protected:
  void SetUp() override {
    m_pSettings = &Settings({{L"type", L"cli"}, {L"stack", L"older"}, {L"stack", L"newer"}});
    m_pEdit = &Make(L"cmd");
    ASSERT_EQ(m_pEdit->Put(), 0);  // opens the prompt
  }
  void Enter(const std::wstring& command) {
    d.m_driver.Type(0, command);
    d.m_driver.PressKey(0, Qt::Key_Return);
  }
  // The console reported a command to its macro.
  bool Reported() {
    const std::vector<Report> reports = d.TakeReports();
    return reports == std::vector<Report>{{kNotifyCommand, kId, 0}};
  }
  // The macro's turn: takes the command, answers.
  std::wstring Take() {
    EXPECT_EQ(m_pEdit->Get(), 0);
    return Var(L"cmd");
  }
  void Answer(const std::wstring& text) {
    Var(L"cmd") = text;
    EXPECT_EQ(m_pEdit->Put(), 0);
  }
  // The "stack" rows added since the preloaded two.
  std::vector<std::wstring> Recorded() {
    std::vector<std::wstring> commands;
    std::wstring text;
    for (int32_t row = 3; row < m_pSettings->GetRowCount(); ++row)
      if (m_pSettings->GetCellText(row, 1, text)) commands.push_back(text);
    return commands;
  }

  CShellTable* m_pSettings = nullptr;
  CSPEdit* m_pEdit = nullptr;
};

TEST_F(ConsoleControlTest, CommandsWaitWhileBusyAndRepeatsAndExitAreKeptApart) {
  EXPECT_EQ(Text(), L">   ");
  Enter(L"play");
  EXPECT_TRUE(Reported());
  EXPECT_EQ(Take(), L"play");
  Enter(L"typed");  // busy: no prompt takes input
  ASSERT_TRUE(platform::WriteClipboardText(L"stop\r\n"));
  d.m_driver.PressKey(0, Qt::Key_V, Qt::ControlModifier);  // a pasted command waits
  EXPECT_FALSE(Reported());
  Answer(L"done");
  EXPECT_EQ(Var(L"cmd"), L"");
  EXPECT_EQ(Text(), L"> play  \r\ndone\r\n> stop  \r\n");
  EXPECT_TRUE(Reported());  // the waiting one, at once
  EXPECT_EQ(Take(), L"stop");
  Answer(L"");
  Enter(L"stop");
  EXPECT_TRUE(Reported());
  EXPECT_EQ(Take(), L"stop");
  Answer(L"");
  EXPECT_EQ(Recorded(), (std::vector<std::wstring>{L"play", L"stop"}));  // a repeat is stored once
  Enter(L"Exit");
  EXPECT_TRUE(Reported());
  EXPECT_EQ(Take(), L"Exit");
  ASSERT_TRUE(platform::WriteClipboardText(L"again\r\n"));
  d.m_driver.PressKey(0, Qt::Key_V, Qt::ControlModifier);
  EXPECT_TRUE(Reported());  // "exit" left the console free: no wait
}

TEST_F(ConsoleControlTest, ClearAndTheEndsOfTheHistory) {
  Enter(L"Clear");
  EXPECT_FALSE(Reported());
  EXPECT_EQ(Text(), L">   ");
  // The oldest entry is the empty line the console started with.
  const std::pair<Qt::Key, const wchar_t*> steps[] = {
      {Qt::Key_Up, L"Clear"},   {Qt::Key_Up, L"newer"},   {Qt::Key_Up, L"older"},   {Qt::Key_Up, L""},
      {Qt::Key_Up, L""},        {Qt::Key_Down, L"older"}, {Qt::Key_Down, L"newer"}, {Qt::Key_Down, L"Clear"},
      {Qt::Key_Down, L""},      {Qt::Key_Down, L""},
  };
  for (const auto& [key, shown] : steps) {
    d.m_driver.PressKey(0, key);
    EXPECT_EQ(m_pEdit->Editor().GetInputLine(), shown);
  }
}

TEST_F(ConsoleControlTest, ThreePastedLinesAreTakenOneByOne) {
  ASSERT_TRUE(platform::WriteClipboardText(L"a\r\nb\r\nc\r\n"));
  d.m_driver.PressKey(0, Qt::Key_V, Qt::ControlModifier);
  for (const wchar_t* command : {L"a", L"b", L"c"}) {
    EXPECT_TRUE(Reported()) << Narrow(command);
    EXPECT_EQ(Take(), command);
    Answer(L"");
  }
  EXPECT_FALSE(Reported());
  EXPECT_EQ(Text(), L"> a  \r\n> b  \r\n> c  \r\n>   ");
}

TEST_F(ConsoleControlTest, ItsMenuPastesIntoTheInputLine) {
  ASSERT_TRUE(platform::WriteClipboardText(L"pasted"));
  QWidget* pViewport = Sci().Widget()->viewport();
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), pViewport->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(pViewport, &event);
  ASSERT_TRUE(CDialogTestDriver::ChoosePopupItem(2));
  EXPECT_EQ(m_pEdit->Editor().GetInputLine(), L"pasted");
  EXPECT_TRUE(d.TakeReports().empty());  // the dialog's own menu is not asked for
}

TEST(ConsoleControl, ATableVariableShowsItsRowsAndTakesACommandAsOneRow) {
  CEditFixture f;
  CShellTable& rows = f.Table(L"rows", {L"first", L"second"});
  f.Settings({{L"type", L"cli"}});
  CSPEdit& edit = f.Make(L"rows");
  ASSERT_EQ(edit.Put(), 0);
  EXPECT_EQ(f.Text(), L"first\r\nsecond\r\n>   ");
  f.d.m_driver.Type(0, L"go");
  f.d.m_driver.PressKey(0, Qt::Key_Return);
  ASSERT_EQ(edit.Get(), 0);
  EXPECT_EQ(CEditFixture::Rows(rows), L"go");
}

// The "clear" setting takes the prompt with the text: typing and pasting
// wait for the next prompt instead of writing where it was.
TEST(ConsoleControl, ClearedByASettingItTakesNoInputUntilThePromptReturns) {
  CEditFixture f;
  CShellTable& rows = f.Table(L"rows", {L"answer"});
  CShellTable& settings = f.Settings({{L"type", L"cli"}});
  CSPEdit& edit = f.Make(L"rows");
  ASSERT_EQ(edit.Put(), 0);
  CEditFixture::AddSetting(settings, L"clear", L"");
  rows.ModifyAllRows(-1);
  ASSERT_EQ(edit.Put(), 0);
  EXPECT_EQ(f.Text(), L"");
  f.d.m_driver.Type(0, L"typed");
  ASSERT_TRUE(platform::WriteClipboardText(L"pasted"));
  f.d.m_driver.PressKey(0, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(f.Text(), L"");
  int32_t row = 0;
  EXPECT_TRUE(rows.AppendRows(row, 1));
  EXPECT_TRUE(rows.SetCellText(row, 0, L"next", nullptr));
  ASSERT_EQ(edit.Put(), 0);
  EXPECT_EQ(f.Text(), L"next\r\n>   ");
}

}  // namespace
}  // namespace dialogs
