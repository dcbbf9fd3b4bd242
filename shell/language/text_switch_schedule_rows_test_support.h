#pragma once

// The rows of the walk over schedules of the switch to UTF-8: the old
// rows, what people's changes do to a file, and the census of a file's
// rows by their keys (the text before the first ';').

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/files/file_io.h"
#include "platform/text/utf8.h"
#include "shell/language/code_pages.h"
#include "shell/language/text_switch.h"

namespace text_switch_schedules {

namespace fs = std::filesystem;

// An old row, with so many more windows-1252 letters of two bytes in UTF-8.
inline std::string OldRow(int k, int wide) {
  return "o" + std::to_string(k) + ";caf\xE9 old row " + std::string(static_cast<size_t>(wide), '\xE9') +
         std::to_string(k) + "\n";
}
// The old rows; or (bTurned) the same in UTF-8, a file that one character
// cut short, in its middle row, has turned to windows-1252, as another
// program's block cut leaves it.
inline std::string OldContent(int rows, int wide, bool bTurned = false) {
  std::string bytes;
  for (int k = 0; k < rows; ++k) {
    std::string row = OldRow(k, wide);
    if (bTurned) row = platform::ToUtf8(DecodeWindows1252(row));
    if (bTurned && k == rows / 2) row.erase(row.find('\xA9'), 1);
    bytes += row;
  }
  return bytes;
}

// A row's text as UTF-8: as it reads where it is valid UTF-8, else as
// windows-1252, whatever the rest of its file reads as.
inline std::string RowText(std::string_view line) {
  return platform::IsUtf8(line) ? std::string(line) : platform::ToUtf8(DecodeWindows1252(line));
}

// The rows of a file by key, each with its texts (a line of the pending
// mark counts as the first old row's, read with the old first bytes in
// the mark's place, as an undo or a finish gives it back, also where a
// change edited the rest of it); lines of blanks aside. Lines without a
// key are kept under "".
struct SCensus {
  std::multimap<std::string, std::string> m_rows;
  size_t Count(const std::string& key) const { return m_rows.count(key); }
  bool Holds(const std::string& key, const std::string& text) const {
    const auto [lo, hi] = m_rows.equal_range(key);
    return std::any_of(lo, hi, [&text](const auto& row) { return row.second == text; });
  }
};
inline SCensus CensusOf(std::string_view bytes) {
  SCensus census;
  for (size_t start = 0; start < bytes.size();) {
    // Zeros of a reservation end a line too: a row behind them counts
    // apart from what stands before them (they count apart themselves).
    size_t end = bytes.find_first_of(std::string_view("\n\0", 2), start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    start = end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::string key, unmarked;
    if (line.starts_with(kSwitchSignature)) {
      key = "o0";
      unmarked = OldRow(0, 0).substr(0, kSwitchSignature.size()) + std::string(line.substr(kSwitchSignature.size()));
      line = unmarked;
    } else if (line.starts_with("\xEF\xBB\xBF")) {
      line.remove_prefix(3);
    }
    if (line.find_first_not_of(' ') == std::string_view::npos) continue;
    const std::string text = RowText(line);
    if (key.empty()) {
      const size_t semicolon = text.find(';');
      const bool bKeyed = semicolon != std::string::npos && semicolon > 1 && semicolon < 6 &&
                          std::string_view("aonw").find(text[0]) != std::string_view::npos &&
                          std::all_of(text.begin() + 1, text.begin() + static_cast<long>(semicolon), ::isdigit);
      key = bKeyed ? text.substr(0, semicolon) : "";
    }
    census.m_rows.emplace(key, text);
  }
  return census;
}

// The whole content of a file; empty where it cannot be read.
inline std::string ContentOf(const fs::path& path) {
  std::string bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_size > 0) {
    bytes.resize(static_cast<size_t>(st.st_size));
    if (!platform::ReadAllAt(fd, 0, bytes.data(), bytes.size())) bytes.clear();
  }
  ::close(fd);
  return bytes;
}

// The changes people make, as `sed -i` (a new file renamed over it; a
// note of lines of at most 65,535 bytes, or of one longer line; the first
// 300 rows or a middle block of rows deleted, which move the rows behind
// back by more than 4 KB and more than a block where the file has them;
// the first row changed to one as long, a longer and a shorter one), an
// older copy written over it, a cut, a save by rename.
enum class EChange {
  kNone,
  kDeleteFirst,
  kNote0,
  kNote4095,
  kNote4097,
  kNoteBlockPlusOne,
  kNote70000,
  kLine70000,
  kMiddleLonger,
  kMiddleShorter,
  kLastLonger,
  kLastShorter,
  kTruncated,
  kOlderCopy,
  kSavedByRename,
  kDelete300,
  kDeleteMiddleBlock,
  kFirstSameLength,
  kFirstLonger,
  kFirstShorter,
};
inline constexpr std::array<const char*, 20> kChangeNames = {
    "none",          "delete-first",   "note-0",      "note-4095",    "note-4097",
    "note-block+1",  "note-70000",     "line-70000",  "middle-longer", "middle-shorter",
    "last-longer",   "last-shorter",   "truncated",   "older-copy",   "renamed",
    "delete-300",    "delete-middle-block", "first-same", "first-longer", "first-shorter"};

// Whether the change moves the rows behind what it changes, or cuts them
// off: it changes the file's length before them.
inline bool MovesRowsBehind(EChange change) {
  return change != EChange::kNone && change != EChange::kOlderCopy && change != EChange::kSavedByRename &&
         change != EChange::kFirstSameLength;
}

// Test names and failures show a change by its name, not by its bytes.
inline void PrintTo(EChange change, std::ostream* out) { *out << kChangeNames[static_cast<size_t>(change)]; }

// A note of n bytes, line ends included, in lines of at most 65,535 bytes.
inline std::string Note(size_t n) {
  std::string note;
  for (int k = 0; note.size() < n; ++k) {
    const size_t line = std::min<size_t>(n - note.size(), 65535);
    std::string text = "n" + std::to_string(k) + ";";
    if (line <= text.size()) text.resize(line - 1);  // too short for a key: a line of its own
    text.resize(line - 1, 'x');
    note += text + "\n";
  }
  return n == 0 ? "\n" : note;
}

inline void ReplaceByRename(const fs::path& path, const std::string& bytes) {
  const fs::path passing = path.string() + ".sedtmp";
  struct stat st {};
  ::stat(path.c_str(), &st);
  const int fd = ::open(passing.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // A short write shows in the checks that read the file.
  (void)platform::WriteAll(fd, bytes);
  ::fchmod(fd, st.st_mode & 0777);
  ::close(fd);
  fs::rename(passing, path);
}

// The middle or the last whole row of the file (an old or an appended
// one); [start, end) with its line end.
inline std::pair<size_t, size_t> LineOf(const std::string& bytes, bool bLast) {
  std::vector<std::pair<size_t, size_t>> lines;
  for (size_t start = 0, end; start < bytes.size(); start = end) {
    end = bytes.find('\n', start);
    end = end == std::string::npos ? bytes.size() : end + 1;
    const std::string_view line = std::string_view(bytes).substr(start, end - start);
    if (line.size() > 6 && (line[0] == 'o' || line[0] == 'a') && line.find('\0') == std::string_view::npos)
      lines.emplace_back(start, end);
  }
  if (lines.empty()) return {bytes.size(), bytes.size()};
  return bLast ? lines.back() : lines[lines.size() / 2];
}

inline void Change(const fs::path& path, EChange change, const std::string& older, size_t blockSize) {
  std::string bytes = ContentOf(path);
  const auto insert = [&](size_t n) {
    // sed's 1i puts the note before the first line, mark and all.
    ReplaceByRename(path, Note(n) + bytes);
  };
  const auto lengthen = [&](bool bLast, bool bLonger) {
    const auto [start, end] = LineOf(bytes, bLast);
    if (start == end) return;
    const size_t body = end - start - (bytes[end - 1] == '\n' ? 1 : 0);
    if (bLonger)
      bytes.insert(start + body, " and more");
    else
      bytes.erase(start + body - 3, 3);
    ReplaceByRename(path, bytes);
  };
  // sed's 1s: the first row's "old row" made as long, longer or shorter.
  const auto editFirst = [&](std::string_view by) {
    const size_t at = bytes.find("old row");
    if (at == std::string::npos || at > bytes.find('\n')) return;
    bytes.replace(at, 7, by);
    ReplaceByRename(path, bytes);
  };
  switch (change) {
    case EChange::kNone:
      return;
    case EChange::kDelete300: {
      size_t cut = 0;
      for (int k = 0; k < 300 && cut < bytes.size(); ++k) cut = std::min(bytes.size(), bytes.find('\n', cut) + 1);
      return ReplaceByRename(path, bytes.substr(cut));
    }
    case EChange::kDeleteMiddleBlock: {
      // Whole rows from the middle one on, more bytes than 4 KB and a
      // block, where the file has so many before its last row.
      const size_t start = LineOf(bytes, false).first, last = LineOf(bytes, true).first;
      size_t end = start;
      while (end < last && end - start <= std::max<size_t>(4096, blockSize)) end = bytes.find('\n', end) + 1;
      bytes.erase(start, end - start);
      return ReplaceByRename(path, bytes);
    }
    case EChange::kFirstSameLength:
      return editFirst("OLD ROW");
    case EChange::kFirstLonger:
      return editFirst("old row made longer");
    case EChange::kFirstShorter:
      return editFirst("old");
    case EChange::kDeleteFirst:
      ReplaceByRename(path, bytes.substr(std::min(bytes.size(), bytes.find('\n') + 1)));
      return;
    case EChange::kNote0:
      return insert(0);
    case EChange::kNote4095:
      return insert(4095);
    case EChange::kNote4097:
      return insert(4097);
    case EChange::kNoteBlockPlusOne:
      return insert(blockSize + 1);
    case EChange::kNote70000:
      return insert(70000);
    case EChange::kLine70000: {
      // One line longer than a line of blanks may be, that the switch
      // must keep whole.
      std::string line = "n0;";
      line.resize(69999, 'x');
      ReplaceByRename(path, line + "\n" + bytes);
      return;
    }
    case EChange::kMiddleLonger:
      return lengthen(false, true);
    case EChange::kMiddleShorter:
      return lengthen(false, false);
    case EChange::kLastLonger:
      return lengthen(true, true);
    case EChange::kLastShorter:
      return lengthen(true, false);
    case EChange::kTruncated: {
      const size_t cut = bytes.find('\n', bytes.size() / 2);
      if (cut != std::string::npos) fs::resize_file(path, cut + 1);
      return;
    }
    case EChange::kOlderCopy: {
      const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      // A short write shows in the checks that read the file.
      (void)platform::WriteAll(fd, older);
      ::close(fd);
      return;
    }
    case EChange::kSavedByRename:
      return ReplaceByRename(path, bytes);
  }
}

}  // namespace text_switch_schedules
