// What a switch to UTF-8 that another run left needs where another program
// changed the file meanwhile: where the switch's state stands in it, and
// the undo or the finish that keeps that program's change.
#include "shell/language/text_switch_parts.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "platform/files/error_text.h"
#include "platform/files/file_io.h"
#include "platform/text/utf8.h"
#include "shell/language/text_encoding.h"
#include "shell/language/text_file.h"
#include "shell/language/utf8_sequence_count.h"

namespace text_switch_internal {
namespace {

// How much of the switch's text stands for it at the end of the region,
// and how far back the first row is looked at.
constexpr int64_t kShiftReach = 4096;

// Where the pending mark stands within reach bytes of the start; -1 where
// nowhere, -2 (errno set) when the file cannot be read.
int64_t MarkWithinReach(int fd, int64_t reach) {
  std::string start;
  if (!ReadBlock(fd, 0, static_cast<size_t>(reach) + kSwitchSignature.size() - 1, start)) return -2;
  const size_t at = start.find(kSwitchSignature);
  return at == std::string::npos ? -1 : static_cast<int64_t>(at);
}

// How far a change may have moved what the switch left: anywhere in the
// file, since an edit may insert or remove rows of any length.
int64_t ShiftReach(int fd) { return std::max(kShiftReach, SizeOf(fd)); }

// The last row of the text the switch settled (the copy, then the saved
// appended bytes), at most count bytes of it and none of the copy's first
// row: what stands right before the reservation, and what an edit of an
// earlier row leaves as it was.
bool SettledTail(const SSavedText& saved, int appendedFd, int64_t count, std::string& tail) {
  const int64_t appendedSize = appendedFd >= 0 ? SizeOf(appendedFd) : 0;
  if (appendedSize < 0) return false;
  std::string fromAppended;
  const int64_t inAppended = std::min(count, appendedSize);
  if (appendedFd >= 0 && !ReadBlock(appendedFd, appendedSize - inAppended, static_cast<size_t>(inAppended), fromAppended))
    return false;
  const int64_t inCopy =
      std::clamp<int64_t>(count - inAppended, 0, saved.m_nOldSize - std::min(saved.m_nOldSize, FirstRowEnd(saved)));
  if (!ReadBlock(saved.m_copy.Get(), saved.m_nOldSize - inCopy, static_cast<size_t>(inCopy), tail)) return false;
  tail += fromAppended;
  const size_t rowEnd = tail.find_last_not_of("\r\n");
  const size_t rowStart = rowEnd == std::string::npos ? rowEnd : tail.find_last_of("\r\n", rowEnd);
  if (rowStart != std::string::npos) tail.erase(0, rowStart + 1);
  return true;
}

// The new content's bytes from `from` to `to`.
bool NewContent(const SSavedText& saved, int appendedFd, EKind kind, int64_t regionEnd, int64_t from, int64_t to,
                std::string& fresh) {
  fresh.clear();
  int64_t at = 0;
  bool bDone = false;
  ProduceRegion(saved, BlocksOfFile(appendedFd), kind, regionEnd, [&](std::string_view bytes) {
    const int64_t blockAt = at;
    at += static_cast<int64_t>(bytes.size());
    const int64_t lo = std::max(from, blockAt), hi = std::min(to, at);
    if (lo < hi) fresh += bytes.substr(static_cast<size_t>(lo - blockAt), static_cast<size_t>(hi - lo));
    return !(bDone = at >= to);
  });
  return bDone;
}

// Whether the file holds the new content's bytes from `from` to `to` at
// offsets moved by delta.
bool HoldsNewContent(int fd, const SSavedText& saved, int appendedFd, EKind kind, int64_t regionEnd, int64_t from,
                     int64_t to, int64_t delta) {
  std::string fresh, inFile;
  return NewContent(saved, appendedFd, kind, regionEnd, from, to, fresh) &&
         ReadBlock(fd, from + delta, fresh.size(), inFile) && inFile == fresh;
}

// Where the run of zeros that ends at end begins (end: none).
int64_t ZeroRunStart(int fd, int64_t end) {
  CBackwardReader file(fd, end);
  char c = 0;
  while (file.Previous(c))
    if (c != '\0') return file.Position() + 1;
  return file.Position();
}

// The shift of a settled region: a run of zeros ends at the region's end
// moved by it, and what the switch left just before the reservation
// stands right before the run (the settled text's last bytes, or the new
// content's where the rewrite had passed the old length), each at its
// place moved by it. The nearest such shift; nullopt where none.
std::optional<int64_t> SettledShift(int fd, const SSavedText& saved, int appendedFd, EKind kind,
                                    int64_t regionEnd) {
  const int64_t size = SizeOf(fd), reach = ShiftReach(fd);
  const int64_t lo = std::max<int64_t>(0, regionEnd - reach);
  std::string window;
  if (size < 0 || lo >= size || !ReadBlock(fd, lo, static_cast<size_t>(regionEnd + reach + 1 - lo), window))
    return std::nullopt;
  struct SRun {
    int64_t m_nStart, m_nEnd;
  };
  std::vector<SRun> runs;
  for (size_t k = 1; k <= window.size(); ++k) {
    const bool bEnds = k == window.size() ? lo + static_cast<int64_t>(k) == size : window[k] != '\0';
    if (window[k - 1] != '\0' || !bEnds) continue;
    size_t start = k - 1;
    while (start > 0 && window[start - 1] == '\0') --start;
    runs.push_back({start == 0 ? ZeroRunStart(fd, lo) : lo + static_cast<int64_t>(start), lo + static_cast<int64_t>(k)});
  }
  std::ranges::sort(runs, {}, [regionEnd](const SRun& run) { return std::abs(run.m_nEnd - regionEnd); });
  std::string settled, before;
  if (!SettledTail(saved, appendedFd, kShiftReach, settled)) return std::nullopt;
  int contentTries = 2;  // the new content is made from the start: only for the nearest runs
  for (const SRun& run : runs) {
    const int64_t delta = run.m_nEnd - regionEnd, start = run.m_nStart;
    const int64_t count = std::min<int64_t>(static_cast<int64_t>(settled.size()), start);
    if (count > 0 && ReadBlock(fd, start - count, static_cast<size_t>(count), before) &&
        std::string_view(settled).substr(settled.size() - static_cast<size_t>(count)) == before)
      return delta;
    const int64_t there = start - delta;  // where the run began before the change
    if (there > saved.m_nOldSize && contentTries-- > 0) {
      const int64_t from = std::max<int64_t>({there - kShiftReach, saved.m_nOldSize, -delta});
      if (from < there && HoldsNewContent(fd, saved, appendedFd, kind, regionEnd, from, there, delta)) return delta;
    }
  }
  return std::nullopt;
}

// The shift of a region not yet settled: the copy's last bytes end at the
// old length moved by it; the nearest such; nullopt where none.
std::optional<int64_t> UnsettledShift(int fd, const SSavedText& saved) {
  std::string tail, window;
  const int64_t reach = ShiftReach(fd);
  if (!SettledTail(saved, -1, kShiftReach, tail) || tail.empty()) return std::nullopt;
  const int64_t lo = std::max<int64_t>(0, saved.m_nOldSize - reach - static_cast<int64_t>(tail.size()));
  if (!ReadBlock(fd, lo, static_cast<size_t>(saved.m_nOldSize + reach - lo), window)) return std::nullopt;
  std::optional<int64_t> nearest;
  for (size_t at = window.find(tail); at != std::string::npos; at = window.find(tail, at + 1)) {
    const int64_t delta = lo + static_cast<int64_t>(at + tail.size()) - saved.m_nOldSize;
    if (!nearest || std::abs(delta) < std::abs(*nearest)) nearest = delta;
  }
  return nearest;
}

// The switch's state in a file another program changed, where it still
// holds it: the mark within the reach, or what the switch left at the end
// of its region (before it settled, of the old content) at one shift; a
// run of zeros, the copy's last bytes or the new content alone never
// count. nullopt where the file holds none of it; bFailed (errno set)
// when it cannot be read.
std::optional<SShift> ShiftedState(int fd, const SSavedText& saved, int appendedFd, EKind kind, int64_t regionEnd,
                                   bool& bFailed) {
  SShift shift;
  const std::optional<int64_t> delta =
      appendedFd >= 0 ? SettledShift(fd, saved, appendedFd, kind, regionEnd) : UnsettledShift(fd, saved);
  shift.m_nMarkAt = MarkWithinReach(fd, ShiftReach(fd));
  if ((bFailed = shift.m_nMarkAt == -2)) return std::nullopt;
  if (!delta && shift.m_nMarkAt < 0) return std::nullopt;
  // Where nothing else shows it, the mark moved by as much as the rest.
  shift.m_nDelta = delta.value_or(std::max<int64_t>(shift.m_nMarkAt, 0));
  shift.m_bKnown = delta.has_value();
  return shift;
}

}  // namespace

// The end of the copy's first row: the copy's bytes behind it are what an
// edit of the first rows leaves where they were.
int64_t FirstRowEnd(const SSavedText& saved) {
  std::string start;
  if (!ReadBlock(saved.m_copy.Get(), 0, kShiftReach, start)) return saved.m_nOldSize;
  size_t end = start.find_first_of("\r\n");
  if (end == std::string::npos) return static_cast<int64_t>(start.size());
  if (start[end] == '\r' && end + 1 < start.size() && start[end + 1] == '\n') ++end;
  return static_cast<int64_t>(end + 1);
}

// The switch's state in a file that is not the one the switch left, where
// another program's change kept it (ShiftedState); nullopt where it holds
// none, and where bFailed (errno set) the files cannot be read.
std::optional<SShift> StateOfChangedFile(int fd, const SSavedText& saved, int appendedFd, EKind kind,
                                         int64_t leastSize, bool& bFailed) {
  bFailed = false;
  return saved.m_nOldSize < static_cast<int64_t>(kSwitchSignature.size())
             ? std::nullopt
             : ShiftedState(fd, saved, appendedFd, kind, leastSize, bFailed);
}

// Whether the rewrite had begun on a file whose first rows another program
// changed: read back from the old length moved by the shift, the copy's
// bytes stop where the rewrite stopped, and the new content stands just
// before (moved by as much), where it had; where an edit stopped them, it
// does not. -1 (errno set) when the files cannot be read.
int BegunBeforeShift(int fd, const SSavedText& saved, int appendedFd, EKind kind, int64_t regionEnd, int64_t delta) {
  if (saved.m_nOldSize + delta > SizeOf(fd)) return 1;
  CBackwardReader file(fd, saved.m_nOldSize + delta), copy(saved.m_copy.Get(), saved.m_nOldSize);
  char a = 0, b = 0;
  while (copy.Position() > 0 && file.Position() > 0) {
    if (!copy.Previous(b) || !file.Previous(a)) return -1;
    if (a == b) continue;
    // The bytes of the new content that a rewrite stopped there left.
    const int64_t stop = copy.Position() + 1, head = static_cast<int64_t>(kSwitchSignature.size());
    constexpr int64_t kLeft = 64;
    return stop > head && HoldsNewContent(fd, saved, appendedFd, kind, regionEnd, std::max(head, stop - kLeft), stop,
                                          delta)
               ? 1
               : 0;
  }
  return 0;
}

namespace {

// How many bytes from the offset on two files hold alike.
int64_t SameRun(int fdA, int fdB, int64_t offset) {
  std::string a, b;
  for (int64_t run = 0;; run += static_cast<int64_t>(a.size())) {
    if (!ReadBlock(fdA, offset + run, g_nBlockSize, a) || !ReadBlock(fdB, offset + run, g_nBlockSize, b)) return run;
    const size_t same = static_cast<size_t>(std::ranges::mismatch(a, b).in1 - a.begin());
    if (same < a.size() || a.size() != b.size() || a.empty()) return run + static_cast<int64_t>(same);
  }
}

// How the region of a marked file, up to settledFrom, compares with what
// the switch leaves there. bOwn: each byte is the new content or what
// stood there when the region was settled (the copy's bytes, behind the
// old length zeros), as a rewrite whose blocks reached the disk in any
// order leaves it, so that finishing it loses nothing; bBegun: the file
// holds the new content from byte 4 on longer than the copy's bytes.
struct SRegionCheck {
  bool bOwn = true, bBegun = true;
};
std::optional<SRegionCheck> CheckRegion(int fd, const SSavedText& saved, const BlockSource& appended, EKind kind,
                                        int64_t regionEnd, int64_t settledFrom) {
  const int64_t head = static_cast<int64_t>(kSwitchSignature.size());
  SRegionCheck check;
  int64_t at = 0, newRun = -1;
  bool bFailed = false, bStopped = false;
  std::string inFile, copy;
  const auto compare = [&](std::string_view bytes) {
    const int64_t blockAt = at;
    at += static_cast<int64_t>(bytes.size());
    const int64_t from = std::max(blockAt, head), to = std::min(at, settledFrom);
    if (from >= to) return at < settledFrom;
    const std::string_view fresh = bytes.substr(static_cast<size_t>(from - blockAt), static_cast<size_t>(to - from));
    if (!ReadBlock(fd, from, fresh.size(), inFile)) return !(bFailed = true);
    const size_t same = static_cast<size_t>(std::ranges::mismatch(fresh, inFile).in1 - fresh.begin());
    if (same == fresh.size()) return at < settledFrom;
    if (newRun < 0) newRun = from + static_cast<int64_t>(same) - head;
    const int64_t copyEnd = std::clamp(saved.m_nOldSize, from, to);
    if (!ReadBlock(saved.m_copy.Get(), from, static_cast<size_t>(copyEnd - from), copy)) return !(bFailed = true);
    check.bOwn = inFile.size() == fresh.size();
    for (size_t k = same; check.bOwn && k < fresh.size(); ++k)
      check.bOwn = inFile[k] == fresh[k] || inFile[k] == (k < copy.size() ? copy[k] : '\0');
    return check.bOwn && at < settledFrom;
  };
  const auto put = [&](std::string_view bytes) { return compare(bytes) || !(bStopped = true); };
  if ((!ProduceRegion(saved, appended, kind, regionEnd, put) && !bStopped) || bFailed) return std::nullopt;
  if (newRun < 0) newRun = settledFrom - head;
  check.bBegun = newRun > SameRun(fd, saved.m_copy.Get(), head);
  return check;
}

}  // namespace

// The settled region of a marked file, asked whether it is the switch's
// own: nullopt where it is, else what to do; errno set and false in
// bFailed when the files cannot be read.
std::optional<EChanged> ChangedRegion(int fd, const SSavedText& saved, int appendedFd, EKind kind, int64_t regionEnd,
                                      int64_t copyFrom, EBeside found, bool& bFailed) {
  const int64_t settledFrom =
      found == EBeside::kPending ? SettledFrom(fd, saved, appendedFd, copyFrom, regionEnd) : regionEnd;
  const std::optional<SRegionCheck> check =
      settledFrom < 0 ? std::nullopt : CheckRegion(fd, saved, BlocksOfFile(appendedFd), kind, regionEnd, settledFrom);
  bFailed = !check;
  if (!check) return std::nullopt;
  if (found == EBeside::kPending && check->bOwn) return std::nullopt;
  return check->bBegun ? EChanged::kKeep : EChanged::kUndo;
}

namespace {

// How the clearing of the reservation's zero runs stands: m_nAt, the
// offset of the next byte; m_nRunStart, where an open run began (-1:
// none); whether the text before it ends a line; and the row that others
// began behind the old content and had not ended before it, with where it
// begins (-1: none such, as in a UTF-16 file).
struct SClearing {
  int64_t m_nAt = 0, m_nRunStart = -1;
  bool m_bAfterLineEnd = true;
  int64_t m_nRowStart = -1;
  std::string m_strRow;
  bool m_bRows = true;  // rows are moved (not in a UTF-16 file)

