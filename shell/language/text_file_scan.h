#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/language/text_encoding.h"
#include "shell/language/unmarked_text_scan.h"

class CTextFile;

// What the appends through one open text file know of its bytes: how far
// they were read, how they read without a mark, and how they end, so that
// each append reads only what was added since (by this program or another)
// and never the whole file again. Of a file with a mark only the last bytes
// are read.
class CTextFileScan {
 public:
  // Brings the scan up to the file as it stands under its lock, given its
  // first bytes and the encoding of its mark (none without one): reads from
  // where the last update or the last append of this file ended, or from
  // the start when the file was cut or rewritten since (its first bytes, its
  // mark, or the last ones read before that place, changed). false (errno
  // set) when the bytes cannot be read.
  bool Update(const CTextFile& file, std::string_view start, std::optional<EFileEncoding> mark);
  // What the file reads as without a mark (a character that another
  // program is still writing at its end decides nothing).
  const CUnmarkedTextScan& Unmarked() const { return m_scan; }
  bool ReadsAsUtf8() const { return m_scan.ReadsAsUtf8(); }
  // Whether the bytes read end inside a character that another program is
  // writing: without a mark, while they may still read as UTF-8, a UTF-8
  // sequence cut short; behind a UTF-8 mark the same; behind a UTF-16 mark
  // a lead surrogate without its trail, or an odd byte. This file's own
  // last append (a row without a line end) never counts.
  bool EndsInsideAnotherProgramsCharacter() const { return m_nAppendedAt < 0 && EndsInsideACharacter(); }
  // Whether the file still ends where this file's last append left it, as
  // the last update found it.
  bool EndsAtItsOwnAppend() const { return m_nAppendedAt >= 0; }
  // Whether the file has a mark and still ends where this file's last
  // append left it, by its length alone (a file without one is read, as a
  // rewrite of the same length may change what it reads as).
  bool EndsAtItsOwnMarkedAppend(const CTextFile& file) const;
  // The first bytes read (up to a mark's length).
  const std::string& GetStart() const { return m_strStart; }
  // The length read; -1 when nothing was.
  int64_t GetEnd() const { return m_nEnd; }
  // How many bytes a row needs before it so that its characters begin
  // where the file's encoding reads one: behind a UTF-16 mark, one where
  // the length read is odd.
  int64_t GetAlignmentPadding() const;
  // Takes the bytes this file has just appended behind what Update saw: in
  // a file that reads as UTF-8, whole UTF-8 (as ToUtf8 makes it).
  void TakeAppended(std::string_view bytes);
  // The next update reads the file from the start.
  void Forget() { m_nEnd = -1; }
  // Gives back the block the reads reuse, for a write that memory refused:
  // what it did not do should not keep memory held.
  void FreeBlock() { std::string().swap(m_strBlock); }

 private:
  // A block of bytes from the offset, shorter where the file ends; no data
  // when it cannot be read.
  std::string_view ReadBlock(const CTextFile& file, int64_t offset);
  // Feeds the bytes read and keeps the last of them.
  void Take(std::string_view bytes);
  // Reads the bytes from the offset to the end while they can change the
  // answer, and the last bytes however far it reads.
  bool ReadOn(const CTextFile& file, int64_t from, std::string_view start);
  // The file was read to the end, its first bytes being start.
  bool Ended(int64_t end, std::string_view start);
  // Whether the bytes read end inside a character, whoever wrote it.
  bool EndsInsideACharacter() const;
  bool IsUtf16() const { return m_mark == EFileEncoding::kUtf16Le || m_mark == EFileEncoding::kUtf16Be; }

  std::optional<EFileEncoding> m_mark;  // what the mark read says; none without one
  int64_t m_nEnd = -1;   // the length read; -1 when nothing was
  std::string m_strStart;  // the first bytes of what was read
  std::string m_strTail;   // the last bytes before m_nEnd
  CUnmarkedTextScan m_scan;  // fed only without a mark
  // Where this file's last append went, the scan and the last bytes before
  // it: when more than it was appended since, another program's bytes may
  // stand before it, so the file is read again from there.
  int64_t m_nAppendedAt = -1;
  CUnmarkedTextScan m_beforeAppended;
  std::string m_strTailBeforeAppended;
  std::string m_strBlock;  // what the last read gave
};
