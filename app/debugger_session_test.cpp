// The macro debugger as a user meets it: the library's trace window on real
// (offscreen) dialogs, a macro stopped at a breakpoint, keys pressed in the
// window, the settings file written when the macro switches the debugger
// off.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QKeySequence>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/trace_window_test_support.h"
#include "dialogs/controls/sp_edit.h"

namespace debugger_session_test {

using namespace std::chrono_literals;
using namespace trace_window_test;
using namespace trace_ctrl;
namespace fs = std::filesystem;

// A debugger made (INIT) and switched on (ON); the breakpoint goes on
// "#b := 1" (line 5); the call of sub is line 6, the callee's lines 11 and 12.
constexpr const char* kMacro =
    "[MACRO main]\n"
    "MSG DEBUG INIT\n"
    "MSG DEBUG ON\n"
    "#a := 1\n"
    "#b := 1\n"
    "sub\n"
    "#a := 2\n"
    "WRITELOG 'a=$#a b=$#b'\n"
    "MSG DEBUG OFF\n"
    "[MACRO sub]\n"
    "#x := 7\n"
    "#x := 8\n";

// The names the variables view lists.
std::vector<std::wstring> VariableNames() {
  std::vector<std::wstring> names;
  dialogs::CSPListCtrl* pList = MainList(kVariables);
  for (int row = 0; pList && row < pList->model()->rowCount(); ++row) names.push_back(Cell(kVariables, row, 0));
  return names;
}

// The value the variables view lists for the name.
std::wstring ListedValue(const std::wstring& name) {
  dialogs::CSPListCtrl* pList = MainList(kVariables);
  for (int row = 0; pList && row < pList->model()->rowCount(); ++row)
    if (Cell(kVariables, row, 0) == name) return Cell(kVariables, row, 1);
  return {};
}

class DebuggerSessionTest : public CTraceWindowSession {
 protected:
  explicit DebuggerSessionTest(const char* pszMacro = kMacro) : CTraceWindowSession("debugger_session", pszMacro) {}

  // A key pressed in the trace window; then the stack's top row.
  std::wstring Press(Qt::Key key, Qt::KeyboardModifiers modifiers, const std::wstring& expectedTop) {
    dialogs::CSPListCtrl* pStack = MainList(kStack);
    if (!pStack) return L"(no stack list)";
    QTest::keyClick(pStack, key, modifiers);
    WaitUntil([&] { return TopOfStack() == expectedTop; });
    return TopOfStack();
  }
};

TEST_F(DebuggerSessionTest, BreakpointStepKeysAndSettingsFile) {
  const std::wstring file = macro.wstring();
  ASSERT_TRUE(g_BreakpointList.Add(file, 4));  // line index 4: "#b := 1"
  ASSERT_TRUE(Start());

  ASSERT_TRUE(WaitUntil([] { return TopOfStack() == L"main (5)"; })) << "top of stack: " << TopOfStack();
  EXPECT_EQ(Cell(kStack, 1, 0).substr(0, 12), L"MASTERSHELL ");

  EXPECT_EQ(Press(Qt::Key_F8, Qt::NoModifier, L"main (6)"), L"main (6)");
  EXPECT_EQ(Press(Qt::Key_F11, Qt::NoModifier, L"sub (11)"), L"sub (11)");
  EXPECT_EQ(Cell(kStack, 1, 0), L"main (6)");
  EXPECT_EQ(Press(Qt::Key_F8, Qt::NoModifier, L"sub (12)"), L"sub (12)");
  EXPECT_EQ(Press(Qt::Key_F11, Qt::ControlModifier, L"main (7)"), L"main (7)");

  // F5 runs to the end; switching off writes the settings file.
  const fs::path settings = folder / "Zeq.DBg";
  QTest::keyClick(MainList(kStack), Qt::Key_F5);
  ASSERT_TRUE(WaitUntil([&] { return dialog->IsEnded() || fs::exists(settings); }));
  ASSERT_TRUE(Logged(L"a=2 b=1"));
  EXPECT_TRUE(fs::exists(settings));
  EXPECT_GT(fs::file_size(settings), 4u);
}

// ON with a macro's name and no INIT before it makes the debugger and stops
// when that macro starts, at its first statement (line 8).
constexpr const char* kOnMacroMacro =
    "[MACRO main]\n"
    "MSG DEBUG ON sub\n"
    "#a := 1\n"
    "sub\n"
    "WRITELOG 'done'\n"
    "MSG DEBUG OFF\n"
    "[MACRO sub]\n"
    "#x := 7\n";

class DebuggerOnMacroTest : public DebuggerSessionTest {
 protected:
  DebuggerOnMacroTest() : DebuggerSessionTest(kOnMacroMacro) {}
};

TEST_F(DebuggerOnMacroTest, OnNameWithoutInitStopsWhenThatMacroStarts) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(WaitUntil([] { return TopOfStack() == L"sub (8)"; })) << "top of stack: " << TopOfStack();
  EXPECT_EQ(Cell(kStack, 1, 0), L"main (4)");
  QTest::keyClick(MainList(kStack), Qt::Key_F5);
  EXPECT_TRUE(Logged(L"done"));
}

