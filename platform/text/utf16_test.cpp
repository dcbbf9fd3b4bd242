#include "platform/text/utf16.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf16, DecodesBothByteOrdersWithSurrogatePairs) {
  // "A", U+00E9, U+03B1, U+1F600 (a surrogate pair), U+FFFF
  const std::string le("A\0\xE9\0\xB1\x03\x3D\xD8\x00\xDE\xFF\xFF", 12);
  const std::string be("\0A\0\xE9\x03\xB1\xD8\x3D\xDE\x00\xFF\xFF", 12);
  const std::wstring expected = L"A\u00E9\u03B1\U0001F600\uFFFF";
  EXPECT_EQ(platform::FromUtf16(le, false), expected);
  EXPECT_EQ(platform::FromUtf16(be, true), expected);
}

TEST(Utf16, LoneSurrogatesAndAnOddByte) {
  const std::pair<std::string, std::wstring> cases[] = {
      {std::string("\x00\xD8", 2), L"\uFFFD"},                // high surrogate at the end
      {std::string("\x00\xD8\x41\x00", 4), L"\uFFFDA"},       // high surrogate before a letter
      {std::string("\x00\xDC\x00\xD8", 4), L"\uFFFD\uFFFD"},  // low before high
      {std::string("\x41\x00\x42", 3), L"A"},                 // odd last byte
      {std::string(), L""},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(platform::FromUtf16(bytes, false), text) << bytes.size();
}

TEST(Utf16, EncodesLittleEndianAndReadsBack) {
  const std::wstring text = L"A\u00E9\u03B1\U0001F600\uFFFF";
  const std::string bytes = platform::ToUtf16Le(text);
  EXPECT_EQ(bytes, std::string("A\0\xE9\0\xB1\x03\x3D\xD8\x00\xDE\xFF\xFF", 12));
  EXPECT_EQ(platform::FromUtf16(bytes, false), text);
  // What is no character cannot be written as one.
  EXPECT_EQ(platform::ToUtf16Le(std::wstring{wchar_t(0xD800), wchar_t(0x110000)}), "\xFD\xFF\xFD\xFF");
  // A name's byte that is not UTF-8 shows as UTF-8 shows it.
  EXPECT_EQ(platform::ToUtf16Le(std::wstring{L'a', wchar_t(0xDCE9)}), std::string("a\0\\\0x\0E\0" "9\0", 10));
}

}  // namespace
