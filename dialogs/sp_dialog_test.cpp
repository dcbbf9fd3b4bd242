#include "dialogs/sp_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "dialogs/controls/dialog_test_driver.h"
#include "dialogs/controls/sp_edit.h"
#include "items/table/shell_table.h"
#include "items/table/table_row.h"
#include "shell/core/shell.h"
#include "shell/core/shell_services.h"
#include "dialogs/controls/sp_static.h"
#include "platform/draw/bitmap_file.h"
#include "platform/draw/virtual_keys.h"
#include "platform/ui/virtual_keys.h"
#include "dialogs/dialog_notification.h"
#include "shell/core/return_codes.h"

namespace dialogs {
namespace {

struct SPosted {
  uint32_t m_nCode = 0;
  uintptr_t m_nParam = 0;
  std::wstring m_strText;
};

class CFakeHost : public IDialogHost {
 public:
  std::vector<SPosted> m_posted;
  std::vector<QSize> m_resized;
  void PostDialogNotification(uint32_t code, uintptr_t param) override { m_posted.push_back({code, param, {}}); }
  void PostDialogNotification(uint32_t code, shell_msg::Payload payload) override {
    const auto* pText = std::get_if<shell_msg::SText>(&payload);
    const auto* pKey = std::get_if<shell_msg::SKey>(&payload);
    m_posted.push_back({code, pKey ? static_cast<uintptr_t>(pKey->Number()) : 0, pText ? pText->m_strText : L""});
  }
  void OnDialogResized(QSize size) override { m_resized.push_back(size); }
  void ToggleDialogFocus() override {}
};

// Stands in for the display around a dialog: its frame reports every key
// that reaches it to the owning shell, as a display does.
class CKeyReportingFrame : public QWidget {
 public:
  explicit CKeyReportingFrame(IDialogHost& host) : m_host(host) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const auto vk = static_cast<uint16_t>(platform::VirtualKeyOf(event->key(), event->modifiers()));
    m_host.PostDialogNotification(shell_msg::kKey, shell_msg::Payload{shell_msg::SKey{vk, false, false}});
  }

 private:
  IDialogHost& m_host;
};

SControlInfo Control(int type, int index, double x, double y, double cx, double cy, std::wstring text = {}) {
  SControlInfo info;
  info.m_nType = type;
  info.m_nIndex = index;
  info.m_dX = x;
  info.m_dY = y;
  info.m_dWidth = cx;
  info.m_dHeight = cy;
  info.m_strText = std::move(text);
  info.m_strVariable = L"v" + std::to_wstring(index);
  return info;
}

struct SDialogTest : ::testing::Test {
  CFakeHost host;
  CKeyReportingFrame frame{host};  // holds the dialog only where a test puts it there
  CSPDialog dialog{host};

  template <class Request>
  Request Ask(Request request) {
    dialog_req::TypedRequest typed{dialog_req::Request{request}};
    EXPECT_TRUE(dialog.OnDialogRequest(typed));
    return std::get<Request>(typed.m_payload);
  }
  int Add(const SControlInfo& info) { return Ask(dialog_req::SAddControl{info, -1}).m_nResult; }
  QWidget* WidgetOf(int id) {
    CSPCtrl* pCtrl = dialog.Controls().GetCtrl(id);
    return pCtrl ? pCtrl->GetWnd() : nullptr;
  }
  void Show() {
    dialog.Widget()->show();
    QApplication::processEvents();
  }
  // Shows the dialog in a frame that reports the keys it gets, as a display does.
  void ShowInFrame() {
    dialog.Widget()->setParent(&frame);
    frame.show();
    Show();
    QApplication::setActiveWindow(&frame);
  }
  int FocusIndex() { return Ask(dialog_req::SGetFocus{}).m_nIndex; }
  // Whether the keyboard's keys go to the control of the index now.
  bool KeysGoTo(int index) {
    const QWidget* pFocus = QApplication::focusWidget();
    QWidget* pWnd = WidgetOf(kFirstControlId + index);
    return pWnd && pFocus && (pFocus == pWnd || pWnd->isAncestorOf(pFocus));
  }
  // Presses a key where the keyboard's keys go now.
  static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* pFocus = QApplication::focusWidget();
    QTest::keyClick(pFocus ? pFocus : QApplication::activeWindow(), key, modifiers);
  }
  // The controls the focus visits, one key press each.
  std::vector<int> Visits(size_t count, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    std::vector<int> visited;
    for (size_t i = 0; i < count; ++i) {
      Press(key, modifiers);
      visited.push_back(FocusIndex());
    }
    return visited;
  }
  // Sets a control's state, then lays the dialog out over its visible controls.
  void SetStateAndLayOut(int index, int state) {
    dialog_req::SSetControlStates request;
    request.m_nIndex = index;
    request.m_nState = state;
    request.m_nLayout = dialog_req::SSetControlStates::kLayoutVisible;
    Ask(request);
  }
};

TEST_F(SDialogTest, ControlsLieOnTheFontGridAndFollowTheirResizeFlags) {
  ASSERT_EQ(Add(Control(kButtonControl, 0, 2, 1, 10, 1, L"Go")), 0);
  SControlInfo grow = Control(kStaticControl, 1, 2, 3, 10, 1, L"text");
  grow.m_nResizeFlags = 0x80;  // widen by the growth
  grow.m_strVariable.clear();
  ASSERT_EQ(Add(grow), 0);
  const QSize wanted = dialog.WantedSize();
  Show();
  EXPECT_EQ(dialog.WantedSize(), wanted);
  const SCharSize chars = dialog.CharSize();
  const SPixelRect expected = LayoutControlRect({200, 100, 1000, 100}, {}, chars);
  EXPECT_EQ(WidgetOf(1000)->geometry(), QRect(expected.m_nLeft, expected.m_nTop, expected.Width(), expected.Height()));
  // Nothing is added once the dialog is shown.
  EXPECT_EQ(Add(Control(kButtonControl, 2, 2, 5, 10, 1, L"Late")), 1);

  const QRect laid = dialog.Controls().GetCtrl(1001)->GetLayoutRect();
  EXPECT_EQ(WidgetOf(1001)->geometry(), laid);
  dialog.Widget()->resize(wanted.width() + 50, wanted.height());
  QApplication::processEvents();
  EXPECT_EQ(WidgetOf(1001)->geometry(), laid.adjusted(0, 0, 50, 0));
  EXPECT_EQ(WidgetOf(1000)->geometry().width(), expected.Width());
  // Smaller than the first layout: everything where the layout put it.
  dialog.Widget()->resize(wanted.width() - 20, wanted.height() - 5);
  QApplication::processEvents();
  EXPECT_EQ(WidgetOf(1001)->geometry(), laid);

  // Margins lay the controls out again.
  Ask(dialog_req::SSetMargins{1.0, 1.0, -1.0, -1.0});
  const SPixelRect moved = LayoutControlRect({200, 100, 1000, 100}, {100, 100, 0, 0}, chars);
  EXPECT_EQ(WidgetOf(1000)->geometry().topLeft(), QPoint(moved.m_nLeft, moved.m_nTop));
}

// A display showing its dialog alone takes the size the dialog asks for:
// its controls keep as much room right and below (the editor farthest
// right, the button lowest) as they have left and above.
TEST_F(SDialogTest, TheControlsStandInTheSameMarginAllRound) {
  ASSERT_EQ(Add(Control(kEditControl, 0, 1, 1, 20, 1)), 0);
  ASSERT_EQ(Add(Control(kButtonControl, 1, 1, 3, 9, 1, L"Okay")), 0);
  dialog.SetShownAlone(true);
  Show();
  const QRect controls = WidgetOf(1000)->geometry().united(WidgetOf(1001)->geometry());
  const QSize client = dialog.Widget()->size();
  EXPECT_EQ(host.m_resized, std::vector<QSize>{client});
  EXPECT_GT(controls.left(), 1);
  EXPECT_EQ(client.width() - controls.right() - 1, controls.left());
  EXPECT_EQ(client.height() - controls.bottom() - 1, controls.top());
}

// A dialog beside graphs is as large as its margins and its farthest
// controls make it: width (R + L + farthest x + cx) x 0.017 x the average
// character width, height (B + T + farthest y + cy) x 0.017 x the
// character height, cut to whole pixels; the graphs take the rest.
TEST_F(SDialogTest, ADialogBesideGraphsIsAsLargeAsItsFarthestControls) {
  struct SCase {
    const char* m_pszWhat;
    std::vector<SControlInfo> m_controls;
    SDialogMargins m_margins;  // units x 100
  };
  const SCase cases[] = {
      {"an edit above a button, 4 units high",
       {Control(kEditControl, 0, 1, 1, 20, 1), Control(kButtonControl, 1, 1, 3, 9, 1, L"Okay")},
       {}},
      {"at the corner", {Control(kButtonControl, 0, 0, 0, 10, 1, L"Go")}, {}},
      {"margins", {Control(kCheckBoxControl, 0, 2, 1, 10, 3, L"Check")}, {100, 50, 200, 150}},
      {"the farthest control is not the last",
       {Control(kEditControl, 0, 1, 6, 30, 2), Control(kEditControl, 1, 1, 1, 5, 1)},
       {}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.m_pszWhat);
    CSPDialog docked(host);
    auto ask = [&docked](auto request) {
      dialog_req::TypedRequest typed{dialog_req::Request{request}};
      EXPECT_TRUE(docked.OnDialogRequest(typed));
    };
    long long nRight = 0, nBottom = 0;  // units x 100
    for (const SControlInfo& info : c.m_controls) {
      ask(dialog_req::SAddControl{info, -1});
      nRight = std::max(nRight, std::llround((info.m_dX + info.m_dWidth) * 100));
      nBottom = std::max(nBottom, std::llround((info.m_dY + info.m_dHeight) * 100));
    }
    const SDialogMargins& m = c.m_margins;
    ask(dialog_req::SSetMargins{m.m_nLeft / 100.0, m.m_nTop / 100.0, m.m_nRight / 100.0, m.m_nBottom / 100.0});
    const SCharSize chars = docked.CharSize();
    const QSize expected(static_cast<int>((m.m_nRight + m.m_nLeft + nRight) * chars.m_nWidth * 17 / 1000),
                         static_cast<int>((m.m_nBottom + m.m_nTop + nBottom) * chars.m_nHeight * 17 / 1000));
    EXPECT_EQ(docked.WantedSize(), expected);
    host.m_resized.clear();
    docked.Widget()->show();
    QApplication::processEvents();
    EXPECT_EQ(docked.Widget()->size(), expected);
    EXPECT_EQ(host.m_resized, std::vector<QSize>{expected});
  }
}