// Stopped at line 3, each statement after it one line down.
constexpr const char* kKeysMacro =
    "[MACRO main]\n"
    "MSG DEBUG INIT /S\n"
    "#a := 1\n"
    "#a := 2\n"
    "#a := 3\n"
    "#a := 4\n"
    "#a := 5\n"
    "WRITELOG 'done'\n"
    "MSG DEBUG OFF\n";

// The widget in which a user types: a control's own, or what the editor
// inside it hands the focus to.
QWidget* TypingWidget(int control) {
  QWidget* pControl = Control(kMainTitle, control);
  return pControl && pControl->focusProxy() ? pControl->focusProxy() : pControl;
}

// Where the user puts the focus before pressing the debugger's keys: a
// click on a control, and the line of the stop after it (a button steps as
// it takes the focus).
struct SFocusPlace {
  const char* m_pszName;
  int m_nControl;
  int m_nLine;
};

void PrintTo(const SFocusPlace& place, std::ostream* pOut) { *pOut << place.m_pszName; }

class DebuggerKeysTest : public DebuggerSessionTest, public ::testing::WithParamInterface<SFocusPlace> {
 protected:
  DebuggerKeysTest() : DebuggerSessionTest(kKeysMacro) {}

  // Whether the macro comes to stand at the line, with the run buttons back.
  static bool StopsAt(int line) {
    const std::wstring top = L"main (" + std::to_wstring(line) + L")";
    return WaitUntil(
        [&] {
          QWidget* pContinue = Control(kMainTitle, kContinue);
          return pContinue && pContinue->isEnabled() && TopOfStack() == top;
        },
        5s);
  }
};

// The keys reach the debugger wherever the focus is in its window; each
// key goes to the widget that has the focus.
TEST_P(DebuggerKeysTest, StepKeysWorkWhereverTheFocusIs) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(StopsAt(3)) << "top of stack: " << TopOfStack();
  QWidget* pTarget = TypingWidget(GetParam().m_nControl);
  ASSERT_NE(pTarget, nullptr);
  auto* pArea = qobject_cast<QAbstractScrollArea*>(pTarget);
  QTest::mouseClick(pArea ? pArea->viewport() : pTarget, Qt::LeftButton);
  int line = GetParam().m_nLine;
  ASSERT_TRUE(StopsAt(line)) << "top of stack: " << TopOfStack();
  ASSERT_NE(QApplication::focusWidget(), MainList(kStack));

  struct SStep {
    Qt::Key m_key;
    Qt::KeyboardModifiers m_modifiers;
  };
  for (const SStep& step : {SStep{Qt::Key_F8, Qt::NoModifier}, SStep{Qt::Key_S, Qt::ControlModifier},
                            SStep{Qt::Key_F11, Qt::NoModifier}}) {
    SCOPED_TRACE(QKeySequence(step.m_key | step.m_modifiers).toString().toStdString());
    QTest::keyClick(static_cast<QWidget*>(nullptr), step.m_key, step.m_modifiers);
    EXPECT_TRUE(StopsAt(++line)) << "top of stack: " << TopOfStack();
  }
  QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_F5);
  EXPECT_TRUE(Logged(L"done"));
}

