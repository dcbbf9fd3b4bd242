#include "display_items/graph_attribute.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/core/shell.h"
#include "shell/core/shell_services.h"
#include "shell/items/item_attribute.h"

namespace {

// A graph whose window is gone answers 0 wherever it would read its
// settings, not the values a new graph starts with.
TEST(GraphAttribute, AGraphThatIsGoneAnswersZeros) {
  CShellServices services;
  CShell shell{nullptr, &services};
  struct Case {
    const wchar_t* keyword;
    const wchar_t* text;
  };
  const Case cases[] = {{L"RANGE", L"0 0 0 0"}, {L"VIEW", L"0 0 0 0"},         {L"MODE", L"range"},
                        {L"ORIENTATION", L"0 0"}, {L"CURSORMODE", L"0"}, {L"CURSORLIMIT", L"none"}};
  for (const Case& c : cases) {
    std::wstring text;
    const std::wstring keyword = std::wstring(L"!") + c.keyword;
    ReadGraphAttribute(shell, text, 1, &keyword, 0, 0);
    EXPECT_EQ(text, c.text) << keyword;
  }
  std::wstring description;
  ReadGraphAttribute(shell, description, kDescribeItem, nullptr, 0, 0);
  EXPECT_NE(description.find(L"x=0..0, y=0..0"), std::wstring::npos) << description;
}

}  // namespace