// The dialog's own window hands the focus on: to the default button at
// first, later to the control that had the focus last, whether a macro
// gave it the focus or not.
TEST_F(SDialogTest, TheDialogPassesTheFocusToTheDefaultButtonThenToTheRememberedControl) {
  ASSERT_EQ(Add(Control(kEditControl, 0, 1, 1, 20, 1)), 0);
  SControlInfo okay = Control(kButtonControl, 1, 1, 3, 9, 1, L"Okay");
  okay.m_nOptions = option::kDefaultButton;
  ASSERT_EQ(Add(okay), 0);
  Show();
  QApplication::setActiveWindow(dialog.Widget());
  const auto focusIn = [this](int id) {
    const QWidget* pFocus = QApplication::focusWidget();
    return pFocus == WidgetOf(id) || WidgetOf(id)->isAncestorOf(pFocus);
  };
  dialog.Widget()->setFocus(Qt::OtherFocusReason);
  EXPECT_TRUE(focusIn(1001));
  Ask(dialog_req::SSetFocus{0});
  QApplication::processEvents();
  ASSERT_TRUE(focusIn(1000));
  WidgetOf(1001)->setFocus(Qt::OtherFocusReason);
  dialog.Widget()->setFocus(Qt::OtherFocusReason);
  EXPECT_TRUE(focusIn(1001));
}

// Shown while another window has the keys (as a dialog is right after it
// was shown), the dialog answers FOCUS with the control the focus rule
// gives it: the default button first, later the one given the focus.
TEST_F(SDialogTest, AnInactiveDialogAnswersTheControlTheFocusRuleGives) {
  ASSERT_EQ(Add(Control(kEditControl, 0, 1, 1, 20, 1)), 0);
  SControlInfo okay = Control(kButtonControl, 1, 1, 3, 9, 1, L"Okay");
  okay.m_nOptions = option::kDefaultButton;
  ASSERT_EQ(Add(okay), 0);
  EXPECT_EQ(Ask(dialog_req::SGetFocus{}).m_nIndex, -1);  // not shown yet
  Show();
  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);
  other.setFocus(Qt::OtherFocusReason);
  EXPECT_EQ(Ask(dialog_req::SGetFocus{}).m_nIndex, 1);
  Ask(dialog_req::SSetFocus{0});
  QApplication::processEvents();
  QApplication::setActiveWindow(&other);
  EXPECT_EQ(Ask(dialog_req::SGetFocus{}).m_nIndex, 0);
}

SControlInfo Text(int index, double y, std::wstring text) {
  SControlInfo info = Control(kStaticControl, index, 1, y, 20, 1, std::move(text));
  info.m_strVariable.clear();
  return info;
}

SControlInfo DefaultButton(int index, double y) {
  SControlInfo info = Control(kButtonControl, index, 1, y, 9, 1, L"Okay");
  info.m_nOptions = option::kDefaultButton;
  return info;
}

SControlInfo GroupAround(int index, int first, int last) {
  SControlInfo info = Control(kGroupBoxControl, index, 0, 0, 0, 0, L"Group");
  info.m_strVariable.clear();
  info.m_nGroupFirst = first;
  info.m_nGroupLast = last;
  return info;
}

// A dialog, the control a macro gave the focus (-1: none), where the keys
// go once its window is active, and where Tab then takes them.
struct SFocusCase {
  const char* m_pszName;
  std::vector<SControlInfo> m_controls;
  int m_nFocusedByMacro;
  int m_nFirst;
  std::vector<int> m_tabs;
};

void PrintTo(const SFocusCase& c, std::ostream* pOut) { *pOut << c.m_pszName; }

struct SFocusTest : SDialogTest, ::testing::WithParamInterface<SFocusCase> {};

// The window made active hands its keys to the control the macro gave the
// focus, else to the default button, else to the first control Tab reaches:
// texts, group boxes and progress bars above or between take no keys.
TEST_P(SFocusTest, TheFirstFocusAndTabFollowTheTabStops) {
  const SFocusCase& c = GetParam();
  for (const SControlInfo& info : c.m_controls) ASSERT_EQ(Add(info), 0);
  ShowInFrame();
  if (c.m_nFocusedByMacro >= 0) {
    Ask(dialog_req::SSetFocus{c.m_nFocusedByMacro});
    QApplication::processEvents();
    frame.setFocus(Qt::OtherFocusReason);
    dialog.Widget()->setFocus(Qt::OtherFocusReason);
  }
  EXPECT_TRUE(KeysGoTo(c.m_nFirst));
  EXPECT_EQ(FocusIndex(), c.m_nFirst);
  EXPECT_EQ(Visits(c.m_tabs.size(), Qt::Key_Tab), c.m_tabs);
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, SFocusTest,
    ::testing::Values(
        SFocusCase{"TextThenField",
                   {Text(0, 1, L"Analysis settings"), Control(kEditControl, 1, 1, 3, 10, 1, L"Frame length")},
                   -1, 1, {1}},
        SFocusCase{"TextThenDefaultButton",
                   {Text(0, 1, L"Ready"), Control(kEditControl, 1, 1, 3, 10, 1), DefaultButton(2, 5)}, -1, 2, {1, 2}},
        SFocusCase{"RememberedControl",
                   {Text(0, 1, L"Ready"), Control(kEditControl, 1, 1, 3, 10, 1), Control(kEditControl, 2, 1, 5, 10, 1),
                    DefaultButton(3, 7)},
                   2, 2, {3, 1, 2}},
        SFocusCase{"TabSkipsTextsGroupsAndBars",
                   {Text(0, 1, L"Analysis settings"), Control(kProgressControl, 1, 1, 3, 10, 1),
                    Control(kEditControl, 2, 10, 5, 10, 1, L"Frame length"), GroupAround(3, 1, 2),
                    Text(4, 8, L"note"), Control(kCheckBoxControl, 5, 1, 10, 10, 1, L"Check"),
                    Control(kButtonControl, 6, 1, 12, 9, 1, L"Go")},
                   -1, 2, {5, 6, 2}}),
    [](const ::testing::TestParamInfo<SFocusCase>& focusCase) { return std::string(focusCase.param.m_pszName); });

// The control the focus rule takes cannot take the focus when the dialog
// shows (made so before): the state set on it, and whether a macro gave it
// the focus before.
struct SUnfocusableCase {
  const char* m_pszName;
  int m_nState;
  bool m_bFocusedByMacro;
};

void PrintTo(const SUnfocusableCase& c, std::ostream* pOut) { *pOut << c.m_pszName; }

struct SUnfocusableTest : SDialogTest, ::testing::WithParamInterface<SUnfocusableCase> {};

// The rule goes on to the next control Tab reaches from that one, as it
// does past a text: the field above the default button, whether asked
// while another window has the keys or typed into once the dialog has them.
TEST_P(SUnfocusableTest, TheFirstFocusGoesOnToTheNextTabStop) {
  const SUnfocusableCase& c = GetParam();
  ASSERT_EQ(Add(Text(0, 1, L"Name")), 0);
  ASSERT_EQ(Add(Control(kEditControl, 1, 1, 3, 10, 1)), 0);
  ASSERT_EQ(Add(DefaultButton(2, 5)), 0);
  dialog_req::SSetControlStates state;
  state.m_nIndex = 2;
  state.m_nState = c.m_nState;
  Ask(state);
  if (c.m_bFocusedByMacro) Ask(dialog_req::SSetFocus{2});
  QApplication::processEvents();
  dialog.Widget()->setParent(&frame);
  frame.show();
  Show();
  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);
  other.setFocus(Qt::OtherFocusReason);
  EXPECT_EQ(FocusIndex(), 1);
  QApplication::setActiveWindow(&frame);
  ASSERT_TRUE(KeysGoTo(1));
  EXPECT_EQ(FocusIndex(), 1);
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("xyz"));
  EXPECT_EQ(dynamic_cast<CSPEdit&>(*dialog.Controls().GetCtrl(1001)).Editor().Editor().GetText(), L"xyz");
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, SUnfocusableTest,
    ::testing::Values(SUnfocusableCase{"DefaultButtonDisabled", 2, false},
                      SUnfocusableCase{"FocusedControlHidden", 1, true}),
    [](const ::testing::TestParamInfo<SUnfocusableCase>& c) { return std::string(c.param.m_pszName); });

// A field, a radio group, a button and a check box; how the user reached
// a control (keys pressed and a control clicked first, -1: none), the state
// its command then gives it and where the focus goes on to.
struct SLostFocusCase {
  const char* m_pszName;
  int m_nClicked;
  std::vector<Qt::Key> m_keys;
  int m_nReached;
  int m_nState;
  int m_nFocusAfter;
};

void PrintTo(const SLostFocusCase& c, std::ostream* pOut) { *pOut << c.m_pszName; }

struct SLostFocusTest : SDialogTest, ::testing::WithParamInterface<SLostFocusCase> {
  enum { kField, kFirstRadio, kSecondRadio, kOff, kCheck };
};

// A control that loses the focus to its own command, hidden or disabled,
// hands it on to the next control Tab reaches from it, however it got the
// focus: the next key goes there, never into the field the dialog starts at.
TEST_P(SLostFocusTest, AControlHiddenOrDisabledWithTheFocusHandsItToTheNextTabStop) {
  const SLostFocusCase& c = GetParam();
  ASSERT_EQ(Add(Control(kEditControl, kField, 1, 1, 10, 1)), 0);
  for (int index : {kFirstRadio, kSecondRadio}) {
    SControlInfo radio = Control(kRadioButtonControl, index, 1, index + 2, 10, 1);
    if (index == kSecondRadio) radio.m_strVariable.clear();
    ASSERT_EQ(Add(radio), 0);
  }
  ASSERT_EQ(Add(Control(kButtonControl, kOff, 1, 6, 6, 1, L"Off")), 0);
  ASSERT_EQ(Add(Control(kCheckBoxControl, kCheck, 1, 8, 8, 1, L"C")), 0);
  ShowInFrame();
  dialog_req::SSetControlStates text;
  text.m_nIndex = kField;
  text.m_text = L"aa";
  Ask(text);
  ASSERT_TRUE(KeysGoTo(kField));
  if (c.m_nClicked >= 0) {
    ASSERT_TRUE(CDialogTestDriver(dialog.Controls()).Click(c.m_nClicked));
  }
  for (Qt::Key key : c.m_keys) Press(key);
  ASSERT_TRUE(KeysGoTo(c.m_nReached));
  dialog_req::SSetControlStates state;
  state.m_nIndex = c.m_nReached;
  state.m_nState = c.m_nState;
  Ask(state);
  QApplication::processEvents();
  EXPECT_TRUE(KeysGoTo(c.m_nFocusAfter));
  EXPECT_EQ(FocusIndex(), c.m_nFocusAfter);
  Press(Qt::Key_Space);
  EXPECT_EQ(dynamic_cast<CSPEdit&>(*dialog.Controls().GetCtrl(kFirstControlId + kField)).Editor().Editor().GetText(),
            L"aa");
}

