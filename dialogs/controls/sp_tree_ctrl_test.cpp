#include "dialogs/controls/sp_tree_ctrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <string>

#include "dialogs/controls/control_test_dialog.h"
#include "items/file/shell_file.h"
#include "items/table/shell_table.h"
#include "items/xml/xml_file.h"

namespace dialogs {
namespace sp_tree_ctrl_test {

using Report = CFakeControlHost::SReport;

struct SRelease {
  void operator()(CShellItem* item) const { item->Release(); }
};

constexpr LockOwner kOtherShell = static_cast<LockOwner>(0x9000);

class TreeCtrl : public ::testing::Test {
 protected:
  // A tree of the FILE item "x" bound to the variable (or, with option X,
  // the TABLE item) "sel".
  CSPTreeCtrl& Make(const wchar_t* document, uint32_t options = 0) {
    int rc = 0;
    m_file.reset(new CShellFile(nullptr, CShellFile::kXml, L"", rc));
    m_file->GetDocument()->SetDocument(document);
    m_file->GoToRoot();
    m_dialog.m_host.m_items[L"x"] = m_file.get();
    if (options & option::kMultipleSelection) {
      m_table.reset(new CShellTable(nullptr, 1, CShellTable::kExtended, 0, 0));
      m_table->DefineField(false, nullptr, 0, 2, L"key", 0, 0);
      m_dialog.m_host.m_items[L"sel"] = m_table.get();
    }
    SControlInfo info = CControlTestDialog::Info(kTreeViewControl, 0, 0, 0, L"sel", L"x");
    info.m_nOptions = options;
    info.m_dWidth = 40;
    info.m_dHeight = 30;
    EXPECT_TRUE(m_dialog.Add(info));
    m_dialog.Create();
    return m_dialog.As<CSPTreeCtrl>(0);
  }
  std::wstring& Var() { return m_dialog.Var(L"sel"); }
  // The tag of the element a key names.
  std::wstring TagOf(const std::wstring& key) {
    return m_file->RestorePosition(key) ? m_file->GetTagName() : L"(none)";
  }
  std::wstring Rows() {
    std::wstring text;
    for (int32_t row = -1; m_table->NextEntry(row);) {
      std::wstring line;
      m_table->GetRowText(row, line);
      text += (text.empty() ? L"" : L" ") + TagOf(line);
    }
    return text;
  }
  static std::wstring Selected(CSPTreeCtrl& tree) {
    std::wstring text;
    for (QTreeWidgetItem* item = tree.FirstSelected(); item; item = tree.NextSelected(item))
      text += (text.empty() ? L"" : L" ") + item->text(0).toStdWString();
    return text;
  }
  static QTreeWidgetItem* Find(CSPTreeCtrl& tree, const QString& label) {
    const QList<QTreeWidgetItem*> found = tree.findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
  }
  static void Click(CSPTreeCtrl& tree, const QString& label, Qt::KeyboardModifiers keys = {}) {
    QTreeWidgetItem* item = Find(tree, label);
    ASSERT_NE(item, nullptr) << label.toStdString();
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, keys, tree.visualItemRect(item).center());
  }

  std::unique_ptr<CShellFile, SRelease> m_file;
  std::unique_ptr<CShellTable, SRelease> m_table;
  CControlTestDialog m_dialog;
};

constexpr const wchar_t* kFlat = L"<top><a/><b n=\"1\"/><c/><d/><e/></top>";

// The tree shows every element; Get hands out the caret's key, a "P#" name
// of the file's counter that the FILE commands reach the element by.
TEST_F(TreeCtrl, ShowsTheDocumentAndHandsOutKeysOfTheCounter) {
  CSPTreeCtrl& tree = Make(kFlat);
  // The variable is empty: the file's current element is selected.
  ASSERT_EQ(tree.Put(), 0);
  ASSERT_EQ(tree.topLevelItemCount(), 1);
  QTreeWidgetItem* top = tree.topLevelItem(0);
  EXPECT_EQ(top->text(0), "top");
  ASSERT_EQ(top->childCount(), 5);
  EXPECT_EQ(top->child(1)->text(0), "b n=\"1\"");
  EXPECT_EQ(tree.Caret(), top);
  EXPECT_EQ(Var(), L"") << "Put with an empty variable writes nothing";
  ASSERT_EQ(tree.Get(), 0);
  EXPECT_EQ(Var(), L"P#1");
  EXPECT_EQ(TagOf(Var()), L"top");
  const int next = m_file->NextPositionId();
  EXPECT_EQ(next, 7) << "six items took six numbers";

  top->setExpanded(true);
  Click(tree, "c");
  EXPECT_EQ(m_dialog.TakeReports(), (std::vector<Report>{{kNotifyUpdate, 1000, 0}}));
  tree.Get();
  EXPECT_EQ(TagOf(Var()), L"c");
  // A double click is an action.
  QTreeWidgetItem* c = Find(tree, "c");
  QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(c).center());
  EXPECT_EQ(m_dialog.TakeReports().back(), (Report{kNotifyCommand, 1000, 0}));
}

