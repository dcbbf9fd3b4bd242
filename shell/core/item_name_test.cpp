/*
 * Tests name checking and the search for a name's end with tables of texts and expected results.
 */
#include "shell/core/item_name.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

TEST(ItemName, ValidNames) {
  struct Case {
    const wchar_t* text;
    bool valid;
  } cases[] = {
      {L"a", true},        {L"_x1", true},   {L"T#0", true},  {L"ns:name", true}, {L"1a", false},
      {L"", false},        {L"a.b", false},  {L"a-b", false}, {L"#x", false},     {L"a b", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidName(c.text), c.valid) << c.text;
}

// Letters beyond ASCII are the C library's, in the UTF-8 locale the program
// runs in; the test takes that locale for its time.
TEST(ItemName, LettersBeyondAscii) {
  // The copy is needed because the next setlocale call may overwrite the string this one returned.
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale";
  // U+00B2 is a superscript digit and U+20AC a currency sign, so neither passes as a letter.
  struct Case {
    const wchar_t* text;
    bool valid;
  } cases[] = {
      {L"t\u00e4", true}, {L"\u00c4b", true}, {L"a\u0100", true}, {L"\u03a9_1", true},
      {L"a\u00b2", false}, {L"a\u20ac", false}, {L"\u00b2a", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidName(c.text), c.valid) << c.text;
  std::setlocale(LC_CTYPE, before.c_str());
}

TEST(ItemName, NameEnds) {
  // The last text ends at 2: U+0128 has the low byte 0x28, the code of "(", and must still not be
  // taken for that delimiter.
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