using SL = SLostFocusTest;
INSTANTIATE_TEST_SUITE_P(
    Dialogs, SLostFocusTest,
    ::testing::Values(
        SLostFocusCase{"TabbedToAButtonThatHidesItself", -1, {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Space}, SL::kOff, 1,
                       SL::kCheck},
        SLostFocusCase{"ClickedButtonThatDisablesItself", SL::kOff, {}, SL::kOff, 2, SL::kCheck},
        SLostFocusCase{"RadioButtonReachedByAnArrowThenHidden", -1, {Qt::Key_Tab, Qt::Key_Down}, SL::kSecondRadio, 1,
                       SL::kOff}),
    [](const ::testing::TestParamInfo<SLostFocusCase>& c) { return std::string(c.param.m_pszName); });

// What the shell hears: a code and its parameter.
struct SHeard {
  uint32_t m_nCode;
  uintptr_t m_nParam;
  bool operator==(const SHeard&) const = default;
};

void PrintTo(const SHeard& heard, std::ostream* pOut) {
  *pOut << std::hex << "0x" << heard.m_nCode << std::dec << " " << static_cast<intptr_t>(heard.m_nParam);
}

constexpr SHeard Key(uint32_t vk) { return {shell_msg::kKey, vk}; }
constexpr SHeard Command(int index) { return {shell_msg::kCommand, static_cast<uintptr_t>(index)}; }
constexpr SHeard Update(int index) { return {shell_msg::kUpdate, static_cast<uintptr_t>(index)}; }
constexpr SHeard kOkay{shell_msg::kOkay, static_cast<uintptr_t>(-1)};

// What the shell heard since the list was last cleared.
std::vector<SHeard> Heard(const std::vector<SPosted>& posted) {
  std::vector<SHeard> heard;
  for (const SPosted& p : posted) heard.push_back({p.m_nCode, p.m_nParam});
  return heard;
}

// A radio group, a field, a button and a field: where the focus starts, the
// keys pressed or the control clicked, the control whose state then
// changes, its state and the field that the focus passes to.
struct SKeptFocusCase {
  const char* m_pszName;
  int m_nFocus;
  std::vector<Qt::Key> m_keys;
  int m_nClicked;
  int m_nChanged;
  int m_nState;
  int m_nField;
};

void PrintTo(const SKeptFocusCase& c, std::ostream* pOut) { *pOut << c.m_pszName; }

struct SKeptFocusTest : SDialogTest, ::testing::WithParamInterface<SKeptFocusCase> {
  enum { kFirstRadio, kSecondRadio, kField, kOff, kLastField };
};

// A field that the focus passes to from a control hidden or disabled by a
// command never lost the focus: it reports no UPDATE, and typing goes on
// into it.
TEST_P(SKeptFocusTest, TheFieldTheFocusPassesToReportsNoUpdate) {
  const SKeptFocusCase& c = GetParam();
  for (int index : {kFirstRadio, kSecondRadio}) {
    SControlInfo radio = Control(kRadioButtonControl, index, 1, index + 1, 10, 1);
    if (index == kSecondRadio) radio.m_strVariable.clear();
    ASSERT_EQ(Add(radio), 0);
  }
  ASSERT_EQ(Add(Control(kEditControl, kField, 1, 4, 10, 1)), 0);
  ASSERT_EQ(Add(Control(kButtonControl, kOff, 1, 6, 6, 1, L"Off")), 0);
  ASSERT_EQ(Add(Control(kEditControl, kLastField, 1, 8, 10, 1)), 0);
  ShowInFrame();
  Ask(dialog_req::SSetFocus{c.m_nFocus});
  QApplication::processEvents();
  ASSERT_TRUE(KeysGoTo(c.m_nFocus));
  if (c.m_nClicked >= 0) {
    ASSERT_TRUE(CDialogTestDriver(dialog.Controls()).Click(c.m_nClicked));
  }
  for (Qt::Key key : c.m_keys) Press(key);
  ASSERT_FALSE(host.m_posted.empty());
  ASSERT_EQ(Heard(host.m_posted).back(), Command(c.m_nChanged == kOff ? kOff : kFirstRadio));
  host.m_posted.clear();
  dialog_req::SSetControlStates state;
  state.m_nIndex = c.m_nChanged;
  state.m_nState = c.m_nState;
  Ask(state);
  QApplication::processEvents();
  EXPECT_TRUE(KeysGoTo(c.m_nField));
  EXPECT_EQ(Heard(host.m_posted), std::vector<SHeard>{});
  Press(Qt::Key_X);
  auto& field = dynamic_cast<CSPEdit&>(*dialog.Controls().GetCtrl(kFirstControlId + c.m_nField));
  EXPECT_EQ(field.Editor().Editor().GetText(), L"x");
}

using SKF = SKeptFocusTest;
INSTANTIATE_TEST_SUITE_P(
    Dialogs, SKeptFocusTest,
    ::testing::Values(
        SKeptFocusCase{"ButtonTabbedToHidesItself", SKF::kField, {Qt::Key_Tab, Qt::Key_Space}, -1, SKF::kOff, 1,
                       SKF::kLastField},
        SKeptFocusCase{"ButtonClickedDisablesItself", SKF::kField, {}, SKF::kOff, SKF::kOff, 2, SKF::kLastField},
        SKeptFocusCase{"RadioMarkedByAnArrowHiddenByItsGroup", SKF::kFirstRadio, {Qt::Key_Down}, -1,
                       SKF::kSecondRadio, 1, SKF::kField}),
    [](const ::testing::TestParamInfo<SKeptFocusCase>& c) { return std::string(c.param.m_pszName); });


// Buttons (one or two) that lose the keys to the dialog itself, all hidden
// or all disabled at once, then states set in turn (index and state), with
// the frame around the dialog taking the keys before, as a graph does; the
// control that has them then (-1: the frame).
struct SRegainedFocusCase {
  const char* m_pszName;
  int m_nButtons;
  int m_nLostState;
  bool m_bFrameTakesKeys;
  std::vector<std::pair<int, int>> m_states;
  int m_nFocusAfter;
};

void PrintTo(const SRegainedFocusCase& c, std::ostream* pOut) { *pOut << c.m_pszName; }

struct SRegainedFocusTest : SDialogTest, ::testing::WithParamInterface<SRegainedFocusCase> {
  void SetState(int index, int count, int state) {
    dialog_req::SSetControlStates request;
    request.m_nIndex = index;
    request.m_nCount = count;
    request.m_nState = state;
    Ask(request);
  }
};

// While the dialog holds the keys itself, since no control could take
// them, a control that can again takes them by the rule that placed the
// focus first: FOCUS answers it and Space is its COMMAND. While another
// window of the display has the keys, they stay there.
TEST_P(SRegainedFocusTest, AControlShownOrEnabledAgainTakesTheKeysTheDialogHeld) {
  const SRegainedFocusCase& c = GetParam();
  for (int index = 0; index < c.m_nButtons; ++index)
    ASSERT_EQ(Add(Control(kButtonControl, index, 1, 1 + 2 * index, 8, 1, L"Go")), 0);
  ShowInFrame();
  ASSERT_TRUE(KeysGoTo(0));
  Press(Qt::Key_Space);
  ASSERT_FALSE(host.m_posted.empty());
  ASSERT_EQ((SHeard{host.m_posted.back().m_nCode, host.m_posted.back().m_nParam}), Command(0));
  SetState(0, c.m_nButtons, c.m_nLostState);
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), dialog.Widget());
  if (c.m_bFrameTakesKeys) frame.setFocus(Qt::OtherFocusReason);
  for (const auto& [index, state] : c.m_states) SetState(index, 1, state);
  QApplication::processEvents();
  EXPECT_EQ(FocusIndex(), c.m_nFocusAfter);
  if (c.m_nFocusAfter >= 0) {
    EXPECT_TRUE(KeysGoTo(c.m_nFocusAfter));
  }
  host.m_posted.clear();
  Press(Qt::Key_Space);
  std::vector<SHeard> heard;
  for (const SPosted& posted : host.m_posted) heard.push_back({posted.m_nCode, posted.m_nParam});
  std::vector<SHeard> expected{Key(platform::VK_SPACE)};  // a push button reports its keys too
  if (c.m_nFocusAfter >= 0) expected.push_back(Command(c.m_nFocusAfter));
  EXPECT_EQ(heard, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, SRegainedFocusTest,
    ::testing::Values(SRegainedFocusCase{"OnlyButtonShownAgain", 1, 1, false, {{0, 3}}, 0},
                      SRegainedFocusCase{"OnlyButtonEnabledAgain", 1, 2, false, {{0, 3}}, 0},
                      SRegainedFocusCase{"ShownStillDisabledTakesNothing", 1, 1, false, {{0, 2}}, -1},
                      SRegainedFocusCase{"TheFirstShownOfTwoKeepsThem", 2, 1, false, {{1, 3}, {0, 3}}, 1},
                      SRegainedFocusCase{"TheFrameKeepsTheKeysItTook", 1, 1, true, {{0, 3}}, -1}),
    [](const ::testing::TestParamInfo<SRegainedFocusCase>& c) { return std::string(c.param.m_pszName); });

