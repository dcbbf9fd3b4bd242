/*
 * Checks UTF-8 conversion both ways with characters of one to four bytes, then with malformed
 * bytes, where FromUtf8, IsUtf8 and FindNonUtf8 must agree.
 */
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Utf8, RoundTripsEveryPlane) {
  std::wstring text = L"a\u00e9\u20ac\U0001F600z";
  EXPECT_EQ(ToUtf8(text), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z");
  EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
  EXPECT_TRUE(IsUtf8(ToUtf8(text)));
  EXPECT_TRUE(IsUtf8(""));
}

TEST(Utf8, BadBytesBecomeReplacementCharacters) {
  struct Case {
    std::string bytes;
    std::wstring text;
    size_t firstBad;
  };
  // After a bad byte decoding resumes at the next one, so the overlong pair gives two U+FFFD.
  // Offsets count bytes: U+00E9 takes two, which puts the last case's E9 at 9.
  const Case cases[] = {
      {"\xC3", L"\uFFFD", 0},                          // truncated sequence
      {"\xC0\xAF", L"\uFFFD\uFFFD", 0},                // overlong form
      {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD", 0},      // encoded surrogate
      {"a\x80" "b", L"a\uFFFDb", 1},                   // stray continuation byte
      {"caf\xC3\xA9 caf\xE9", L"caf\u00E9 caf\uFFFD", 9},  // a Latin-1 byte behind UTF-8
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FromUtf8(c.bytes), c.text);
    EXPECT_FALSE(IsUtf8(c.bytes));
    EXPECT_EQ(FindNonUtf8(c.bytes), c.firstBad);
  }
  EXPECT_EQ(FindNonUtf8("caf\xC3\xA9"), std::string_view::npos);
}

}  // namespace
}  // namespace platform
