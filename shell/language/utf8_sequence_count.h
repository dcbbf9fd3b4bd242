#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Counts, in bytes fed piece by piece, the sequences of two to four bytes
// that are valid UTF-8 (a text read as windows-1252 turns each into two to
// four letters), and notes where the first begins. A sequence that the end
// of a piece cuts short is judged with the next piece.
class CUtf8SequenceCount {
 public:
  void Feed(std::string_view bytes);
  int64_t GetCount() const { return m_nCount; }
  // The offset of the first sequence in the bytes fed; -1 without one.
  int64_t GetFirst() const { return m_nFirst; }

 private:
  void Note(int64_t at);

  std::string m_strCut;  // the start of a sequence that the last piece cut short
  int64_t m_nFed = 0, m_nCount = 0, m_nFirst = -1;
};
