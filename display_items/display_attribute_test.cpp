#include "display_items/display_attribute.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/core/keyword_table.h"

namespace {

// Without display windows every window-state attribute reads as no window.
// A keyword counts by its word, whatever its position in the list.
TEST(DisplayWindowAttribute, WindowStateKeywordsAreReadHereTheRestSelected) {
  static constexpr const wchar_t* kWords[] = {L"NROWS", L"MODE", L"FOCUS", L"FOREGROUND", L"TITLE", nullptr};
  const KeywordTable keywords(kWords);
  const struct {
    const wchar_t* argument;
    int32_t index;
    const wchar_t* text;
  } cases[] = {
      {L"!NROWS", 0, L"before"},     {L"2", 2, L"before"},      {L"!MODE", -1, L"NOWINDOW"},
      {L"!FOREGROUND", -1, L"-1"},   {L"3", -1, L"-1"},         {L"4", -1, L"*"},
      {L"!STYLE", -1, L"before"},    {L"5", -1, L"before"},
  };
  for (const auto& c : cases) {
    std::wstring text = L"before";
    EXPECT_EQ(SelectDisplayWindowAttribute(keywords, {kWords, 5}, c.argument, 0, text), c.index) << c.argument;
    EXPECT_EQ(text, c.text) << c.argument;
  }
}

}  // namespace
