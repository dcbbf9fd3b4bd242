#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTest>
#include <functional>

#include "dialogs/controls/control_test_dialog.h"
#include "dialogs/controls/dialog_key_filter.h"
#include "dialogs/controls/sp_list_ctrl.h"
#include "items/table/table_test_support.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell_messages.h"

namespace dialogs {
namespace {

using Edits = std::vector<std::pair<uint32_t, std::wstring>>;

// A dialog with a button (index 4) and a list view (index 3) over the table
// "t": field a chooses from the value table "colours" (red, green), field
// b is edited as text, field n is not editable; 40 rows, the first
// "x;abc;1", so that the list scrolls.
class CCellDialog {
 public:
  explicit CCellDialog(uint32_t options = option::kEditable) {
    for (const wchar_t* name : {L"red", L"green"}) AddRow(*m_colours, name);
    const std::wstring colours = L"colours";
    m_table->SetColumnFormat(0, nullptr, 10, -1, -1, 1, -1);
    m_table->SetValueTable(0, &colours, 0, true, false, false, false);
    m_table->SetColumnFormat(1, nullptr, 10, -1, -1, 1, -1);
    AddRow(*m_table, L"x;abc;1");
    for (int i = 1; i < 40; ++i) AddRow(*m_table, L"y;r" + std::to_wstring(i) + L";2");
    m_dialog.m_host.m_items[L"t"] = m_table.get();
    m_dialog.m_host.m_items[L"colours"] = m_colours.get();
    SControlInfo info = CControlTestDialog::Info(kListViewControl, 3, 0, 0, L"sel", L"t");
    info.m_dWidth = 60;
    info.m_dHeight = 12;
    info.m_nOptions = options;
    EXPECT_TRUE(m_dialog.Add(info));
    SControlInfo button = CControlTestDialog::Info(kButtonControl, 4, 0, 14);
    button.m_strText = L"Go";
    EXPECT_TRUE(m_dialog.Add(button));
    m_dialog.Create();
    EXPECT_EQ(List().Put(), 0);
  }
  CSPListCtrl& List() { return m_dialog.As<CSPListCtrl>(3); }
  CDialogTestDriver& Driver() { return m_dialog.m_driver; }
  Edits TakeEdits() { return std::exchange(m_dialog.m_host.m_cellEdits, {}); }

