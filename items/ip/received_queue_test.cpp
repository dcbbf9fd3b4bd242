#include "items/ip/received_queue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "items/ip/ip_framing.h"
#include "platform/memory/allocation_probe.h"

namespace received_queue_test {

using EFront = CReceivedQueue::EFront;

// `bytes` arrive in blocks of at most `block` bytes, as the socket gives them.
void Arrive(CReceivedQueue& queue, std::string_view bytes, size_t block = 7) {
  for (size_t at = 0; at < bytes.size(); at += block) {
    const std::string_view part = bytes.substr(at, block);
    queue.NewBlock(part.size()).Append(part);
  }
}

std::string Message(const wchar_t* text, uint32_t options) {
  CIpFraming framing;
  std::string message;
  std::wstring error;
  EXPECT_TRUE(framing.BuildText(text, options, message, error));
  return message;
}

// The message at the front as a RECEIVE with `options` sees it.
EFront Front(CReceivedQueue& queue, uint32_t options, std::string& bytes, size_t& length) {
  CIpFraming framing;
  std::string joined;
  std::string_view view;
  const EFront front = queue.FrontMessage(framing, options, joined, view, length);
  bytes.assign(view);
  return front;
}

// One connection sends a whole message and the first `cut` bytes of a second
// one, then ends; the next sends a third. No message holds bytes of both.
TEST(ReceivedQueue, AConnectionsEndCutsTheMessageItEndsIn) {
  const struct {
    const char* where;
    uint32_t options;
    size_t cut;
    EFront front;  // of the second message once the connection ended
  } cases[] = {
      {"between messages, header", CIpFraming::kHeader, 0, EFront::kReadable},
      {"inside the header", CIpFraming::kHeader, 9, EFront::kReadable},
      {"inside the body", CIpFraming::kHeader, 20, EFront::kCut},
      {"between messages, text", 0, 0, EFront::kReadable},
      {"inside a text", 0, 5, EFront::kReadable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    const std::string first = Message(L"first", c.options);
    const std::string second = Message(L"the second message", c.options);
    const std::string third = Message(L"third", c.options);
    CReceivedQueue queue;
    Arrive(queue, first + second.substr(0, c.cut));
    std::string bytes;
    size_t length = 0;
    ASSERT_EQ(Front(queue, c.options, bytes, length), EFront::kReadable);
    EXPECT_EQ(bytes, first);
    queue.Consume(first.size());
    if (c.cut != 0) {
      // Until the end is known, the rest may still come.
      EXPECT_EQ(Front(queue, c.options, bytes, length),
                (c.options & CIpFraming::kHeader) && c.front == EFront::kCut ? EFront::kArriving : EFront::kReadable);
    }
    queue.EndConnection();
    Arrive(queue, third);
    // The boundary is no block of its own.
    EXPECT_EQ(queue.Bytes(), c.cut + third.size());
    EXPECT_EQ(queue.BlockCount(), (c.cut + 6) / 7 + (third.size() + 6) / 7);
    if (c.cut != 0) {
      EXPECT_EQ(Front(queue, c.options, bytes, length), c.front);
      EXPECT_TRUE(queue.FrontEnded());
      EXPECT_EQ(queue.FrontSize(), c.cut);
      if (c.front == EFront::kCut) {
        EXPECT_EQ(length, second.size());
      } else {
        // What came of it, alone: a cut header for the read to judge, or
        // the text up to the end of its connection.
        EXPECT_EQ(bytes, second.substr(0, c.cut));
      }
      queue.Consume(queue.FrontSize());
    }
    EXPECT_FALSE(queue.FrontEnded());
    ASSERT_EQ(Front(queue, c.options, bytes, length), EFront::kReadable);
    EXPECT_EQ(bytes, third);
  }
}

// Room made for a long message is filled only by its own connection.
TEST(ReceivedQueue, RoomMadeForAMessageTakesNothingOfTheNextConnection) {
  const std::string message = Message(L"a message of some length", CIpFraming::kHeader);
  CReceivedQueue queue;
  Arrive(queue, message.substr(0, 16));
  queue.Reserve(message.size());
  EXPECT_EQ(queue.BlockCount(), 1u);
  CReceivedBlock* room = queue.Room();
  ASSERT_NE(room, nullptr);
  room->Append(std::string_view(message).substr(16, 4));
  queue.EndConnection();
  EXPECT_EQ(queue.Room(), nullptr);
  Arrive(queue, "next");
  std::string bytes;
  size_t length = 0;
  EXPECT_EQ(Front(queue, CIpFraming::kHeader, bytes, length), EFront::kCut);
  EXPECT_EQ(length, message.size());
  EXPECT_EQ(queue.FrontSize(), 20u);
  queue.Consume(20);
  EXPECT_EQ(queue.Bytes(), 4u);
  EXPECT_EQ(queue.Reserved(), 0u);
}

// With A the first block's messages are read in one go; a message that goes
// on into the next block is joined from exactly its own blocks.
TEST(ReceivedQueue, OnlyTheFrontMessagesBlocksAreJoined) {
  const std::string small = Message(L"s0", 0);
  const std::string big = Message(std::wstring(100, L'x').c_str(), 0);
  CReceivedQueue queue;
  Arrive(queue, small + big, 16);
  std::string bytes;
  size_t length = 0;
  EXPECT_EQ(Front(queue, 0, bytes, length), EFront::kReadable);
  EXPECT_EQ(bytes, small);
  queue.Consume(small.size());
  EXPECT_EQ(Front(queue, 0, bytes, length), EFront::kReadable);
  EXPECT_EQ(bytes, big);

  const std::string a = Message(L"a", CIpFraming::kHeader), b = Message(L"b", CIpFraming::kHeader);
  CReceivedQueue framed;
  Arrive(framed, a + b + a, a.size() * 2 + 3);
  EXPECT_EQ(Front(framed, CIpFraming::kHeader | CIpFraming::kAll, bytes, length), EFront::kReadable);
  EXPECT_EQ(bytes, a + b + a.substr(0, 3));
  framed.Consume(a.size() + b.size());
  EXPECT_EQ(Front(framed, CIpFraming::kHeader | CIpFraming::kAll, bytes, length), EFront::kReadable);
  EXPECT_EQ(bytes, a);

  // Memory that refuses every join longer than the message, with more held
  // behind it, does not meet its join; one that refuses its own join
  // throws, its length known.
  const std::string c = Message(std::wstring(40, L'c').c_str(), CIpFraming::kHeader);
  CReceivedQueue spread;
  Arrive(spread, c + c, 16);
  struct SRefusal {
    explicit SRefusal(size_t over) { platform::RefuseAllocationsOver(platform::EAllocationSite::kIpJoin, over); }
    ~SRefusal() { platform::RefuseAllocationsOver(platform::EAllocationSite::kIpJoin, SIZE_MAX); }
  };
  {
    const SRefusal beyond(c.size());
    EXPECT_EQ(Front(spread, CIpFraming::kHeader, bytes, length), EFront::kReadable);
    EXPECT_EQ(bytes, c);
  }
  const SRefusal own(c.size() - 1);
  length = 0;
  EXPECT_THROW(Front(spread, CIpFraming::kHeader, bytes, length), std::bad_alloc);
  EXPECT_EQ(length, c.size());
}

// What a connection whose framing was lost left goes at once; later
// connections' bytes stay.
TEST(ReceivedQueue, LostFramingFreesOnlyItsConnectionsBytes) {
  CReceivedQueue queue;
  Arrive(queue, "garbled bytes");
  queue.LoseFraming();
  queue.Consume(7);
  Arrive(queue, "more");
  queue.EndConnection();
  Arrive(queue, "fresh");
  EXPECT_TRUE(queue.FramingLost());
  EXPECT_EQ(queue.FreeLostFraming(), 10u);
  EXPECT_FALSE(queue.FramingLost());
  EXPECT_EQ(queue.FrontBytes(100), "fresh");
}

}  // namespace received_queue_test
