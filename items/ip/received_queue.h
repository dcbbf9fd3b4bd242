#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "items/ip/received_block.h"

class CIpFraming;

// What an IP item received and has not consumed, as the segments of the
// connections it came on, oldest first, each in the blocks it arrived in. A
// message is made of one segment's bytes only: where a connection ended, a
// message it cut ends too, and the next connection's bytes begin the next
// one. Where one connection ends and the next begins is no block of its
// own: the blocks count bytes only.
class CReceivedQueue {
 public:
  // What RECEIVE knows of the message at the front.
  enum class EFront {
    kReadable,  // its bytes (or all that came where no length is known) are there
    kArriving,  // its header announces more than came so far
    kCut,       // its header announces more than came before its connection ended
  };
  // What a RECEIVE learned of the message at the front; forgotten once
  // bytes of it are consumed.
  struct SFront {
    // Not 0: the first block is room made for a message of this length,
    // which what arrives fills until it is whole.
    size_t reserved = 0;
    // Not 0: the length of the message that RECEIVE /C frees whole.
    size_t length = 0;
    bool named = false;        // the log has named its refusal
    bool headerWrong = false;  // it begins with a header that was refused
  };

  bool Empty() const;
  size_t Bytes() const;
  size_t BlockCount() const;
  // The byte count of block n (from 0) of all, oldest first; 0 past them.
  size_t BlockSize(size_t n) const;

  // A new block at the end of the live connection's bytes; the bytes read
  // into it go there. std::bad_alloc where memory refuses it.
  CReceivedBlock& NewBlock(size_t capacity);
  // The block NewBlock made took nothing.
  void DropNewBlock();
  // The room made for the live connection's message at the front, while
  // bytes of it are still to come; else null.
  CReceivedBlock* Room();
  // The live connection ended: what arrives later is another's.
  void EndConnection();

  // The segment at the front: its bytes, whether its connection ended, and
  // what is known of its front message.
  size_t FrontSize() const;
  size_t FrontBlocks() const { return m_segments.empty() ? 0 : m_segments.front().blocks.size(); }
  bool FrontEnded() const;
  SFront& Front() { return m_segments.front().front; }
  const SFront& Front() const { return m_segments.front().front; }
  size_t FrontLength() const { return Empty() ? 0 : Front().length != 0 ? Front().length : Front().reserved; }
  // The length of the message the room at the front was made for; 0 where
  // there is none.
  size_t Reserved() const { return m_segments.empty() ? 0 : m_segments.front().front.reserved; }
  std::string_view FirstBlock() const;
  // Up to `bytes` first bytes of the front segment.
  std::string FrontBytes(size_t bytes) const;
  // The bytes a RECEIVE with `options` (CIpFraming's) reads as the message
  // at the front, joined (in `joined`) only where they lie in several
  // blocks: with a header, as long as it announces (with kAll, where it
  // lies in the first block, that whole block); without, the text up to
  // its end, or all the segment holds where its end has not come. A header
  // read sets the delimiters. `length` is the message's length where known
  // (also where the join throws std::bad_alloc), else 0.
  EFront FrontMessage(CIpFraming& framing, uint32_t options, std::string& joined, std::string_view& bytes,
                      size_t& length) const;
  // Makes the first block room for the whole message of `length` at the
  // front of the live connection; std::bad_alloc where memory refuses it.
  void Reserve(size_t length);

  // The first bytes of the front segment leave; its front is forgotten. A
  // segment of an ended connection goes with its last byte.
  void Consume(size_t bytes);
  void PopFirstBlock();
  // Frees all.
  void Clear();
  // After a header that agrees with nothing: the rest of the front
  // segment has no framing to trust.
  void LoseFraming();
  bool FramingLost() const;
  // Frees the segments whose framing was lost and whose connections ended;
  // the bytes freed.
  size_t FreeLostFraming();

 private:
  struct SSegment {
    std::deque<CReceivedBlock> blocks;
    bool ended = false;
    bool framingLost = false;
    SFront front;
    size_t Bytes() const;
  };
  // The segment new bytes go to: a new one after an ended connection.
  SSegment& Live();
  // The front segment, after an ended one that is used up goes.
  void DropUsedUp();
  // Appends the first bytes of the front segment to `into` until it holds
  // `bytes`.
  void AppendFront(size_t bytes, std::string& into) const;
  std::string_view Join(size_t bytes, std::string& joined) const;

  // Never empty of blocks but for the live connection's, at the end.
  std::deque<SSegment> m_segments;
};
