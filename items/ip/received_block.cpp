/*
 * Copies bytes into a block's room and trims its allocation to what it holds.
 */
#include "items/ip/received_block.h"

#include <cstring>
#include <new>

// Precondition: bytes.size() is at most RoomLeft().
void CReceivedBlock::Append(std::string_view bytes) {
  std::memcpy(Room(), bytes.data(), bytes.size());
  Fill(bytes.size());
}

void CReceivedBlock::Fit() {
  if (m_nBegin == 0 && m_nEnd == m_nCapacity) return;
  std::unique_ptr<char[]> fitted(new (std::nothrow) char[size()]);
  if (!fitted) return;
  std::memcpy(fitted.get(), m_pData.get() + m_nBegin, size());
  m_pData = std::move(fitted);
  // size() still needs the old m_nBegin here, so that is reset last.
  m_nCapacity = m_nEnd = size();
  m_nBegin = 0;
}
