/*
 * Keeps received bytes in segments, one per connection, and hands them out from the front.
 * Arrivals enter at the back, through NewBlock() or into the room Reserve() made, while reads look
 * at the front segment alone, so a message never spans two connections. FrontMessage() finds the
 * message without removing it; Consume() then takes its bytes away. What was learned of the front
 * message is kept in its segment and reset when Consume() or PopFirstBlock() removes bytes.
 */
#include "items/ip/received_queue.h"

#include <algorithm>

#include "items/ip/ip_framing.h"
#include "platform/memory/allocation_probe.h"

size_t CReceivedQueue::SSegment::Bytes() const {
  size_t bytes = 0;
  for (const CReceivedBlock& block : blocks) bytes += block.size();
  return bytes;
}

size_t CReceivedQueue::Bytes() const {
  size_t bytes = 0;
  for (const SSegment& segment : m_segments) bytes += segment.Bytes();
  return bytes;
}

bool CReceivedQueue::Empty() const {
  // Blocks hold a byte at least once filled.
  return std::all_of(m_segments.begin(), m_segments.end(), [](const SSegment& segment) { return segment.blocks.empty(); });
}

size_t CReceivedQueue::BlockCount() const {
  size_t count = 0;
  for (const SSegment& segment : m_segments) count += segment.blocks.size();
  return count;
}

// Counts n down across the segments: with 2 and 3 blocks, n = 3 skips the first segment and
// becomes index 1 in the second.
size_t CReceivedQueue::BlockSize(size_t n) const {
  for (const SSegment& segment : m_segments) {
    if (n < segment.blocks.size()) return segment.blocks[n].size();
    n -= segment.blocks.size();
  }
  return 0;
}

CReceivedQueue::SSegment& CReceivedQueue::Live() {
  if (m_segments.empty() || m_segments.back().ended) m_segments.emplace_back();
  return m_segments.back();
}

CReceivedBlock& CReceivedQueue::NewBlock(size_t capacity) {
  SSegment& live = Live();
  return live.blocks.emplace_back(capacity);
}

// Must directly follow its NewBlock(), since it removes whatever block is last. The live segment
// stays, even without blocks.
void CReceivedQueue::DropNewBlock() { m_segments.back().blocks.pop_back(); }

CReceivedBlock* CReceivedQueue::Room() {
  if (m_segments.empty()) return nullptr;
  SSegment& live = m_segments.back();
  // A nonzero reserved means Reserve() has merged the segment into one block, so blocks.front()
  // exists and is the room. Once it holds reserved bytes the message is whole, and later bytes
  // need a block of their own.
  if (live.ended || live.front.reserved == 0 || live.blocks.front().size() >= live.front.reserved) return nullptr;
  return &live.blocks.front();
}

void CReceivedQueue::EndConnection() {
  if (m_segments.empty() || m_segments.back().ended) return;
  m_segments.back().ended = true;
  // An ended segment without blocks would hide the next connection's bytes from reads of the
  // front.
  if (m_segments.back().blocks.empty()) m_segments.pop_back();
}

size_t CReceivedQueue::FrontSize() const { return m_segments.empty() ? 0 : m_segments.front().Bytes(); }

bool CReceivedQueue::FrontEnded() const { return !m_segments.empty() && m_segments.front().ended; }

std::string_view CReceivedQueue::FirstBlock() const {
  return m_segments.empty() || m_segments.front().blocks.empty() ? std::string_view()
                                                                  : m_segments.front().blocks.front().Bytes();
}

void CReceivedQueue::AppendFront(size_t bytes, std::string& into) const {
  if (m_segments.empty()) return;
  for (const CReceivedBlock& block : m_segments.front().blocks) {
    if (into.size() >= bytes) break;
    // Counts what `into` already holds: for 20 bytes from blocks of 16, the first gives 16 and the
    // second 4.
    into += block.Bytes().substr(0, bytes - into.size());
  }
}

std::string CReceivedQueue::FrontBytes(size_t bytes) const {
  std::string front;
  AppendFront(bytes, front);
  return front;
}

// `joined` must come in empty, as AppendFront() counts its content towards `bytes`. The view
// points into the first block or into `joined`, so it lasts only as long as that stays unchanged.
std::string_view CReceivedQueue::Join(size_t bytes, std::string& joined) const {
  const std::string_view first = FirstBlock();
  if (bytes <= first.size()) return first.substr(0, bytes);
  platform::ProbeAllocation(platform::EAllocationSite::kIpJoin, bytes);
  joined.reserve(bytes);
  AppendFront(bytes, joined);
  return joined;
}

