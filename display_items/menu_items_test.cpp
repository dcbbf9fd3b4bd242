#include "display_items/menu_items.h"

#include <gtest/gtest.h>

namespace {

std::vector<SMenuEntry> Build(const CMenuItemList& list) { return BuildMenuEntries(list.Items(), 0x8008); }

CMenuItemList ListOf(std::vector<std::wstring> texts) {
  CMenuItemList list;
  list.Replace(texts);
  return list;
}

// Separators and submenu markers take no number: Open, A (in Sub) and Close
// get 0x8008, 0x8009 and 0x800A.
TEST(MenuItems, SelectableItemsAreNumberedInListOrder) {
  const std::vector<SMenuEntry> menu = Build(ListOf({L"Open", L"*", L">Sub", L"A", L"<", L"Close"}));
  ASSERT_EQ(menu.size(), 4u);
  EXPECT_EQ(menu[0].m_strText, L"Open");
  EXPECT_EQ(menu[0].m_nId, 0x8008u);
  EXPECT_EQ(menu[1].m_kind, SMenuEntry::kSeparator);
  ASSERT_EQ(menu[2].m_kind, SMenuEntry::kSubmenu);
  EXPECT_EQ(menu[2].m_strText, L"Sub");
  ASSERT_EQ(menu[2].m_children.size(), 1u);
  EXPECT_EQ(menu[2].m_children[0].m_strText, L"A");
  EXPECT_EQ(menu[2].m_children[0].m_nId, 0x8009u);
  EXPECT_EQ(menu[3].m_strText, L"Close");
  EXPECT_EQ(menu[3].m_nId, 0x800Au);
}

TEST(MenuItems, StatesGoToTheNumberedItemOnly) {
  CMenuItemList list = ListOf({L"Open", L"*", L">Sub", L"A", L"<", L"Close"});
  EXPECT_TRUE(list.SetItemState(1, 0, -1));  // greys A
  EXPECT_TRUE(list.SetItemState(2, -1, 1));  // checks Close
  EXPECT_FALSE(list.SetItemState(3, 0, 0));  // no such item: nothing changes
  const std::vector<SMenuEntry> menu = Build(list);
  EXPECT_TRUE(menu[0].m_bEnabled);
  EXPECT_FALSE(menu[2].m_children[0].m_bEnabled);
  EXPECT_FALSE(menu[2].m_children[0].m_bChecked);
  EXPECT_TRUE(menu[3].m_bEnabled);
  EXPECT_TRUE(menu[3].m_bChecked);
}

// A "<" with no submenu open is ignored; a submenu left open ends with the list.
TEST(MenuItems, StrayAndMissingClosersAreHarmless) {
  const std::vector<SMenuEntry> menu = Build(ListOf({L"<", L"A", L">Sub", L">Deeper", L"B"}));
  ASSERT_EQ(menu.size(), 2u);
  EXPECT_EQ(menu[0].m_nId, 0x8008u);
  ASSERT_EQ(menu[1].m_children.size(), 1u);
  ASSERT_EQ(menu[1].m_children[0].m_children.size(), 1u);
  EXPECT_EQ(menu[1].m_children[0].m_children[0].m_nId, 0x8009u);
}

TEST(MenuItems, ReplacingWithNothingEmptiesTheList) {
  CMenuItemList list = ListOf({L"A"});
  list.Replace(std::nullopt);
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_TRUE(Build(list).empty());
}

}  // namespace
