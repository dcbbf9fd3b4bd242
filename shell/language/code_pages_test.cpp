/*
 * Checks both code pages in each direction: whole-range round trips, the bytes where the pages
 * differ, and what encoding does with characters that have no byte. The expected strings count one
 * replacement per character, so they rely on a wchar_t wide enough to hold U+1F600 in one unit.
 */
#include "shell/language/code_pages.h"

#include <gtest/gtest.h>

namespace {

std::string AllBytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

TEST(CodePages, EveryByteRoundTrips) {
  const std::string bytes = AllBytes();
  // Starts out nonzero so that the check below proves the encoder writes 0 when nothing was lost.
  wchar_t lost = L'x';
  EXPECT_EQ(EncodeWindows1252(DecodeWindows1252(bytes), '?', &lost), bytes);
  EXPECT_EQ(lost, 0);
  lost = L'x';
  EXPECT_EQ(EncodeLatin1(DecodeLatin1(bytes), '?', &lost), bytes);
  EXPECT_EQ(lost, 0);
}

TEST(CodePages, Windows1252DiffersFromLatin1OnlyInItsHighControls) {
  const std::pair<unsigned char, wchar_t> cases[] = {
      {0x41, L'A'},   {0x80, 0x20AC}, {0x81, 0x0081}, {0x85, 0x2026}, {0x8A, 0x0160},
      {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x93, 0x201C}, {0x99, 0x2122},
      {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
  };
  for (auto [byte, c] : cases) {
    std::string one(1, static_cast<char>(byte));
    EXPECT_EQ(DecodeWindows1252(one), std::wstring(1, c)) << int(byte);
    EXPECT_EQ(CharToWindows1252(c), byte) << int(byte);
    EXPECT_EQ(DecodeLatin1(one), std::wstring(1, static_cast<wchar_t>(byte))) << int(byte);
  }
  // Latin-1 has the C1 controls where windows-1252 has typographic signs.
  EXPECT_EQ(CharToWindows1252(0x0080), -1);
  // The same character that windows-1252 lacks is a plain byte here, since Latin-1 maps by value
  // alone.
  EXPECT_EQ(CharToLatin1(0x0080), 0x80);
  EXPECT_EQ(CharToLatin1(0x20AC), -1);
}

TEST(CodePages, CharactersWithoutAByteAreReplacedAndReported) {
  const std::wstring text = L"a\u03B1\u20AC\U0001F600\u0100b";
  wchar_t lost = 0;
  // Alpha becomes the first blank and the euro sign byte 80; the two blanks after it stand for
  // U+1F600 and U+0100.
  EXPECT_EQ(EncodeWindows1252(text, ' ', &lost), "a \x80  b");
  EXPECT_EQ(lost, L'\u03B1') << "the first character without a byte";
  EXPECT_EQ(EncodeWindows1252(L"\u20AC\U0001F600\u03B1", '?', &lost), "\x80??");
  EXPECT_EQ(lost, L'\U0001F600');
  EXPECT_EQ(LostWindows1252Note(lost), L"\U0001F600 (U+1F600) is not in windows-1252 and went as ?");
  lost = 0;
  EXPECT_EQ(EncodeLatin1(L"\u20ACb", '?', &lost), "?b");
  EXPECT_EQ(lost, L'\u20AC');
  EXPECT_EQ(EncodeWindows1252(L"plain"), "plain");
  // Where wchar_t is signed this is a negative value, which must not pass as a small character.
  EXPECT_EQ(CharToWindows1252(static_cast<wchar_t>(-1)), -1);
  EXPECT_EQ(CharToLatin1(static_cast<wchar_t>(-1)), -1);
}

}  // namespace
