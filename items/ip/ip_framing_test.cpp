#include "items/ip/ip_framing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>

#include "items/table/table_row.h"
#include "items/table/table_test_support.h"

namespace {

std::unique_ptr<CShellTable> PlainTable(std::initializer_list<const wchar_t*> values) {
  auto table = MakeTable({{kFieldString, L"s"}}, 0);
  for (const wchar_t* v : values) AddRow(*table, v);
  return table;
}

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

std::string Build(CIpFraming& framing, const CShellTable& table, uint32_t options, int32_t field = 0) {
  std::string message;
  std::wstring error;
  EXPECT_TRUE(framing.Build(table, field, options, message, error)) << std::string(error.begin(), error.end());
  return message;
}

TEST(IpFraming, TextMessagesWithAndWithoutHeader) {
  CIpFraming framing;
  framing.SetDelimiters(L"*", L"*", L"*");
  auto table = PlainTable({L"12", L"7"});
  EXPECT_EQ(Build(framing, *table, 0), std::string("12\n7\n\0", 6));
  EXPECT_EQ(Build(framing, *table, CIpFraming::kHeader),
            Bytes({15, 0, 0, 0, 21, 0, 0, 0, 0, 0, 0, 1, '\n', 1, 0}) + std::string("12\n7\n\0", 6));
}

TEST(IpFraming, IntegerMessageOfTwoByteValues) {
  CIpFraming framing;
  framing.SetDelimiters(L"*", L"*", L"*");
  framing.SetValueWidth(2);
  auto table = PlainTable({L"1", L"-2"});
  EXPECT_EQ(Build(framing, *table, CIpFraming::kHeader | CIpFraming::kTyped),
            Bytes({13, 0, 0, 0, 18, 0, 0, 0, 2, 0, 0, 1, 0, 1, 0, 0xFE, 0xFF, 0}));
}

// Each value goes as its low bytes; the first that the width holds neither
// signed nor unsigned is named with the bytes it went as.
TEST(IpFraming, IntegersOutsideTheWidthGoAsTheirLowBytesAndTheFirstIsNamed) {
  const struct {
    int32_t width;
    std::initializer_list<const wchar_t*> values;
    std::string bytes;  // the values' bytes
    const wchar_t* note;
  } cases[] = {
      {1, {L"-128", L"255", L"300", L"70000"}, Bytes({0x80, 0xFF, 0x2C, 0x70}),
       L"300 does not fit in 1 byte and went as 2C"},
      {1, {L"-129"}, Bytes({0x7F}), L"-129 does not fit in 1 byte and went as 7F"},
      {2, {L"65535", L"-32768", L"70000", L"-40000"}, Bytes({0xFF, 0xFF, 0, 0x80, 0x70, 0x11, 0xC0, 0x63}),
       L"70000 does not fit in 2 bytes and went as 70 11"},
      {2, {L"-40000"}, Bytes({0xC0, 0x63}), L"-40000 does not fit in 2 bytes and went as C0 63"},
      {4, {L"2147483647", L"-2147483648"}, Bytes({0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0x80}), L""},
  };
  for (const auto& c : cases) {
    CIpFraming framing;
    framing.SetDelimiters(L"*", L"*", L"*");
    framing.SetValueWidth(c.width);
    const std::string message = Build(framing, *PlainTable(c.values), CIpFraming::kHeader | CIpFraming::kTyped);
    EXPECT_EQ(message.substr(13, c.bytes.size()), c.bytes) << c.width;
    EXPECT_EQ(framing.CutValueNote(), c.note);
    // The next message starts afresh.
    Build(framing, *PlainTable({L"1"}), CIpFraming::kHeader | CIpFraming::kTyped);
    EXPECT_EQ(framing.CutValueNote(), L"");
  }
}

TEST(IpFraming, SendRefusals) {
  CIpFraming framing;
  std::string message;
  std::wstring error;
  auto empty = PlainTable({});
  EXPECT_FALSE(framing.Build(*empty, 0, 0, message, error));
  EXPECT_EQ(error, L"Send: No data to send - table is empty");
  auto numbers = MakeTable({{kFieldNum, L"x"}});
  AddRow(*numbers, L"1.5");
  EXPECT_FALSE(framing.Build(*numbers, 0, 0, message, error));
  EXPECT_EQ(error, L"Send: Field type must be string or integer");
  auto words = PlainTable({L"abc"});
  EXPECT_FALSE(framing.Build(*words, 0, CIpFraming::kTyped, message, error));
  EXPECT_EQ(error, L"Send: invalid number");
  framing.SetValueWidth(3);
  EXPECT_FALSE(framing.Build(*PlainTable({L"1"}), 0, CIpFraming::kTyped, message, error));
  EXPECT_EQ(error, L"Send: invalid byte count");
  // A headed message states its whole length in 4 bytes: one past them is
  // refused with its length, never sent with a wrapped one.
  EXPECT_EQ(CIpFraming::HeadedLengthRefusal(UINT32_MAX), L"");
  EXPECT_EQ(CIpFraming::HeadedLengthRefusal(uint64_t{UINT32_MAX} + 1),
            L"Send: the message of 4294967296 bytes is longer than its header can state (4294967295)");
}

TEST(IpFraming, ReceivedIntegersBySignednessAndBase) {
  CIpFraming sender;
  sender.SetDelimiters(L"*", L"*", L"*");
  sender.SetValueWidth(2);
  const std::string message = Build(sender, *PlainTable({L"-2"}), CIpFraming::kHeader | CIpFraming::kTyped);
  struct Case {
    uint32_t options;
    const wchar_t* stored;
  } cases[] = {{0, L"-2"}, {CIpFraming::kUnsigned, L"65534"}, {CIpFraming::kHex, L"0xfffffffe"},
               {CIpFraming::kHex | CIpFraming::kUnsigned, L"0xfffe"}};
  for (const Case& c : cases) {
    CIpFraming receiver;
    receiver.SetDelimiters(L"*", L"*", L"*");
    auto table = PlainTable({});
    size_t consumed = 0;
    std::wstring error;
    ASSERT_TRUE(receiver.Read(message, *table, 0, CIpFraming::kHeader | c.options, consumed, error));
    EXPECT_EQ(Column(*table, 0), c.stored);
    EXPECT_EQ(consumed, message.size());
  }
}

TEST(IpFraming, HeaderThatDisagreesWithTheDelimitersIsRefused) {
  CIpFraming sender;
  sender.SetDelimiters(L"<<", L"*", L"*");
  const std::string message = Build(sender, *PlainTable({L"a"}), CIpFraming::kHeader);
  CIpFraming receiver;
  receiver.SetDelimiters(L"*", L"*", L"*");
  auto table = PlainTable({});
  size_t consumed = 0;
  std::wstring error;
  EXPECT_FALSE(receiver.Read(message, *table, 0, CIpFraming::kHeader, consumed, error));
  EXPECT_EQ(error, L"ReadHeader: invalid header length\nReceive: invalid header");
  EXPECT_EQ(consumed, 0u);
  // Same lengths, other contents: the header's delimiters win.
  receiver.SetDelimiters(L"[[", L"*", L"*");
  ASSERT_TRUE(receiver.Read(message, *table, 0, CIpFraming::kHeader, consumed, error));
  EXPECT_EQ(Column(*table, 0), L"a");
  // The right header length with a delimiter count that runs past it.
  for (char count : {'\x7f', '\0'}) {
    std::string lying = message;
    lying[10] = count;
    EXPECT_FALSE(receiver.Read(lying, *table, 0, CIpFraming::kHeader, consumed, error));
    EXPECT_EQ(error, L"ReadHeader: invalid header length\nReceive: invalid header");
  }
  // A binary header of 14 bytes whose empty end delimiter grows it past the
  // length it states.
  receiver.SetDelimiters(L"<", L";", L">");
  const std::string grown("\x0e\0\0\0\x0e\0\0\0\x02\0\x02\0\0\0", 14);
  EXPECT_FALSE(receiver.Read(grown, *table, 0, CIpFraming::kHeader, consumed, error));
  EXPECT_EQ(error, L"ReadHeader: invalid header length\nReceive: invalid header");
}

// Every way a valid header can be split across arrivals: what came first is
// an incomplete message that waits whole, not an invalid header.
TEST(IpFraming, AHeaderNotYetWholeIsAnIncompleteMessage) {
  CIpFraming sender;
  sender.SetDelimiters(L"*", L"*", L"*");
  const std::string textMessage = Build(sender, *PlainTable({L"1.5", L"2"}), CIpFraming::kHeader);
  sender.SetValueWidth(2);
  const std::string integerMessage =
      Build(sender, *PlainTable({L"1", L"-2"}), CIpFraming::kHeader | CIpFraming::kTyped);
  const struct {
    const std::string& message;
    size_t header;
    const wchar_t* stored;
  } cases[] = {{textMessage, 15, L"1.5|2"}, {integerMessage, 13, L"1|-2"}};
  for (const auto& c : cases) {
    for (size_t cut = 1; cut <= c.header; ++cut) {
      CIpFraming receiver;
      receiver.SetDelimiters(L"*", L"*", L"*");
      auto table = PlainTable({});
      size_t consumed = 0;
      std::wstring error;
      EXPECT_FALSE(receiver.Read(std::string_view(c.message).substr(0, cut), *table, 0, CIpFraming::kHeader,
                                 consumed, error))
          << cut;
      EXPECT_EQ(error, L"Receive: incomplete message") << cut;
      EXPECT_EQ(consumed, 0u);
      EXPECT_GT(receiver.AwaitedBytes(), cut);
      EXPECT_EQ(table->GetRowCount(), 0);
      ASSERT_TRUE(receiver.Read(c.message, *table, 0, CIpFraming::kHeader, consumed, error)) << cut;
      EXPECT_EQ(Column(*table, 0), c.stored);
      EXPECT_EQ(consumed, c.message.size());
    }
  }
  // Part of a header whose lengths or kind have come wrong is invalid at once.
  CIpFraming receiver;
  receiver.SetDelimiters(L"*", L"*", L"*");
  auto table = PlainTable({});
  size_t consumed = 0;
  std::wstring error;
  EXPECT_FALSE(receiver.Read(Bytes({16, 0, 0, 0, 40, 0, 0, 0, 0, 0}), *table, 0, CIpFraming::kHeader, consumed, error));
  EXPECT_EQ(error, L"ReadHeader: invalid header length\nReceive: invalid header");
  EXPECT_FALSE(receiver.Read(Bytes({15, 0, 0, 0, 40, 0, 0, 0, 3, 0}), *table, 0, CIpFraming::kHeader, consumed, error));
  EXPECT_EQ(error, L"ReadHeader: invalid header format\nReceive: invalid header");
}

// A text message for a field that holds no texts is refused and stays for a
// RECEIVE that can take it; messages before it are read.
TEST(IpFraming, ATextMessageForANumberFieldIsRefusedAndWaits) {
  CIpFraming framing;
  framing.SetDelimiters(L"*", L"*", L"*");
  const std::string numbers = Build(framing, *PlainTable({L"1.5", L"2", L"3"}), CIpFraming::kHeader);
  for (const auto& field : {std::pair{kFieldNum, L"NUMBER"}, std::pair{kFieldInt, L"INT"}}) {
    auto refusing = MakeTable({{field.first, L"v"}});
    size_t consumed = 0;
    std::wstring error;
    EXPECT_FALSE(framing.Read(numbers, *refusing, 0, CIpFraming::kHeader, consumed, error)) << field.second;
    EXPECT_EQ(error, L"Receive: invalid field type");
    EXPECT_EQ(consumed, 0u);
    EXPECT_EQ(refusing->GetRowCount(), 0);
    for (uint32_t options : {uint32_t{0}, uint32_t{CIpFraming::kHeader}}) {
      const std::string plain = options ? numbers : std::string("1.5\n2\n3\n\0", 9);
      EXPECT_FALSE(framing.Read(plain, *refusing, 0, options, consumed, error));
      EXPECT_EQ(error, L"Receive: invalid field type");
    }
  }
  // An integer message before it goes into an INT field.
  framing.SetValueWidth(2);
  const std::string first = Build(framing, *PlainTable({L"5"}), CIpFraming::kHeader | CIpFraming::kTyped);
  auto integers = MakeTable({{kFieldInt, L"v"}});
  size_t consumed = 0;
  std::wstring error;
  EXPECT_FALSE(
      framing.Read(first + numbers, *integers, 0, CIpFraming::kHeader | CIpFraming::kAll, consumed, error));
  EXPECT_EQ(error, L"Receive: invalid field type");
  EXPECT_EQ(Column(*integers, 0), L"5");
  EXPECT_EQ(consumed, first.size());
  auto texts = PlainTable({});
  ASSERT_TRUE(framing.Read(numbers, *texts, 0, CIpFraming::kHeader, consumed, error));
  EXPECT_EQ(Column(*texts, 0), L"1.5|2|3");
  EXPECT_EQ(consumed, numbers.size());
}

TEST(IpFraming, AllReadsEveryMessageOtherwiseTheFirstWaits) {
  CIpFraming framing;
  framing.SetDelimiters(L"<", L";", L">");
  const std::string data = Build(framing, *PlainTable({L"a", L"b"}), 0) + Build(framing, *PlainTable({L"c"}), 0);
  EXPECT_EQ(data, std::string("<a;b;>\0<c;>\0", 12));
  auto first = PlainTable({});
  size_t consumed = 0;
  std::wstring error;
  ASSERT_TRUE(framing.Read(data, *first, 0, 0, consumed, error));
  EXPECT_EQ(Column(*first, 0), L"a|b");
  EXPECT_EQ(consumed, 7u);
  auto all = PlainTable({});
  ASSERT_TRUE(framing.Read(data, *all, 0, CIpFraming::kAll, consumed, error));
  EXPECT_EQ(Column(*all, 0), L"a|b|c");
  EXPECT_EQ(consumed, data.size());
}

// A row the table cannot take (here: one a snapshot holds still) is memory
// refused for text and integer messages alike, at once; the messages read
// whole before count as consumed.
TEST(IpFraming, ARowTheTableCannotTakeRefusesTheMessage) {
  CIpFraming framing;
  framing.SetDelimiters(L"*", L"*", L"*");
  const std::string text = Build(framing, *PlainTable({L"a", L"b"}), CIpFraming::kHeader);
  framing.SetValueWidth(2);
  const std::string integers = Build(framing, *PlainTable({L"1", L"2"}), CIpFraming::kHeader | CIpFraming::kTyped);
  for (const std::string* message : {&text, &integers}) {
    auto table = PlainTable({L"kept"});
    table->Lock(static_cast<LockOwner>(1), true);
    size_t consumed = 1;
    std::wstring error;
    EXPECT_THROW(framing.Read(*message, *table, 0, CIpFraming::kHeader, consumed, error), std::bad_alloc);
    EXPECT_EQ(consumed, 0u);
    EXPECT_EQ(framing.MessageLength(), message->size());
    EXPECT_EQ(Column(*table, 0), L"kept");
    table->Unlock(false);
  }
}

// Asked between rows, a stop ends the read with no error and the message
// unread; a message of fewer rows than come between two asks is read whole.
TEST(IpFraming, AStopEndsTheReadBetweenRowsAndLeavesTheMessage) {
  CIpFraming framing;
  framing.SetDelimiters(L"*", L"*", L"*");
  std::string rows;
  for (int i = 0; i < 10000; ++i) rows += "r\n";
  int asked = 0;
  const auto stopped = [&asked] { return ++asked > 0; };
  auto table = PlainTable({});
  size_t consumed = 1;
  std::wstring error = L"before";
  const std::string small("a\nb\n\0", 5);
  ASSERT_TRUE(framing.Read(small + rows + '\0', *table, 0, 0, consumed, error, stopped));
  EXPECT_EQ(consumed, small.size());
  EXPECT_EQ(asked, 0);
  EXPECT_FALSE(framing.Read(small + rows + '\0', *table, 0, CIpFraming::kAll, consumed, error, stopped));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(error, L"");
  EXPECT_EQ(consumed, small.size());
  EXPECT_LE(table->GetRowCount(), 2 + 2 + 4096);  // both small messages, then a stop soon
}

TEST(IpFraming, BrokenInputIsRefusedWithoutReadingPastTheData) {
  CIpFraming framing;
  framing.SetDelimiters(L"<", L"*", L"*");
  auto table = PlainTable({});
  size_t consumed = 0;
  std::wstring error;
  EXPECT_FALSE(framing.Read("x1\n", *table, 0, 0, consumed, error));
  EXPECT_EQ(error, L"Receive: data invalid - start delimiter missing");
  EXPECT_FALSE(framing.Read(std::string(), *table, 0, 0, consumed, error));
  EXPECT_EQ(error, L"Receive: no data to receive");
  const std::string headers[] = {Bytes({14, 0, 0, 0}), Bytes({14, 0, 0, 0, 200, 0, 0, 0, 0, 0, 1, '<', 1, '\n'}),
                                 Bytes({12, 0, 0, 0, 5, 0, 0, 0, 7, 0, 1, '<'})};
  for (const std::string& h : headers) EXPECT_FALSE(framing.Read(h, *table, 0, CIpFraming::kHeader, consumed, error));
}

// A message that has all come behind a sound header but cannot be read is
// refused for good, not incomplete: no later arrival mends it. It stays,
// named by the length its header gives, behind the messages read before
// it. A wrong header gives no length.
TEST(IpFraming, AWholeMessageThatCannotBeReadIsRefusedByItsLength) {
  using Refusal = CIpFraming::Refusal;
  const struct {
    const char* name;
    const wchar_t* start;  // the receiver's start delimiter word
    std::string message;
    const wchar_t* error;
    Refusal refusal;
  } cases[] = {
      {"seven value bytes at width 4", L"*", Bytes({13, 0, 0, 0, 21, 0, 0, 0, 4, 0, 0, 1, 0, 1, 0, 0, 0, 2, 0, 0, 0}),
       L"Receive: data invalid - value bytes not whole values of the width", Refusal::kValuesCut},
      {"no end delimiter", L"*", Bytes({13, 0, 0, 0, 16, 0, 0, 0, 1, 0, 0, 1, 0, 5, 6, 7}),
       L"Receive: data invalid - end delimiter missing", Refusal::kEndMissing},
      {"no start delimiter", L"<", Bytes({16, 0, 0, 0, 20, 0, 0, 0, 0, 0, 1, '<', 1, '\n', 1, 0, 'x', '1', '\n', 0}),
       L"Receive: data invalid - start delimiter missing", Refusal::kStartMissing},
      {"width 8", L"*", Bytes({13, 0, 0, 0, 21, 0, 0, 0, 8, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0}),
       L"ReadHeader: invalid header format\nReceive: invalid header", Refusal::kWrongHeader},
  };
  for (const auto& c : cases) {
    CIpFraming framing;
    framing.SetDelimiters(c.start, L"*", L"*");
    const std::string before = Build(framing, *PlainTable({L"a"}), CIpFraming::kHeader);
    for (uint32_t all : {0u, uint32_t{CIpFraming::kAll}}) {
      const std::string data = (all ? before : std::string()) + c.message + before;
      auto table = PlainTable({});
      size_t consumed = 0;
      std::wstring error;
      EXPECT_FALSE(framing.Read(data, *table, 0, CIpFraming::kHeader | all, consumed, error)) << c.name;
      EXPECT_EQ(error, c.error) << c.name;
      EXPECT_EQ(framing.Refused(), c.refusal) << c.name;
      if (c.refusal != Refusal::kWrongHeader) {
        EXPECT_EQ(framing.MessageLength(), c.message.size()) << c.name;
      }
      EXPECT_EQ(framing.AwaitedBytes(), 0u);
      EXPECT_EQ(consumed, all ? before.size() : 0u);
      EXPECT_EQ(table->GetRowCount(), all ? 1 : 0);
    }
    // Without a header nothing tells where the message ends, and part of
    // it is no message yet: neither is refused for good.
    auto table = PlainTable({});
    size_t consumed = 0;
    std::wstring error;
    framing.Read(c.message, *table, 0, 0, consumed, error);
    EXPECT_EQ(framing.Refused(), Refusal::kNone) << c.name;
    if (c.refusal == Refusal::kWrongHeader) continue;
    EXPECT_FALSE(framing.Read(std::string_view(c.message).substr(0, c.message.size() - 1), *table, 0,
                              CIpFraming::kHeader, consumed, error));
    EXPECT_EQ(error, L"Receive: incomplete message") << c.name;
    EXPECT_EQ(framing.Refused(), Refusal::kNone) << c.name;
  }
}

// A header at the front tells its message's length, once it is whole and
// sound; asking reads nothing and leaves the delimiters.
TEST(IpFraming, TheLengthAWholeHeaderAnnounces) {
  CIpFraming sender;
  sender.SetDelimiters(L"<", L";", L">");
  const std::string message = Build(sender, *PlainTable({L"a", L"b"}), CIpFraming::kHeader);
  CIpFraming receiver;
  receiver.SetDelimiters(L"[", L",", L"]");
  const struct {
    std::string data;
    size_t length;
  } cases[] = {{message, message.size()},
               {message.substr(0, 16), message.size()},
               {message.substr(0, 15), 0},
               {message.substr(0, 9), 0},
               {Bytes({16, 0, 0, 0, 40, 0, 0, 0, 0, 0, 1, '<', 1, ';', 1, '>'}), 40},
               {Bytes({17, 0, 0, 0, 40, 0, 0, 0, 0, 0, 1, '<', 1, ';', 2, '>', '>'}), 0},
               {Bytes({16, 0, 0, 0, 10, 0, 0, 0, 0, 0, 1, '<', 1, ';', 1, '>'}), 0}};
  for (const auto& c : cases) EXPECT_EQ(receiver.AnnouncedLength(c.data), c.length) << c.data.size();
  auto table = PlainTable({});
  size_t consumed = 0;
  std::wstring error;
  ASSERT_TRUE(receiver.Read(std::string("[x,]\0", 5), *table, 0, 0, consumed, error));
  EXPECT_EQ(Column(*table, 0), L"x");
}

// A refused header tells a length to trust only where it agrees with
// itself, whatever the receiver's delimiters; and the whole messages the
// receiver accepts are counted wherever they begin in what is freed.
TEST(IpFraming, TheLengthARefusedHeaderGivesWhereItAgreesWithItself) {
  const struct {
    const char* name;
    std::string data;
    size_t length;
  } cases[] = {
      {"text, start <", Bytes({16, 0, 0, 0, 40, 0, 0, 0, 0, 0, 1, '<', 1, ';', 1, '>'}), 40},
      {"integers, end >>", Bytes({14, 0, 0, 0, 20, 0, 0, 0, 4, 0, 0, 2, '>', '>'}), 20},
      {"width 3", Bytes({14, 0, 0, 0, 20, 0, 0, 0, 3, 0, 0, 2, '>', '>'}), 0},
      {"length its counts do not give", Bytes({17, 0, 0, 0, 40, 0, 0, 0, 0, 0, 1, '<', 1, ';', 1, '>', 0}), 0},
      {"counts past its length", Bytes({15, 0, 0, 0, 40, 0, 0, 0, 0, 0, 1, '<', 1, ';', 2, '>'}), 0},
      {"empty separator", Bytes({15, 0, 0, 0, 40, 0, 0, 0, 0, 0, 1, '<', 0, 1, '>'}), 0},
      {"message shorter than header and delimiters", Bytes({16, 0, 0, 0, 17, 0, 0, 0, 0, 0, 1, '<', 1, ';', 1, '>'}),
       0},
      {"not all there", Bytes({16, 0, 0, 0, 40, 0, 0, 0, 0, 0, 1, '<', 1, ';', 1}), 0},
      {"header length beyond any header", Bytes({0, 0, 1, 0, 40, 0, 0, 0, 0, 0, 1, '<', 1, ';', 1, '>'}), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CIpFraming::SelfConsistentLength(c.data), c.length) << c.name;

  CIpFraming sender;
  sender.SetDelimiters(L"*", L"*", L"*");
  const std::string one = Build(sender, *PlainTable({L"a"}), CIpFraming::kHeader);
  CIpFraming receiver;
  receiver.SetDelimiters(L"*", L"*", L"*");
  // Behind 3 odd bytes, two whole messages; the third is cut.
  EXPECT_EQ(receiver.CountAcceptedMessages("odd" + one + one + one.substr(0, one.size() - 1)), 2u);
  EXPECT_EQ(receiver.CountAcceptedMessages(one.substr(1)), 0u);
}

}  // namespace