CReceivedQueue::EFront CReceivedQueue::FrontMessage(CIpFraming& framing, uint32_t options, std::string& joined,
                                                    std::string_view& bytes, size_t& length) const {
  const std::string_view first = FirstBlock();
  const size_t size = FrontSize();
  length = 0;
  if (options & CIpFraming::kHeader) {
    // The header's few bytes need no join where the first block holds them.
    const bool headerInFirst = first.size() >= std::min(size, CIpFraming::kLongestHeader);
    // The string from FrontBytes() lives only until this statement ends, so just the length is
    // kept. It is set before any join, so the caller has it even if the join throws.
    length = framing.ReadAnnouncedLength(headerInFirst ? first : FrontBytes(CIpFraming::kLongestHeader));
    if (length > size) return FrontEnded() ? EFront::kCut : EFront::kArriving;
    // No length to trust: the read judges the header by what came.
    if (length == 0)
      bytes = Join(std::min(size, CIpFraming::kLongestHeader), joined);
    else
      bytes = (options & CIpFraming::kAll) && length <= first.size() ? first : Join(length, joined);
    return EFront::kReadable;
  }
  // A text ends at a zero byte: in the first block that holds one, or, where
  // its end delimiter holds one, further on.
  std::string_view text = first;
  size_t end = framing.TextMessageEnd(text);
  // The first block shows no end, but the segment has more blocks: join only through the next one
  // that holds a zero byte, rather than everything.
  if (end == std::string_view::npos && first.size() < size) {
    size_t through = 0;
    for (const CReceivedBlock& block : m_segments.front().blocks) {
      through += block.size();
      if (through > first.size() && block.Bytes().find('\0') != std::string_view::npos) break;
    }
    text = Join(through, joined);
    end = framing.TextMessageEnd(text);
    // That zero byte may belong to something other than the message's end, so the whole segment is
    // tried before the text counts as unfinished.
    if (end == std::string_view::npos && through < size) {
      // Without this, AppendFront() would add the segment's start again behind the bytes already
      // joined.
      joined.clear();
      text = Join(size, joined);
      end = framing.TextMessageEnd(text);
    }
  }
  bytes = end == std::string_view::npos ? text : text.substr(0, end);
  return EFront::kReadable;
}

void CReceivedQueue::Reserve(size_t length) {
  SSegment& live = m_segments.back();
  // Allocated before the old blocks go, so a refusal leaves the received bytes in place. `length`
  // must be at least what the segment holds, because all of it is copied in.
  CReceivedBlock message(length);
  for (const CReceivedBlock& block : live.blocks) message.Append(block.Bytes());
  live.blocks.clear();
  live.blocks.push_back(std::move(message));
  live.front.reserved = length;
}

void CReceivedQueue::DropUsedUp() {
  // A live segment stays even when used up: its connection may still deliver, and its framingLost
  // mark must hold for those bytes too.
  while (!m_segments.empty() && m_segments.front().ended && m_segments.front().blocks.empty())
    m_segments.pop_front();
}

void CReceivedQueue::Consume(size_t bytes) {
  // With blocks of 7 and 7, consuming 10 drops the first and takes 3 off the second, leaving 4. A
  // count beyond an ended segment goes on into the next one; a live segment that runs empty stops
  // the loop.
  while (bytes > 0 && !m_segments.empty() && !m_segments.front().blocks.empty()) {
    SSegment& segment = m_segments.front();
    segment.front = {};
    CReceivedBlock& block = segment.blocks.front();
    if (bytes >= block.size()) {
      bytes -= block.size();
      segment.blocks.pop_front();
      DropUsedUp();
    } else {
      block.Consume(bytes);
      bytes = 0;
    }
  }
}

void CReceivedQueue::PopFirstBlock() {
  if (m_segments.empty() || m_segments.front().blocks.empty()) return;
  // Reset before DropUsedUp(), which may remove this segment.
  m_segments.front().front = {};
  m_segments.front().blocks.pop_front();
  DropUsedUp();
}

void CReceivedQueue::Clear() { m_segments.clear(); }

void CReceivedQueue::LoseFraming() {
  if (!m_segments.empty()) m_segments.front().framingLost = true;
}

bool CReceivedQueue::FramingLost() const {
  return std::any_of(m_segments.begin(), m_segments.end(), [](const SSegment& segment) { return segment.framingLost; });
}

size_t CReceivedQueue::FreeLostFraming() {
  size_t freed = 0;
  for (auto segment = m_segments.begin(); segment != m_segments.end();) {
    if (segment->framingLost) {
      freed += segment->Bytes();
      // erase() returns the segment after the removed one, so the loop advances itself only in the
      // other branch.
      segment = m_segments.erase(segment);
    } else {
      ++segment;
    }
  }
  return freed;
}
