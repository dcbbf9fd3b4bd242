#include "library/interpreter/head_cache.h"

#include <bit>

size_t CHeadCache::SlotOf(const void* pStatement) {
  // Statements are larger than 64 bytes: the low bits say nothing.
  return (std::bit_cast<uintptr_t>(pStatement) >> 6) % std::tuple_size_v<decltype(m_entries)>;
}

int CHeadCache::Find(const SKey& key, std::wstring_view head) const {
  const SEntry& entry = m_entries[SlotOf(key.m_pStatement)];
  return entry.m_key == key && entry.m_strHead == head ? entry.m_nResolution : kUnknown;
}

void CHeadCache::Store(const SKey& key, std::wstring_view head, int nResolution) {
  SEntry& entry = m_entries[SlotOf(key.m_pStatement)];
  entry.m_key = key;
  entry.m_strHead.assign(head);
  entry.m_nResolution = nResolution;
}
