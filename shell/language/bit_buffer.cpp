/*
 * Moves a byte and bit position through the buffer. Both directions first ask Fits, so a refused
 * call changes neither position nor data.
 */
#include "shell/language/bit_buffer.h"

bool CBitBuffer::Fits(int bits) const {
  return bits >= 1 && bits <= 8 && m_nByte * 8 + static_cast<size_t>(m_nBit + bits) <= m_strBytes.size() * 8;
}

bool CBitBuffer::Write(uint32_t value, int bits) {
  if (!Fits(bits)) return false;
  value &= (1u << bits) - 1;
  m_strBytes[m_nByte] = static_cast<char>(static_cast<unsigned char>(m_strBytes[m_nByte]) | (value << m_nBit));
  m_nBit += bits;
  if (m_nBit >= 8) {
    m_nBit -= 8;
    ++m_nByte;
    // The next byte is not begun yet, so it is assigned. Eight bits at bit 2 make 10: six fill
    // this byte, and value >> 6 leaves the upper two.
    if (m_nBit > 0) m_strBytes[m_nByte] = static_cast<char>(value >> (bits - m_nBit));
  }
  return true;
}

bool CBitBuffer::Read(int bits, uint32_t& value) {
  if (!Fits(bits)) return false;
  uint32_t window = static_cast<unsigned char>(m_strBytes[m_nByte]);
  // Fetched only when the value crosses over, so the last byte can be read without going past the
  // end.
  if (m_nBit + bits > 8) window |= static_cast<uint32_t>(static_cast<unsigned char>(m_strBytes[m_nByte + 1])) << 8;
  value = (window >> m_nBit) & ((1u << bits) - 1);
  m_nBit += bits;
  m_nByte += static_cast<size_t>(m_nBit / 8);
  m_nBit %= 8;
  return true;
}

std::string CBitBuffer::TakeUsedBytes() {
  m_strBytes.resize(GetUsedSize());
  std::string bytes = std::move(m_strBytes);
  m_strBytes.clear();
  m_nByte = 0;
  m_nBit = 0;
  return bytes;
}