  SClearing(int64_t from, bool bAfterLineEnd, bool bUtf16)
      : m_nAt(from), m_bAfterLineEnd(bAfterLineEnd), m_nRowStart(bAfterLineEnd && !bUtf16 ? from : -1),
        m_bRows(!bUtf16) {}

  // The open run, up to m_nAt, becomes lines of blanks: fill(offset,
  // blanks, row, whether the text before ends a line) writes the blanks
  // and the row behind them at the offset. An unended row that stands
  // before the run moves behind its blanks, so that the rest its writer
  // appends, which a reservation that ends the file or stands behind it
  // divides from it, joins it.
  template <typename Fill>
  bool ClearRun(const Fill& fill) {
    const size_t n = static_cast<size_t>(m_nAt - m_nRunStart);
    const int64_t start = m_nRunStart;
    m_nRunStart = -1;
    if (m_nRowStart < 0 || m_strRow.empty()) {
      // The blanks end a line: a row that begins behind them is others'.
      if (m_bRows && n > 0) m_nRowStart = m_nAt;
      return fill(start, BlankLine(n, m_bAfterLineEnd), "", m_bAfterLineEnd);
    }
    const int64_t rowStart = std::exchange(m_nRowStart, m_nRowStart + static_cast<int64_t>(n));
    return fill(rowStart, BlankLine(n, true), m_strRow, true);
  }

