#include "dialogs/controls/tree_ctrl_ex.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <string>

namespace dialogs {
namespace {

// A tree "r" with children "a", "b" (with "b1", "b2") and "c", shown.
class TreeCtrlEx : public ::testing::Test {
 protected:
  TreeCtrlEx() {
    auto* r = new QTreeWidgetItem(&m_tree, {"r"});
    for (const char* label : {"a", "b", "c"}) new QTreeWidgetItem(r, {label});
    for (const char* label : {"b1", "b2"}) new QTreeWidgetItem(Item("b"), {label});
    r->setExpanded(true);
    m_tree.resize(200, 200);
    m_tree.show();
  }
  QTreeWidgetItem* Item(const char* label) {
    return m_tree.findItems(label, Qt::MatchExactly | Qt::MatchRecursive).value(0);
  }
  std::string Selected() {
    std::string text;
    for (QTreeWidgetItem* item = m_tree.FirstSelected(); item; item = m_tree.NextSelected(item))
      text += (text.empty() ? "" : " ") + item->text(0).toStdString();
    return text;
  }
  bool Editing() {
    const QLineEdit* editor = m_tree.findChild<QLineEdit*>();
    return editor && editor->isVisible();
  }
  void Click(const char* label) {
    QTest::mouseClick(m_tree.viewport(), Qt::LeftButton, {}, m_tree.visualItemRect(Item(label)).center());
  }

  CTreeCtrlEx m_tree{true};
};

// Ranges run over the visible items only; a hidden anchor leaves the range
// from the target to the last visible item.
TEST_F(TreeCtrlEx, RangesCoverVisibleItems) {
  const struct {
    const char* m_pszAnchor;
    const char* m_pszTarget;
    bool m_bExpandB;
    bool m_bResult;
    const char* m_pszSelected;
  } cases[] = {
      {"a", "c", false, true, "a b c"},
      {"c", "a", false, true, "a b c"},
      {"a", "c", true, true, "a b b1 b2 c"},
      {"b1", "a", false, true, "a b c"},  // b1 is hidden
      {"b", "b", true, true, "b"},
      {"b1", "b2", false, false, ""},
  };
  for (const auto& c : cases) {
    m_tree.DeselectAll();
    Item("b")->setExpanded(c.m_bExpandB);
    EXPECT_EQ(m_tree.SelectRange(Item(c.m_pszAnchor), Item(c.m_pszTarget)), c.m_bResult) << c.m_pszAnchor;
    EXPECT_EQ(Selected(), c.m_pszSelected) << c.m_pszAnchor << " to " << c.m_pszTarget;
    if (c.m_bResult) {
      EXPECT_EQ(m_tree.currentItem(), Item(c.m_pszTarget));
    }
  }
  // The full tree order goes into collapsed items too.
  std::string order;
  for (QTreeWidgetItem* item = m_tree.topLevelItem(0); item; item = m_tree.NextInTree(item))
    order += item->text(0).toStdString();
  EXPECT_EQ(order, "rabb1b2c");
}

// The page keys move the caret as the tree does; alone they select the new
// caret, with Shift the range from the anchor to it.
TEST_F(TreeCtrlEx, PageKeys) {
  Click("a");
  QTest::keyClick(&m_tree, Qt::Key_PageDown, Qt::ShiftModifier);
  EXPECT_EQ(Selected(), "a b c");
  QTest::keyClick(&m_tree, Qt::Key_PageUp);
  EXPECT_EQ(Selected(), "r");
  EXPECT_EQ(m_tree.Anchor(), Item("r"));
}

// A click on the caret's label edits it once the double-click time has
// passed; a double click in that time does not.
TEST_F(TreeCtrlEx, LabelEditingWaitsForTheDoubleClickTime) {
  m_tree.SetEditLabels(true);
  Click("a");
  Click("a");
  EXPECT_FALSE(Editing());
  EXPECT_EQ(Selected(), "a");
  QTest::qWait(QApplication::doubleClickInterval() + 100);
  EXPECT_TRUE(Editing());
}

TEST_F(TreeCtrlEx, ADoubleClickStartsNoLabelEditing) {
  m_tree.SetEditLabels(true);
  Click("c");
  Click("c");
  QTest::mouseDClick(m_tree.viewport(), Qt::LeftButton, {}, m_tree.visualItemRect(Item("c")).center());
  QTest::qWait(QApplication::doubleClickInterval() + 100);
  EXPECT_FALSE(Editing());
}

}  // namespace
}  // namespace dialogs
