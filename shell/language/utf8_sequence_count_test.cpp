#include "shell/language/utf8_sequence_count.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SCase {
  std::string bytes;
  int64_t count, broken, stray;
};

// Each text is fed whole, cut in two at every place, and byte by byte:
// the count, the bytes beyond ASCII of no sequence and where the bytes
// stop being UTF-8 stay the same.
TEST(Utf8SequenceCountTest, CountsTheSequencesWhereverThePiecesEnd) {
  const SCase cases[] = {
      {"row caf\xE9\r\n", 0, 7, 1},                         // windows-1252 alone
      {"caf\xC3\xA9 and \xE2\x82\xAC", 2, -1, 0},           // two and three bytes
      {"\xE9 then \xF0\x9F\x98\x80.", 1, 0, 1},             // four bytes behind a lone letter
      {"ok \xC3\xC3\xA9", 1, 3, 1},                         // a lead that a lead follows
      {"\xE2\x82\x41\xC3\xA9", 1, 0, 2},                    // a sequence cut by a letter
      {"\xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80", 0, 0, 9},   // overlong, surrogate, beyond U+10FFFF
      {"\xC3\xA9 \xF4\x90\x80\x80", 1, 3, 4},                // beyond U+10FFFF alone
      {"a\x80\xBF\xC3", 0, 1, 2},                          // lone continuations, a lead at the end
      {"ends \xE2\x82", 0, -1, 0},                          // cut by the end: decides nothing
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.bytes);
    auto check = [&c](const CUtf8SequenceCount& count) {
      EXPECT_EQ(count.GetCount(), c.count);
      EXPECT_EQ(count.GetBroken(), c.broken);
      EXPECT_EQ(count.GetStray(), c.stray);
    };
    for (size_t cut = 0; cut <= c.bytes.size(); ++cut) {
      CUtf8SequenceCount count;
      count.Feed(std::string_view(c.bytes).substr(0, cut));
      count.Feed(std::string_view(c.bytes).substr(cut));
      check(count);
    }
    CUtf8SequenceCount count;
    for (const char b : c.bytes) count.Feed(std::string_view(&b, 1));
    check(count);
  }
}

}  // namespace
