/*
 * Tests the driver itself: how it numbers popup items across a submenu, and that it refuses
 * controls that are absent or of the wrong kind.
 */
#include "dialogs/controls/dialog_test_driver.h"

#include <gtest/gtest.h>

#include <QMenu>

#include "dialogs/controls/control_test_dialog.h"

namespace dialogs {
namespace {

// Items as popups number them: separators and submenu titles are none.
TEST(DialogTestDriver, ChoosesPopupItemsInListOrderThroughSubmenus) {
  // Choosing closes the menu, so each number gets a fresh one.
  for (int n : {0, 1, 2, 3}) {
    QMenu menu;
    QMenu* pSub = nullptr;
    // Filled in the expected numbering, so items[1] is Left from the submenu.
    std::vector<QAction*> items;
    items.push_back(menu.addAction("Open"));
    menu.addSeparator();
    pSub = menu.addMenu("More");
    items.push_back(pSub->addAction("Left"));
    items.push_back(pSub->addAction("Right"));
    items.push_back(menu.addAction("Close"));
    QAction* pChosen = nullptr;
    // The top menu also signals actions of its submenus, so one connection hears all four items.
    QObject::connect(&menu, &QMenu::triggered, [&](QAction* pAction) { pChosen = pAction; });
    menu.popup({10, 10});
    ASSERT_TRUE(CDialogTestDriver::ChoosePopupItem(n)) << n;
    EXPECT_EQ(pChosen, items[static_cast<size_t>(n)]) << n;
    EXPECT_FALSE(menu.isVisible());
  }
  EXPECT_FALSE(CDialogTestDriver::ChoosePopupItem(0));  // no popup open
}

TEST(DialogTestDriver, ActionsOnMissingControlsFail) {
  CControlTestDialog d;
  ASSERT_TRUE(d.Add(CControlTestDialog::Info(kCheckBoxControl, 0, 0, 0)));
  d.Create();
  EXPECT_FALSE(d.m_driver.Click(5));
  EXPECT_FALSE(d.m_driver.Type(5, L"x"));
  EXPECT_FALSE(d.m_driver.Step(0, 1));      // no spin control
  EXPECT_FALSE(d.m_driver.Select(0, 0));    // no list
  EXPECT_FALSE(d.m_driver.DoubleClickRow(0, 0));
  // The refused actions must not have touched the check box either.
  EXPECT_TRUE(d.TakeReports().empty());
}

}  // namespace
}  // namespace dialogs
