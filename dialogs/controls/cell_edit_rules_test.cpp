/*
 * Checks the cell editing rules against fixed answers: message texts and codes, the trimming of
 * trailing blanks, and the key reports. The key cases form a table that one loop runs through,
 * each row giving the flags, the key, the modifiers held and the expected report.
 */
#include "dialogs/controls/cell_edit_rules.h"

#include <gtest/gtest.h>

#include "platform/draw/virtual_keys.h"

namespace dialogs {
namespace {

TEST(CellEditRules, MessageTextsAndCodes) {
  EXPECT_EQ(CellEditedText(1003, 0, 1, L"a b", L"abc"), L"1003 0 1 3 a b 3 abc");
  // An empty new text leaves two blanks in a row, one after its length 0 and one before the old
  // length. The old text's own last blank counts in the 4 and is kept.
  EXPECT_EQ(CellEditedText(1000, 4, 0, L"", L"x y "), L"1000 4 0 0  4 x y ");
  EXPECT_EQ(CellCancelledText(1003, 2, 1), L"1003 2 1");
  EXPECT_EQ(CellEditCode(CellEditEnd::kNormal), 0x100Eu);
  EXPECT_EQ(CellEditCode(CellEditEnd::kCancel), 0x100Fu);
  EXPECT_EQ(CellEditCode(CellEditEnd::kBackTab), 0x1010u);
  EXPECT_EQ(CellEditCode(CellEditEnd::kTab), 0x1011u);
}

TEST(CellEditRules, TrailingBlanks) {
  EXPECT_EQ(TrimTrailingBlanks(L" a b \t \t"), L" a b");
  EXPECT_EQ(TrimTrailingBlanks(L" \t"), L"");
}

TEST(CellEditRules, KeyClassesReportedOnRelease) {
  using namespace platform;
  using namespace cell_keys;
  constexpr int VK_F5 = VK_F1 + 4;
  struct Case {
    uint32_t m_nFlags;
    int m_nKey;
    bool m_bCtrl, m_bAlt, m_bShift;
    std::optional<uint32_t> m_report;
  };
  // Some rows pin the order of the tests: F5 with Ctrl and Alt is a combination and gets 0x10000
  // once, while F5 with Ctrl and Shift under kAll falls back to the function class.
  const Case cases[] = {
      {0, 'A', false, false, false, std::nullopt},
      {kText, 'A', false, false, false, 'A'},
      {kText, VK_F5, false, false, false, std::nullopt},
      {kText, 'A', false, false, true, std::nullopt},  // a modifier makes no text key
      {kFunction, VK_F5, false, false, false, VK_F5},
      {kFunction, 'A', false, false, false, std::nullopt},
      {kNavigation, VK_DELETE, false, false, false, VK_DELETE},
      {kNavigation, VK_TAB, false, false, true, VK_TAB},
      {kNavigation, VK_F5, false, false, false, std::nullopt},
      {kLock, VK_CAPITAL, false, false, false, VK_CAPITAL},
      {kLock, VK_NUMLOCK, true, false, false, VK_NUMLOCK},  // Ctrl adds nothing to a lock key
      {kText, VK_SCROLL, false, false, false, std::nullopt},
      {kCombination, 'C', true, false, false, 'C' + 0x10000u},
      {kCombination, 'C', false, true, false, 'C'},
      {kCombination, 'C', true, false, true, std::nullopt},
      {kCombination | kText, 'C', true, false, true, std::nullopt},
      {kCombination, 'C', false, false, false, std::nullopt},
      {kCombination, VK_F5, true, true, false, VK_F5 + 0x10000u},
      {kAll, VK_F5, true, false, true, VK_F5},  // no combination with Shift: the function key
  };
  for (const Case& c : cases) {
    // All rows share one expectation, so the trace names the failing one by its flags, key and
    // modifiers.
    SCOPED_TRACE(testing::Message() << std::hex << c.m_nFlags << " " << c.m_nKey << " " << c.m_bCtrl << c.m_bAlt
                                    << c.m_bShift);
    EXPECT_EQ(CellEditorKeyReport(c.m_nFlags, c.m_nKey, c.m_bCtrl, c.m_bAlt, c.m_bShift), c.m_report);
  }
}

}  // namespace
}  // namespace dialogs
