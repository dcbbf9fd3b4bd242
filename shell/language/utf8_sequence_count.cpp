#include "shell/language/utf8_sequence_count.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/text/utf8.h"

namespace {

bool EightAscii(const char* bytes) {
  uint64_t eight = 0;
  std::memcpy(&eight, bytes, sizeof eight);
  return (eight & 0x8080808080808080u) == 0;
}

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

bool AllContinuations(std::string_view bytes) { return std::ranges::all_of(bytes, IsContinuation); }

}  // namespace

void CUtf8SequenceCount::Feed(std::string_view bytes) {
  size_t i = 0;
  if (!m_strCut.empty()) {
    const size_t missing = platform::Utf8SequenceLength(m_strCut[0]) - m_strCut.size();
    const std::string_view taken = bytes.substr(0, missing);
    if (taken.size() < missing && AllContinuations(taken)) {
      m_strCut += taken;
      m_nFed += static_cast<int64_t>(bytes.size());
      return;
    }
    // Where the sequence is none, its bytes behind the lead start none
    // either: the piece is read from its start.
    if (platform::IsUtf8(m_strCut + std::string(taken))) {
      ++m_nCount;
      i = taken.size();
    } else {
      Break(m_nFed - static_cast<int64_t>(m_strCut.size()));
      m_nStray += static_cast<int64_t>(m_strCut.size());
    }
    m_strCut.clear();
  }
  while (i < bytes.size()) {
    // Most of a text is ASCII: it is passed over eight bytes at a time.
    while (i + 8 <= bytes.size() && EightAscii(bytes.data() + i)) i += 8;
    if (i >= bytes.size()) break;
    const size_t length = platform::Utf8SequenceLength(bytes[i]);
    // A windows-1252 letter is mostly followed by no continuation byte.
    if (length <= 1 || (i + 1 < bytes.size() && !IsContinuation(bytes[i + 1]))) {
      if (static_cast<unsigned char>(bytes[i]) >= 0x80) {
        Break(m_nFed + static_cast<int64_t>(i));
        ++m_nStray;
      }
      ++i;
    } else if (i + length > bytes.size() && AllContinuations(bytes.substr(i + 1))) {
      m_strCut.assign(bytes.substr(i));
      break;
    } else if (i + length <= bytes.size() && platform::IsUtf8(bytes.substr(i, length))) {
      ++m_nCount;
      i += length;
    } else {
      Break(m_nFed + static_cast<int64_t>(i));
      ++m_nStray;
      ++i;
    }
  }
  m_nFed += static_cast<int64_t>(bytes.size());
}

void CUtf8SequenceCount::Skip(size_t n) {
  if (!m_strCut.empty()) Break(m_nFed - static_cast<int64_t>(m_strCut.size()));
  m_nStray += static_cast<int64_t>(m_strCut.size());
  m_strCut.clear();
  m_nFed += static_cast<int64_t>(n);
}
