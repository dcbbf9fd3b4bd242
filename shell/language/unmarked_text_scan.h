#pragma once

#include <string>
#include <string_view>

// Tells, from a file's bytes fed piece by piece, how the whole reads without
// a byte order mark: as UTF-8 when every byte belongs to a valid UTF-8
// sequence and one of them is not ASCII (windows-1252 text with accented
// letters is almost never valid UTF-8), else as windows-1252. A sequence
// that the end of the bytes fed so far cuts short decides nothing (another
// program may still be writing it): the answer is that of the bytes before
// it, and the sequence is judged once the next piece completes it.
class CUnmarkedTextScan {
 public:
  void Feed(std::string_view bytes);
  bool ReadsAsUtf8() const { return m_bValid && m_bNonAscii; }
  // Whether the bytes fed so far end inside a sequence.
  bool EndsInsideASequence() const { return !m_strCut.empty(); }
  // Once a byte broke UTF-8, no later byte changes the answer.
  bool IsSettled() const { return !m_bValid; }

 private:
  std::string m_strCut;  // the start of a sequence that the last piece cut short
  bool m_bValid = true;  // no byte so far breaks UTF-8 (for good once one did)
  bool m_bNonAscii = false;  // a whole non-ASCII sequence was fed
};

// Whether the bytes end inside a UTF-8 sequence that more bytes can still
// complete (only the last ones are looked at).
bool EndsInsideAUtf8Sequence(std::string_view bytes);
