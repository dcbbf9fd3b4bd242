#include "items/xml/xml_code_pages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(XmlCodePages, Windows1252RoundTripsEveryByte) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  std::wstring text = xml_code_pages::DecodeWindows1252(all);
  ASSERT_EQ(text.size(), all.size());
  EXPECT_EQ(text[0x80 - 1], L'\u20AC');
  EXPECT_EQ(text[0x9F - 1], L'\u0178');
  EXPECT_EQ(text[0xE9 - 1], L'\u00E9');
  std::string back;
  ASSERT_TRUE(xml_code_pages::EncodeWindows1252(text, back));
  EXPECT_EQ(back, all);
  for (const wchar_t* refused : {L"\u0416", L"a\u0100", L"\U0001F600", L"\u0080"})
    EXPECT_FALSE(xml_code_pages::EncodeWindows1252(refused, back)) << static_cast<int>(refused[0]);
}

TEST(XmlCodePages, Utf16LittleEndian) {
  using std::string_literals::operator""s;
  EXPECT_EQ(xml_code_pages::DecodeUtf16Le("a\0\xE9\0\xAC\x20"s), L"a\u00E9\u20AC");
  EXPECT_EQ(xml_code_pages::DecodeUtf16Le("\x3D\xD8\x00\xDE"s), L"\U0001F600");  // surrogate pair
  EXPECT_EQ(xml_code_pages::DecodeUtf16Le("a\0\0\0b\0"s), L"a");                  // stops at a zero
  EXPECT_EQ(xml_code_pages::DecodeUtf16Le("a\0b"s), L"a");                        // odd byte dropped
  EXPECT_EQ(xml_code_pages::DecodeUtf16Le("\x3D\xD8" "a\0"s), L"\uFFFDa");        // lone surrogate
}

}  // namespace