// While a combo box's list is open (it is a window of its own), FOCUS
// answers the combo box, however it was opened, not the control the dialog
// gave the focus before nor the default button; so it does once the list
// is closed.
TEST_F(SDialogTest, FocusAnswersTheComboBoxWhoseListIsOpen) {
  CShellServices services;
  CShell shell{nullptr, &services};
  shell.SetVariable(L"colours", L"red green blue");
  ASSERT_EQ(Add(Control(kEditControl, 0, 1, 1, 10, 1)), 0);
  SControlInfo combo = Control(kComboBoxControl, 1, 1, 3, 10, 4);
  combo.m_strSecondName = L"colours";
  ASSERT_EQ(Add(combo), 0);
  ASSERT_EQ(Add(DefaultButton(2, 8)), 0);
  ShowInFrame();
  dialog_req::SSetControlStates put;
  put.m_nTransfer = dialog_req::SSetControlStates::kPut;
  put.m_pShell = &shell;
  Ask(put);
  auto* pCombo = qobject_cast<QComboBox*>(WidgetOf(1001));
  ASSERT_NE(pCombo, nullptr);
  for (bool bClick : {true, false}) {
    SCOPED_TRACE(bClick ? "opened by a click" : "Tab, then Alt+Down");
    QApplication::processEvents();
    QApplication::setActiveWindow(&frame);
    Ask(dialog_req::SSetFocus{0});
    QApplication::processEvents();
    ASSERT_EQ(FocusIndex(), 0);
    if (bClick) {
      QTest::mouseClick(pCombo, Qt::LeftButton, {}, QPoint(pCombo->width() - 5, pCombo->height() / 2));
    } else {
      Press(Qt::Key_Tab);
      Press(Qt::Key_Down, Qt::AltModifier);
    }
    ASSERT_TRUE(pCombo->view()->isVisible());
    EXPECT_EQ(FocusIndex(), 1);
    Press(Qt::Key_Escape);
    ASSERT_FALSE(pCombo->view()->isVisible());
    EXPECT_EQ(FocusIndex(), 1);
  }
}

// A pane hidden and the dialog laid out over the visible controls: the
// controls above take its room when the dialog keeps its size, and a
// control hidden meanwhile is where the layout wants it once the pane is
// back.
TEST_F(SDialogTest, ALayoutOfTheVisibleControlsGivesAHiddenPanesRoomAndTakesItBack) {
  SControlInfo list = Control(kStaticControl, 0, 1, 1, 10, 4, L"list");
  list.m_nResizeFlags = 0x20;  // grows by the height gained
  SControlInfo button = Control(kButtonControl, 1, 1, 6, 10, 1, L"under the list");
  button.m_nResizeFlags = 0x02;  // moves down by it
  SControlInfo pane = Control(kStaticControl, 2, 1, 8, 10, 3, L"pane");
  pane.m_nResizeFlags = 0x02;
  for (SControlInfo* pInfo : {&list, &button, &pane}) {
    pInfo->m_strVariable.clear();
    ASSERT_EQ(Add(*pInfo), 0);
  }
  Show();
  const QSize full = dialog.Widget()->size();
  std::map<int, QRect> laid;
  for (int id : {1000, 1001, 1002}) laid[id] = WidgetOf(id)->geometry();
  auto states = [&](int index, int state) {
    SetStateAndLayOut(index, state);
    // The display keeps the dialog's size.
    dialog.Widget()->resize(full);
    QApplication::processEvents();
  };

  states(2, 1);
  const int room = full.height() - dialog.WantedSize().height();
  ASSERT_GT(room, laid[1002].height());
  EXPECT_EQ(WidgetOf(1000)->geometry(), laid[1000].adjusted(0, 0, 0, room));
  EXPECT_EQ(WidgetOf(1001)->geometry(), laid[1001].translated(0, room));

  states(1, 1);
  states(2, 3);
  EXPECT_EQ(dialog.WantedSize(), full);
  for (int id : {1000, 1001, 1002}) EXPECT_EQ(WidgetOf(id)->geometry(), laid[id]) << id;
}

// The display hears of each new layout size while the request that laid
// the dialog out still runs, so that what the shell asks for next comes
// after it; a layout of the same size says nothing.
TEST_F(SDialogTest, TheHostHearsEachNewLayoutSizeAtOnce) {
  for (SControlInfo info : {Control(kStaticControl, 0, 1, 1, 20, 4, L"top"),
                            Control(kStaticControl, 1, 1, 6, 10, 3, L"pane")}) {
    info.m_strVariable.clear();
    ASSERT_EQ(Add(info), 0);
  }
  Show();
  const QSize full = dialog.Widget()->size();
  EXPECT_EQ(host.m_resized, std::vector<QSize>{full});
  SetStateAndLayOut(1, 1);
  const QSize small = dialog.WantedSize();
  ASSERT_LT(small.height(), full.height());
  EXPECT_EQ(host.m_resized, (std::vector<QSize>{full, small}));
  SetStateAndLayOut(0, 3);
  SetStateAndLayOut(1, 3);
  EXPECT_EQ(host.m_resized, (std::vector<QSize>{full, small, full}));
}

TEST_F(SDialogTest, StatesAndTextsReachLabelsAndRanges) {
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Add(Control(kCheckBoxControl, i, 1, 1 + 2 * i, 10, 1, L"c")), 0);
  SControlInfo labelled = Control(kSliderControl, 3, 12, 1, 10, 1, L"Level");
  ASSERT_EQ(Add(labelled), 0);
  ASSERT_NE(WidgetOf(2003), nullptr);
  Show();

  dialog_req::SSetControlStates hide;
  hide.m_nIndex = 1;
  hide.m_nCount = 3;
  hide.m_nState = 1;
  Ask(hide);
  EXPECT_FALSE(WidgetOf(1000)->isHidden());
  for (int id : {1001, 1002, 1003, 2003}) EXPECT_TRUE(WidgetOf(id)->isHidden()) << id;
  dialog_req::SSetControlStates show;
  show.m_nIndex = 3;
  show.m_nState = 2;
  show.m_text = L"New label";
  Ask(show);
  EXPECT_FALSE(WidgetOf(1003)->isHidden());
  EXPECT_FALSE(WidgetOf(1003)->isEnabled());
  EXPECT_EQ(dialog.Controls().Template().GetItem(2003)->m_strTitle, L"New label");
  // A control above 999 is none, whatever its low bits.
  dialog_req::SSetControlStates far;
  far.m_nIndex = 4096;
  far.m_nState = 1;
  Ask(far);
  EXPECT_FALSE(WidgetOf(1000)->isHidden());

  const dialog_req::SGetInfo info = Ask(dialog_req::SGetInfo{});
  EXPECT_TRUE(info.m_bAnswered);
  EXPECT_EQ(info.m_nHighestIndex, 3);
  EXPECT_EQ(info.m_nWindowCount, 5);
}

TEST_F(SDialogTest, PopupItemsAndContextMenusReportTheirCodes) {
  ASSERT_EQ(Add(Control(kButtonControl, 4, 1, 1, 10, 1, L"Go")), 0);
  SControlInfo labelled = Control(kSliderControl, 5, 12, 3, 10, 1, L"Level");
  ASSERT_EQ(Add(labelled), 0);
  Show();
  Ask(dialog_req::SDefinePopup{L"a", {L"x"}});
  Ask(dialog_req::SDefinePopup{L"b", {L"y"}});
  Ask(dialog_req::SDefinePopup{L"Tools", {L"Open", L"*", L">More", L"A", L"B", L"<", L"Close"}});
  Ask(dialog_req::SSetPopupItemState{203, -1, 1});
  Ask(dialog_req::STrackPopup{true, 0, L"TOOLS"});
  // The request is answered before the menu opens.
  EXPECT_EQ(dialog.OpenPopup(), nullptr);
  QApplication::processEvents();
  QMenu* pMenu = dialog.OpenPopup();
  ASSERT_NE(pMenu, nullptr);
  const QList<QAction*> actions = pMenu->actions();
  ASSERT_EQ(actions.size(), 4);
  EXPECT_TRUE(actions[3]->isChecked());
  QMenu* pMore = actions[2]->menu();
  ASSERT_NE(pMore, nullptr);
  pMore->actions()[1]->trigger();
  ASSERT_FALSE(host.m_posted.empty());
  EXPECT_EQ(host.m_posted.back().m_nCode, shell_msg::kCmItem);
  EXPECT_EQ(host.m_posted.back().m_nParam, 202u);

  // A right click on a label names its control; on the background -1.
  QWidget* pLabel = WidgetOf(2005);
  ASSERT_NE(pLabel, nullptr);
  const QPoint inLabel = pLabel->geometry().center();
  QContextMenuEvent onLabel(QContextMenuEvent::Mouse, inLabel, dialog.Widget()->mapToGlobal(inLabel));
  QApplication::sendEvent(dialog.Widget(), &onLabel);
  EXPECT_EQ(host.m_posted.back().m_nCode, shell_msg::kCmStat);
  EXPECT_EQ(host.m_posted.back().m_nParam, 5u);
  QContextMenuEvent onBackground(QContextMenuEvent::Mouse, QPoint(1, 1), dialog.Widget()->mapToGlobal(QPoint(1, 1)));
  QApplication::sendEvent(dialog.Widget(), &onBackground);
  EXPECT_EQ(static_cast<intptr_t>(host.m_posted.back().m_nParam), -1);

  // Deleting is answered first too; then tracking shows nothing.
  Ask(dialog_req::SDeleteAllPopups{});
  QApplication::processEvents();
  Ask(dialog_req::STrackPopup{false, 2, {}});
  QApplication::processEvents();
  EXPECT_EQ(dialog.OpenPopup(), pMenu);
}

TEST_F(SDialogTest, ConnectingAndListRequestsNameMissingControls) {
  EXPECT_EQ(Ask(control_req::SConnectControl{7, nullptr, false, 0}).m_nResult, control_req::kNoControl);
  EXPECT_EQ(Ask(control_req::SStartCellEdit{7}).m_nResult, 187);
  EXPECT_EQ(Ask(control_req::SEditorFunction{7, 1, 10}).m_nResult, 187);
  EXPECT_EQ(Ask(dialog_req::SGetCellEditing{7}).m_nResult, -1);
  ASSERT_EQ(Add(Control(kButtonControl, 7, 1, 1, 10, 1, L"Go")), 0);
  EXPECT_EQ(Ask(control_req::SStartCellEdit{7}).m_nResult, 463);
  EXPECT_EQ(Ask(dialog_req::SGetCellEditing{7}).m_nResult, -1);
  // A list view without rows has no cell to edit, and edits none.
  SControlInfo list = Control(kListViewControl, 8, 1, 3, 20, 5);
  list.m_strSecondName = L"t";
  ASSERT_EQ(Add(list), 0);
  Show();
  EXPECT_EQ(Ask(control_req::SStartCellEdit{8, 0, 0}).m_nResult, rc::kTableColumnOutOfBounds);
  EXPECT_EQ(Ask(dialog_req::SGetCellEditing{8}).m_nResult, 0);
  // The end of an edit reaches the shell with the list's index.
  dialog.OnCellEditNotify(shell_msg::kCellEditedTab, L"1008 0 1 3 a b 3 abc");
  ASSERT_FALSE(host.m_posted.empty());
  EXPECT_EQ(host.m_posted.back().m_nCode, shell_msg::kCellEditedTab);
  EXPECT_EQ(host.m_posted.back().m_strText, L"8 0 1 3 a b 3 abc");
}

