#pragma once

// The IP model check's judge (ip_model_check_test.cpp): the wire format of
// its messages, what a RECEIVE /H makes of what an item holds, and the
// checks by which a run is found wrong, apart from the schedules that
// drive it, so that a test can hand them ends known to be wrong.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace ip_model_check_test {

constexpr size_t kHeaderSize = 15;
// RECEIVE's refusal of a message, or its header, that the end of its
// connection cut.
inline const std::string kCutText = "Receive: message cut by the end of its connection";

inline void PutLE(std::string& out, uint32_t value, int bytes) {
  for (int shift = 0; shift < 8 * bytes; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

inline uint32_t GetLE(std::string_view in, size_t at, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= uint32_t{static_cast<uint8_t>(in[at + i])} << (8 * i);
  return value;
}

// A header's fixed fields, then the counted delimiters as they stand.
inline std::string Header(uint32_t headerLength, uint32_t length, uint32_t width, const std::string& counted) {
  std::string header;
  PutLE(header, headerLength, 4);
  PutLE(header, length, 4);
  PutLE(header, width, 2);
  return header + counted;
}

// The counted delimiters of the default ones ("*"): no start, LF, no end
// (one zero byte); an integer message has no separator.
inline const std::string kTextCounts("\0\1\n\1\0", 5);
inline const std::string kValueCounts("\0\1\0", 3);

// A text frame with a header for the default delimiters.
inline std::string HeaderFrame(const std::string& body) {
  return Header(kHeaderSize, static_cast<uint32_t>(kHeaderSize + body.size()), 0, kTextCounts) + body;
}
struct SMessage {
  bool header;        // it begins with a header, sound or not
  size_t start, end;  // in the stream
};

// The text rows a RECEIVE makes of a body (up to its zero or end delimiter):
// "a separator at the very end of the body yields no further piece".
inline std::vector<std::string> Rows(std::string_view body, std::string_view separator = "\n") {
  std::vector<std::string> rows;
  for (size_t at = 0; at < body.size();) {
    size_t next = separator.empty() ? std::string_view::npos : body.find(separator, at);
    if (next == std::string_view::npos) next = body.size();
    rows.emplace_back(body.substr(at, next - at));
    at = next + separator.size();
  }
  return rows;
}

// What a RECEIVE /H (delimiters "* * *") makes of the header at the front of
// what is held.
struct SJudged {
  enum { kShort, kWrong, kSound } kind;
  size_t length = 0;  // its message's, header included
  uint32_t width = 0;
  size_t headerLength = 0;
  std::string wrong{};            // the header's own error
  std::string separator{}, end{};  // as the header gives them; an empty one travels as one zero byte
};

inline SJudged Judge(std::string_view held) {
  // "A message whose header has not all arrived is an incomplete message"
  if (held.size() < 10) return {SJudged::kShort};
  const uint32_t width = GetLE(held, 8, 2);
  // "A header that is wrong (a width other than 0, 1, 2 and 4, ...)"
  if (width != 0 && width != 1 && width != 2 && width != 4)
    return {SJudged::kWrong, 0, 0, 0, "ReadHeader: invalid header format"};
  // "(... a header length the delimiters do not give)": 12 + L1 + L3 for an
  // integer message, 13 + L1 + L2 + L3 for a text message
  const size_t headerLength = width == 0 ? 15 : 13;
  const SJudged wrongLength{SJudged::kWrong, 0, 0, 0, "ReadHeader: invalid header length"};
  if (GetLE(held, 0, 4) != headerLength) return wrongLength;
  if (held.size() < headerLength) return {SJudged::kShort};
  SJudged judged{SJudged::kSound};
  judged.length = GetLE(held, 4, 4);
  judged.width = width;
  judged.headerLength = headerLength;
  // "message length in bytes, header included"; the counts are those of the
  // delimiters' lengths the receiver knows.
  const std::string_view counts = held.substr(10, headerLength - 10);
  const bool counted = counts[0] == 0 && counts[1] == 1 && (width != 0 || counts[3] == 1);
  if (judged.length < headerLength || !counted) return wrongLength;
  // "An empty separator or end delimiter is written in the header as one zero byte"
  const auto delimiter = [](char c) { return c == 0 ? std::string() : std::string(1, c); };
  judged.separator = width == 0 ? delimiter(counts[2]) : std::string();
  judged.end = delimiter(counts[width == 0 ? 4 : 2]);
  return judged;
}
// A connection's bytes as the item holds them: what the peer wrote on it,
// read or freed from the front. Nothing joins them to the next
// connection's.
struct SSegment {
  std::string stream;              // its messages, then what the peer's talk brought
  std::vector<SMessage> messages;  // of the stream, before the talk
  size_t writeEnd = 0;             // where the peer's writes stop: its end may cut a message
  size_t written = 0;              // what the peer wrote, which the item took
  size_t consumed = 0;             // read or freed
  bool ended = false;              // the item knows that the connection ended
  size_t Held() const { return written - consumed; }
  std::string_view HeldBytes() const { return std::string_view(stream).substr(consumed, Held()); }
};
// "the body ends at the first occurrence of the end delimiter ..., or at
// the message's end when the end delimiter is empty or does not occur; the
// terminating zero ends the text in any case"
inline std::string_view BodyOf(std::string_view message, const std::string& end) {
  std::string_view body = message.substr(0, message.find('\0'));
  return end.empty() ? body : body.substr(0, body.find(end));
}
// Whether `line` holds `text`, not as a part of a longer number.
inline bool Names(const std::string& line, const std::string& text) {
  const auto digit = [&](size_t at) { return at < line.size() && std::isdigit(static_cast<unsigned char>(line[at])); };
  for (size_t at = line.find(text); at != std::string::npos; at = line.find(text, at + 1))
    if ((at == 0 || !digit(at - 1)) && !digit(at + text.size())) return true;
  return false;
}
// "N bytes not sent to ...": N, or 0 where the line counts none.
inline size_t NotSent(const std::string& line) {
  const size_t at = line.find(" bytes not sent");
  return at == std::string::npos ? 0 : std::stoull(line.substr(line.rfind(' ', at - 1) + 1));
}


// What a RECEIVE /H of a run over several connections answers and logs,
// by the segment at the front (none: nothing held): its answer ("@rc ..."),
// the texts of the lines it logs, and what it found there.
struct SLinksReceive {
  std::string expected;
  std::vector<std::string> lines;
  bool cut = false, wrong = false, whole = false;
  size_t length = 0;  // the message's, as its header gives it
};
inline SLinksReceive ModelLinksReceive(const SSegment* seg) {
  SLinksReceive model;
  if (!seg || seg->Held() == 0) {
    model.expected = "@rc 7 Receive: no data to receive";
    return model;
  }
  const std::string_view held = seg->HeldBytes();
  const SJudged judged = Judge(held);
  model.length = judged.length;
  if (judged.kind == SJudged::kWrong) {
    model.wrong = true;
    model.expected = "@rc 7 Receive: invalid header";
  } else if (judged.kind == SJudged::kShort || model.length > held.size()) {
    // "a message, or its header, that the end of its connection ...
    // cuts is refused (7, "Receive: message cut by the end of its
    // connection")"; "a RECEIVE before the item has learnt of the close
    // (its ERROR) still answers "Receive: incomplete message"".
    model.cut = seg->ended;
    model.expected = model.cut ? "@rc 7 " + kCutText : "@rc 7 Receive: incomplete message";
    // "and logs one line saying how many of its bytes came"
    if (model.cut) model.lines = {std::to_string(seg->Held())};
  } else {
    model.whole = true;
    const std::vector<std::string> rows = Rows(
        BodyOf(held.substr(judged.headerLength, model.length - judged.headerLength), judged.end), judged.separator);
    model.expected = rows.empty() ? "@rc 0 0" : "@rc 0 " + std::to_string(rows.size()) + " " + rows[0];
  }
  return model;
}

// Where a step's answer leaves the model's (`expected`, or its start with
// `prefix`; any where empty): empty where it does not.
inline std::string AnswerDiffers(const std::string& shown, const std::string& rc, const std::string& emsg,
                                 const std::string& expected, bool prefix) {
  if (expected.empty() || (prefix ? rc.rfind(expected, 0) == 0 : rc == expected)) return "";
  return "\"" + shown + "\" gave \"" + rc + "\" (EMSG \"" + emsg + "\"), the model \"" + expected + "\"";
}

// Where the lines a step logged (`got`) leave the model's: one for each of
// `lines`, holding its text. Empty where they do not.
inline std::string LinesDiffer(const std::string& shown, const std::string& rc, const std::vector<std::string>& got,
                               const std::vector<std::string>& lines) {
  bool match = got.size() == lines.size();
  for (size_t k = 0; match && k < got.size(); ++k) match = Names(got[k], lines[k]);
  if (match) return "";
  std::string text = "\"" + shown + "\" (" + rc + ") logged " + std::to_string(got.size()) + " lines, the model " +
                     std::to_string(lines.size()) + ":";
  for (const std::string& line : got) text += "\n    got:   " + line;
  for (const std::string& line : lines) text += "\n    model: a line with \"" + line + "\"";
  return text;
}

// Where what the peer got leaves what the SENDs sent (their messages
// ending at `ends`): empty where it is a start of it.
inline std::string DivergenceOf(const std::string& sent, const std::vector<size_t>& ends, const std::string& received) {
  const size_t common = std::min(received.size(), sent.size());
  size_t at = 0;
  while (at < common && received[at] == sent[at]) ++at;
  if (at == received.size()) return "";
  const size_t k = static_cast<size_t>(std::upper_bound(ends.begin(), ends.end(), at) - ends.begin());
  const size_t start = k == 0 ? 0 : ends[k - 1];
  std::string next;
  for (const char c : received.substr(at, 16)) next += std::isprint(static_cast<unsigned char>(c)) ? std::string(1, c) : "\\" + std::to_string(static_cast<int>(c));
  const size_t length = k < ends.size() ? ends[k] - start : 0;
  return "the peer got " + std::to_string(received.size()) + " bytes: SEND " + std::to_string(k + 1) + " of " +
         std::to_string(ends.size()) + " (" + std::to_string(length) + " bytes of '" +
         (k < ends.size() ? std::string(1, sent[start]) : std::string("?")) + "') cut after " +
         std::to_string(at - start) + " bytes and glued to \"" + next + "\"";
}

// Where what the peer got of what the SENDs sent (their messages ending at
// `ends`) and what the item counted as not sent leave every byte: each
// came whole, in order, or is counted once, by RESET's or DELETE's answer
// (`notSent`, which `notSentText` ends) or by an ERROR line (those that
// repeat the answer aside). Empty where they do.
inline std::string SentDiffers(const std::string& sent, const std::vector<size_t>& ends, const std::string& received,
                               size_t notSent, const std::string& notSentText, const std::vector<std::string>& errors) {
  size_t counted = notSent;  // RESET's or DELETE's
  for (const std::string& line : errors)
    if (notSentText.empty() || !line.ends_with(notSentText)) counted += NotSent(line);
  if (const std::string wrong = DivergenceOf(sent, ends, received); !wrong.empty()) return wrong;
  if (received.size() + counted != sent.size())
    return "the peer got " + std::to_string(received.size()) + " of " + std::to_string(sent.size()) +
           " bytes sent, " + std::to_string(counted) + " counted as not sent";
  return "";
}

// Where a drain's lines leave the messages of a burst (`wrongId` the one
// with a foreign header of kind `wrongKind`, or -1 where the first one's
// rows were refused): "every message is received or named by a line,
// counts agree": the drain ("@d 0 mN" for each message read) read them in
// order, and the item's lines name the rest: a refusal names the message
// at the front, a /C line the bytes it freed from there (and every message
// that began in them), and its count of the whole messages among them is
// theirs. Empty where they do.
inline std::string DrainDiffers(const std::vector<SMessage>& messages, const std::vector<std::string>& lines,
                                int wrongId, int wrongKind) {
  const size_t total = messages.size();
  std::vector<bool> received(total, false), named(total, false);
  size_t count = 0, front = 0;
  const auto at = [&](size_t offset) {
    size_t id = 0;
    while (id < total && messages[id].end <= offset) ++id;
    return id;
  };
  for (const std::string& line : lines) {
    if (line.rfind("@d 0 m", 0) == 0) {
      const size_t id = std::strtoull(line.c_str() + 6, nullptr, 10);
      if (id != at(front) || received[id])
        return "the drain read m" + std::to_string(id) + " where m" + std::to_string(at(front)) +
               " was next: " + (id > at(front) ? "what lay between went without a line" : "out of order");
      received[id] = true;
      ++count;
      front = messages[id].end;
    } else if (line.find("no memory for the rows of a message") != std::string::npos) {
      // Its /C frees it by its length.
      const size_t id = at(front);
      if (id < total) {
        named[id] = true;
        front = messages[id].end;
      }
    } else if (const size_t freed = line.find("RECEIVE /C: freed "); freed != std::string::npos) {
      const size_t bytes = std::strtoull(line.c_str() + freed + 18, nullptr, 10);
      size_t whole = 0;
      for (size_t id = at(front); id < total && messages[id].start < front + bytes; ++id) {
        named[id] = true;
        if (messages[id].start > front && messages[id].end <= front + bytes) ++whole;
      }
      const std::string among = "whole messages with a header the item accepts among them: ";
      if (const size_t said = line.find(among); said != std::string::npos &&
                                                std::strtoull(line.c_str() + said + among.size(), nullptr, 10) != whole)
        return "\"" + line + "\": the bytes it freed held " + std::to_string(whole) + " whole messages behind the first";
      front += bytes;
    }
  }
  size_t lost = 0, both = 0, namedCount = 0;
  std::string first;
  for (size_t id = 0; id < total; ++id) {
    namedCount += named[id];
    both += received[id] && named[id];
    if (!received[id] && !named[id] && lost++ == 0) first = "m" + std::to_string(id);
  }
  static const char* const kWrongKinds[] = {"agreeing with itself", "width 3", "header length 17",
                                            "message length 15"};
  std::string drain;
  for (size_t k = 0; k < lines.size() && k < 12; ++k) drain += " | " + lines[k];
  const std::string counts =
      "received " + std::to_string(count) + " of " + std::to_string(total) + " messages, the lines name " +
      std::to_string(namedCount) + " more" +
      (wrongId >= 0 ? " (m" + std::to_string(wrongId) + ": a header of start \"<\" and end \">\", " +
                             kWrongKinds[wrongKind] + ")"
                       : std::string(" (m0's rows refused)"));
  if (lost > 0) return counts + ": " + std::to_string(lost) + " lost without a line, " + first + " first; drain:" + drain;
  if (both > 0) return counts + ": " + std::to_string(both) + " both received and named; drain:" + drain;
  // A header that agrees with itself: "/C frees exactly the length it
  // announces ... and the next RECEIVE reads the next message".
  if (wrongId >= 0 && wrongKind == 0 && namedCount != 1)
    return counts + ": behind the wrong header, which agrees with itself, only it is lost; drain:" + drain;
  return "";
}

}  // namespace ip_model_check_test
