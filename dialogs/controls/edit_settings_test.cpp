/*
 * Checks the order and tag handling of TakeEditSettings, the match between names and enum values,
 * and the reading of on/off and numeric values.
 */
#include "dialogs/controls/edit_settings.h"

#include <gtest/gtest.h>

namespace {

using dialogs::EditSetting;
using dialogs::EditSettingRow;

TEST(EditSettingsTest, TakesOneTaggedRowPerNameInApplicationOrder) {
  // The first call takes row 2 (type), row 1 (the first outputMode) and then the stack rows 0 and
  // 6. Row 4 has no tag, and "Type" in row 7 differs in case.
  std::vector<EditSettingRow> rows = {
      {L"stack", L"old", true},       {L"outputMode", L"append", true},
      {L"type", L"cli", true},        {L"outputMode", L"newLine", true},
      {L"prompt", L"$ ", false},      {L"unknown", L"x", true},
      {L"stack", L"older", true},     {L"Type", L"code", true},
  };
  auto taken = dialogs::TakeEditSettings(rows);
  ASSERT_EQ(taken.size(), 4u);
  EXPECT_EQ(taken[0].setting, EditSetting::kType);
  EXPECT_EQ(taken[0].value, L"cli");
  EXPECT_EQ(taken[1].setting, EditSetting::kOutputMode);
  EXPECT_EQ(taken[1].value, L"append");
  EXPECT_EQ(taken[2].value, L"old");
  EXPECT_EQ(taken[3].value, L"older");
  // Rows 3, 5 and 7 stay tagged: the second outputMode, the unknown name and "Type".
  const bool tagsLeft[] = {false, false, false, true, false, true, false, true};
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].tagged, tagsLeft[i]) << i;

  taken = dialogs::TakeEditSettings(rows);  // the second outputMode row acts at the next call
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].value, L"newLine");
  // Two rows are still tagged here, but their names match no setting.
  EXPECT_TRUE(dialogs::TakeEditSettings(rows).empty());
}

// Samples the first, a middle and the last entry, so a name added or dropped between them shows up
// as a shift.
TEST(EditSettingsTest, NamesFollowTheTableOrder) {
  EXPECT_EQ(dialogs::EditSettingName(EditSetting::kType), L"type");
  EXPECT_EQ(dialogs::EditSettingName(EditSetting::kColorBackground), L"colorBackground");
  EXPECT_EQ(dialogs::EditSettingName(EditSetting::kStack), L"stack");
}

TEST(EditSettingsTest, ValuesReadLikeTheOldWideConversions) {
  EXPECT_TRUE(dialogs::IsOnValue(L"ON"));
  EXPECT_FALSE(dialogs::IsOnValue(L"on "));
  EXPECT_FALSE(dialogs::IsOnValue(L"yes"));
  // Reading stops at the x in "  -3x", and a number beyond the int range is capped at INT_MAX.
  const std::pair<const wchar_t*, int> numbers[] = {
      {L"12", 12}, {L"  -3x", -3}, {L"abc", 0}, {L"", 0}, {L"99999999999", 2147483647}};
  for (const auto& [text, number] : numbers) EXPECT_EQ(dialogs::LeadingInteger(text), number) << text;
}

}  // namespace