// A text for an EDIT goes to its label when it has one, else into the editor
// the user sees (not only the window beneath it).
TEST_F(SDialogTest, AnEditsTextReachesItsLabelElseItsEditor) {
  ASSERT_EQ(Add(Control(kEditControl, 0, 1, 1, 20, 2)), 0);
  ASSERT_EQ(Add(Control(kEditControl, 1, 12, 4, 20, 2, L"Name")), 0);
  Show();
  for (int index : {0, 1}) {
    dialog_req::SSetControlStates text;
    text.m_nIndex = index;
    text.m_text = L"typed";
    Ask(text);
  }
  auto editorText = [this](int id) {
    return dynamic_cast<CSPEdit&>(*dialog.Controls().GetCtrl(id)).Editor().Editor().GetText();
  };
  EXPECT_EQ(editorText(1000), L"typed");
  EXPECT_EQ(editorText(1001), L"");
  EXPECT_EQ(dialog.Controls().Template().GetItem(2001)->m_strTitle, L"typed");
}

TEST_F(SDialogTest, TheEditorFunctionSetsAnEditControlsLineLimit) {
  ASSERT_EQ(Add(Control(kEditControl, 4, 1, 1, 20, 5)), 0);
  ASSERT_EQ(Add(Control(kButtonControl, 5, 1, 7, 10, 1, L"Go")), 0);
  Show();
  auto& edit = dynamic_cast<CSPEdit&>(*dialog.Controls().GetCtrl(1004));
  edit.Editor().Apply({EditSetting::kType, L"log"});
  for (const wchar_t* line : {L"1", L"2", L"3", L"4"}) edit.Editor().OutputText(line);
  EXPECT_EQ(Ask(control_req::SEditorFunction{4, 1, 2}).m_nResult, 0);
  EXPECT_EQ(edit.Editor().Editor().GetText(), L"3\r\n4");
  EXPECT_EQ(Ask(control_req::SEditorFunction{4, 2, 2}).m_nResult, 465);
  EXPECT_EQ(Ask(control_req::SEditorFunction{5, 1, 2}).m_nResult, 463);
}

// The edit control reaches the requesting shell's TABLE items: its settings
// wait while no shell is in hand (when its editor is made) and act at the
// shell's next transfer; the rows of a TABLE variable become its lines.
TEST_F(SDialogTest, EditTransfersReachTheRequestingShellsTables) {
  CShellServices services;
  CShell shell(nullptr, &services);
  auto* pSettings = new CShellTable(&shell, 2, 0, 0, 0);
  ASSERT_TRUE(shell.AddItem(L"s", pSettings, CShell::kTable));
  pSettings->DefineField(false, nullptr, 0, kFieldString, L"parameter", 0, 0);
  pSettings->DefineField(false, nullptr, 1, kFieldString, L"string", 0, 0);
  int32_t row = 0;
  EXPECT_TRUE(pSettings->AppendRows(row, 1));
  EXPECT_TRUE(pSettings->SetCellText(row, 0, L"type", nullptr));
  EXPECT_TRUE(pSettings->SetCellText(row, 1, L"code", nullptr));
  pSettings->SetRowTag(row, 1, nullptr);
  auto* pSource = new CShellTable(&shell, 1, 0, 0, 0);
  ASSERT_TRUE(shell.AddItem(L"src", pSource, CShell::kTable));
  pSource->DefineField(false, nullptr, 0, kFieldString, L"line", 0, 0);
  EXPECT_TRUE(pSource->AppendRows(row, 2));
  EXPECT_TRUE(pSource->SetCellText(0, 0, L"start:", nullptr));
  EXPECT_TRUE(pSource->SetCellText(1, 0, L"go", nullptr));
  SControlInfo info = Control(kEditControl, 0, 1, 1, 30, 6);
  info.m_strVariable = L"src";
  info.m_strSecondName = L"s";
  ASSERT_EQ(Add(info), 0);
  Show();
  auto& edit = dynamic_cast<CSPEdit&>(*dialog.Controls().GetCtrl(1000));
  EXPECT_EQ(edit.Editor().Mode(), L"edit");
  EXPECT_TRUE(pSettings->IsRowTagged(0));

  dialog_req::SSetControlStates put;
  put.m_nIndex = 0;
  put.m_nTransfer = dialog_req::SSetControlStates::kPut;
  put.m_pShell = &shell;
  EXPECT_EQ(Ask(put).m_nResult, 0);
  EXPECT_EQ(edit.Editor().Mode(), L"code");
  EXPECT_FALSE(pSettings->IsRowTagged(0));
  EXPECT_EQ(edit.Editor().Editor().GetText(), L"start:\r\ngo");
  EXPECT_EQ(pSource->GetLockOwner(), LockOwner::kNone);
}

TEST_F(SDialogTest, WhatTheUserDoesReachesTheShellByIndex) {
  ASSERT_EQ(Add(Control(kCheckBoxControl, 3, 1, 1, 10, 1, L"Check")), 0);
  ASSERT_EQ(Add(Control(kButtonControl, 12, 1, 3, 10, 1, L"Go")), 0);
  Show();
  CDialogTestDriver driver(dialog.Controls());
  ASSERT_TRUE(driver.Click(3));
  ASSERT_FALSE(host.m_posted.empty());
  EXPECT_EQ(host.m_posted.back().m_nCode, shell_msg::kUpdate);
  EXPECT_EQ(host.m_posted.back().m_nParam, 3u);
  ASSERT_TRUE(driver.Click(12));
  EXPECT_EQ(host.m_posted.back().m_nCode, shell_msg::kCommand);
  EXPECT_EQ(host.m_posted.back().m_nParam, 12u);

  // A popup shown while the macro goes on; the user's choice comes later.
  Ask(dialog_req::SDefinePopup{L"first", {L"x"}});
  Ask(dialog_req::SDefinePopup{L"second", {L"Open", L"*", L">More", L"A", L"B", L"<", L"Close"}});
  Ask(dialog_req::STrackPopup{false, 1, {}});
  QApplication::processEvents();
  ASSERT_TRUE(CDialogTestDriver::ChoosePopupItem(3));
  QApplication::processEvents();
  EXPECT_EQ(host.m_posted.back().m_nCode, shell_msg::kCmItem);
  EXPECT_EQ(host.m_posted.back().m_nParam, 103u);
}

// A TABLE item of the shell with one text field and these rows.
void AddTable(CShell& shell, const std::wstring& name, const std::vector<std::wstring>& rows) {
  auto* pTable = new CShellTable(&shell, 1, 0, 0, 0);
  ASSERT_TRUE(shell.AddItem(name, pTable, CShell::kTable));
  pTable->DefineField(false, nullptr, 0, kFieldString, L"name", 0, 0);
  for (const std::wstring& text : rows) {
    int32_t row = 0;
    EXPECT_TRUE(pTable->AppendRows(row, 1));
    EXPECT_TRUE(pTable->SetCellText(row, 0, text, nullptr));
  }
}

// The dialog of the keyboard tests: an edit field, two list views (the
// second edits cells), a text, a read-only code view, a button, a check box.
struct SDialogKeysTest : SDialogTest {
  CShellServices services;
  CShell shell{nullptr, &services};
  void SetUp() override {
    AddTable(shell, L"t", {L"a", L"b"});
    ASSERT_EQ(Add(Control(kEditControl, 0, 1, 1, 20, 1)), 0);
    for (int index : {1, 2}) {
      SControlInfo list = Control(kListViewControl, index, 1, 3 + 5 * (index - 1), 20, 4);
      list.m_strSecondName = L"t";
      if (index == 2) list.m_nOptions = option::kEditable;
      ASSERT_EQ(Add(list), 0);
    }
    SControlInfo text = Control(kStaticControl, 3, 1, 12, 10, 1, L"note");
    text.m_strVariable.clear();
    ASSERT_EQ(Add(text), 0);
    ASSERT_EQ(Add(Control(kEditControl, 4, 1, 14, 20, 3)), 0);
    ASSERT_EQ(Add(Control(kButtonControl, 5, 1, 18, 6, 1, L"Go")), 0);
    ASSERT_EQ(Add(Control(kCheckBoxControl, 6, 10, 18, 8, 1, L"Check")), 0);
    ShowInFrame();
    dynamic_cast<CSPEdit&>(*dialog.Controls().GetCtrl(1004)).Editor().Apply({EditSetting::kType, L"code"});
    dialog_req::SSetControlStates put;
    put.m_nTransfer = dialog_req::SSetControlStates::kPut;
    put.m_pShell = &shell;
    Ask(put);
  }
  void FocusOn(int index) {
    Ask(dialog_req::SSetFocus{index});
    QApplication::processEvents();
    ASSERT_EQ(FocusIndex(), index);
  }
};

// Tab and Shift+Tab go round every control a user can operate, in the
// order the dialog was built: list views and the code view included, the
// text left out; a list view clicked into is left again.
TEST_F(SDialogKeysTest, TabGoesRoundTheOperableControlsInTheDialogsOrder) {
  FocusOn(0);
  EXPECT_EQ(Visits(7, Qt::Key_Tab), (std::vector<int>{1, 2, 4, 5, 6, 0, 1}));
  EXPECT_EQ(Visits(6, Qt::Key_Backtab, Qt::ShiftModifier), (std::vector<int>{0, 6, 5, 4, 2, 1}));
  CDialogTestDriver driver(dialog.Controls());
  const struct {
    int m_nList, m_nNext, m_nPrevious;
  } clicked[] = {{1, 2, 0}, {2, 4, 1}};
  for (const auto& c : clicked) {
    SCOPED_TRACE(c.m_nList);
    ASSERT_TRUE(driver.ClickCell(c.m_nList, 1, 0));
    ASSERT_EQ(FocusIndex(), c.m_nList);
    EXPECT_EQ(Visits(1, Qt::Key_Tab), std::vector<int>{c.m_nNext});
    ASSERT_TRUE(driver.ClickCell(c.m_nList, 0, 0));
    EXPECT_EQ(Visits(1, Qt::Key_Backtab, Qt::ShiftModifier), std::vector<int>{c.m_nPrevious});
  }
}

