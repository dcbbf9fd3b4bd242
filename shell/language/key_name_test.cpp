/*
 * Runs FormatKeyName over a table of key codes and modifiers and compares the appended text and
 * the returned code.
 */
#include "shell/language/key_name.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

TEST(FormatKeyName, NamesAndDebugKeys) {
  // Each row holds the key code, control, shift, the expected name and the expected result.
  const std::tuple<int, bool, bool, const wchar_t*, int> cases[] = {
      {'5', true, false, L"C5", 0},     {'5', false, true, L"5", 0},     {'A', true, false, L"Ca", 0},
      {'A', false, true, L"A", 0},      {'B', true, false, L"Cb", 2},    {'D', true, true, L"CD", 1},
      {'D', false, false, L"d", 0},     {116, true, true, L"CSF5", 0},   {135, false, false, L"F24", 0},
      {13, false, true, L"Senter", 0},  {111, false, false, L"divide", 0}, {200, true, false, L"C*", 0},
  };
  for (auto& [code, control, shift, expected, result] : cases) {
    // A non-empty start shows that the name is appended.
    std::wstring out = L">";
    EXPECT_EQ(FormatKeyName(out, code, control, shift), result) << code;
    EXPECT_EQ(out, std::wstring(L">") + expected) << code;
  }
}

}  // namespace
