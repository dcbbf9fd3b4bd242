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
  const std::pair<std::string, std::wstring> cases[] = {
      {"\xC3", L"\uFFFD"},                  // truncated sequence
      {"\xC0\xAF", L"\uFFFD\uFFFD"},        // overlong form
      {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
      {"a\x80" "b", L"a\uFFFDb"},           // stray continuation byte
  };
  for (auto& [bytes, text] : cases) {
    EXPECT_EQ(FromUtf8(bytes), text);
    EXPECT_FALSE(IsUtf8(bytes));
  }
}

}  // namespace
}  // namespace platform
