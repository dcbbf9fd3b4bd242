#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

// A fixed number of bytes read or written bit by bit, least significant bit
// first: a value of 1 to 8 bits goes into the current byte at the current
// bit and spills its upper bits into the next byte. Reads and writes beyond
// the end fail and change nothing.
class CBitBuffer {
 public:
  // Zero bytes to write into.
  explicit CBitBuffer(size_t capacity) : m_strBytes(capacity, '\0') {}
  // Bytes to read from.
  explicit CBitBuffer(std::string bytes) : m_strBytes(std::move(bytes)) {}

  bool Write(uint32_t value, int bits);
  bool Read(int bits, uint32_t& value);

  // Bits left in the current byte, 0 at a byte boundary.
  int GetBitsToBoundary() const { return m_nBit == 0 ? 0 : 8 - m_nBit; }
  // The bytes begun so far.
  size_t GetUsedSize() const { return m_nByte + (m_nBit > 0 ? 1 : 0); }
  size_t GetCapacity() const { return m_strBytes.size(); }
  // The bytes begun so far; the buffer is empty afterwards.
  std::string TakeUsedBytes();

 private:
  bool Fits(int bits) const;

  std::string m_strBytes;
  size_t m_nByte = 0;
  int m_nBit = 0;  // 0 to 7
};
