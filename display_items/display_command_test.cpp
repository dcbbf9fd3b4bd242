/*
 * Pins the command keyword table word for word, and the attribute table by its size and two sample
 * positions.
 */
#include "display_items/display_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display_items/display_attribute.h"

namespace {

// Macros and ZEQCONSTANTS know the keywords by their positions.
TEST(DisplayWords, CommandAndAttributeOrder) {
  const std::vector<std::wstring> commands(DisplayCommandWords().begin(), DisplayCommandWords().end());
  const std::vector<std::wstring> expected = {
      L"Height",     L"Width",      L"Axis",        L"Frame",         L"Markers",  L"Bgcolors",
      L"Legend",     L"Title",      L"Print",       L"Graph",         L"AddToolBar", L"SetToolBar",
      L"DelToolBar ", L"DeleteToolBar", L"AddPopup", L"SetPopup",      L"DelPopup", L"DeletePopup"};
  EXPECT_EQ(commands, expected);
  // An ASSERT, because the indexing below would read past the end of a shorter table if the test
  // went on.
  ASSERT_EQ(DisplayAttributeWords().size(), 16u);
  EXPECT_EQ(std::wstring(DisplayAttributeWords()[5]), L"NCOLS");
  EXPECT_EQ(std::wstring(DisplayAttributeWords()[15]), L"FOREGROUND");
}

}  // namespace