  std::unique_ptr<CShellTable> m_colours = MakeTable({{kFieldString, L"name"}});
  std::unique_ptr<CShellTable> m_table =
      MakeTable({{kFieldString, L"a"}, {kFieldString, L"b"}, {kFieldInt, L"n"}});
  CControlTestDialog m_dialog;
};

// One notch of the mouse wheel down over the list's cells.
void TurnWheel(CSPListCtrl& list) {
  const QPoint at = list.viewport()->rect().center();
  QWheelEvent wheel(at, list.viewport()->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(list.viewport(), &wheel);
}

constexpr uint32_t kEdited = shell_msg::kCellEdited;
constexpr uint32_t kCancelled = shell_msg::kCellCancelled;

TEST(ListCellEditing, StartEditAnswersForCellsOutsideOrNotEditable) {
  CCellDialog d;
  CSPListCtrl& list = d.List();
  const struct {
    int m_nColumn, m_nRow, m_nCode;
  } cases[] = {{5, 0, rc::kTableColumnOutOfBounds},
               {3, 0, rc::kTableColumnOutOfBounds},
               {-1, 0, rc::kTableColumnOutOfBounds},
               {1, -1, rc::kTableRowOutOfBounds},
               {1, 40, rc::kTableRowOutOfBounds},
               {2, 0, rc::kFieldNotEditable}};
  for (const auto& c : cases) {
    EXPECT_EQ(list.StartEdit(c.m_nColumn, c.m_nRow), c.m_nCode) << c.m_nColumn << " " << c.m_nRow;
    EXPECT_FALSE(list.IsEditing());
  }
  // Without option E the answer is 0, and no editor opens.
  CCellDialog plain(0);
  EXPECT_EQ(plain.List().StartEdit(1, 0), 0);
  EXPECT_FALSE(plain.List().IsEditing());
  EXPECT_TRUE(d.TakeEdits().empty());
}

// Every way an edit of "abc" into "a b" ends: the message the shell gets,
// whether an editor is still open, and what the next Get writes.
TEST(ListCellEditing, EveryEndReachesTheShellAtOnce) {
  const Edits edited = {{kEdited, L"1003 0 1 3 a b 3 abc"}};
  const Edits cancelled = {{kCancelled, L"1003 0 1"}};
  struct Case {
    const char* m_pszWay;
    std::function<void(CCellDialog&)> m_end;
    Edits m_edits;
    bool m_bStillEditing;
    const wchar_t* m_pszWritten;
  };
  const Case cases[] = {
      {"Return", [](CCellDialog& d) { d.Driver().PressKeyInCell(3, Qt::Key_Return); }, edited, false, L"a b"},
      {"Enter", [](CCellDialog& d) { d.Driver().PressKeyInCell(3, Qt::Key_Enter); }, edited, false, L"a b"},
      {"Tab", [](CCellDialog& d) { d.Driver().PressKeyInCell(3, Qt::Key_Tab); },
       {{shell_msg::kCellEditedTab, L"1003 0 1 3 a b 3 abc"}}, false, L"a b"},
      {"Shift+Tab", [](CCellDialog& d) { d.Driver().PressKeyInCell(3, Qt::Key_Tab, Qt::ShiftModifier); },
       {{shell_msg::kCellEditedBackTab, L"1003 0 1 3 a b 3 abc"}}, false, L"a b"},
      {"Backtab", [](CCellDialog& d) { d.Driver().PressKeyInCell(3, Qt::Key_Backtab, Qt::ShiftModifier); },
       {{shell_msg::kCellEditedBackTab, L"1003 0 1 3 a b 3 abc"}}, false, L"a b"},
      {"Escape", [](CCellDialog& d) { d.Driver().PressKeyInCell(3, Qt::Key_Escape); }, cancelled, false, L"abc"},
      {"a click on another control", [](CCellDialog& d) { d.Driver().Click(4); }, edited, false, L"a b"},
      {"scrolling", [](CCellDialog& d) { d.Driver().ScrollRows(3, 2); }, edited, false, L"a b"},
      {"the wheel", [](CCellDialog& d) { TurnWheel(d.List()); }, edited, false, L"a b"},
      {"STARTEDIT /F", [](CCellDialog& d) { EXPECT_EQ(d.List().StartEdit(1, 1), 0); }, cancelled, true, L"abc"},
      {"a click opening the next cell", [](CCellDialog& d) { d.Driver().ClickCell(3, 0, 0); }, edited, true,
       L"a b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.m_pszWay);
    CCellDialog d;
    CSPListCtrl& list = d.List();
    ASSERT_EQ(list.StartEdit(1, 0), 0);
    ASSERT_TRUE(list.IsEditing());
    QWidget* pEditor = d.Driver().CellEditor(3);
    ASSERT_NE(pEditor, nullptr);
    auto* pEdit = qobject_cast<QLineEdit*>(pEditor);
    ASSERT_NE(pEdit, nullptr);
    EXPECT_EQ(pEdit->selectedText(), QStringLiteral("abc"));
    ASSERT_TRUE(d.Driver().TypeInCell(3, L"a b"));
    c.m_end(d);
    // Decided without waiting for any event: the message is there now.
    EXPECT_EQ(d.TakeEdits(), c.m_edits);
    EXPECT_EQ(list.IsEditing(), c.m_bStillEditing);
    EXPECT_NE(d.Driver().CellEditor(3), pEditor);
    EXPECT_EQ(TrimTrailingBlanks(list.GetCellText(0, 1)), c.m_pszWritten);
    QApplication::processEvents();
    EXPECT_TRUE(d.TakeEdits().empty());  // one message per edit
    ASSERT_EQ(list.Get(), 0);
    EXPECT_EQ(Cell(*d.m_table, 0, 1), c.m_pszWritten);
    EXPECT_EQ(Cell(*d.m_table, 1, 1), L"r1");
  }
}

TEST(ListCellEditing, ScrollingTakesTheFocusFirst) {
  CCellDialog d;
  CSPListCtrl& list = d.List();
  QWidget* pButton = d.Driver().Widget(4);
  const struct {
    const char* m_pszWay;
    std::function<void()> m_scroll;
  } ways[] = {{"down", [&d] { d.Driver().ScrollRows(3, 1); }},
              {"up", [&d] { d.Driver().ScrollRows(3, -1); }},
              {"sideways",
               [&list] { list.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd); }},
              {"the wheel", [&list] { TurnWheel(list); }}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.m_pszWay);
    pButton->setFocus();
    ASSERT_EQ(list.window()->focusWidget(), pButton);
    way.m_scroll();
    EXPECT_EQ(list.window()->focusWidget(), &list);
    // With an editor open, the focus it loses is its end.
    ASSERT_EQ(list.StartEdit(1, 5), 0);
    QWidget* pEditor = d.Driver().CellEditor(3);
    ASSERT_NE(pEditor, nullptr);
    ASSERT_EQ(list.window()->focusWidget(), pEditor);
    way.m_scroll();
    EXPECT_FALSE(list.IsEditing());
    EXPECT_EQ(list.window()->focusWidget(), &list);
    EXPECT_EQ(d.TakeEdits(), (Edits{{kEdited, L"1003 5 1 2 r5 2 r5"}}));
  }
}

TEST(ListCellEditing, ClicksOpenTheFocusedRowsEditableCells) {
  CCellDialog d;
  CSPListCtrl& list = d.List();
  ASSERT_TRUE(d.Driver().ClickCell(3, 2, 1));
  EXPECT_FALSE(list.IsEditing());  // the first click only selects the row
  ASSERT_TRUE(d.Driver().ClickCell(3, 2, 2));
  EXPECT_FALSE(list.IsEditing());  // n is not editable
  ASSERT_TRUE(d.Driver().ClickCell(3, 2, 1));
  ASSERT_TRUE(list.IsEditing());
  // Delete and Ctrl+A act in the editor; the dialog's key rules take
  // neither (the list's own Delete they keep and report).
  std::vector<uint32_t> keys;
  const CDialogKeyFilter filter(d.m_dialog.m_controls, &d.m_dialog.m_window, nullptr,
                                [&keys](uint32_t key) { keys.push_back(key); }, {}, {});
  ASSERT_TRUE(d.Driver().PressKeyInCell(3, Qt::Key_Delete));
  ASSERT_TRUE(d.Driver().PressKeyInCell(3, Qt::Key_A, Qt::ControlModifier));
  ASSERT_TRUE(d.Driver().PressKeyInCell(3, Qt::Key_Delete));
  ASSERT_TRUE(d.Driver().PressKeyInCell(3, Qt::Key_Return));
  EXPECT_EQ(d.TakeEdits(), (Edits{{kEdited, L"1003 2 1 0  2 r2"}}));
  EXPECT_TRUE(keys.empty());
  ASSERT_TRUE(d.Driver().PressKey(3, Qt::Key_Delete));
  EXPECT_EQ(keys, (std::vector<uint32_t>{0x2E}));
}

TEST(ListCellEditing, ACellOutOfSightIsScrolledToFirst) {
  CCellDialog d;
  CSPListCtrl& list = d.List();
  ASSERT_EQ(list.StartEdit(1, 35), 0);
  // Its own scrolling does not end the new editor.
  ASSERT_TRUE(list.IsEditing());
  EXPECT_TRUE(d.TakeEdits().empty());
  QWidget* pEditor = d.Driver().CellEditor(3);
  ASSERT_NE(pEditor, nullptr);
  EXPECT_TRUE(list.viewport()->rect().contains(pEditor->geometry().center()));
  EXPECT_EQ(pEditor->geometry().topLeft(), list.GetCellRect(35, 1).topLeft());
}

TEST(ListCellEditing, TheTextEditorGrowsToTheListsEdge) {
  CCellDialog d;
  ASSERT_EQ(d.List().StartEdit(1, 0), 0);
  QWidget* pEditor = d.Driver().CellEditor(3);
  ASSERT_NE(pEditor, nullptr);
  const QRect start = pEditor->geometry();
  EXPECT_EQ(start, d.List().GetCellRect(0, 1));
  // A text wider than the cell in the editor's font, whatever face that is.
  const QFontMetrics metrics(pEditor->font());
  std::wstring wider = L"abc";
  while (metrics.horizontalAdvance(QString::fromStdWString(wider)) <= start.width()) wider += L'x';
  ASSERT_TRUE(d.Driver().TypeInCell(3, wider + L"yz"));
  EXPECT_GT(pEditor->width(), start.width());
  ASSERT_TRUE(d.Driver().TypeInCell(3, std::wstring(200, L'w')));
  EXPECT_EQ(pEditor->geometry().right(), d.List().viewport()->width() - 1);
  EXPECT_EQ(pEditor->geometry().left(), start.left());
}

TEST(ListCellEditing, ChoiceEditsAreWrittenBackToo) {
  CCellDialog d;
  CSPListCtrl& list = d.List();
  ASSERT_EQ(list.StartEdit(0, 0), 0);
  auto* pChoice = qobject_cast<QComboBox*>(d.Driver().CellEditor(3));
  ASSERT_NE(pChoice, nullptr);
  EXPECT_FALSE(pChoice->isEditable());  // VONLY: only the values
  EXPECT_EQ(pChoice->count(), 2);
  EXPECT_EQ(pChoice->currentIndex(), -1);  // x is no value
  pChoice->setCurrentIndex(1);
  ASSERT_TRUE(d.Driver().PressKeyInCell(3, Qt::Key_Return));
  EXPECT_EQ(d.TakeEdits(), (Edits{{kEdited, L"1003 0 0 5 green 1 x"}}));
  EXPECT_FALSE(list.IsEditing());
  ASSERT_EQ(list.Get(), 0);
  EXPECT_EQ(Cell(*d.m_table, 0, 0), L"green");
  // Opened again, the cell's value is chosen; an editable choice takes a
  // text that is no value as one of its own.
  ASSERT_EQ(list.StartEdit(0, 0), 0);
  pChoice = qobject_cast<QComboBox*>(d.Driver().CellEditor(3));
  ASSERT_NE(pChoice, nullptr);
  EXPECT_EQ(pChoice->currentText(), QStringLiteral("green"));
  ASSERT_TRUE(d.Driver().PressKeyInCell(3, Qt::Key_Escape));
  EXPECT_EQ(d.TakeEdits(), (Edits{{kCancelled, L"1003 0 0"}}));
}

// A value table without a value to offer, or none at all, leaves the
// column's cells to the text editor.
TEST(ListCellEditing, AValueTableWithoutValuesIsEditedAsText) {
  for (const wchar_t* valueTable : {L"colours", L"missing"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(valueTable)));
    CCellDialog d;
    for (int32_t row = 0; row < 2; ++row) EXPECT_TRUE(d.m_colours->SetCellText(row, 0, L"", nullptr));
    const std::wstring name = valueTable;
    d.m_table->SetValueTable(0, &name, 0, true, true, false, false);
    ASSERT_EQ(d.List().Put(), 0);
    EXPECT_TRUE(d.List().GetColumn(0)->m_values.empty());
    ASSERT_EQ(d.List().StartEdit(0, 0), 0);
    EXPECT_NE(qobject_cast<QLineEdit*>(d.Driver().CellEditor(3)), nullptr);
    EXPECT_EQ(TrimTrailingBlanks(d.List().GetCellText(0, 0)), L"x");  // no default choice either
  }
}

// A text entered, changed or not, is the column's default for empty cells
// when it keeps one; a cancelled edit leaves the default as it was.
TEST(ListCellEditing, AnEnteredTextBecomesTheKeptDefaultEvenUnchanged) {
  CCellDialog d;
  CSPListCtrl& list = d.List();
  d.m_table->SetValueTable(1, nullptr, 0, false, false, true, false);  // b: VUSERDEFAULT
  EXPECT_TRUE(d.m_table->SetCellText(3, 1, L"", nullptr));
  ASSERT_EQ(list.Put(), 0);
  ASSERT_EQ(list.StartEdit(1, 1), 0);
  ASSERT_TRUE(d.Driver().PressKeyInCell(3, Qt::Key_Escape));
  EXPECT_EQ(list.GetStartingText(3, 1), L"");
  ASSERT_EQ(list.StartEdit(1, 0), 0);
  ASSERT_TRUE(d.Driver().PressKeyInCell(3, Qt::Key_Return));
  EXPECT_EQ(d.TakeEdits(), (Edits{{kCancelled, L"1003 1 1"}, {kEdited, L"1003 0 1 3 abc 3 abc"}}));
  EXPECT_EQ(list.GetStartingText(3, 1), L"abc");
  ASSERT_EQ(list.StartEdit(1, 3), 0);
  EXPECT_EQ(list.GetCellText(3, 1), L"abc");  // shown at once
  ASSERT_TRUE(d.Driver().PressKeyInCell(3, Qt::Key_Escape));
  ASSERT_EQ(list.Get(), 0);
  // The unchanged cell was not written; the default shown in the empty
  // cell was.
  EXPECT_EQ(Cell(*d.m_table, 0, 1), L"abc");
  EXPECT_EQ(Cell(*d.m_table, 3, 1), L"abc");
}

TEST(ListCellEditing, TheEditorReportsTheChosenKeyClasses) {
  // E with F=P (text keys) and F=C (combinations).
  CCellDialog d(option::kEditable | 0x20000 | 0x200000);
  ASSERT_EQ(d.List().StartEdit(1, 0), 0);
  d.m_dialog.TakeReports();
  ASSERT_TRUE(d.Driver().TypeInCell(3, L"q"));
  ASSERT_TRUE(d.Driver().PressKeyInCell(3, Qt::Key_F5));
  ASSERT_TRUE(d.Driver().PressKeyInCell(3, Qt::Key_C, Qt::ControlModifier));
  ASSERT_TRUE(d.Driver().PressKeyInCell(3, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier));
  using Report = CFakeControlHost::SReport;
  // F5 is no text key; C with Ctrl and Shift is neither text nor a
  // combination. A released Ctrl or Shift is a text key once nothing is
  // held any more.
  EXPECT_EQ(d.m_dialog.TakeReports(), (std::vector<Report>{{kNotifyKey, 1003, 'Q'},
                                                          {kNotifyKey, 1003, 'C' + 0x10000},
                                                          {kNotifyKey, 1003, 0x11},
                                                          {kNotifyKey, 1003, 0x10}}));
}

}  // namespace
}  // namespace dialogs

