#include "shell/items/item_share.h"

#include <gtest/gtest.h>

namespace {

// A shared item that reports its end.
class CWatchedItem : public CShellItem {
 public:
  explicit CWatchedItem(bool& bGone) : CShellItem(nullptr), m_bGone(bGone) {}
  ~CWatchedItem() override { m_bGone = true; }

 private:
  bool& m_bGone;
};

// The shell gives its reference back first (DELETE): the item lives on
// until the last share, copies included, is gone.
TEST(ItemShare, KeepsTheItemUntilTheLastShareGoes) {
  bool bGone = false;
  auto* pItem = new CWatchedItem(bGone);
  {
    CItemShare share(pItem);
    CItemShare copy;
    copy = share;
    EXPECT_EQ(pItem->GetShareCount(), 3);
    EXPECT_TRUE(copy == share);
    EXPECT_FALSE(pItem->Release());
    copy = CItemShare();
    EXPECT_EQ(copy.Get(), nullptr);
    EXPECT_FALSE(bGone);
    EXPECT_EQ(share.Get(), pItem);
  }
  EXPECT_TRUE(bGone);
}

}  // namespace