// Escape is the dialog's Cancel: one, whichever control it is pressed in
// (a KEY of Escape reaches the shell as CANCEL).
TEST_F(SDialogKeysTest, OneEscapeIsOneCancel) {
  for (int index : {0, 1, 2, 5, 6}) {
    SCOPED_TRACE(index);
    FocusOn(index);
    host.m_posted.clear();
    Press(Qt::Key_Escape);
    const auto cancels = std::count_if(host.m_posted.begin(), host.m_posted.end(), [](const SPosted& posted) {
      return posted.m_nCode == shell_msg::kCancel ||
             (posted.m_nCode == shell_msg::kKey && posted.m_nParam == platform::VK_ESCAPE);
    });
    EXPECT_EQ(cancels, 1);
  }
}

// A display disabled while a modal child is open hears no keys: neither
// its dialog nor its controls report them; enabled again, they do.
TEST_F(SDialogKeysTest, ADisabledDialogReportsNoKeys) {
  FocusOn(1);
  frame.setEnabled(false);
  host.m_posted.clear();
  for (QWidget* pWidget : {WidgetOf(1001), WidgetOf(1005), dialog.Widget(), static_cast<QWidget*>(&frame)}) {
    for (Qt::Key key : {Qt::Key_Z, Qt::Key_F5, Qt::Key_Escape}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QApplication::sendEvent(pWidget, &press);
    }
  }
  EXPECT_TRUE(host.m_posted.empty());
  frame.setEnabled(true);
  QTest::keyClick(WidgetOf(1001), Qt::Key_Z);
  const auto keys = std::count_if(host.m_posted.begin(), host.m_posted.end(),
                                  [](const SPosted& posted) { return posted.m_nCode == shell_msg::kKey; });
  EXPECT_EQ(keys, 1);
}

// A dialog of a drop-down list and an editable combo box, in a frame that
// reports its keys.
struct SComboKeysTest : SDialogTest {
  CShellServices services;
  CShell shell{nullptr, &services};
  void SetUp() override {
    shell.SetVariable(L"colours", L"red green blue");
    for (int index : {0, 1}) {
      SControlInfo combo = Control(kComboBoxControl, index, 1 + 12 * index, 1, 10, 4);
      combo.m_strSecondName = L"colours";
      if (index == 1) combo.m_nOptions = option::kEditable;
      ASSERT_EQ(Add(combo), 0);
    }
    ShowInFrame();
    dialog_req::SSetControlStates put;
    put.m_nTransfer = dialog_req::SSetControlStates::kPut;
    put.m_pShell = &shell;
    Ask(put);
  }
  // The CANCELs the shell heard of since the last call (a KEY of Escape
  // reaches it as one).
  int64_t TakeCancels() {
    const auto n = std::count_if(host.m_posted.begin(), host.m_posted.end(), [](const SPosted& posted) {
      return posted.m_nCode == shell_msg::kCancel ||
             (posted.m_nCode == shell_msg::kKey && posted.m_nParam == platform::VK_ESCAPE);
    });
    host.m_posted.clear();
    return n;
  }
};

// The Escape that closes an open list closes only the list; each Escape
// after it is one CANCEL of the dialog, also after Return chose an item,
// however the list was opened.
TEST_F(SComboKeysTest, EscapeInAnOpenListClosesOnlyTheList) {
  struct SCase {
    const char* m_pszWhat;
    int m_nIndex;
    bool m_bClick;   // the list opened by a click, else by Alt+Down
    bool m_bReturn;  // Return chooses an item, else Escape closes the list
  };
  const SCase cases[] = {
      {"Alt+Down, Escape", 0, false, false}, {"Alt+Down, Return", 0, false, true},
      {"click, Escape", 0, true, false},     {"click, Return", 0, true, true},
      {"editable, Alt+Down, Escape", 1, false, false}, {"editable, click, Return", 1, true, true},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.m_pszWhat);
    auto* pCombo = qobject_cast<QComboBox*>(WidgetOf(kFirstControlId + c.m_nIndex));
    ASSERT_NE(pCombo, nullptr);
    // Offscreen, the closed list stays the active window.
    QApplication::processEvents();
    QApplication::setActiveWindow(&frame);
    Ask(dialog_req::SSetFocus{c.m_nIndex});
    QApplication::processEvents();
    if (c.m_bClick)
      QTest::mouseClick(pCombo, Qt::LeftButton, {}, QPoint(pCombo->width() - 5, pCombo->height() / 2));
    else
      Press(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(pCombo->view()->isVisible());
    if (c.m_bReturn) Press(Qt::Key_Down);
    TakeCancels();
    Press(c.m_bReturn ? Qt::Key_Return : Qt::Key_Escape);
    EXPECT_FALSE(pCombo->view()->isVisible());
    // The key that closed the list, then two Escapes.
    std::vector<int64_t> cancels{TakeCancels()};
    for (int i = 0; i < 2; ++i) {
      Press(Qt::Key_Escape);
      cancels.push_back(TakeCancels());
    }
    EXPECT_EQ(cancels, (std::vector<int64_t>{0, 1, 1}));
  }
}

