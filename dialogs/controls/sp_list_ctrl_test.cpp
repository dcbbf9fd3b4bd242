#include "dialogs/controls/sp_list_ctrl.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QHeaderView>
#include <QFontInfo>
#include <QImage>
#include <QScrollBar>
#include <functional>
#include <QTest>

#include "dialogs/controls/control_test_dialog.h"
#include "items/table/table_test_support.h"
#include "platform/ui/widget_picture_test_support.h"

namespace dialogs {
namespace {

using Report = CFakeControlHost::SReport;

// A dialog with one list view (index 0, variable "sel") over the table
// "t": three fields, a (text), b (hidden) and c (a number shown scaled by
// 10 with one decimal), and three rows.
class ListViewTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::wstring format = L"%.1f";
    m_table->SetFieldFormat(1, 0, -1, 0, nullptr, -1, nullptr, 0.0);
    m_table->SetFieldFormat(2, -1, -1, 10, &format, -1, nullptr, 0.0);
    for (const wchar_t* row : {L"x;1;0.25", L"y;2;0.5", L"z;3;0.125"}) AddRow(*m_table, row);
    m_dialog.m_host.m_items[L"t"] = m_table.get();
  }
  CSPListCtrl& Make(uint32_t options = 0) {
    SControlInfo info = CControlTestDialog::Info(kListViewControl, 0, 0, 0, L"sel", L"t");
    info.m_dWidth = 60;
    info.m_dHeight = 12;
    info.m_nOptions = options;
    EXPECT_TRUE(m_dialog.Add(info));
    m_dialog.Create();
    return m_dialog.As<CSPListCtrl>(0);
  }
  static std::wstring Shown(const CSPListCtrl& list) {
    std::wstring text;
    for (int r = 0; r < list.Model().RowCount(); ++r)
      for (int c = 0; c < list.Model().ColumnCount(); ++c) text += (r || c ? L"|" : L"") + list.GetCellText(r, c);
    return text;
  }
  std::vector<bool> Tags() const {
    std::vector<bool> tags;
    for (int32_t r = 0; r < m_table->GetRowCount(); ++r) tags.push_back(m_table->IsRowTagged(r));
    return tags;
  }

  std::unique_ptr<CShellTable> m_table = MakeTable({{kFieldString, L"a"}, {kFieldInt, L"b"}, {kFieldNum, L"c"}});
  CControlTestDialog m_dialog;
};

TEST_F(ListViewTest, ShowsVisibleFieldsAndWritesBackOnlyTheEditedCell) {
  CSPListCtrl& list = Make();
  ASSERT_EQ(list.Put(), 0);
  ASSERT_EQ(list.Model().ColumnCount(), 2);
  EXPECT_EQ(list.GetColumn(1)->m_strHeader, L"c");
  EXPECT_EQ(list.GetColumn(1)->m_nField, 2);
  EXPECT_EQ(Shown(list), L"x |2.5|y |5.0|z |1.2");  // the table's own formats

  ASSERT_TRUE(list.RecordCellEdit(1, 1, L"7"));
  EXPECT_FALSE(list.RecordCellEdit(3, 0, L"no such row"));
  EXPECT_EQ(list.GetCellText(1, 1), L"7");
  ASSERT_EQ(list.Get(), 0);
  // The edit went into field c of the second row; no other cell took its
  // shown (scaled, formatted) text.
  EXPECT_EQ(Column(*m_table, 2), L"0.25|7|0.125");
  EXPECT_EQ(Column(*m_table, 1), L"1|2|3");
  EXPECT_EQ(Column(*m_table, 0), L"x|y|z");
  EXPECT_TRUE(m_table->SetCellText(1, 2, L"0.5", nullptr));
  ASSERT_EQ(list.Get(), 0);  // written once only
  EXPECT_EQ(Cell(*m_table, 1, 2), L"0.5");
}

TEST_F(ListViewTest, AnEditSurvivesAPutAndAPendingSort) {
  m_table->SetColumnFormat(0, nullptr, 0, -1, 1, 1, -1);
  CSPListCtrl& list = Make();
  ASSERT_EQ(list.Put(), 0);
  list.RecordCellEdit(0, 0, L"edited");
  ASSERT_EQ(list.Put(), 0);  // a Put in between must not drop the edit
  EXPECT_EQ(Cell(*m_table, 0, 0), L"edited");
  EXPECT_EQ(list.GetCellText(0, 0), L"edited ");  // loaded again, formatted

  list.RecordCellEdit(2, 0, L"a");
  emit list.horizontalHeader()->sectionClicked(0);
  ASSERT_EQ(list.Get(), 0);  // the sort loads the table again
  EXPECT_EQ(Column(*m_table, 0), L"y|edited|a");  // descending: the opposite of the field's mark
  EXPECT_EQ(Column(*m_table, 1), L"2|1|3");  // the edit went to z's row
}

