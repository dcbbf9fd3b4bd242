#include "shell/language/unmarked_text_scan.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/language/text_encoding.h"

namespace {

using namespace std::string_literals;

// How the reader takes the whole, as the decoder tells it.
bool ReaderTakesUtf8(const std::string& bytes) {
  EFileEncoding encoding{};
  EXPECT_TRUE(DecodeText(bytes, &encoding));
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

// A sequence that the end of the bytes cuts short decides nothing: the
// answer is that of the bytes before it, until the rest completes it or
// breaks it.
TEST(UnmarkedTextScan, ACutSequenceDecidesWhenItEnds) {
  struct SCase {
    std::string m_strBefore;
    bool m_bBeforeReadsAsUtf8;
  };
  const SCase befores[] = {{"caf\xC3\xA9 "s, true}, {"plain "s, false}};
  const std::string sequences[] = {"\xC3\xA9"s, "\xE2\x82\xAC"s, "\xF0\x9F\x8E\xB5"s};
  for (const SCase& before : befores) {
    for (const std::string& sequence : sequences) {
      for (size_t cut = 1; cut < sequence.size(); ++cut) {
        const std::string where = testing::PrintToString(before.m_strBefore + sequence) + " cut at " +
                                  std::to_string(before.m_strBefore.size() + cut);
        CUnmarkedTextScan scan;
        scan.Feed(before.m_strBefore + sequence.substr(0, cut));
        EXPECT_EQ(scan.ReadsAsUtf8(), before.m_bBeforeReadsAsUtf8) << where;
        EXPECT_TRUE(scan.EndsInsideASequence()) << where;
        CUnmarkedTextScan completed = scan;
        completed.Feed(sequence.substr(cut) + "\n");
        EXPECT_TRUE(completed.ReadsAsUtf8()) << where;
        scan.Feed("x"s);
        EXPECT_FALSE(scan.ReadsAsUtf8()) << where << ", then broken";
        scan.Feed("\xC3\xA9"s);
        EXPECT_FALSE(scan.ReadsAsUtf8()) << where << ": a broken sequence stays broken";
      }
    }
  }
  // A start that no bytes can complete breaks UTF-8 at once.
  for (const std::string& start : {"\xE0\x80"s, "\xF4\x90"s, "\xED\xA0"s}) {
    CUnmarkedTextScan scan;
    scan.Feed("caf\xC3\xA9 "s + start);
    EXPECT_FALSE(scan.ReadsAsUtf8()) << testing::PrintToString(start);
  }
}

}  // namespace
