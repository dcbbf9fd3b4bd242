#include "shell/core/item_name.h"

#include <gtest/gtest.h>

namespace {

TEST(ItemName, ValidNames) {
  struct Case {
    const wchar_t* text;
    bool valid;
  } cases[] = {
      {L"a", true},        {L"_x1", true},   {L"T#0", true},  {L"ns:name", true}, {L"1a", false},
      {L"", false},        {L"a.b", false},  {L"a-b", false}, {L"#x", false},     {L"a b", false},
      {L"a\u00e9", false}, {L"a\u0100", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidName(c.text), c.valid) << c.text;
}

TEST(ItemName, NameEnds) {
  struct Case {
    const wchar_t* text;
    size_t end;
  } cases[] = {
      {L"table", 5}, {L"t#1 x", 3}, {L"a_b", 1}, {L"a:b", 1}, {L"name.port", 4},
      {L"x\x03", 1}, {L"x\x11", 1}, {L"q\"", 1}, {L"w`", 1},  {L"", 0},
      {L"a\u00e9 b", 2}, {L"a\u0128+", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(FindNameEnd(c.text), c.end) << c.text;
}

}  // namespace