INSTANTIATE_TEST_SUITE_P(Places, DebuggerKeysTest,
                         ::testing::Values(SFocusPlace{"StepOverButton", kStepOver, 4},
                                           SFocusPlace{"SourceView", kSource, 3},
                                           SFocusPlace{"OutputConsole", kOutput, 3}),
                         [](const testing::TestParamInfo<SFocusPlace>& place) {
                           return std::string(place.param.m_pszName);
                         });

// The variable dialog asks for #a's new value at the breakpoint on line 5;
// line 6 shows the value the macro goes on with.
constexpr const char* kEditMacro =
    "[MACRO main]\n"
    "MSG DEBUG INIT\n"
    "MSG DEBUG ON\n"
    "#a := 1\n"
    "#b := 1\n"
    "WRITELOG 'a=$#a b=$#b'\n"
    "MSG DEBUG OFF\n";

// How the user leaves the variable dialog: a button's click, or a key in
// the field.
struct SDialogClose {
  QString m_strButton;
  Qt::Key m_key = Qt::Key_unknown;
};

class DebuggerVariableEditTest : public DebuggerSessionTest {
 protected:
  DebuggerVariableEditTest() : DebuggerSessionTest(kEditMacro) {}

  // Double-clicks the variable's row as a user does, types the text over
  // the value in the dialog that opens and closes it; the answer says
  // whether the dialog was found, took the keys and closed.
  std::wstring EditVariable(const std::wstring& name, const QString& text, const SDialogClose& close) {
    dialogs::CSPListCtrl* pList = MainList(kVariables);
    // While a dialog of the debugger was open, the list was disabled.
    if (!pList || !WaitUntil([pList] { return pList->isEnabled(); })) return L"(no variables list)";
    int row = 0;
    while (row < pList->model()->rowCount() && Cell(kVariables, row, 0) != name) ++row;
    if (row == pList->model()->rowCount()) return L"(no row " + name + L")";
    const QPoint point = pList->visualRect(pList->model()->index(row, 0)).center();
    QTest::mouseDClick(pList->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    const QString title = QStringLiteral("Variable ") + QString::fromStdWString(name);
    // The display shows its title before the dialog's controls are made.
    QWidget* pAsk = nullptr;
    QWidget* pField = nullptr;
    if (!WaitUntil([&] {
          if (!(pAsk = FindWindow(title))) return false;
          for (QWidget* pChild : pAsk->findChildren<QWidget*>())
            if (auto* pEdit = dynamic_cast<dialogs::CSPEdit*>(pChild)) pField = pEdit->focusProxy();
          return pField != nullptr;
        }))
      return pAsk ? L"(no edit field)" : L"(no dialog)";
    // The user types at once: the keys go where the focus is.
    const bool bFocused = WaitUntil([&] { return QApplication::focusWidget() == pField; }, 5s);
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(static_cast<QWidget*>(nullptr), text);
    if (close.m_key != Qt::Key_unknown) {
      QTest::keyClick(static_cast<QWidget*>(nullptr), close.m_key);
    } else {
      QAbstractButton* pButton = nullptr;
      for (auto* pCandidate : pAsk->findChildren<QAbstractButton*>())
        if (pCandidate->text() == close.m_strButton) pButton = pCandidate;
      if (!pButton) return L"(no button)";
      QTest::mouseClick(pButton, Qt::LeftButton);
    }
    if (!WaitUntil([&] { return FindWindow(title) == nullptr; }, 5s)) return L"(dialog stays open)";
    return bFocused ? L"closed" : L"closed (the field had no focus)";
  }
};

// A value typed in the dialog and cancelled changes nothing; accepted, the
// variable takes it, and the macro goes on with it. The field's Escape and
// Enter answer as the Cancel and Okay buttons do.
struct SEditWay {
  const char* m_pszName;
  SDialogClose m_cancel;
  SDialogClose m_accept;
};

void PrintTo(const SEditWay& way, std::ostream* pOut) { *pOut << way.m_pszName; }

class DebuggerVariableEditWays : public DebuggerVariableEditTest, public ::testing::WithParamInterface<SEditWay> {};

TEST_P(DebuggerVariableEditWays, TypedValueReachesTheMacroOnlyWhenAccepted) {
  ASSERT_TRUE(g_BreakpointList.Add(macro.wstring(), 4));
  ASSERT_TRUE(Start());
  ASSERT_TRUE(WaitUntil([] { return TopOfStack() == L"main (5)"; })) << "top of stack: " << TopOfStack();
  ASSERT_TRUE(WaitUntil([] { return ListedValue(L"#a") == L"1"; })) << "#a: " << ListedValue(L"#a");

  EXPECT_EQ(EditVariable(L"#a", QStringLiteral("9"), GetParam().m_cancel), L"closed");
  EXPECT_EQ(ListedValue(L"#a"), L"1");
  EXPECT_EQ(EditVariable(L"#a", QStringLiteral("42"), GetParam().m_accept), L"closed");
  EXPECT_TRUE(WaitUntil([] { return ListedValue(L"#a") == L"42"; }, 5s)) << "#a: " << ListedValue(L"#a");

  QTest::keyClick(MainList(kStack), Qt::Key_F5);
  EXPECT_TRUE(Logged(L"a=42 b=1"));
}

INSTANTIATE_TEST_SUITE_P(Ways, DebuggerVariableEditWays,
                         ::testing::Values(SEditWay{"Buttons", {QStringLiteral("Cancel")}, {QStringLiteral("Okay")}},
                                           SEditWay{"Keys", {{}, Qt::Key_Escape}, {{}, Qt::Key_Return}}),
                         [](const testing::TestParamInfo<SEditWay>& way) { return std::string(way.param.m_pszName); });

// Macros that set #a and #b before their first stop: at a breakpoint on
// line 6 after MSG DEBUG ON, at the stop MSG DEBUG INIT /S asks for, and at
// MSG DEBUG STEP after MSG DEBUG ON.
struct SFirstStop {
  const char* m_pszName;
  const char* m_pszMacro;
  bool m_bBreakpoint;
  const wchar_t* m_pszStop;  // the stack's top row there
};

void PrintTo(const SFirstStop& stop, std::ostream* pOut) { *pOut << stop.m_pszName; }

const SFirstStop kFirstStops[] = {
    {"Breakpoint", "[MACRO main]\nMSG DEBUG INIT\nMSG DEBUG ON\n#a := 1\n#b := 1\nWRITELOG 'done'\nMSG DEBUG OFF\n",
     true, L"main (6)"},
    {"InitStop", "[MACRO main]\n#a := 1\n#b := 1\nMSG DEBUG INIT /S\n#c := 1\nWRITELOG 'done'\nMSG DEBUG OFF\n", false,
     L"main (5)"},
    {"Step",
     "[MACRO main]\nMSG DEBUG INIT\nMSG DEBUG ON\n#a := 1\n#b := 1\nMSG DEBUG STEP\n#c := 1\n"
     "WRITELOG 'done'\nMSG DEBUG OFF\n",
     false, L"main (7)"},
};

class DebuggerFirstStopTest : public DebuggerSessionTest, public ::testing::WithParamInterface<SFirstStop> {
 protected:
  DebuggerFirstStopTest() : DebuggerSessionTest(GetParam().m_pszMacro) {}
};

// Once the stack shows the stop, the view shows the frame as it stands
// there, not as it stood when the debugger was switched on.
TEST_P(DebuggerFirstStopTest, VariablesViewListsWhatTheMacroSetSoFar) {
  if (GetParam().m_bBreakpoint) {
    ASSERT_TRUE(g_BreakpointList.Add(macro.wstring(), 5));
  }
  ASSERT_TRUE(Start());
  const std::wstring stop = GetParam().m_pszStop;
  ASSERT_TRUE(WaitUntil([&] { return TopOfStack() == stop; })) << "top of stack: " << TopOfStack();
  EXPECT_EQ(VariableNames(), (std::vector<std::wstring>{L"#a", L"#b", L"#MAC"}));
  QTest::keyClick(MainList(kStack), Qt::Key_F5);
  EXPECT_TRUE(Logged(L"done"));
}

INSTANTIATE_TEST_SUITE_P(Stops, DebuggerFirstStopTest, ::testing::ValuesIn(kFirstStops),
                         [](const testing::TestParamInfo<SFirstStop>& stop) { return std::string(stop.param.m_pszName); });

}  // namespace