TEST_F(ListViewTest, SingleSelectionFromAndToTheVariable) {
  CSPListCtrl& list = Make();
  const struct {
    const wchar_t* m_pszPut;
    const wchar_t* m_pszGet;
  } cases[] = {{L"2", L"2"}, {L"7", L"0"}, {L"-1", L"0"}, {L"text", L"0"}, {L"1", L"1"}};
  for (const auto& c : cases) {
    EXPECT_TRUE(m_table->SetCellText(0, 0, c.m_pszPut, nullptr));  // a changed table loads again
    m_dialog.Var(L"sel") = c.m_pszPut;
    ASSERT_EQ(list.Put(), 0);
    ASSERT_EQ(list.Get(), 0);
    EXPECT_EQ(m_dialog.Var(L"sel"), c.m_pszGet) << testing::PrintToString(std::wstring(c.m_pszPut));
  }
  EXPECT_EQ(Tags(), (std::vector<bool>{false, true, false}));
  list.clearSelection();
  ASSERT_EQ(list.Get(), 0);
  EXPECT_EQ(m_dialog.Var(L"sel"), L"0");  // nothing selected writes 0 all the same
  EXPECT_TRUE(m_dialog.TakeReports().empty());
}

TEST_F(ListViewTest, MultipleSelectionIsTheTagsAndATagChangeKeepsTheRows) {
  m_table->SetRowTag(0, 1, nullptr);
  m_table->SetRowTag(2, 1, nullptr);
  CSPListCtrl& list = Make(option::kMultipleSelection);
  ASSERT_EQ(list.Put(), 0);
  EXPECT_EQ(list.selectionModel()->selectedRows().size(), 2);
  EXPECT_TRUE(list.selectionModel()->isRowSelected(2, {}));
  list.selectionModel()->select(list.Model().index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  list.selectionModel()->select(list.Model().index(0, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
  ASSERT_EQ(list.Get(), 0);
  EXPECT_EQ(m_dialog.Var(L"sel"), L"2");
  EXPECT_EQ(Tags(), (std::vector<bool>{false, true, true}));

  // A cell changed behind the list's back (its change flags taken), then a
  // tag: only the selection follows, the rows stay as they were.
  EXPECT_TRUE(m_table->SetCellText(0, 0, L"changed", nullptr));
  m_table->GetAndClearChangeFlags(0);
  m_table->SetRowTag(1, 0, nullptr);
  ASSERT_EQ(list.Put(), 0);
  EXPECT_EQ(list.GetCellText(0, 0), L"x ");
  EXPECT_EQ(list.selectionModel()->selectedRows().size(), 1);
  EXPECT_TRUE(list.selectionModel()->isRowSelected(2, {}));
}

TEST_F(ListViewTest, HeaderClickSortsAtTheNextTransferAndAgainReverses) {
  m_table->SetColumnFormat(2, nullptr, 0, -1, 1, -1, -1);  // c sortable, a not
  CSPListCtrl& list = Make(option::kHorizontal | option::kVertical);  // header, clickable
  ASSERT_EQ(list.Put(), 0);
  const int x = list.columnViewportPosition(1) + list.columnWidth(1) / 2;
  QTest::mouseClick(list.horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
  EXPECT_EQ(m_dialog.TakeReports(), (std::vector<Report>{{kNotifyUpdate, 1000, 0}}));
  EXPECT_EQ(Column(*m_table, 0), L"x|y|z");  // nothing before the transfer
  ASSERT_EQ(list.Put(), 0);
  const std::wstring first = Column(*m_table, 0);
  EXPECT_TRUE(first == L"z|x|y" || first == L"y|x|z") << testing::PrintToString(first);
  EXPECT_EQ(Shown(list).substr(0, 1), first.substr(0, 1));
  emit list.horizontalHeader()->sectionClicked(1);
  ASSERT_EQ(list.Put(), 0);
  EXPECT_EQ(Column(*m_table, 0), std::wstring(first.rbegin(), first.rend()));
  emit list.horizontalHeader()->sectionClicked(1);
  ASSERT_EQ(list.Get(), 0);  // a Get sorts too
  EXPECT_EQ(Column(*m_table, 0), first);
  emit list.horizontalHeader()->sectionClicked(0);  // not sortable: forgotten
  ASSERT_EQ(list.Put(), 0);
  EXPECT_EQ(Column(*m_table, 0), first);
}

TEST_F(ListViewTest, StartingTextFollowsTheValueTableDefaults) {
  auto colours = MakeTable({{kFieldString, L"name"}});
  for (const wchar_t* name : {L"red", L"", L"green"}) AddRow(*colours, name);
  m_dialog.m_host.m_items[L"colours"] = colours.get();
  const std::wstring valueTable = L"colours";
  m_table->SetColumnFormat(0, nullptr, 0, -1, -1, 1, -1);
  m_table->SetValueTable(0, &valueTable, 0, false, true, true, false);
  EXPECT_TRUE(m_table->SetCellText(1, 0, L"", nullptr));
  EXPECT_TRUE(m_table->SetCellText(2, 0, L"red", nullptr));
  CSPListCtrl& list = Make();
  ASSERT_EQ(list.Put(), 0);
  const SListColumn& column = *list.GetColumn(0);
  EXPECT_EQ(column.m_values, (std::vector<std::wstring>{L"red", L"green"}));
  EXPECT_TRUE(column.m_bChoiceEditable);
  // Rows x, an empty cell and red: the empty one starts with the first
  // value; once blue was entered, the empty one and red start with blue.
  const struct {
    int m_nRow;
    const wchar_t* m_pszBefore;
    const wchar_t* m_pszAfter;
  } cases[] = {{1, L"red", L"blue"}, {2, L"red", L"blue"}};
  EXPECT_EQ(list.GetStartingText(0, 0), L"x");  // trailing blank cut
  for (const auto& c : cases) EXPECT_EQ(list.GetStartingText(c.m_nRow, 0), c.m_pszBefore) << c.m_nRow;
  list.RecordCellEdit(0, 0, L"blue");
  for (const auto& c : cases) EXPECT_EQ(list.GetStartingText(c.m_nRow, 0), c.m_pszAfter) << c.m_nRow;
  list.RecordCellEdit(0, 0, L"");  // an empty text keeps the user default
  EXPECT_EQ(list.GetStartingText(1, 0), L"blue");
  EXPECT_EQ(list.GetStartingText(1, 1), L"5.0");  // not editable: its text
}

// Option C: a selected row past the first half page comes to the middle,
// the page's top row being the row less half a page; one within the first
// half page leaves the list where it is.
TEST_F(ListViewTest, OptionCScrollsTheSelectedRowToTheMiddle) {
  for (int i = 3; i < 40; ++i) AddRow(*m_table, L"r;0;" + std::to_wstring(i));
  m_table->SetRowTag(30, 1, nullptr);
  CSPListCtrl& single = Make(option::kDefaultButton);
  ASSERT_EQ(single.Put(), 0);
  const int perPage = single.viewport()->height() / single.verticalHeader()->defaultSectionSize();
  ASSERT_GE(perPage, 2);
  // The top row (the scroll bar's value) ends at the last page.
  QScrollBar* pBar = single.verticalScrollBar();
  ASSERT_EQ(single.verticalScrollMode(), QAbstractItemView::ScrollPerItem);
  const auto centred = [perPage, pBar](int row) { return std::min(row - perPage / 2, pBar->maximum()); };
  const struct {
    int m_nRow, m_nTop;
  } cases[] = {{(perPage - 1) / 2, 0}, {20, centred(20)}, {35, centred(35)}, {10, centred(10)}, {39, centred(39)}};
  for (const auto& c : cases) {
    m_dialog.Var(L"sel") = std::to_wstring(c.m_nRow);
    ASSERT_EQ(single.Put(), 0);  // the table is unchanged: only the selection follows
    EXPECT_EQ(pBar->value(), c.m_nTop) << c.m_nRow;
    EXPECT_EQ(single.currentIndex().row(), c.m_nRow);
    EXPECT_TRUE(single.selectionModel()->isRowSelected(c.m_nRow, {}));
  }
  // With multiple selection the first tagged row is centred at a load.
  SControlInfo info = CControlTestDialog::Info(kListViewControl, 1, 0, 20, L"many", L"t");
  info.m_dWidth = 60;
  info.m_dHeight = 12;
  info.m_nOptions = option::kDefaultButton | option::kMultipleSelection;
  CControlTestDialog other;
  other.m_host.m_items[L"t"] = m_table.get();
  ASSERT_TRUE(other.Add(info));
  other.Create();
  CSPListCtrl& multiple = other.As<CSPListCtrl>(1);
  ASSERT_EQ(multiple.Put(), 0);
  EXPECT_EQ(multiple.verticalScrollBar()->value(), centred(30));
  EXPECT_EQ(multiple.currentIndex().row(), 30);
}

TEST_F(ListViewTest, AnotherShellsLockOrNoTableAnswers385AndChangesNothing) {
  m_table->SetRowTag(1, 1, nullptr);
  CSPListCtrl& list = Make(option::kMultipleSelection);
  ASSERT_EQ(list.Put(), 0);
  list.clearSelection();
  bool bAlreadyHeld = false;
  ASSERT_TRUE(m_table->TryLock(static_cast<LockOwner>(0x2000), &bAlreadyHeld, 0, false));
  EXPECT_TRUE(m_table->SetCellText(0, 0, L"new", nullptr));
  EXPECT_EQ(list.Put(), kItemLocked);
  EXPECT_EQ(list.GetCellText(0, 0), L"x ");
  m_dialog.Var(L"sel") = L"kept";
  EXPECT_EQ(list.Get(), kItemLocked);
  EXPECT_EQ(Tags(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(m_dialog.Var(L"sel"), L"kept");
  m_table->Unlock(false);
  ASSERT_EQ(list.Put(), 0);
  EXPECT_EQ(list.GetCellText(0, 0), L"new ");
  m_dialog.m_host.m_items.clear();
  EXPECT_EQ(list.Put(), kItemLocked);
  EXPECT_EQ(list.Get(), kItemLocked);
}

TEST_F(ListViewTest, WidthsKeepTheirValueOverManyTransfers) {
  m_table->SetColumnFormat(0, nullptr, 12, -1, -1, -1, -1);
  m_table->SetColumnFormat(2, nullptr, 7.3, -1, -1, -1, -1);
  CSPListCtrl& list = Make();
  const auto widthOf = [this](int32_t field) {
    std::wstring width;
    m_table->GetFieldAttribute(field, L"WIDTH", width);
    return std::stod(width);
  };
  ASSERT_EQ(list.Put(), 0);
  ASSERT_EQ(list.Get(), 0);
  const double a = widthOf(0), c = widthOf(2);
  EXPECT_NEAR(a, 12, 0.01);
  EXPECT_NEAR(c, 7.3, 0.1);
  for (int i = 0; i < 10; ++i) {
    EXPECT_TRUE(m_table->SetCellText(0, 0, std::to_wstring(i), nullptr));  // each Put loads
    ASSERT_EQ(list.Put(), 0);
    ASSERT_EQ(list.Get(), 0);
  }
  EXPECT_EQ(widthOf(0), a);
  EXPECT_EQ(widthOf(2), c);
}

// A column without a WIDTH is as wide as its title and, up to forty average
// characters, its widest cell; a WIDTH given stays. Scroll bars show only
// on a list whose rows or columns do not fit.
TEST_F(ListViewTest, ColumnsWithoutAWidthFitTheirCellsAndScrollBarsShowWhenNeeded) {
  m_table->SetColumnFormat(2, nullptr, 7.3, -1, -1, -1, -1);
  const std::wstring wide = L"a value wider than its title";
  EXPECT_TRUE(m_table->SetCellText(1, 0, wide, nullptr));
  CSPListCtrl& list = Make();
  ASSERT_EQ(list.Put(), 0);
  QApplication::processEvents();
  const QFontMetrics metrics = list.fontMetrics();
  EXPECT_GE(list.columnWidth(0), metrics.horizontalAdvance(QString::fromStdWString(wide)));
  EXPECT_EQ(list.columnWidth(1), std::lround(7.3 * metrics.horizontalAdvance(QLatin1Char('M'))));
  EXPECT_FALSE(list.horizontalScrollBar()->isVisibleTo(&list));
  EXPECT_FALSE(list.verticalScrollBar()->isVisibleTo(&list));

  EXPECT_TRUE(m_table->SetCellText(1, 0, std::wstring(200, L'w'), nullptr));
  for (int i = 0; i < 40; ++i) AddRow(*m_table, L"r;0;1");
  ASSERT_EQ(list.Put(), 0);
  QApplication::processEvents();
  EXPECT_EQ(list.columnWidth(0), metrics.averageCharWidth() * 40);
  EXPECT_TRUE(list.verticalScrollBar()->isVisibleTo(&list));
}

TEST_F(ListViewTest, ClicksAndKeysAreReportedTransfersAreNot) {
  CSPListCtrl& list = Make();
  ASSERT_EQ(list.Put(), 0);
  ASSERT_EQ(list.Get(), 0);
  EXPECT_TRUE(m_dialog.TakeReports().empty());
  const QPoint cell = list.GetCellRect(2, 0).center();
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell);
  EXPECT_EQ(m_dialog.TakeReports(), (std::vector<Report>{{kNotifyUpdate, 1000, 0}}));
  // The second click of a double click is the command only (its release
  // reports nothing more).
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, cell);
  EXPECT_EQ(m_dialog.TakeReports(), (std::vector<Report>{{kNotifyCommand, 1000, 0}}));
  QTest::keyClick(&list, Qt::Key_Shift);
  EXPECT_TRUE(m_dialog.TakeReports().empty());
  QTest::keyClick(&list, Qt::Key_Up);
  EXPECT_EQ(m_dialog.TakeReports(), (std::vector<Report>{{kNotifyUpdate, 1000, 0}}));
  ASSERT_EQ(list.Get(), 0);
  EXPECT_EQ(m_dialog.Var(L"sel"), L"1");
}

TEST_F(ListViewTest, PaintsTheHeaderTheCellsAndTheSelectedRow) {
  m_table->SetColumnFormat(2, nullptr, 10, 1, -1, -1, -1);  // c right-aligned, 10 wide
  CSPListCtrl& list = Make(option::kHorizontal | option::kThreeState);  // header, grid lines
  m_dialog.Var(L"sel") = L"1";
  ASSERT_EQ(list.Put(), 0);
  const platform::CWidgetPicture picture(list);
  const QRect cell = list.GetCellRect(1, 0);
  ASSERT_FALSE(cell.isEmpty());
  const QPoint inSelection = list.viewport()->mapTo(&list, QPoint(cell.right() - 2, cell.center().y()));
  EXPECT_EQ(picture.At(inSelection), list.palette().color(QPalette::Highlight));
  EXPECT_EQ(list.columnWidth(1), std::lround(10 * list.fontMetrics().horizontalAdvance(QLatin1Char('M'))));
  EXPECT_EQ(list.Model().data(list.Model().index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() &
                Qt::AlignRight,
            Qt::AlignRight);
}

// Rows per row 2: the list's font is enlarged to two lines (the header's
// is not), cells wrap their text in the font of one line, and the selected
// row is yellow inverted: blue, with light text.
TEST_F(ListViewTest, RowsOfTwoLinesDrawTheirOwnCells) {
  m_table->SetColumnFormat(0, nullptr, 6, -1, -1, -1, -1);
  EXPECT_TRUE(m_table->SetCellText(2, 0, L"wrapped words in a narrow cell", nullptr));
  SControlInfo info = CControlTestDialog::Info(kListViewControl, 0, 0, 0, L"sel", L"t");
  info.m_dWidth = 80;
  info.m_dHeight = 40;
  info.m_nOptions = option::kHorizontal;
  info.m_nRowsPerRow = 2;
  ASSERT_TRUE(m_dialog.Add(info));
  m_dialog.Create();
  CSPListCtrl& list = m_dialog.As<CSPListCtrl>(0);
  const int normal = QFontInfo(list.font()).pixelSize();
  m_dialog.Var(L"sel") = L"1";
  ASSERT_EQ(list.Put(), 0);
  EXPECT_EQ(QFontInfo(list.horizontalHeader()->font()).pixelSize(), normal);
  EXPECT_EQ(list.font().pixelSize(), static_cast<int>(normal * 2 * 1.1));
  EXPECT_EQ(list.LineFont().pixelSize(), list.font().pixelSize() / 2);
  const int lineHeight = QFontMetrics(list.LineFont()).height();
  ASSERT_GE(list.GetCellRect(0, 0).height(), 2 * lineHeight);

  const platform::CWidgetPicture picture(*list.viewport());
  const auto inks = [&picture](const QRect& r, const std::function<bool(QColor)>& ink) { return picture.Count(r, ink); };
  const auto dark = [](QColor c) { return c.lightness() < 100; };
  const auto light = [](QColor c) { return c.red() > 150 && c.green() > 150 && c.blue() > 150; };
  const QRect selected = list.GetCellRect(1, 1).adjusted(1, 1, -2, -2);
  EXPECT_EQ(picture.At(selected.bottomRight()), QColor(0, 0, 255));
  EXPECT_GT(inks(list.GetCellRect(1, 0).adjusted(1, 1, -2, -2), light), 0);  // "y", inverted
  const QRect wrapped = list.GetCellRect(2, 0).adjusted(1, 1, -2, -2);
  EXPECT_EQ(picture.At(wrapped.bottomRight()), QColor(Qt::white));
  // Two lines of text: ink in the upper line and in the lower one.
  const QRect upper(wrapped.left(), wrapped.top(), wrapped.width(), lineHeight);
  EXPECT_GT(inks(upper, dark), 0);
  EXPECT_GT(inks(upper.translated(0, lineHeight), dark), 0);
}

}  // namespace
}  // namespace dialogs