// Every Put renews the keys; the key Get stored still selects its element
// and is renewed in the variable, and a position name of the macro's own
// (also one named "Put") keeps naming its element.
TEST_F(TreeCtrl, KeysSurviveAPut) {
  CSPTreeCtrl& tree = Make(kFlat);
  tree.Put();
  tree.topLevelItem(0)->setExpanded(true);
  tree.setCurrentItem(Find(tree, "b n=\"1\""));
  tree.Get();
  const std::wstring old = Var();
  ASSERT_EQ(TagOf(old), L"b");
  ASSERT_EQ(tree.Put(), 0);
  EXPECT_NE(Var(), old);
  EXPECT_EQ(TagOf(Var()), L"b");
  EXPECT_EQ(TagOf(old), L"(none)") << "the old keys are gone";
  ASSERT_NE(tree.Caret(), nullptr);
  EXPECT_EQ(tree.Caret()->text(0), "b n=\"1\"");
  EXPECT_TRUE(tree.topLevelItem(0)->isExpanded()) << "no rebuild";

  // A position of the macro's.
  ASSERT_TRUE(m_file->RestorePosition(Var()));
  ASSERT_TRUE(m_file->FindNextNode(L"", CShellFile::kSeekElement));  // c
  ASSERT_TRUE(m_file->SavePosition(L"mine"));
  Var() = L"mine";
  tree.Put();
  ASSERT_NE(tree.Caret(), nullptr);
  EXPECT_EQ(tree.Caret()->text(0), "c");
  EXPECT_EQ(TagOf(Var()), L"c");
  EXPECT_EQ(TagOf(L"mine"), L"c");

  // An empty variable selects the current element; the macro's "Put" stays.
  ASSERT_TRUE(m_file->FindNextNode(L"", CShellFile::kSeekElement));  // d
  ASSERT_TRUE(m_file->SavePosition(L"Put"));
  ASSERT_TRUE(m_file->FindNextNode(L"", CShellFile::kSeekElement));  // e
  Var() = L"";
  tree.Put();
  ASSERT_NE(tree.Caret(), nullptr);
  EXPECT_EQ(tree.Caret()->text(0), "e");
  EXPECT_EQ(TagOf(L"Put"), L"d");
  EXPECT_EQ(m_file->GetTagName(), L"d") << "TagOf moved there; the tree put the position back";

  // A key that names nothing clears the selection and the variable.
  Var() = L"P#999";
  tree.Put();
  EXPECT_EQ(tree.Caret(), nullptr);
  EXPECT_EQ(Var(), L"");
}