  // Takes the bytes of a block, each run of zeros that a byte of text ends
  // cleared with fill.
  template <typename Fill>
  bool Take(std::string_view block, const Fill& fill) {
    for (const char c : block) {
      if (c == '\0') {
        if (m_nRunStart < 0) m_nRunStart = m_nAt;
      } else {
        if (m_nRunStart >= 0 && !ClearRun(fill)) return false;
        m_bAfterLineEnd = IsLineEnd(c);
        if (m_bAfterLineEnd && m_nRowStart >= 0) {
          m_nRowStart = m_nAt + 1;
          m_strRow.clear();
        } else if (m_nRowStart >= 0 && m_strRow.size() < kLongestBlankLine) {
          m_strRow += c;
        } else if (m_nRowStart >= 0) {
          m_nRowStart = -1;  // too long a row to move
        }
      }
      ++m_nAt;
    }
    return true;
  }
};

// Clears the zero bytes of the reservation: each run becomes lines of
// blanks, noted in blanksLeft, a run that ends the file too, since a cut
// would drop rows others append meanwhile (in a UTF-16 file, which blanks
// of one byte would garble, a run stays zeros, and one that ends the file
// is cut, as long as the file still ends there).
bool ClearReservation(CTextFile& file, const SReservation& reservation, SBlanksLeft& blanksLeft) {
  const int fd = file.GetDescriptor();
  const int64_t from = reservation.m_nFrom, to = reservation.m_nTo;
  std::string block;
  SClearing clearing(from,
                     from == 0 || (ReadBlock(fd, from - 1, 1, block) && block.size() == 1 && IsLineEnd(block[0])),
                     reservation.m_bUtf16);
  const auto fill = [&](int64_t start, std::string_view blanks, std::string_view row, bool bAfter) {
    if (reservation.m_bUtf16) return true;
    blanksLeft.Note(start, blanks, bAfter);
    return file.WriteAt(start, std::string(blanks) + std::string(row));
  };
  for (;;) {
    const int64_t at = clearing.m_nAt, runStart = clearing.m_nRunStart;
    const int64_t want = to < 0 ? static_cast<int64_t>(g_nBlockSize) : std::min<int64_t>(g_nBlockSize, to - at);
    block.clear();
    if (want > 0 && !ReadBlock(fd, at, static_cast<size_t>(want), block)) return false;
    if (block.empty()) {
      if (runStart < 0) return true;
      if (!Reach(ESwitchStep::kClearing)) return false;
      const int64_t size = SizeOf(fd);
      if (size < 0) return false;
      if (size == at && reservation.m_bUtf16)
        return Reach(ESwitchStep::kCutting) && ::ftruncate(fd, static_cast<off_t>(reservation.CutAt(runStart))) == 0;
      if (size >= at && (at == to || size == at)) return clearing.ClearRun(fill);
      if (size > at) continue;  // appended to meanwhile
      // Cut by another program meanwhile: where the file no longer reaches
      // past the run's start nothing is left to clear; else the rest of the
      // run is read again, whatever stands there now.
      if (size <= runStart) return true;
      clearing.m_nAt = runStart;
      clearing.m_nRunStart = -1;
      continue;
    }
    if (!clearing.Take(block, fill)) return false;
  }
}

}  // namespace

// The reservation of a file another program changed, at its place moved
// by the shift: behind the old content up to the region's end (regionEnd
// -1: the region had not settled, to the file's end). Where nothing the
// switch left shows the shift, it begins at the old length or where the
// zeros that end the file begin, whichever comes first, as rows before it
// may have been cut. -1 (errno set) when the file's size cannot be had.
std::optional<SReservation> ReservationOf(int fd, const SSavedText& saved, const SShift& shift, int64_t regionEnd) {
  SReservation reservation;
  reservation.m_bUtf16 = saved.m_bUtf16;
  reservation.m_nUnitParity = shift.m_nDelta & 1;
  reservation.m_nFrom = saved.m_nOldSize + shift.m_nDelta;
  if (shift.m_bKnown && regionEnd >= 0) reservation.m_nTo = regionEnd + shift.m_nDelta;
  if (!shift.m_bKnown) {
    const int64_t size = SizeOf(fd);
    if (size < 0) return std::nullopt;
    reservation.m_nFrom = std::min(reservation.m_nFrom, ZeroRunStart(fd, size));
  }
  const int64_t afterMark = shift.m_nMarkAt < 0 ? 0 : shift.m_nMarkAt + static_cast<int64_t>(kSwitchSignature.size());
  reservation.m_nFrom = std::max(reservation.m_nFrom, afterMark);
  return reservation;
}

// What undoing the switch on a file another program changed makes of the
// whole file's bytes: the copy's first bytes where the mark stands, the
// reservation cleared.
bool UndoneText(const SSavedText& saved, int64_t markAt, const SReservation& reservation, std::string& bytes) {
  std::string head;
  if (!ReadBlock(saved.m_copy.Get(), 0, kSwitchSignature.size(), head)) return false;
  if (markAt >= 0) bytes.replace(static_cast<size_t>(markAt), head.size(), head);
  const int64_t size = static_cast<int64_t>(bytes.size());
  const int64_t from = reservation.m_nFrom, to = reservation.m_nTo < 0 ? size : std::min(size, reservation.m_nTo);
  if (from >= to) return true;
  SClearing clearing(from, from == 0 || IsLineEnd(bytes[static_cast<size_t>(from - 1)]), saved.m_bUtf16);
  const auto fill = [&](int64_t start, std::string_view blanks, std::string_view row, bool) {
    if (!saved.m_bUtf16)
      bytes.replace(static_cast<size_t>(start), blanks.size() + row.size(), std::string(blanks) + std::string(row));
    return true;
  };
  clearing.Take(std::string_view(bytes).substr(static_cast<size_t>(from), static_cast<size_t>(to - from)), fill);
  if (clearing.m_nRunStart >= 0 && (to < size || !saved.m_bUtf16))
    clearing.ClearRun(fill);
  else if (clearing.m_nRunStart >= 0)
    bytes.resize(static_cast<size_t>(reservation.CutAt(clearing.m_nRunStart)));
  return true;
}

// Puts the file back as it read before the switch: the copy's first bytes
// where the mark stands (markAt; -1: none stands), the reservation cleared
// (the lines of blanks it leaves noted in blanksLeft); the saved files are
// the caller's to drop. Whatever fails here leaves the switch pending
// (false).
bool UndoSwitch(CTextFile& file, const SSavedText& saved, int64_t markAt, const SReservation& reservation,
                SBlanksLeft& blanksLeft) {
  SKeepErrno keep;
  std::string head;
  return ReadBlock(saved.m_copy.Get(), 0, kSwitchSignature.size(), head) &&
         (markAt < 0 || file.WriteAt(markAt, head)) && ::fdatasync(file.GetDescriptor()) == 0 &&
         ClearReservation(file, reservation, blanksLeft) && ::fdatasync(file.GetDescriptor()) == 0;
}

// Where no mark stands but the file's first row holds what is left of one
// (an edit of that row that stopped at its FF, as sed's does in a UTF-8
// locale), the end of that row; nullopt where it holds none.
std::optional<int64_t> RowWithRemnantEnd(int fd, const SSavedText& saved) {
  std::string start, copyRow;
  if (!ReadBlock(fd, 0, kShiftReach, start) ||
      !ReadBlock(saved.m_copy.Get(), 0, static_cast<size_t>(FirstRowEnd(saved)), copyRow))
    return std::nullopt;
  const size_t end = std::min(start.find('\n'), start.size() - 1) + 1;
  const std::string_view row = std::string_view(start).substr(0, end);
  const bool bRemnant = std::ranges::count(row, '\xFF') > std::ranges::count(copyRow, '\xFF') ||
                        (row.find(kUtf8Mark) != std::string_view::npos && copyRow.find(kUtf8Mark) == std::string::npos);
  return bRemnant ? std::optional<int64_t>(static_cast<int64_t>(end)) : std::nullopt;
}

namespace {

// Makes a durable copy of the file under the passing name: the file as
// found, kept before its bytes are written over. Rows a move carried
// behind an earlier one that a kill left belong to none.
bool KeepFile(int fd, const std::string& passing) {
  if (::unlink(CarriedPath(passing).c_str()) != 0 && errno != ENOENT) return false;
  const int64_t size = SizeOf(fd);
  CDurableFile kept(passing, PermissionsOf(fd));
  return size >= 0 && kept.Get() >= 0 && CopyRange(fd, size, kept.Get()) && kept.Commit() &&
         Reach(ESwitchStep::kKept);
}

// The mend of the first row of the file kept at kept: the copy's first row
// (row) at the start, the rows behind the row moved behind it.
std::optional<SKeptMove> MendOf(const CKeptBytes& kept, const SSavedText& saved, std::string& row) {
  if (!ReadBlock(saved.m_copy.Get(), 0, static_cast<size_t>(FirstRowEnd(saved)), row)) return std::nullopt;
  const int64_t rowSize = static_cast<int64_t>(row.size());
  return SKeptMove{RowWithRemnantEnd(kept.Kept(), saved).value_or(rowSize), rowSize, saved.m_bUtf16};
}

}  // namespace

// The file at fd as the mend of its first row that a kill cut short would
// leave it, in memory (mended): the copy's first row, the rest of the kept
// file behind it, and the rows appended since where that can be told.
// false (errno set) when the files cannot be read.
bool MendedInMemory(int fd, const std::string& path, const SSavedText& saved, CDescriptor& mended) {
  CKeptBytes kept;
  std::string row;
  std::optional<SKeptMove> move;
  if (!kept.Open(MendKeptPath(path), false) || !(move = MendOf(kept, saved, row))) return false;
  mended.Reset(::memfd_create("mended", MFD_CLOEXEC));
  const std::optional<int64_t> appendedFrom = AppendedSince(fd, kept, *move);
  const BlockSink put = [&mended](std::string_view bytes) { return platform::WriteAll(mended.Get(), bytes); };
  const BlockSource rest = [&kept, &move](const BlockSink& use) { return kept.ForEach(move->m_nFrom, use); };
  return mended.Get() >= 0 && put(row) && ReadMovedRest(fd, rest, *move, appendedFrom, put);
}

// Gives a file whose first row holds what is left of the mark the copy's
// first row back, so that no byte of the mark stays: the file as found is
// kept beside it first (the edit is there; MendKeptPath, which tells a
// mend that a kill cut short, and which it goes on from), the rows behind
// the row move to their new place and the row is written last. The change
// of the row's length; nullopt (errno set) on failure.
std::optional<int64_t> MendFirstRow(CTextFile& file, const SSavedText& saved) {
  const std::string& path = file.GetNativePath();
  const int fd = file.GetDescriptor();
  const bool bJustKept = !Exists(MendKeptPath(path));
  if (bJustKept && !KeepFile(fd, MendKeptPath(path))) return std::nullopt;
  CKeptBytes kept;
  std::string row;
  std::optional<SKeptMove> move;
  if (!kept.Open(MendKeptPath(path), true, PermissionsOf(fd)) || !(move = MendOf(kept, saved, row)))
    return std::nullopt;
  // Rows appended since a mend a kill cut short, where its layout tells them.
  const std::optional<int64_t> appendedFrom =
      bJustKept ? std::optional<int64_t>(kept.Size()) : AppendedSince(fd, kept, *move);
  if (!MoveKeptRest(file, kept, *move, appendedFrom) || !file.WriteAt(0, row) || ::fdatasync(fd) != 0)
    return std::nullopt;
  return move->m_nTo - move->m_nFrom;
}

// Undoes the switch left on a file another program changed since, so that
// its change stays in the file every program reads; one line in the log.
// regionEnd: -1 where the region had not settled.
bool UndoChangedFile(CTextFile& file, const SSavedText& saved, SShift shift, int64_t regionEnd) {
  if (shift.m_nMarkAt < 0 && RowWithRemnantEnd(file.GetDescriptor(), saved)) {
    const std::optional<int64_t> grown = MendFirstRow(file, saved);
    if (!grown) return false;
    shift.m_nDelta += *grown;
  }
  const std::optional<SReservation> reservation = ReservationOf(file.GetDescriptor(), saved, shift, regionEnd);
  SBlanksLeft blanksLeft;
  if (!reservation || !UndoSwitch(file, saved, shift.m_nMarkAt, *reservation, blanksLeft)) return false;
  DropLeftovers(file.GetNativePath(), EBeside::kUndone, file.GetSwitchLog(), blanksLeft.Text());
  return true;
}

namespace {

// The shift of a region whose rewrite had reached its end, so that no
// zeros end it: the new content's last row of text, and the blanks and the
// unended row behind it, end at the region's end moved by it (an edit of
// an earlier row moves it); the nearest such; nullopt where none, and
// where blanks alone end the region, as they stand for no text.
std::optional<int64_t> RewrittenShift(int fd, const SSavedText& saved, int appendedFd, EKind kind,
                                      int64_t regionEnd) {
  const int64_t from = std::max<int64_t>(regionEnd - kShiftReach, kSwitchSignature.size());
  std::string last, file;
  if (from >= regionEnd || !NewContent(saved, appendedFd, kind, regionEnd, from, regionEnd, last) ||
      !ReadBlock(fd, 0, static_cast<size_t>(SizeOf(fd)), file))
    return std::nullopt;
  const size_t textEnd = last.find_last_not_of(" \r\n", last.find_last_of("\r\n"));
  if (textEnd == std::string::npos) return std::nullopt;
  const size_t rowStart = last.find_last_of("\r\n", textEnd);
  if (rowStart != std::string::npos) last.erase(0, rowStart + 1);
  std::optional<int64_t> nearest;
  for (size_t at = file.find(last); at != std::string::npos; at = file.find(last, at + 1)) {
    const int64_t delta = static_cast<int64_t>(at + last.size()) - regionEnd;
    if (!nearest || std::abs(delta) < std::abs(*nearest)) nearest = delta;
  }
  return nearest;
}

}  // namespace

// Where, in the file as another program left it (found at fd), the rows
// appended behind the region begin: the region's end moved by the shift
// that what the switch left at the region's end shows (the reservation's
// zeros, or the new content where the rewrite had reached the end); a
// file that ends at the region's end has none behind it, wherever the
// change moved it, so that nothing is moved. nullopt where nothing is
// known to follow: a line end at the region's end is no sign, as the rows
// before it may have moved.
std::optional<int64_t> RowsBehindFrom(int fd, const SSavedText& saved, int appendedFd, EKind kind,
                                      int64_t regionEnd) {
  std::optional<int64_t> delta = SettledShift(fd, saved, appendedFd, kind, regionEnd);
  if (!delta) delta = RewrittenShift(fd, saved, appendedFd, kind, regionEnd);
  if (delta) return regionEnd + *delta;
  if (SizeOf(fd) == regionEnd) return regionEnd;
  return std::nullopt;
}

namespace {

// Where the finish cannot move the rows behind the region (no room for
// the growth), the switch stays pending and the file as found is kept
// under the next name too, as a link to the kept copy the next finish
// works from; one line says so, before the name is taken.
void KeepFoundOnFailure(const std::string& path, const SwitchLog& log) {
  const int error = errno;
  const std::string name = FreeNameBeside(path, kKeptSuffix, {});
  if (log)
    log(L"'" + platform::FromUtf8(path) +
        L"': another program changed the file while a switch to UTF-8 was left on it; the switch stays pending, as "
        L"the rows behind the switched text cannot be moved (" +
        platform::ErrorText(error) + L"), and the file as found is kept as '" + platform::FromUtf8(name) + L"'");
  ::link(KeptCopyPath(path).c_str(), name.c_str());
  errno = error;
}

}  // namespace

// Finishes the switch left on a file another program changed since the
// rewrite began, keeping the file as found beside it first (whole under a
// passing name, on disk, with its permissions; one kept by a finish that a
// kill cut short stands already, and is what the finish works from). The
// rows behind the region in the file as found (from keep.m_behindFrom on;
// none where nothing is known to follow) and those appended since follow
// the region; the file ends behind them.
bool KeepAndFinish(CTextFile& file, const SSavedText& saved, int appendedFd, EKind kind, int64_t regionEnd,
                   const SKeepPlan& keep) {
  const std::string& path = file.GetNativePath();
  const int fd = file.GetDescriptor();
  if (!keep.m_bKeptBefore && !KeepFile(fd, KeptCopyPath(path))) return false;
  CKeptBytes kept;
  if (!kept.Open(KeptCopyPath(path), true, PermissionsOf(fd))) return false;
  const SKeptMove move{keep.m_behindFrom.value_or(kept.KeptSize()), regionEnd, saved.m_bUtf16};
  const std::optional<int64_t> appendedFrom = keep.m_bKeptBefore ? keep.m_appendedFrom : kept.Size();
  if (!MoveKeptRest(file, kept, move, appendedFrom)) {
    KeepFoundOnFailure(path, file.GetSwitchLog());
    return false;
  }
  const int64_t rest = kept.Size() - move.m_nFrom;
  CUtf8SequenceCount sequences;
  if (RewriteRegion(file, saved, BlocksOfFile(appendedFd), kind, regionEnd, sequences, 0,
                    keep.m_behindFrom.has_value()) != ERewrite::kDone)
    return false;
  // The kept files take their names once the line has named them.
  std::vector<std::string> placed, passing;
  for (const std::string& name : {KeptCopyPath(path), KeptAgainPath(path)}) {
    if (!Exists(name)) continue;
    placed.push_back(FreeNameBeside(path, kKeptSuffix, placed));
    passing.push_back(name);
  }
  if (const SwitchLog& log = file.GetSwitchLog(); log) {
    const bool bLengthChanged = keep.m_behindFrom != regionEnd;
    log(L"'" + platform::FromUtf8(path) +
        L"': another program changed the file while a switch to UTF-8 was left on it; the switch is finished, and "
        L"the file as found is kept as " +
        KeptNames(placed) +
        (!bLengthChanged ? L""
         : rest == 0     ? L" (its length had changed: the file now ends where the switched text ends, the rest is "
                           L"in the kept file)"
                         : L" (its length had changed: the rows appended behind the switched text follow it, the "
                           L"rest is in the kept file)"));
  }
  for (size_t k = 0; k < passing.size(); ++k) PlaceKeptFile(path, passing[k], placed[k]);
  LogRewrittenSequences(path, sequences, file.GetSwitchLog());
  DropLeftovers(path, EBeside::kJustFinished, file.GetSwitchLog());
  return true;
}

namespace {

// The rows of a text, line ends aside, and how often each stands; empty
// rows and rows of blanks (a switch's padding) aside.
std::map<std::wstring, int> RowCounts(std::wstring_view text) {
  std::map<std::wstring, int> rows;
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find_first_of(L"\r\n", start), text.size());
    const std::wstring_view row = text.substr(start, end - start);
    if (row.find_first_not_of(L' ') != std::wstring_view::npos) ++rows[std::wstring(row)];
    start = end + 1;
  }
  return rows;
}