namespace dialogs {
namespace {

TEST(ListCellTips, ShowTheWholeTextOfACellThatDoesNotFit) {
  CCellDialog d;
  const std::wstring longText = L"a long note that is far wider than its column";
  EXPECT_TRUE(d.m_table->SetCellText(1, 1, longText, nullptr));
  CSPListCtrl& list = d.List();
  ASSERT_EQ(list.Put(), 0);
  QWidget* pViewport = list.viewport();
  QTest::mouseMove(pViewport, list.GetCellRect(0, 1).center());
  EXPECT_EQ(list.CellTip(), nullptr);  // "abc" fits
  const QRect cell = list.GetCellRect(1, 1);
  QTest::mouseMove(pViewport, cell.center());
  ASSERT_NE(list.CellTip(), nullptr);
  EXPECT_EQ(list.CellTip()->GetText(), longText);
  // Over the cell from its top-left corner, its text wrapped in the
  // cell's width.
  const QRect tip = list.CellTip()->geometry();
  EXPECT_EQ(tip.topLeft(), pViewport->mapToGlobal(cell.topLeft()));
  EXPECT_LE(tip.width(), cell.width() + 4);
  EXPECT_GT(tip.height(), cell.height());
  QTest::mouseMove(pViewport, list.GetCellRect(0, 0).center());
  EXPECT_EQ(list.CellTip(), nullptr);
  // A click takes it away; no tip shows while a cell is edited.
  QTest::mouseMove(pViewport, cell.center());
  ASSERT_NE(list.CellTip(), nullptr);
  ASSERT_TRUE(d.Driver().ClickCell(3, 1, 1));
  EXPECT_EQ(list.CellTip(), nullptr);
  ASSERT_TRUE(d.Driver().ClickCell(3, 1, 1));
  ASSERT_TRUE(list.IsEditing());
  QTest::mouseMove(pViewport, cell.center() + QPoint(1, 0));
  EXPECT_EQ(list.CellTip(), nullptr);
}

}  // namespace
}  // namespace dialogs
