/*
 * Checks the button look-ups by id, position and name prefix against the real tables, above all at
 * the edges of each set.
 */
#include "shell/core/tool_buttons.h"

#include <gtest/gtest.h>

namespace {

TEST(ToolButtons, LoadByIdAndSetsEndWhereTheyEnd) {
  // Set 1 has 66 entries, so 4066 is its last id and 4067 lies in the gap before 4201. Set 2 has
  // six and ends at 4206. Ids without a button leave the fresh record's texts empty.
  const std::tuple<uint32_t, bool, const wchar_t*, const wchar_t*> cases[] = {
      {4001, true, L"play", L"play from cursor"},
      {4026, true, L"Fast Forward", L"Fast Forward"},
      {4060, true, L"DEDIV_LCursorLeft2", L"move left cursor left (fast)"},
      {4066, true, L"DEDIV_RCursorRight2", L"move right cursor right (fast)"},
      {4067, false, L"", L""},
      {4000, false, L"", L""},
      {4206, true, L"PPMScale", L"[dB]"},
      {4207, false, L"", L""},
  };
  for (auto& [id, loaded, name, tooltip] : cases) {
    ToolButtonRecord record;
    record.m_nId = id;
    EXPECT_EQ(LoadResourceFields(record), loaded) << id;
    EXPECT_EQ(record.m_strName, name);
    EXPECT_EQ(record.m_strTooltip, tooltip);
  }
}

TEST(ToolButtons, FindByNumberOrNamePrefix) {
  uint32_t id = 0;
  std::wstring name, tooltip;
  // The shorter DEDIV_Zoom comes first in the table but cannot match.
  ASSERT_TRUE(FindToolButton(L"dediv_zoomin", true, &id, &name, &tooltip));
  EXPECT_EQ(id, 4041u);
  EXPECT_EQ(name, L"DEDIV_ZoomInLCursor");
  ASSERT_TRUE(FindToolButton(L"2", false, &id, nullptr, nullptr));
  EXPECT_EQ(id, 4203u);
  // Positions count from 0, so 65 is the last of the 66.
  EXPECT_TRUE(FindToolButton(L"65", true, &id, nullptr, nullptr));
  EXPECT_FALSE(FindToolButton(L"66", true, &id, nullptr, nullptr));
  EXPECT_FALSE(FindToolButton(L"-1", true, &id, nullptr, nullptr));
  // "Okay" is a name of set 2 only, and the search does not cross over.
  EXPECT_FALSE(FindToolButton(L"Okay", true, &id, nullptr, nullptr));
  EXPECT_FALSE(FindToolButton(L"", true, &id, nullptr, nullptr));

  std::wstring out = L"TBCOMMAND ";
  EXPECT_TRUE(AppendToolButtonName(4203, out));
  EXPECT_EQ(out, L"TBCOMMAND Okay");
  EXPECT_FALSE(AppendToolButtonName(17, out));
}

}  // namespace