// Alt alone, on the display behind the dialog or on a combo box, and
// Alt+Down that opens a combo box's list are no keys of the macro's.
TEST_F(SComboKeysTest, AltAloneAndAltDownAreNotReported) {
  host.m_posted.clear();
  QTest::keyClick(&frame, Qt::Key_Alt, Qt::AltModifier);
  EXPECT_TRUE(host.m_posted.empty());
  for (int index : {0, 1}) {
    SCOPED_TRACE(index);
    auto* pCombo = qobject_cast<QComboBox*>(WidgetOf(kFirstControlId + index));
    ASSERT_NE(pCombo, nullptr);
    QApplication::processEvents();
    QApplication::setActiveWindow(&frame);
    Ask(dialog_req::SSetFocus{index});
    QApplication::processEvents();
    host.m_posted.clear();
    Press(Qt::Key_Alt, Qt::AltModifier);
    Press(Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(pCombo->view()->isVisible());
    EXPECT_TRUE(host.m_posted.empty());
    Press(Qt::Key_Escape);
  }
}

// Alt with a letter is the system's key: it types nothing into a field of
// any kind nor into a cell editor, the text and its selection stay, and
// the macro hears no KEY. AltGr types over that selection, whether it
// comes as the group switch (as X gives it) or as Ctrl+Alt.
TEST_F(SDialogTest, AltWithALetterTypesNothingWhereAltGrTypes) {
  CShellServices services;
  CShell shell{nullptr, &services};
  AddTable(shell, L"t", {L"abc"});
  shell.FindItemOf<CShellTable>(L"t")->SetColumnFormat(0, nullptr, 10, -1, -1, 1, -1);  // its cells edit
  enum { kLine, kLines, kPassword, kNumber, kList };
  const std::pair<int, uint32_t> fields[] = {
      {kLine, 0}, {kLines, option::kMultiLine}, {kPassword, option::kPassword}, {kNumber, option::kEditNumbers}};
  for (const auto& [index, options] : fields) {
    SControlInfo field = Control(kEditControl, index, 1, 1 + 4 * index, 20, index == kLines ? 3 : 1);
    field.m_nOptions = options;
    ASSERT_EQ(Add(field), 0);
  }
  SControlInfo list = Control(kListViewControl, kList, 1, 17, 20, 4);
  list.m_strSecondName = L"t";
  list.m_nOptions = option::kEditable;
  ASSERT_EQ(Add(list), 0);
  ShowInFrame();
  dialog_req::SSetControlStates put;
  put.m_nTransfer = dialog_req::SSetControlStates::kPut;
  put.m_pShell = &shell;
  Ask(put);
  const auto text = [this](int index) -> std::wstring {
    if (index == kList) {
      const auto* pEditor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
      return pEditor ? pEditor->text().toStdWString() : L"(no cell editor)";
    }
    auto& edit = dynamic_cast<CSPEdit&>(*dialog.Controls().GetCtrl(kFirstControlId + index));
    return edit.PasswordField() ? edit.PasswordField()->text().toStdWString() : edit.Editor().Editor().GetText();
  };
  // Each field selects its text as the focus comes in.
  for (int index : {kLines, kPassword, kNumber, kLine, kList}) {
    SCOPED_TRACE(index);
    if (index == kList) {
      ASSERT_EQ(Ask(control_req::SStartCellEdit{kList, 0, 0}).m_nResult, 0);
    } else {
      dialog_req::SSetControlStates state;
      state.m_nIndex = index;
      state.m_text = L"12";
      Ask(state);
      Ask(dialog_req::SSetFocus{index});
    }
    QApplication::processEvents();
    ASSERT_TRUE(KeysGoTo(index));
    const std::wstring before = text(index);
    ASSERT_FALSE(before.empty());
    host.m_posted.clear();
    Press(Qt::Key_N, Qt::AltModifier);
    Press(Qt::Key_O, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(text(index), before);
    EXPECT_EQ(Heard(host.m_posted), std::vector<SHeard>{});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_At, Qt::GroupSwitchModifier);
    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_Q, QStringLiteral("@"),
                        Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(text(index), L"@@");
  }
}

// Keys pressed in the keyboard dialog: whether it has a default button,
// the radio button marked (3: none) and a control disabled (-1: none)
// before, where the focus is; what the shell hears, where the focus is
// then and which radio button is marked.
struct SKeyboardCase {
  const char* m_pszName;
  bool m_bDefaultButton;
  int m_nMarked;
  int m_nDisabled;
  int m_nFocus;
  std::vector<Qt::Key> m_keys;
  std::vector<SHeard> m_heard;
  int m_nFocusAfter;
  int m_nMarkedAfter;
};

void PrintTo(const SKeyboardCase& c, std::ostream* pOut) { *pOut << c.m_pszName; }

// A field, a radio group of three bound to "mode", a check box, a list
// box, a list view, a slider, a field of several lines, a combo box, a push
// button and, with the case, a default button.
struct SKeyboardTest : SDialogTest, ::testing::WithParamInterface<SKeyboardCase> {
  CShellServices services;
  CShell shell{nullptr, &services};
  enum { kField, kFast, kMedium, kSlow, kSave, kList, kView, kSlider, kNotes, kCombo, kGo, kDefault };
  void SetUp() override {
    const SKeyboardCase& c = GetParam();
    AddTable(shell, L"t", {L"a", L"b"});
    shell.SetVariable(L"words", L"red green blue");
    shell.SetVariable(L"mode", std::to_wstring(c.m_nMarked));
    ASSERT_EQ(Add(Control(kEditControl, kField, 1, 1, 20, 1)), 0);
    for (int index : {kFast, kMedium, kSlow}) {
      SControlInfo radio = Control(kRadioButtonControl, index, 1, index + 2, 10, 1, L"speed");
      radio.m_strVariable = index == kFast ? L"mode" : L"";
      ASSERT_EQ(Add(radio), 0);
    }
    ASSERT_EQ(Add(Control(kCheckBoxControl, kSave, 1, 7, 10, 1, L"Save")), 0);
    for (auto [index, type, y, cx, cy, list] : {std::tuple{kList, kListBoxControl, 9, 20, 3, L"words"},
                                                {kView, kListViewControl, 13, 20, 4, L"t"},
                                                {kSlider, kSliderControl, 18, 20, 1, L""},
                                                {kCombo, kComboBoxControl, 24, 10, 4, L"words"}}) {
      SControlInfo info = Control(type, index, 1, y, cx, cy);
      info.m_strSecondName = list;
      ASSERT_EQ(Add(info), 0);
    }
    SControlInfo notes = Control(kEditControl, kNotes, 1, 20, 20, 3);
    notes.m_nOptions = option::kMultiLine;
    ASSERT_EQ(Add(notes), 0);
    ASSERT_EQ(Add(Control(kButtonControl, kGo, 1, 29, 6, 1, L"Go")), 0);
    if (c.m_bDefaultButton) {
      ASSERT_EQ(Add(DefaultButton(kDefault, 31)), 0);
    }
    ShowInFrame();
    Transfer(-1, dialog_req::SSetControlStates::kPut);
    if (c.m_nDisabled >= 0) SetStateAndLayOut(c.m_nDisabled, 2);
    Ask(dialog_req::SSetFocus{c.m_nFocus});
    QApplication::processEvents();
    ASSERT_EQ(FocusIndex(), c.m_nFocus);
    host.m_posted.clear();
  }
  void Transfer(int index, int transfer) {
    dialog_req::SSetControlStates request;
    request.m_nIndex = index;
    request.m_nTransfer = transfer;
    request.m_pShell = &shell;
    Ask(request);
  }
  int Marked() {
    Transfer(kFast, dialog_req::SSetControlStates::kGet);
    return std::stoi(shell.GetVariable(L"mode"));
  }
};

// The arrows go round the radio group as clicks do (wrapping at its ends,
// past a disabled button), Tab enters the group at its marked button (at
// its first enabled one where the marked one is disabled), and Return goes
// to the default button (OK without one) unless the control has a use of
// its own for it; the keys are reported as the dialog's rules say.
TEST_P(SKeyboardTest, ArrowsTabAndReturnWorkTheDialogAsAMouseWould) {
  const SKeyboardCase& c = GetParam();
  for (Qt::Key key : c.m_keys) Press(key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
  std::vector<SHeard> heard;
  for (const SPosted& posted : host.m_posted) heard.push_back({posted.m_nCode, posted.m_nParam});
  EXPECT_EQ(heard, c.m_heard);
  EXPECT_EQ(FocusIndex(), c.m_nFocusAfter);
  EXPECT_EQ(Marked(), c.m_nMarkedAfter);
}

using SK = SKeyboardTest;
INSTANTIATE_TEST_SUITE_P(
    Dialogs, SKeyboardTest,
    ::testing::Values(
        SKeyboardCase{"DownMarksTheNextButton", false, 3, -1, SK::kFast, {Qt::Key_Down},
                      {Key(0x28), Command(SK::kFast)}, SK::kMedium, 1},
        SKeyboardCase{"RightFromTheLastWrapsToTheFirst", false, 2, -1, SK::kSlow, {Qt::Key_Right},
                      {Key(0x27), Command(SK::kFast)}, SK::kFast, 0},
        SKeyboardCase{"UpFromTheFirstWrapsToTheLast", false, 0, -1, SK::kFast, {Qt::Key_Up},
                      {Key(0x26), Command(SK::kFast)}, SK::kSlow, 2},
        SKeyboardCase{"DownThenLeftPassADisabledButton", false, 0, SK::kMedium, SK::kFast,
                      {Qt::Key_Down, Qt::Key_Left},
                      {Key(0x28), Command(SK::kFast), Key(0x25), Command(SK::kFast)}, SK::kFast, 0},
        SKeyboardCase{"TabEntersTheGroupAtItsMarkedButton", false, 2, -1, SK::kField, {Qt::Key_Tab},
                      {Update(SK::kField)}, SK::kSlow, 2},
        SKeyboardCase{"TabEntersAGroupWithoutAMarkAtItsFirst", false, 3, -1, SK::kField, {Qt::Key_Tab},
                      {Update(SK::kField)}, SK::kFast, 3},
        SKeyboardCase{"ShiftTabEntersTheGroupAtItsMarkedButton", false, 1, -1, SK::kSave, {Qt::Key_Backtab}, {},
                      SK::kMedium, 1},
        SKeyboardCase{"ShiftTabLeavesTheGroupAndTabComesBack", false, 1, -1, SK::kMedium,
                      {Qt::Key_Backtab, Qt::Key_Tab}, {Update(SK::kField)}, SK::kMedium, 1},
        SKeyboardCase{"TabEntersAGroupWhoseMarkedButtonIsDisabledAtItsFirst", false, 1, SK::kMedium, SK::kField,
                      {Qt::Key_Tab}, {Update(SK::kField)}, SK::kFast, 1},
        SKeyboardCase{"ShiftTabEntersAGroupWhoseMarkedButtonIsDisabledAtItsFirst", false, 1, SK::kMedium, SK::kSave,
                      {Qt::Key_Backtab}, {}, SK::kFast, 1},
        SKeyboardCase{"TabEntersAGroupWhoseMarkedHeadIsDisabledAtTheNextButton", false, 0, SK::kFast, SK::kField,
                      {Qt::Key_Tab, Qt::Key_Up}, {Update(SK::kField), Key(0x26), Command(SK::kFast)}, SK::kSlow, 2},
        SKeyboardCase{"ReturnOnACheckBoxIsOkay", false, 0, -1, SK::kSave, {Qt::Key_Return}, {kOkay}, SK::kSave, 0},
        SKeyboardCase{"ReturnOnARadioButtonIsOkay", false, 1, -1, SK::kMedium, {Qt::Key_Return}, {kOkay},
                      SK::kMedium, 1},
        SKeyboardCase{"ReturnInAListIsToldThenOkay", false, 0, -1, SK::kList, {Qt::Key_Return},
                      {Key(0x0D), kOkay}, SK::kList, 0},
        SKeyboardCase{"ReturnInAListViewIsToldThenOkay", false, 0, -1, SK::kView, {Qt::Key_Return},
                      {Key(0x0D), kOkay}, SK::kView, 0},
        SKeyboardCase{"ReturnOnASliderIsToldThenOkay", false, 0, -1, SK::kSlider, {Qt::Key_Return},
                      {Key(0x0D), kOkay}, SK::kSlider, 0},
        SKeyboardCase{"ReturnInAFieldIsItsOkayAndCommand", true, 0, -1, SK::kField, {Qt::Key_Return},
                      {kOkay, Command(SK::kField)}, SK::kField, 0},
        SKeyboardCase{"ReturnInAFieldOfLinesIsANewLine", false, 0, -1, SK::kNotes, {Qt::Key_Return}, {}, SK::kNotes,
                      0},
        SKeyboardCase{"ReturnInAClosedComboIsItsCommand", true, 0, -1, SK::kCombo, {Qt::Key_Return},
                      {Key(0x0D), Command(SK::kCombo)}, SK::kCombo, 0},
        SKeyboardCase{"ReturnOnAPushButtonIsItsCommand", true, 0, -1, SK::kGo, {Qt::Key_Return},
                      {Command(SK::kGo)}, SK::kGo, 0},
        SKeyboardCase{"ReturnOnACheckBoxIsTheDefaultButtons", true, 0, -1, SK::kSave, {Qt::Key_Return},
                      {Command(SK::kDefault)}, SK::kSave, 0},
        SKeyboardCase{"ReturnInAListIsToldThenTheDefaultButtons", true, 0, -1, SK::kList, {Qt::Key_Return},
                      {Key(0x0D), Command(SK::kDefault)}, SK::kList, 0},
        SKeyboardCase{"ReturnWithTheDefaultButtonDisabledIsNothing", true, 0, SK::kDefault, SK::kSave,
                      {Qt::Key_Return}, {}, SK::kSave, 0}),
    [](const ::testing::TestParamInfo<SKeyboardCase>& keyCase) { return std::string(keyCase.param.m_pszName); });

// Ctrl+Return typed quickly in a field of several lines, its keys queued
// at once: the dialog reports the key at its press, the field its command
// at Return's release, whether Ctrl is let go before Return or after.
TEST_F(SDialogTest, AQuickCtrlReturnInAFieldOfLinesIsItsCommand) {
  SControlInfo notes = Control(kEditControl, 0, 1, 1, 20, 3);
  notes.m_nOptions = option::kMultiLine;
  ASSERT_EQ(Add(notes), 0);
  ShowInFrame();
  for (const bool bCtrlFirst : {true, false}) {
    SCOPED_TRACE(bCtrlFirst ? "Ctrl let go first" : "Return let go first");
    Ask(dialog_req::SSetFocus{0});
    QApplication::processEvents();
    ASSERT_TRUE(KeysGoTo(0));
    host.m_posted.clear();
    // Each event carries the modifiers held before it, as the window system gives them.
    QWidget* pFocus = QApplication::focusWidget();
    const auto post = [pFocus](QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers) {
      QCoreApplication::postEvent(pFocus, new QKeyEvent(type, key, modifiers));
    };
    post(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
    post(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
    if (bCtrlFirst) {
      post(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
      post(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    } else {
      post(QEvent::KeyRelease, Qt::Key_Return, Qt::ControlModifier);
      post(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    }
    QApplication::processEvents();
    std::vector<SHeard> heard;
    for (const SPosted& posted : host.m_posted) heard.push_back({posted.m_nCode, posted.m_nParam});
    EXPECT_EQ(heard, (std::vector<SHeard>{Key(0x1000D), Command(0)}));
  }
}

// Return goes down in one control and comes up after the focus moved on:
// the shell's answer to OKAY or to a button's command gave it to another
// control, or a box took the keys in a window of its own. The command is
// the field's where Return went down, once, at the release; none where it
// went down in no field or comes up in another window. Of a key that the
// keyboard repeats, the first press counts.
struct SReturnCase {
  const char* m_pszName;
  int m_nPressedIn;
  Qt::KeyboardModifiers m_modifiers;
  int m_nFocusThen;  // the control that has the keys at the release; -1: another window
  int m_nRepeats;    // presses repeated where the keys go then
  std::vector<SHeard> m_heard;
  // The repeats come unmarked, as Qt leaves them when it has not seen the
  // press queued behind the release: each release and press share a time.
  bool m_bUnmarked = false;
};

void PrintTo(const SReturnCase& c, std::ostream* pOut) { *pOut << c.m_pszName; }

// Two fields of one line, a field of several lines and a push button.
struct SReturnTest : SDialogTest, ::testing::WithParamInterface<SReturnCase> {
  enum { kField, kNext, kNotes, kGo };
  void SetUp() override {
    ASSERT_EQ(Add(Control(kEditControl, kField, 1, 1, 20, 1)), 0);
    ASSERT_EQ(Add(Control(kEditControl, kNext, 1, 3, 20, 1)), 0);
    SControlInfo notes = Control(kEditControl, kNotes, 1, 5, 20, 3);
    notes.m_nOptions = option::kMultiLine;
    ASSERT_EQ(Add(notes), 0);
    ASSERT_EQ(Add(Control(kButtonControl, kGo, 1, 9, 6, 1, L"Go")), 0);
    ShowInFrame();
  }
  void FocusOn(int index) {
    Ask(dialog_req::SSetFocus{index});
    QApplication::processEvents();
    ASSERT_TRUE(KeysGoTo(index));
  }
};

TEST_P(SReturnTest, TheCommandIsTheOneOfTheFieldWhereReturnWentDown) {
  const SReturnCase& c = GetParam();
  FocusOn(c.m_nPressedIn);
  host.m_posted.clear();
  QTest::keyPress(QApplication::focusWidget(), Qt::Key_Return, c.m_modifiers);
  QWidget box;
  if (c.m_nFocusThen < 0) {
    box.show();
    QApplication::setActiveWindow(&box);
  } else if (c.m_nFocusThen != c.m_nPressedIn) {
    FocusOn(c.m_nFocusThen);
  }
  QWidget* pReleasedOn = c.m_nFocusThen < 0 ? &box : QApplication::focusWidget();
  uint64_t time = 1000;
  for (int i = 0; i < c.m_nRepeats; ++i) {
    time += 40;
    for (const QEvent::Type type : {QEvent::KeyRelease, QEvent::KeyPress}) {
      QKeyEvent repeated(type, Qt::Key_Return, c.m_modifiers, QString(), !c.m_bUnmarked);
      if (c.m_bUnmarked) repeated.setTimestamp(time);
      QApplication::sendEvent(pReleasedOn, &repeated);
    }
  }
  if (c.m_bUnmarked) {
    // The last release waits for a press at its time that does not come.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, c.m_modifiers);
    release.setTimestamp(time + 500);
    QApplication::sendEvent(pReleasedOn, &release);
    for (QDeadlineTimer deadline(5000); !deadline.hasExpired() && Heard(host.m_posted).back() != c.m_heard.back();)
      QTest::qWait(5);
  } else {
    QTest::keyRelease(pReleasedOn, Qt::Key_Return, c.m_modifiers);
  }
  QApplication::processEvents();
  EXPECT_EQ(Heard(host.m_posted), c.m_heard);
}

using SR = SReturnTest;
INSTANTIATE_TEST_SUITE_P(
    Dialogs, SReturnTest,
    ::testing::Values(
        SReturnCase{"ReleasedInItsField", SR::kField, Qt::NoModifier, SR::kField, 0, {kOkay, Command(SR::kField)}},
        SReturnCase{"RepeatedInItsField", SR::kField, Qt::NoModifier, SR::kField, 2,
                    {kOkay, kOkay, kOkay, Command(SR::kField)}},
        SReturnCase{"ReleasedInTheFieldThatOkayFocused", SR::kField, Qt::NoModifier, SR::kNext, 0,
                    {kOkay, Update(SR::kField), Command(SR::kField)}},
        SReturnCase{"RepeatedInTheFieldThatOkayFocused", SR::kField, Qt::NoModifier, SR::kNext, 2,
                    {kOkay, Update(SR::kField), kOkay, kOkay, Command(SR::kField)}},
        SReturnCase{"ReleasedInAFieldThatTheButtonFocused", SR::kGo, Qt::NoModifier, SR::kField, 0,
                    {Command(SR::kGo)}},
        SReturnCase{"CtrlReturnOfAFieldOfLinesReleasedInAnother", SR::kNotes, Qt::ControlModifier, SR::kField, 0,
                    {Key(0x1000D), Update(SR::kNotes), Command(SR::kNotes)}},
        SReturnCase{"ReturnOfAFieldOfLinesReleasedInAFieldOfOne", SR::kNotes, Qt::NoModifier, SR::kField, 0,
                    {Update(SR::kNotes)}},
        SReturnCase{"ReleasedInABoxOfItsOwn", SR::kField, Qt::NoModifier, -1, 0, {kOkay, Update(SR::kField)}},
        SReturnCase{"UnmarkedRepeatsInItsField", SR::kField, Qt::NoModifier, SR::kField, 2,
                    {kOkay, kOkay, kOkay, Command(SR::kField)}, true},
        SReturnCase{"UnmarkedRepeatsInTheFieldThatOkayFocused", SR::kField, Qt::NoModifier, SR::kNext, 2,
                    {kOkay, Update(SR::kField), kOkay, kOkay, Command(SR::kField)}, true}),
    [](const ::testing::TestParamInfo<SReturnCase>& c) { return std::string(c.param.m_pszName); });

// Loads a 1 x 1 picture from "dot.png" and nothing else.
class CDotLoader : public platform::BitmapLoader {
 public:
  bool LoadBitmapFile(const std::wstring& path, platform::Bitmap& out) const override {
    if (path != L"dot.png") return false;
    out.width = out.height = 1;
    out.pixels = {platform::Rgb(0, 128, 0)};
    return true;
  }
};

// Files come through the program's picture loader, toolbar pictures by
// number; either way the template item takes the picture style.
TEST_F(SDialogTest, BitmapsComeFromThePictureLoaderOrTheToolbar) {
  ASSERT_EQ(Add(Control(kButtonControl, 0, 1, 1, 10, 1, L"Play")), 0);
  ASSERT_EQ(Add(Control(kStaticControl, 1, 1, 3, 10, 1, L"Picture")), 0);
  Show();
  auto* pButton = dynamic_cast<QAbstractButton*>(WidgetOf(1000));
  auto* pStatic = dynamic_cast<CSPStatic*>(dialog.Controls().GetCtrl(1001));
  ASSERT_TRUE(pButton && pStatic);
  const CDotLoader loader;
  platform::SetBitmapLoader(&loader);
  dialog_req::SSetBitmap file;
  file.m_nIndex = 1;
  file.m_bFromFile = true;
  file.m_strPath = L"dot.png";
  file.m_tooltip = L"A dot";
  Ask(file);
  EXPECT_TRUE(pStatic->HasBitmap());
  EXPECT_EQ(WidgetOf(1001)->toolTip(), "A dot");
  EXPECT_EQ(dialog.Controls().Template().GetItem(1001)->m_nStyle & 0xA0E, 0xA0Eu);
  file.m_nIndex = 0;
  file.m_strPath = L"missing.png";
  file.m_tooltip.reset();
  Ask(file);
  EXPECT_TRUE(pButton->icon().isNull());
  EXPECT_EQ(pButton->text(), "Play");
  platform::SetBitmapLoader(nullptr);
  // Without a loader no file is read: the static keeps its picture.
  file.m_nIndex = 1;
  file.m_strPath = L"dot.png";
  Ask(file);
  EXPECT_TRUE(pStatic->HasBitmap());

  dialog_req::SSetBitmap tool;
  tool.m_nIndex = 0;
  tool.m_nButton = 4001;
  Ask(tool);
  EXPECT_FALSE(pButton->icon().isNull());
  EXPECT_EQ(WidgetOf(1000)->toolTip(), "play from cursor");
  EXPECT_EQ(dialog.Controls().Template().GetItem(1000)->m_nStyle & 0x380, 0x380u);
}

TEST(DialogNotification, ControlReportsNameIndexes) {
  struct SCase {
    uint32_t code;
    int id;
    double value;
    uintptr_t param;
    std::wstring text;
  };
  const SCase cases[] = {
      {shell_msg::kUpdate, 1007, 0, 7, L""},
      {shell_msg::kCommand, 2004, 0, 4, L""},
      {shell_msg::kUpdate, 12, 0, 12, L""},
      {shell_msg::kValue, 1003, 0.5, 0, L"3 0.5"},
      {shell_msg::kValue, 1999, 0.1, 0, L"999 0.1"},
  };
  for (const SCase& c : cases) {
    const SDialogNotification n = RewriteControlNotification(c.code, c.id, c.value);
    EXPECT_EQ(n.m_nCode, c.code);
    if (c.text.empty()) {
      EXPECT_EQ(std::get<uintptr_t>(n.m_param), c.param) << c.id;
    } else {
      const auto& payload = std::get<shell_msg::Payload>(n.m_param);
      EXPECT_EQ(std::get<shell_msg::SText>(payload).m_strText, c.text);
    }
  }
  const SDialogNotification key = RewriteControlNotification(shell_msg::kKey, 1001, 0x10000 + 0x41);
  const auto& payload = std::get<shell_msg::Payload>(key.m_param);
  EXPECT_EQ(std::get<shell_msg::SKey>(payload).Number(), 0x10041);
}

TEST(DialogNotification, CellEditTextsNameTheIndex) {
  const struct {
    const wchar_t* m_pszFrom;
    const wchar_t* m_pszTo;
  } cases[] = {
      {L"1003 0 1 3 a b 3 abc", L"3 0 1 3 a b 3 abc"},
      {L"1003 2 1", L"3 2 1"},
      {L"12 2 1 0  0 ", L"12 2 1 0  0 "},
      {L"1003 0 1 5 a\x01" L"bc 0 ", L"3 0 1 5 a"},  // the rest ends at a character 1
      {L"1003 0", L"1003 0"},
      {L"", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(RewriteCellEditText(c.m_pszFrom), c.m_pszTo) << c.m_pszFrom;
}

}  // namespace
}  // namespace dialogs
