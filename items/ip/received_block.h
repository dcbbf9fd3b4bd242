#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

// Bytes that arrived on an IP item's socket and are not yet consumed, in one
// allocation that is taken before the bytes are read into it: memory that
// refuses it leaves them in the socket. The front is consumed first; room
// past the bytes takes later arrivals of the same message.
class CReceivedBlock {
 public:
  // Room for `capacity` bytes, not cleared; std::bad_alloc when memory
  // refuses it.
  explicit CReceivedBlock(size_t capacity) : m_pData(new char[capacity]), m_nCapacity(capacity) {}

  std::string_view Bytes() const { return {m_pData.get() + m_nBegin, m_nEnd - m_nBegin}; }
  size_t size() const { return m_nEnd - m_nBegin; }
  // Where the next bytes go, and how many fit there.
  char* Room() { return m_pData.get() + m_nEnd; }
  size_t RoomLeft() const { return m_nCapacity - m_nEnd; }
  // `bytes` were written at Room().
  void Fill(size_t bytes) { m_nEnd += bytes; }
  void Append(std::string_view bytes);
  void Consume(size_t bytes) { m_nBegin += bytes; }
  // Gives the room past the bytes back where memory allows a block of
  // their size; else the block stays as it is.
  void Fit();

 private:
  std::unique_ptr<char[]> m_pData;
  size_t m_nCapacity;
  size_t m_nBegin = 0;
  size_t m_nEnd = 0;
};
