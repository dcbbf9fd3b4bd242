#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Counts, in bytes fed piece by piece, the sequences of two to four bytes
// that are valid UTF-8 (a text read as windows-1252 turns each into two to
// four letters) and the bytes beyond ASCII that are part of none, and
// notes where the bytes stop being UTF-8. A sequence
// that the end of a piece cuts short is judged with the next piece.
class CUtf8SequenceCount {
 public:
  void Feed(std::string_view bytes);
  // Passes over n bytes that are not counted (whole rows of their own).
  void Skip(size_t n);
  int64_t GetCount() const { return m_nCount; }
  int64_t GetStray() const { return m_nStray; }
  // The offset of the first byte fed that is no part of a valid sequence
  // (one that the end of the bytes cuts short aside); -1 without one.
  int64_t GetBroken() const { return m_nBroken; }

 private:
  void Break(int64_t at) {
    if (m_nBroken < 0) m_nBroken = at;
  }

  std::string m_strCut;  // the start of a sequence that the last piece cut short
  int64_t m_nFed = 0, m_nCount = 0, m_nStray = 0, m_nBroken = -1;
};
