/*
 * Checks how popup items get their command ids and script codes, and what a redefinition does to
 * states. Both tests define two one-item popups first, so that Tools lands at index 2 and its
 * codes start at 200. A wrong popup part then shows up, which index 0 would hide.
 */
#include "dialogs/dialog_popups.h"

#include <gtest/gtest.h>

namespace {

// Open, A, B and Close take the numbers 0 to 3; the separator and the two submenu markers take
// none.
const std::vector<std::wstring> kItems{L"Open", L"*", L">More", L"A", L"B", L"<", L"Close"};

TEST(DialogPopups, ItemsAreNumberedAcrossSubmenus) {
  CDialogPopups popups;
  ASSERT_TRUE(popups.Define(L"first", {L"x"}));
  ASSERT_TRUE(popups.Define(L"second", {L"y"}));
  ASSERT_TRUE(popups.Define(L"Tools", kItems));
  const std::vector<SMenuEntry> entries = popups.Entries(2);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].m_nId, 3000u);
  EXPECT_EQ(entries[1].m_kind, SMenuEntry::kSeparator);
  ASSERT_EQ(entries[2].m_kind, SMenuEntry::kSubmenu);
  EXPECT_EQ(entries[2].m_strText, L"More");
  ASSERT_EQ(entries[2].m_children.size(), 2u);
  EXPECT_EQ(entries[2].m_children[1].m_nId, 3002u);
  EXPECT_EQ(entries[3].m_nId, 3003u);
  // Choosing B in popup 2.
  EXPECT_EQ(CDialogPopups::CodeOf(2, 3002), 202);
  // 3101 is one past kLastCommand.
  EXPECT_EQ(CDialogPopups::CodeOf(2, 3101), -1);
}

TEST(DialogPopups, StatesNamesAndRedefinition) {
  CDialogPopups popups;
  EXPECT_FALSE(popups.Define(L"", kItems));
  EXPECT_FALSE(popups.Define(L"empty", {}));
  popups.Define(L"a", {L"x"});
  popups.Define(L"b", {L"y"});
  popups.Define(L"Tools", kItems);
  EXPECT_EQ(popups.Find(L"TOOLS"), 2);
  EXPECT_EQ(popups.Find(L"none"), -1);
  EXPECT_TRUE(popups.SetItemState(203, -1, 1));
  EXPECT_TRUE(popups.SetItemState(201, 0, -1));
  // Tools ends at item 3, so 204 misses by one, and 300 asks for a popup that is not there.
  EXPECT_FALSE(popups.SetItemState(204, 0, 0));
  EXPECT_FALSE(popups.SetItemState(300, 0, 0));
  std::vector<SMenuEntry> entries = popups.Entries(2);
  EXPECT_TRUE(entries[3].m_bChecked);
  EXPECT_FALSE(entries[2].m_children[0].m_bEnabled);
  // Redefining keeps the index and resets the states.
  popups.Define(L"tools", kItems);
  EXPECT_EQ(popups.Find(L"Tools"), 2);
  entries = popups.Entries(2);
  EXPECT_FALSE(entries[3].m_bChecked);
  EXPECT_TRUE(entries[2].m_children[0].m_bEnabled);
  popups.Clear();
  EXPECT_TRUE(popups.Entries(0).empty());
}

}  // namespace
