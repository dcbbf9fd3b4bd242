#include "shell/language/unmarked_text_scan.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/language/text_encoding.h"

namespace {

using namespace std::string_literals;

// How the reader takes the whole, as the decoder tells it.
bool ReaderTakesUtf8(const std::string& bytes) {
  EFileEncoding encoding{};
  DecodeText(bytes, &encoding);
  return encoding == EFileEncoding::kUnmarkedUtf8;
}

// However the bytes are cut into pieces, the scan answers as the reader
// does for the whole: cuts inside a sequence wait for the rest, a byte that
// breaks UTF-8 decides for good.
TEST(UnmarkedTextScan, AnyCutIntoPiecesReadsAsTheWhole) {
  const std::string cases[] = {
      ""s,
      "plain ascii\r\n"s,
      "caf\xC3\xA9\n"s,
      "\xE2\x82\xAC and \xF0\x9F\x8E\xB5"s,
      "caf\xE9\n"s,
      "caf\xC3\xA9 caf\xE9"s,
      "caf\xC3"s,           // ends inside a sequence
      "\xE2\x82"s,          // the same, three bytes long
      "\xC3\xA9\xA9"s,      // a continuation byte too many
      "\xC0\xAF"s,          // an overlong form
      "\xED\xA0\x80"s,      // a surrogate
      "\xF4\x90\x80\x80"s,  // beyond U+10FFFF
      "\xC3 \xA9"s,         // a sequence broken by ASCII
  };
  for (const std::string& bytes : cases) {
    const bool expected = ReaderTakesUtf8(bytes);
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
      CUnmarkedTextScan scan;
      scan.Feed(bytes.substr(0, cut));
      scan.Feed(bytes.substr(cut));
      EXPECT_EQ(scan.ReadsAsUtf8(), expected) << testing::PrintToString(bytes) << " cut at " << cut;
    }
    CUnmarkedTextScan byBytes;
    for (char c : bytes) byBytes.Feed(std::string(1, c));
    EXPECT_EQ(byBytes.ReadsAsUtf8(), expected) << testing::PrintToString(bytes) << " byte by byte";
  }
}

// A cut sequence completed later reads as UTF-8; one that never is does not.
TEST(UnmarkedTextScan, ACutSequenceDecidesWhenItEnds) {
  CUnmarkedTextScan scan;
  scan.Feed("caf\xC3"s);
  EXPECT_FALSE(scan.ReadsAsUtf8());
  scan.Feed("\xA9\n"s);
  EXPECT_TRUE(scan.ReadsAsUtf8());
  scan.Feed("\xE9"s);
  EXPECT_FALSE(scan.ReadsAsUtf8());
  scan.Feed("x"s);
  EXPECT_FALSE(scan.ReadsAsUtf8());
  scan.Feed("\xC3\xA9"s);
  EXPECT_FALSE(scan.ReadsAsUtf8()) << "a broken sequence stays broken";
}

}  // namespace