// Plain, Ctrl and Shift clicks; a click on a selected item is decided when
// the button goes up; the selection goes to the TABLE item as "T#" keys.
TEST_F(TreeCtrl, MultipleSelectionByClicksAndKeys) {
  CSPTreeCtrl& tree = Make(kFlat, option::kMultipleSelection | option::kTable);
  ASSERT_EQ(tree.Put(), 0);
  ASSERT_TRUE(tree.topLevelItem(0)->isExpanded()) << "option E expands the first item";
  const struct {
    const char* m_pszLabel;
    Qt::KeyboardModifiers m_keys;
    const wchar_t* m_pszSelected;
  } clicks[] = {
      {"b n=\"1\"", {}, L"b n=\"1\""},
      {"d", Qt::ControlModifier, L"b n=\"1\" d"},
      {"b n=\"1\"", Qt::ControlModifier, L"d"},  // toggled off
      {"e", Qt::ShiftModifier, L"b n=\"1\" c d e"},  // from the anchor b
      {"c", {}, L"c"},                               // a selected item, alone at button-up
      {"a", Qt::ShiftModifier, L"a b n=\"1\" c"},     // the anchor is c now
  };
  for (const auto& click : clicks) {
    Click(tree, click.m_pszLabel, click.m_keys);
    EXPECT_EQ(Selected(tree), click.m_pszSelected) << click.m_pszLabel;
  }
  ASSERT_EQ(tree.Get(), 0);
  EXPECT_EQ(Rows(), L"a b c");
  EXPECT_EQ(m_dialog.m_host.m_reports.size(), std::size(clicks));

  // Keys: Down moves the selection, Shift+Down extends it.
  Click(tree, "c");
  QTest::keyClick(&tree, Qt::Key_Down);
  EXPECT_EQ(Selected(tree), L"d");
  QTest::keyClick(&tree, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(Selected(tree), L"d e");
  QTest::keyClick(&tree, Qt::Key_Up, Qt::ShiftModifier);
  QTest::keyClick(&tree, Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_EQ(Selected(tree), L"c d");
}

// A press on a selected item that turns into a drag decides nothing.
TEST_F(TreeCtrl, ADragKeepsTheSelection) {
  CSPTreeCtrl& tree = Make(kFlat, option::kMultipleSelection | option::kTable);
  tree.Put();
  Click(tree, "c");
  Click(tree, "d", Qt::ControlModifier);
  const QPoint at = tree.visualItemRect(Find(tree, "c")).center();
  QWidget* viewport = tree.viewport();
  QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
  QApplication::sendEvent(viewport, &press);
  const QPoint far = at + QPoint(0, 3 * QApplication::startDragDistance());
  QMouseEvent move(QEvent::MouseMove, far, viewport->mapToGlobal(far), Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(viewport, &move);
  QMouseEvent release(QEvent::MouseButtonRelease, far, viewport->mapToGlobal(far), Qt::LeftButton, Qt::NoButton, {});
  QApplication::sendEvent(viewport, &release);
  EXPECT_EQ(Selected(tree), L"c d");
}

// Collapsing an item deselects everything below it.
TEST_F(TreeCtrl, CollapseDeselects) {
  CSPTreeCtrl& tree = Make(L"<top><box><a/><b/></box><c/></top>", option::kMultipleSelection | option::kTable);
  tree.Put();
  Find(tree, "box")->setExpanded(true);
  Click(tree, "a");
  Click(tree, "b", Qt::ControlModifier);
  Click(tree, "c", Qt::ControlModifier);
  ASSERT_EQ(Selected(tree), L"a b c");
  Find(tree, "box")->setExpanded(false);
  Find(tree, "box")->setExpanded(true);
  EXPECT_EQ(Selected(tree), L"c");
}

// The tree's own "Expand" attribute (option V): a user's expansion is
// written into the element without rebuilding the tree; while another shell
// holds the file it waits for the next transfer.
TEST_F(TreeCtrl, ExpansionIsRememberedWithoutRebuild) {
  CSPTreeCtrl& tree = Make(L"<top><box><a/></box><c/></top>", option::kSmooth);
  ASSERT_EQ(tree.Put(), 0);
  QTreeWidgetItem* top = tree.topLevelItem(0);
  top->setData(0, Qt::UserRole + 1, "marker");
  top->setExpanded(true);
  EXPECT_NE(m_file->GetDocumentText().find(L"<top Expand=\"1\">"), std::wstring::npos);
  ASSERT_EQ(tree.Put(), 0);
  EXPECT_EQ(tree.topLevelItem(0)->data(0, Qt::UserRole + 1), "marker") << "no rebuild";

  m_file->Lock(kOtherShell, false);
  Find(tree, "box")->setExpanded(true);
  EXPECT_EQ(m_file->GetDocumentText().find(L"<box Expand"), std::wstring::npos);
  EXPECT_EQ(tree.Put(), kItemLocked);
  m_file->Unlock(false);
  ASSERT_EQ(tree.Get(), 0);
  EXPECT_NE(m_file->GetDocumentText().find(L"<box Expand=\"1\">"), std::wstring::npos);
  tree.Put();
  EXPECT_EQ(tree.topLevelItem(0)->data(0, Qt::UserRole + 1), "marker") << "no rebuild";

  // A rebuilt tree expands what the attribute marks; a change of the
  // document's own rebuilds.
  top->setExpanded(false);
  EXPECT_EQ(m_file->GetDocumentText().find(L"<top Expand"), std::wstring::npos);
  ASSERT_TRUE(m_file->GoToRoot());
  ASSERT_TRUE(m_file->SetElementAttribute(L"k", L"v"));
  tree.Put();
  EXPECT_FALSE(tree.topLevelItem(0)->data(0, Qt::UserRole + 1).isValid());
  EXPECT_FALSE(tree.topLevelItem(0)->isExpanded());
  EXPECT_TRUE(Find(tree, "box Expand=\"1\"")->isExpanded());
}

// Another shell's lock on the file or the table makes both transfers fail
// with 385 and change nothing.
TEST_F(TreeCtrl, ItemsLockedByAnotherShell) {
  CSPTreeCtrl& tree = Make(kFlat, option::kMultipleSelection | option::kTable);
  ASSERT_EQ(tree.Put(), 0);
  Click(tree, "c");
  ASSERT_EQ(tree.Get(), 0);
  for (CShellItem* item : {static_cast<CShellItem*>(m_file.get()), static_cast<CShellItem*>(m_table.get())}) {
    item->Lock(kOtherShell, false);
    Click(tree, "d");
    EXPECT_EQ(tree.Get(), kItemLocked);
    EXPECT_EQ(Rows(), L"c");
    EXPECT_EQ(tree.Put(), kItemLocked);
    EXPECT_EQ(Selected(tree), L"d");
    item->Unlock(false);
    Click(tree, "c");
  }
  // Without its table a multi-selection tree cannot transfer.
  m_dialog.m_host.m_items.erase(L"sel");
  EXPECT_EQ(tree.Put(), kItemLocked);
}

// The table's keys are renewed by Put as the variable's are.
TEST_F(TreeCtrl, TableKeysSurviveAPut) {
  CSPTreeCtrl& tree = Make(kFlat, option::kMultipleSelection | option::kTable);
  tree.Put();
  Click(tree, "b n=\"1\"");
  Click(tree, "e", Qt::ControlModifier);
  tree.Get();
  ASSERT_EQ(Rows(), L"b e");
  tree.Put();
  tree.Put();
  EXPECT_EQ(Selected(tree), L"b n=\"1\" e");
  EXPECT_EQ(Rows(), L"b e");
}

// A key that names an item below a collapsed one shows the item: only
// visible items are selected.
TEST_F(TreeCtrl, SelectedItemsAreShown) {
  CSPTreeCtrl& tree = Make(L"<top><box><a/></box></top>");
  ASSERT_TRUE(m_file->GoToFirstChild() && m_file->GoToFirstChild());  // a
  ASSERT_TRUE(m_file->SavePosition(L"deep"));
  Var() = L"deep";
  ASSERT_EQ(tree.Put(), 0);
  EXPECT_EQ(Selected(tree), L"a");
  EXPECT_TRUE(Find(tree, "box")->isExpanded());
}

TEST_F(TreeCtrl, SelectedRowsAreShown) {
  CSPTreeCtrl& tree = Make(L"<top><box><a/></box></top>", option::kMultipleSelection);
  ASSERT_TRUE(m_file->GoToFirstChild() && m_file->GoToFirstChild());  // a
  ASSERT_TRUE(m_file->SavePosition(L"deep"));
  int32_t row = 0;
  EXPECT_TRUE(m_table->AppendRows(row, 1));
  EXPECT_FALSE(m_table->SetRowFromText(row, L"deep").Any());
  ASSERT_EQ(tree.Put(), 0);
  EXPECT_EQ(Selected(tree), L"a");
  EXPECT_EQ(Rows(), L"a");
}

// A right click hands the clicked item's key to the shell, which stores it
// in its own thread: the variable is not written from here.
TEST_F(TreeCtrl, ARightClickHandsTheKeyToTheShell) {
  CSPTreeCtrl& tree = Make(kFlat, option::kTable);
  tree.Put();
  Var() = L"untouched";
  QTreeWidgetItem* d = Find(tree, "d");
  QTest::mouseClick(tree.viewport(), Qt::RightButton, {}, tree.visualItemRect(d).center());
  EXPECT_EQ(Var(), L"untouched");
  ASSERT_EQ(m_dialog.m_host.m_posted.size(), 1u);
  const shell_msg::SControlValue& value = m_dialog.m_host.m_posted[0];
  EXPECT_EQ(value.m_strName, L"sel");
  EXPECT_FALSE(value.m_bTable);
  ASSERT_EQ(value.m_texts.size(), 1u);
  EXPECT_EQ(TagOf(value.m_texts[0]), L"d");
  EXPECT_EQ(tree.Caret(), d);
}

TEST_F(TreeCtrl, ARightClickInAMultiSelectionTreeHandsItsRows) {
  CSPTreeCtrl& tree = Make(kFlat, option::kMultipleSelection | option::kTable);
  tree.Put();
  Click(tree, "a");
  Click(tree, "b n=\"1\"", Qt::ControlModifier);
  QTest::mouseClick(tree.viewport(), Qt::RightButton, {}, tree.visualItemRect(Find(tree, "a")).center());
  ASSERT_EQ(m_dialog.m_host.m_posted.size(), 1u);
  EXPECT_TRUE(m_dialog.m_host.m_posted[0].m_bTable);
  EXPECT_EQ(m_dialog.m_host.m_posted[0].m_texts.size(), 2u) << "two selected items stay selected";
  EXPECT_EQ(Rows(), L"") << "the table is the shell's to write";
}

// Nesting deeper than the tree goes is cut, never followed to the end.
TEST_F(TreeCtrl, DeepNestingIsCut) {
  std::wstring document;
  constexpr int kDepth = CSPTreeCtrl::kMaxDepth + 50;
  for (int i = 0; i < kDepth; ++i) document += L"<e>";
  for (int i = 0; i < kDepth; ++i) document += L"</e>";
  CSPTreeCtrl& tree = Make(document.c_str());
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_EQ(tree.Put(), 0);
    int depth = 0;
    for (QTreeWidgetItem* item = tree.topLevelItem(0); item; item = item->child(0)) ++depth;
    EXPECT_EQ(depth, CSPTreeCtrl::kMaxDepth);
  }
}

// A single-selection tree without a FILE item, and a tree without names,
// transfer nothing.
TEST_F(TreeCtrl, WithoutItemsNothingChanges) {
  CSPTreeCtrl& tree = Make(kFlat);
  m_dialog.m_host.m_items.clear();
  Var() = L"P#1";
  EXPECT_EQ(tree.Put(), 0);
  EXPECT_EQ(tree.Get(), 0);
  EXPECT_EQ(Var(), L"P#1");
  EXPECT_EQ(tree.topLevelItemCount(), 0);
}

// A picture of a tree for a person to look at: ZEQ_TREE_PNG names the file.
TEST_F(TreeCtrl, Renders) {
  CSPTreeCtrl& tree =
      Make(L"<top name=\"session\"><take id=\"1\"><note/><mark at=\"0.5\"/></take><take id=\"2\"/><end/></top>",
           option::kMultipleSelection | option::kTable);
  tree.Put();
  Find(tree, "take id=\"1\"")->setExpanded(true);
  Click(tree, "note");
  Click(tree, "take id=\"2\"", Qt::ControlModifier);
  const QImage picture = tree.grab().toImage();
  EXPECT_FALSE(picture.isNull());
  int highlighted = 0;
  const QRgb active = tree.palette().color(QPalette::Active, QPalette::Highlight).rgb();
  const QRgb inactive = tree.palette().color(QPalette::Inactive, QPalette::Highlight).rgb();
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) highlighted += picture.pixel(x, y) == active || picture.pixel(x, y) == inactive;
  EXPECT_GT(highlighted, 0) << "selected items are drawn as selected";
  if (const char* path = std::getenv("ZEQ_TREE_PNG")) {
    EXPECT_TRUE(picture.save(path));
  }
}

}  // namespace
}  // namespace dialogs