// Whether every row of the text stands in the other as often, both read by
// their marks (without one, as UTF-8 where they read so).
bool RowsStandIn(std::string_view text, std::string_view other) {
  const std::optional<std::wstring> decoded = DecodeText(text), otherDecoded = DecodeText(other);
  if (!decoded || !otherDecoded) return false;
  const std::map<std::wstring, int> have = RowCounts(*otherDecoded);
  return std::ranges::all_of(RowCounts(*decoded), [&have](const auto& row) {
    const auto found = have.find(row.first);
    return found != have.end() && found->second >= row.second;
  });
}

}  // namespace

// Removes what a switch left beside a file that holds none of its state
// (replaced or cut since, or its switch ended). Nothing goes on a guess:
// where the file lacks rows that the copies hold, the switch's whole text
// (as the finish would write it; regionEnd 0 where the region had not
// settled) is kept beside it first, on disk and under a name the log gives;
// where it cannot be, the copies stay and the log says so.
void DropLeftoversOfAnotherFile(int fd, const std::string& path, const SSavedText& saved, int appendedFd, EKind kind,
                                int64_t regionEnd, EBeside found, const SwitchLog& log) {
  std::string switched, inFile;
  const BlockSource appended =
      appendedFd >= 0 ? BlocksOfFile(appendedFd) : BlockSource([](const BlockSink&) { return true; });
  const bool bRead = ProduceRegion(saved, appended, kind, regionEnd, AppendTo(switched)) &&
                     ForEachBlock(fd, 0, AppendTo(inFile));
  if (!bRead || !RowsStandIn(switched, inFile)) {
    // Under its passing name until the line that names it is logged.
    CDurableFile kept(SwitchedTextPath(path), PermissionsOf(fd));
    if (!bRead || kept.Get() < 0 || !kept.Append(switched) || !kept.Commit()) {
      const int error = errno;
      if (log)
        log(L"'" + platform::FromUtf8(path) + L"': the copies of a switch to UTF-8 beside a file that lacks rows they "
                                               L"hold stay, as the switch's text cannot be kept beside it: " +
            platform::ErrorText(error));
      return;
    }
  }
  DropLeftovers(path, found, log);
}

}  // namespace text_switch_internal
