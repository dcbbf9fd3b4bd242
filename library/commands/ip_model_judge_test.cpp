// The checks by which the IP model check judges a run
// (ip_model_judge_test_support.h), handed histories made by hand that are
// known to be wrong: each must fail on every one, and a sound one must
// pass, or the model check would pass an item that glues connections,
// loses or doubles messages, or counts bytes twice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/commands/ip_model_judge_test_support.h"

namespace ip_model_judge_test {
namespace {

using namespace ip_model_check_test;

// A message of two rows, "mN" and "rowN", behind a header.
std::string Message(int n) {
  return HeaderFrame("m" + std::to_string(n) + "\nrow" + std::to_string(n) + "\n" + std::string(1, '\0'));
}

// A connection's segment: its messages, of which the peer wrote so many
// bytes and the item read or freed so many; `ended` where the item knows
// that the connection ended.
SSegment Segment(const std::vector<int>& ids, size_t written, size_t consumed, bool ended) {
  SSegment seg;
  for (const int n : ids) {
    const size_t start = seg.stream.size();
    seg.stream += Message(n);
    seg.messages.push_back({true, start, seg.stream.size()});
  }
  seg.written = seg.writeEnd = written;
  seg.consumed = consumed;
  seg.ended = ended;
  return seg;
}

// The checks of a RECEIVE /H over several connections, as the model check
// makes them: its answer, and the lines it logged, against the model of the
// segment at the front. Each empty where it passes.
struct SJudgedReceive {
  std::string m_strAnswer, m_strLines;
  bool Passed() const { return m_strAnswer.empty() && m_strLines.empty(); }
};
SJudgedReceive JudgedReceive(const SSegment* front, const std::string& rc, const std::vector<std::string>& lines) {
  const SLinksReceive model = ModelLinksReceive(front);
  return {AnswerDiffers("h", rc, "", model.expected, false), LinesDiffer("h", rc, lines, model.lines)};
}

// The first connection brought m0 and m1, its end cut m1 after 20 bytes,
// and m0 was read; the second brings m2 and m3.
class LinksJudgeTest : public testing::Test {
 protected:
  const size_t m_nOne = Message(0).size();
  const SSegment m_cut = Segment({0, 1}, m_nOne + 20, m_nOne, true);
  const SSegment m_next = Segment({2, 3}, 2 * m_nOne, 0, false);
  const std::string m_cutLine = "IP i RECEIVE /H: message cut by the end of its connection, 20 of its bytes came";
};

TEST_F(LinksJudgeTest, PassesSoundReceives) {
  EXPECT_TRUE(JudgedReceive(&m_cut, "@rc 7 " + kCutText, {m_cutLine}).Passed());
  EXPECT_TRUE(JudgedReceive(&m_next, "@rc 0 2 m2", {}).Passed());
  const SSegment unknown = Segment({0, 1}, m_nOne + 20, m_nOne, false);
  EXPECT_TRUE(JudgedReceive(&unknown, "@rc 7 Receive: incomplete message", {}).Passed());
  EXPECT_TRUE(JudgedReceive(nullptr, "@rc 7 Receive: no data to receive", {}).Passed());
}

TEST_F(LinksJudgeTest, FailsEveryWrongReceive) {
  const SSegment secondRead = Segment({2, 3}, 2 * m_nOne, m_nOne, false);
  // Each caught by its answer, or where the answer is right by its lines.
  struct SCase {
    const char* m_what;
    const SSegment* m_front;
    std::string m_rc;
    std::vector<std::string> m_lines;
    bool m_bByLines = false;
  };
  const std::vector<SCase> cases = {
      // m1's 20 bytes and the rest of a message from the next connection.
      {"a message glued from two connections", &m_cut, "@rc 0 2 m1", {}},
      {"a RECEIVE that answered 0 for a cut message", &m_cut, "@rc 0 1 m1", {m_cutLine}},
      {"a cut message taken for one still arriving", &m_cut, "@rc 7 Receive: incomplete message", {}},
      {"a cut message refused with no line counting its bytes", &m_cut, "@rc 7 " + kCutText, {}, true},
      {"a cut message whose line counts bytes of the next connection too", &m_cut, "@rc 7 " + kCutText,
       {"IP i RECEIVE /H: message cut by the end of its connection, 120 of its bytes came"}, true},
      // After the /C of m1, the front is the second connection's.
      {"a /C that freed the next connection's first message too", &m_next, "@rc 0 2 m3", {}},
      {"a message read twice", &secondRead, "@rc 0 2 m2", {}},
      {"a message lost", &secondRead, "@rc 7 Receive: no data to receive", {}},
      {"a whole message with a line nobody asked for", &m_next, "@rc 0 2 m2", {m_cutLine}, true},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.m_what);
    const SJudgedReceive judged = JudgedReceive(c.m_front, c.m_rc, c.m_lines);
    EXPECT_NE(c.m_bByLines ? judged.m_strLines : judged.m_strAnswer, "");
  }
  // "RESET then CONNECT connects again"
  EXPECT_NE(AnswerDiffers("connect", "@rc 7 Transport endpoint is not connected", "", "@rc 0", false), "");
}

// Two SENDs that answered 0: what the peer got and what the item counted as
// not sent must make up every byte once.
TEST(SentJudgeTest, EveryByteArrivesOrIsCountedOnce) {
  const std::string first = "aaaa\n" + std::string(1, '\0'), second = "bbbbbbbb\n" + std::string(1, '\0');
  const std::string sent = first + second;
  const std::vector<size_t> ends = {first.size(), sent.size()};
  const std::string counted = "10 bytes not sent to 127.0.0.1:4000", other = "10 bytes not sent to 127.0.0.1:4001";
  const std::string error = "@error IP i ERROR " + counted, otherError = "@error IP i ERROR " + other;
  // Whole; or the second counted by RESET's answer and its ERROR alike.
  EXPECT_EQ(SentDiffers(sent, ends, sent, 0, "", {}), "");
  EXPECT_EQ(SentDiffers(sent, ends, first, 10, counted, {error}), "");
  EXPECT_EQ(SentDiffers(sent, ends, first, 0, "", {error}), "");
  struct SCase {
    const char* m_what;
    std::string m_received;
    size_t m_notSent;
    std::string m_notSentText;
    std::vector<std::string> m_errors;
  };
  const std::vector<SCase> cases = {
      {"a byte that came counted as not sent", sent, 0, "", {error}},
      {"a byte counted by RESET and by another line", first, 10, counted, {otherError}},
      {"a byte counted by two lines", first, 0, "", {error, otherError}},
      {"bytes lost without a count", first, 0, "", {}},
      {"a SEND cut and glued to the next, its rest counted", first.substr(0, 3) + second, 0, "",
       {"@error IP i ERROR 3 bytes not sent to 127.0.0.1:4000"}},
      {"a SEND that came twice", sent + second, 0, "", {}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.m_what);
    EXPECT_NE(SentDiffers(sent, ends, c.m_received, c.m_notSent, c.m_notSentText, c.m_errors), "");
  }
}

// A drain of four messages of 100 bytes: each read once, in order, or named
// by a line, and a /C line's count of the whole messages it freed right.
TEST(DrainJudgeTest, EveryMessageReadOrNamedOnce) {
  std::vector<SMessage> messages;
  for (size_t k = 0; k < 4; ++k) messages.push_back({true, 100 * k, 100 * (k + 1)});
  const std::string refused = "IP i RECEIVE /H: no memory for the rows of a message of 100 bytes";
  const auto freed = [](int bytes, int whole) {
    return "IP i RECEIVE /C: freed " + std::to_string(bytes) +
           " bytes; whole messages with a header the item accepts among them: " + std::to_string(whole);
  };
  // m0's rows refused; or m1's header wrong (width 3, or agreeing with itself).
  EXPECT_EQ(DrainDiffers(messages, {refused, "@d 0 m1", "@d 0 m2", "@d 0 m3"}, -1, 0), "");
  EXPECT_EQ(DrainDiffers(messages, {"@d 0 m0", freed(200, 1), "@d 0 m3"}, 1, 1), "");
  EXPECT_EQ(DrainDiffers(messages, {"@d 0 m0", "IP i RECEIVE /C: freed 100 bytes", "@d 0 m2", "@d 0 m3"}, 1, 0), "");
  struct SCase {
    const char* m_what;
    std::vector<std::string> m_lines;
    int m_wrongId, m_wrongKind;
  };
  const std::vector<SCase> cases = {
      {"a message skipped", {refused, "@d 0 m1", "@d 0 m3"}, -1, 0},
      {"the last message lost", {refused, "@d 0 m1", "@d 0 m2"}, -1, 0},
      {"a message read twice", {refused, "@d 0 m1", "@d 0 m1", "@d 0 m2", "@d 0 m3"}, -1, 0},
      {"a message read out of order", {refused, "@d 0 m2", "@d 0 m1", "@d 0 m3"}, -1, 0},
      {"a message freed in part and read", {"@d 0 m0", freed(150, 0), "@d 0 m2", "@d 0 m3"}, 1, 1},
      {"a /C line that miscounts the whole messages it freed", {"@d 0 m0", freed(250, 2), "@d 0 m3"}, 1, 1},
      {"a /C that freed the message behind a header that agrees with itself",
       {"@d 0 m0", "IP i RECEIVE /C: freed 200 bytes", "@d 0 m3"}, 1, 0},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.m_what);
    EXPECT_NE(DrainDiffers(messages, c.m_lines, c.m_wrongId, c.m_wrongKind), "");
  }
}

}  // namespace
}  // namespace ip_model_judge_test
