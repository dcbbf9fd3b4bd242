// What a switch to UTF-8 that another run left needs where another program
// changed the file meanwhile: where the switch's state stands in it, and
// the undo or the finish that keeps that program's change.
#include "shell/language/text_switch_parts.h"
#include "shell/language/text_switch_states.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "platform/files/error_text.h"
#include "platform/files/file_calls.h"
#include "platform/files/file_io.h"
#include "platform/files/system_path.h"
#include "platform/text/utf8.h"
#include "shell/language/text_encoding.h"
#include "shell/language/text_file.h"
#include "shell/language/text_measure.h"
#include "shell/language/unmarked_text_scan.h"
#include "shell/language/utf8_sequence_count.h"

using platform::FileCalls;

namespace text_switch_internal {
namespace {

// How much of the switch's text stands for it at the end of the region,
// and how far back the first row is looked at.
constexpr int64_t kShiftReach = 4096;

// Calls found with each offset from `from` on where the pattern (not
// empty) stands in the file, in order, until found answers false. A block
// at a time, each read with as many bytes of the next as the pattern has
// less one, so that a place that straddles two blocks is found. false
// (errno set) when the file cannot be read.
template <typename Found>
bool ForEachPlaceOf(int fd, int64_t from, std::string_view pattern, const Found& found) {
  const size_t overlap = pattern.size() - 1;
  std::string block;
  for (int64_t at = from;; at += static_cast<int64_t>(g_nBlockSize)) {
    if (!ReadBlock(fd, at, g_nBlockSize + overlap, block)) return false;
    for (size_t k = block.find(pattern); k < std::min(block.size(), g_nBlockSize); k = block.find(pattern, k + 1))
      if (!found(at + static_cast<int64_t>(k))) return true;
    if (block.size() < g_nBlockSize + overlap) return true;
  }
}

// The shift by which a place of the pattern (not empty), from `from` on,
// ends nearest to `end`; the first of two as near; nullopt where the
// pattern stands nowhere or the file cannot be read.
std::optional<int64_t> NearestShiftOf(int fd, int64_t from, std::string_view pattern, int64_t end) {
  const int64_t length = static_cast<int64_t>(pattern.size());
  std::optional<int64_t> nearest;
  // The places come in order: none behind one that ends past `end` by the
  // nearest shift or more is nearer.
  const auto found = [&](int64_t at) {
    const int64_t delta = at + length - end;
    if (!nearest || std::abs(delta) < std::abs(*nearest)) nearest = delta;
    return delta < std::abs(*nearest);
  };
  return ForEachPlaceOf(fd, from, pattern, found) ? nearest : std::nullopt;
}

// Where the pending mark first stands in the file; -1 where nowhere, -2
// (errno set) when the file cannot be read.
int64_t FirstMark(int fd) {
  int64_t first = -1;
  const auto found = [&first](int64_t at) {
    first = at;
    return false;
  };
  return ForEachPlaceOf(fd, 0, kSwitchSignature, found) ? first : -2;
}


// The last row of the text the switch settled (the copy, then the saved
// appended bytes), at most count bytes of it and none of the copy's first
// row: what stands right before the reservation, and what an edit of an
// earlier row leaves as it was.
bool SettledTail(const SSwitchText& text, int64_t count, std::string& tail) {
  const SSavedText& saved = text.m_saved;
  const int appendedFd = text.m_nAppendedFd;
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

// The new content's bytes from `from` to `to` (bRowsFollow as
// ProduceRegion takes it).
bool NewContent(const SSwitchText& text, int64_t from, int64_t to, std::string& fresh, bool bRowsFollow = true) {
  fresh.clear();
  int64_t at = 0;
  bool bDone = false;
  const auto take = [&](std::string_view bytes) {
    const int64_t blockAt = at;
    at += static_cast<int64_t>(bytes.size());
    const int64_t lo = std::max(from, blockAt), hi = std::min(to, at);
    if (lo < hi) fresh += bytes.substr(static_cast<size_t>(lo - blockAt), static_cast<size_t>(hi - lo));
    return !(bDone = at >= to);
  };
  ProduceRegion(text, take, nullptr, bRowsFollow);
  return bDone;
}

// Whether the file holds the new content's bytes from `from` to `to` at
// offsets moved by delta.
bool HoldsNewContent(int fd, const SSwitchText& text, int64_t from, int64_t to, int64_t delta) {
  std::string fresh, inFile;
  return NewContent(text, from, to, fresh) && ReadBlock(fd, from + delta, fresh.size(), inFile) && inFile == fresh;
}

// Where the run of zeros that ends at end begins (end: none).
int64_t ZeroRunStart(int fd, int64_t end) {
  CBackwardReader file(fd, end);
  char c = 0;
  while (file.Previous(c))
    if (c != '\0') return file.Position() + 1;
  return file.Position();
}

// A run of zero bytes that no zero byte joins on either side, and the byte
// before it (-1: not read).
struct SZeroRun {
  int64_t m_nStart = 0, m_nEnd = 0;
  int m_nBefore = -1;
};

// The runs of zero bytes of a file that end behind lo, nearest end to a
// place first (of two as near, the earlier), read a block at a time
// outwards from there in both directions.
class CZeroRunsByNearness {
 public:
  CZeroRunsByNearness(int fd, int64_t place, int64_t lo, int64_t size)
      : m_nFd(fd), m_nPlace(place), m_nLo(lo), m_nSize(size), m_nFirst(std::max(place, lo + 1) - 1), m_nAt(m_nFirst),
        m_backward(fd, std::min(place - 1, size)) {}
  // The next run; nullopt where none is left, or (bFailed, errno set) the
  // file cannot be read.
  std::optional<SZeroRun> Next(bool& bFailed);

 private:
  std::optional<SZeroRun> NextForward(bool& bFailed);
  std::optional<SZeroRun> NextBackward(bool& bFailed);

  int m_nFd;
  int64_t m_nPlace, m_nLo, m_nSize;
  // Forward: runs that end at the place or behind it.
  int64_t m_nFirst, m_nAt, m_nBlockAt = 0;
  std::string m_strBlock;
  int m_nPrevious = -1;
  // Backward: runs that end before the place; whether a run may end where
  // the reader stands (nullopt: not yet asked).
  CBackwardReader m_backward;
  std::optional<bool> m_bEndAbove;
  std::optional<SZeroRun> m_forward, m_behind;
  bool m_bStarted = false;
};

std::optional<SZeroRun> CZeroRunsByNearness::Next(bool& bFailed) {
  if (!m_bStarted) {
    m_bStarted = true;
    m_forward = NextForward(bFailed);
    if (!bFailed) m_behind = NextBackward(bFailed);
  }
  if (bFailed || (!m_forward && !m_behind)) return std::nullopt;
  const bool bBehind = m_behind && (!m_forward || m_nPlace - m_behind->m_nEnd <= m_forward->m_nEnd - m_nPlace);
  std::optional<SZeroRun>& taken = bBehind ? m_behind : m_forward;
  const SZeroRun run = *taken;
  taken = bBehind ? NextBackward(bFailed) : NextForward(bFailed);
  return run;
}

std::optional<SZeroRun> CZeroRunsByNearness::NextForward(bool& bFailed) {
  SZeroRun run{-1, 0, -1};
  for (; m_nAt < m_nSize; ++m_nAt) {
    if (m_nAt >= m_nBlockAt + static_cast<int64_t>(m_strBlock.size())) {
      m_nBlockAt = m_nAt;
      if (!ReadBlock(m_nFd, m_nAt, static_cast<size_t>(std::min<int64_t>(g_nBlockSize, m_nSize - m_nAt)), m_strBlock))
        return (bFailed = true), std::nullopt;
      if (m_strBlock.empty()) {
        m_nSize = m_nAt;  // cut by another program meanwhile
        break;
      }
    }
    const char c = m_strBlock[static_cast<size_t>(m_nAt - m_nBlockAt)];
    if (c == '\0' && run.m_nStart < 0) {
      // A run the first byte read is in may have begun before it.
      run.m_nStart = m_nAt == m_nFirst ? ZeroRunStart(m_nFd, m_nAt + 1) : m_nAt;
      run.m_nBefore = m_nAt == m_nFirst ? -1 : m_nPrevious;
    } else if (c != '\0' && run.m_nStart >= 0) {
      run.m_nEnd = m_nAt;
      return run;
    }
    m_nPrevious = static_cast<unsigned char>(c);
  }
  if (run.m_nStart < 0) return std::nullopt;
  run.m_nEnd = m_nSize;
  return run;
}

std::optional<SZeroRun> CZeroRunsByNearness::NextBackward(bool& bFailed) {
  std::string above;
  const int64_t top = m_backward.Position();
  if (!m_bEndAbove && top > m_nLo && top < m_nSize && !ReadBlock(m_nFd, top, 1, above))
    return (bFailed = true), std::nullopt;
  if (!m_bEndAbove) m_bEndAbove = above.empty() || above[0] != '\0';
  char c = 0;
  while (m_backward.Position() > m_nLo) {
    if (!m_backward.Previous(c)) return (bFailed = true), std::nullopt;
    // A zero byte below another belongs to a run that ends above.
    if (c != '\0' || !*m_bEndAbove) {
      m_bEndAbove = c != '\0';
      continue;
    }
    SZeroRun run{0, m_backward.Position() + 1, -1};
    while (m_backward.Previous(c)) {
      if (c == '\0') continue;
      run.m_nStart = m_backward.Position() + 1;
      run.m_nBefore = static_cast<unsigned char>(c);
      return run;
    }
    if (m_backward.Position() != 0) return (bFailed = true), std::nullopt;
    m_bEndAbove = false;
    return run;
  }
  return std::nullopt;
}

// The shift of a settled region: a run of zeros ends at the region's end
// moved by it, and what the switch left just before the reservation
// stands right before the run (the settled text's last bytes, or the new
// content's where the rewrite had passed the old length), each at its
// place moved by it. The nearest such shift; nullopt where none.
std::optional<int64_t> SettledShift(int fd, const SSwitchText& text) {
  const int64_t size = SizeOf(fd), regionEnd = text.m_nRegionEnd;
  std::string settled, before;
  if (size <= 0 || !SettledTail(text, kShiftReach, settled)) return std::nullopt;
  // A change may have moved it anywhere: back by rows of any length, also
  // by more than the file now holds.
  CZeroRunsByNearness runs(fd, regionEnd, 0, size);
  bool bFailed = false;
  int contentTries = 2;  // the new content is made from the start: only for the nearest runs
  while (const std::optional<SZeroRun> run = runs.Next(bFailed)) {
    const int64_t delta = run->m_nEnd - regionEnd, start = run->m_nStart;
    const int64_t count = std::min<int64_t>(static_cast<int64_t>(settled.size()), start);
    // The byte before the run, where it was read, spares reading the rest.
    const bool bMayHold =
        count > 0 && (run->m_nBefore < 0 || run->m_nBefore == static_cast<unsigned char>(settled.back()));
    if (bMayHold && ReadBlock(fd, start - count, static_cast<size_t>(count), before) &&
        std::string_view(settled).substr(settled.size() - static_cast<size_t>(count)) == before)
      return delta;
    const int64_t there = start - delta;  // where the run began before the change
    if (there > text.m_saved.m_nOldSize && contentTries-- > 0) {
      const int64_t from = std::max<int64_t>({there - kShiftReach, text.m_saved.m_nOldSize, -delta});
      if (from < there && HoldsNewContent(fd, text, from, there, delta)) return delta;
    }
  }
  return std::nullopt;
}

// The shift of a region not yet settled: the copy's last bytes end at the
// old length moved by it; the nearest such; nullopt where none.
std::optional<int64_t> UnsettledShift(int fd, const SSwitchText& text) {
  std::string tail;
  if (!SettledTail(text, kShiftReach, tail) || tail.empty()) return std::nullopt;
  // Anywhere, as a settled region's (SettledShift).
  return NearestShiftOf(fd, 0, tail, text.m_saved.m_nOldSize);
}

// The switch's state in a file another program changed, where it still
// holds it: the mark within the reach, or what the switch left at the end
// of its region (before it settled, of the old content) at one shift; a
// run of zeros, the copy's last bytes or the new content alone never
// count. nullopt where the file holds none of it; bFailed (errno set)
// when it cannot be read.
std::optional<SShift> ShiftedState(int fd, const SSwitchText& text, bool& bFailed) {
  SShift shift;
  const std::optional<int64_t> delta = text.m_nAppendedFd >= 0 ? SettledShift(fd, text) : UnsettledShift(fd, text);
  shift.m_nMarkAt = FirstMark(fd);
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
std::optional<SShift> StateOfChangedFile(int fd, const SSwitchText& text, bool& bFailed) {
  bFailed = false;
  return text.m_saved.m_nOldSize < static_cast<int64_t>(kSwitchSignature.size()) ? std::nullopt
                                                                                 : ShiftedState(fd, text, bFailed);
}

// Whether the rewrite had begun on a file whose first rows another program
// changed: read back from the old length moved by the shift, the copy's
// bytes stop where the rewrite stopped, and the new content stands just
// before (moved by as much), where it had; where an edit stopped them, it
// does not. -1 (errno set) when the files cannot be read.
int BegunBeforeShift(int fd, const SSwitchText& text, int64_t delta) {
  const SSavedText& saved = text.m_saved;
  if (saved.m_nOldSize + delta > SizeOf(fd)) return 1;
  CBackwardReader file(fd, saved.m_nOldSize + delta), copy(saved.m_copy.Get(), saved.m_nOldSize);
  char a = 0, b = 0;
  while (copy.Position() > 0 && file.Position() > 0) {
    if (!copy.Previous(b) || !file.Previous(a)) return -1;
    if (a == b) continue;
    // The bytes of the new content that a rewrite stopped there left.
    const int64_t stop = copy.Position() + 1, head = static_cast<int64_t>(kSwitchSignature.size());
    constexpr int64_t kLeft = 64;
    return stop > head && HoldsNewContent(fd, text, std::max(head, stop - kLeft), stop, delta) ? 1 : 0;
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
std::optional<SRegionCheck> CheckRegion(int fd, const SSwitchText& text, int64_t settledFrom) {
  const SSavedText& saved = text.m_saved;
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
  if ((!ProduceRegion(text, put) && !bStopped) || bFailed) return std::nullopt;
  if (newRun < 0) newRun = settledFrom - head;
  check.bBegun = newRun > SameRun(fd, saved.m_copy.Get(), head);
  return check;
}

}  // namespace

// The state of the settled region of a marked file: still the switch's own
// (kRewriting: its blocks may have reached the disk out of order), or
// changed by another program before the rewrite began or after. bAsLeft:
// the file's start and length are as the switch left them. nullopt (errno
// set) when the files cannot be read.
std::optional<ESwitchState> RegionState(int fd, const SSwitchText& text, int64_t copyFrom, bool bAsLeft) {
  const int64_t settledFrom = bAsLeft ? SettledFrom(fd, text, copyFrom) : text.m_nRegionEnd;
  const std::optional<SRegionCheck> check = settledFrom < 0 ? std::nullopt : CheckRegion(fd, text, settledFrom);
  if (!check) return std::nullopt;
  if (bAsLeft && check->bOwn) return ESwitchState::kRewriting;
  return check->bBegun ? ESwitchState::kChangedBegun : ESwitchState::kChangedUnbegun;
}

namespace {

// How the clearing of the reservation's zero units (bytes, in a UTF-16
// file units of two) stands: m_nAt, the offset of the next unit;
// m_nRunStart, where an open run began (-1: none); whether the text before
// it ends a line; and the row that others began behind the old content and
// had not ended before it, with where it begins (-1: none such, as in a
// UTF-16 file, whose rows are not moved).
struct SClearing {
  const SReservation& m_reservation;
  int64_t m_nAt = 0, m_nRunStart = -1;
  bool m_bAfterLineEnd = true;
  int64_t m_nRowStart = -1;
  std::string m_strRow;

  SClearing(const SReservation& reservation, int64_t from, bool bAfterLineEnd)
      : m_reservation(reservation), m_nAt(from), m_bAfterLineEnd(bAfterLineEnd),
        m_nRowStart(bAfterLineEnd && !reservation.m_bUtf16 ? from : -1) {}

  // The open run, up to m_nAt, becomes lines of blanks: fill(offset,
  // blanks, row, whether the text before ends a line) writes the blanks
  // and the row behind them at the offset. An unended row that stands
  // before the run moves behind its blanks, so that the rest its writer
  // appends, which a reservation that ends the file or stands behind it
  // divides from it, joins it.
  template <typename Fill>
  bool ClearRun(const Fill& fill) {
    const int64_t n = m_nAt - m_nRunStart;
    const int64_t start = m_nRunStart;
    m_nRunStart = -1;
    if (m_nRowStart < 0 || m_strRow.empty()) {
      // The blanks end a line: a row that begins behind them is others'.
      if (!m_reservation.m_bUtf16 && n > 0) m_nRowStart = m_nAt;
      return fill(start, m_reservation.Blanks(n, m_bAfterLineEnd), "", m_bAfterLineEnd);
    }
    const int64_t rowStart = std::exchange(m_nRowStart, m_nRowStart + n);
    return fill(rowStart, m_reservation.Blanks(n, true), m_strRow, true);
  }

  // Takes the units of a block, which holds whole units, each run of
  // zeros that a unit of text ends cleared with fill.
  template <typename Fill>
  bool Take(std::string_view block, const Fill& fill) {
    const size_t unit = m_reservation.Unit();
    for (size_t k = 0; k + unit <= block.size(); k += unit, m_nAt += static_cast<int64_t>(unit)) {
      const std::string_view text = block.substr(k, unit);
      if (text.front() == '\0' && text.back() == '\0') {
        if (m_nRunStart < 0) m_nRunStart = m_nAt;
        continue;
      }
      if (m_nRunStart >= 0 && !ClearRun(fill)) return false;
      m_bAfterLineEnd = m_reservation.EndsLine(text);
      // Behind a line end a row begins, also where the old content's last
      // row was not ended, or one before was too long to move.
      if (m_bAfterLineEnd && !m_reservation.m_bUtf16) {
        m_nRowStart = m_nAt + static_cast<int64_t>(unit);
        m_strRow.clear();
      } else if (m_nRowStart >= 0 && m_strRow.size() < kLongestBlankLine) {
        m_strRow += text;
      } else if (m_nRowStart >= 0) {
        m_nRowStart = -1;  // too long a row to move
      }
    }
    return true;
  }
};

// Clears the zero units of the reservation: each run becomes lines of
// blanks, noted in blanksLeft, a run that ends the file too, since a cut
// would drop rows others append meanwhile. A reservation of an odd length
// in a UTF-16 file that ends the file ends on half a unit: the byte that
// makes the unit whole is appended first, as long as the file still ends
// there, so that it becomes a blank too and rows appended behind begin
// where units begin.
bool ClearReservation(CTextFile& file, const SReservation& reservation, SBlanksLeft& blanksLeft) {
  const int fd = file.GetDescriptor();
  const int64_t unit = static_cast<int64_t>(reservation.Unit());
  const int64_t from = reservation.UnitStart(reservation.m_nFrom);
  int64_t to = reservation.m_nTo < 0 ? -1 : reservation.UnitEnd(reservation.m_nTo);
  std::string block;
  SClearing clearing(reservation, from,
                     from < unit || (ReadBlock(fd, from - unit, static_cast<size_t>(unit), block) &&
                                     reservation.EndsLine(block)));
  const auto fill = [&](int64_t start, std::string_view blanks, std::string_view row, bool bAfter) {
    blanksLeft.Note(start, blanks, bAfter, reservation.Unit());
    return file.WriteAt(start, std::string(blanks) + std::string(row));
  };
  const int64_t blockSize = std::max(unit, static_cast<int64_t>(g_nBlockSize) / unit * unit);
  for (;;) {
    const int64_t at = clearing.m_nAt, runStart = clearing.m_nRunStart;
    const int64_t want = to < 0 ? blockSize : std::min(blockSize, to - at);
    block.clear();
    if (want > 0 && !ReadBlock(fd, at, static_cast<size_t>(want), block)) return false;
    const size_t whole = block.size() / static_cast<size_t>(unit) * static_cast<size_t>(unit);
    if (whole > 0) {
      if (!clearing.Take(std::string_view(block).substr(0, whole), fill)) return false;
      continue;
    }
    if (block.size() == 1 && block[0] == '\0') {
      const int64_t size = SizeOf(fd);
      if (size < 0) return false;
      if (size == at + 1) {
        if (!GoOnAtStep(ESwitchStep::kCutting) || !AppendZeros(fd, 1)) return false;
        if (to >= 0) to = std::max(to, at + unit);
        continue;
      }
    }
    if (runStart < 0) return true;
    if (!GoOnAtStep(ESwitchStep::kClearing)) return false;
    const int64_t size = SizeOf(fd);
    if (size < 0) return false;
    if (size >= at && (to < 0 ? size : std::min(size, to)) - at < unit) return clearing.ClearRun(fill);
    if (size > at) continue;  // appended to meanwhile
    // Cut by another program meanwhile: where the file no longer reaches
    // past the run's start nothing is left to clear; else the rest of the
    // run is read again, whatever stands there now.
    if (size <= runStart) return true;
    clearing.m_nAt = runStart;
    clearing.m_nRunStart = -1;
  }
}

}  // namespace

namespace {

// In a UTF-16 file the zero byte that begins the character behind the
// reservation (a big-endian letter) joins the run of its zeros, so that a
// shift found by that run is a byte too far: the copy's last unit stands a
// byte before the old length moved by it instead of right before. The
// shift the file's units agree with.
int64_t UnitShift(int fd, const SSavedText& saved, int64_t delta) {
  const int64_t end = saved.m_nOldSize + delta;
  std::string last, there;
  if (!saved.m_bUtf16 || saved.m_nOldSize < 4 || end < 3 ||
      !ReadBlock(saved.m_copy.Get(), saved.m_nOldSize - 2, 2, last) || !ReadBlock(fd, end - 3, 3, there) ||
      there.size() != 3)
    return delta;
  return there.substr(1) != last && there.substr(0, 2) == last ? delta - 1 : delta;
}

}  // namespace

// The reservation of a file another program changed, at its place moved
// by the shift: behind the old content up to the region's end (where the
// region had not settled, to the file's end). Where nothing the switch
// left shows the shift, it begins at the old length or where the
// zeros that end the file begin, whichever comes first, as rows before it
// may have been cut, and takes in the zeros just before the old length,
// where rows before it were shortened. -1 (errno set) when the file's size
// cannot be had.
std::optional<SReservation> ReservationOf(int fd, const SSwitchText& text, const SShift& shift) {
  const SSavedText& saved = text.m_saved;
  SReservation reservation;
  reservation.m_bUtf16 = saved.m_bUtf16;
  reservation.m_bBigEndian = saved.m_bBigEndian;
  const int64_t delta = shift.m_bKnown ? UnitShift(fd, saved, shift.m_nDelta) : shift.m_nDelta;
  // Units begin where the mark, which stands in the place of the byte
  // order mark, begins.
  reservation.m_nUnitParity = (shift.m_nMarkAt >= 0 ? shift.m_nMarkAt : delta) & 1;
  reservation.m_nFrom = saved.m_nOldSize + delta;
  if (shift.m_bKnown && text.m_nRegionEnd >= 0) reservation.m_nTo = text.m_nRegionEnd + delta;
  const int64_t afterMark = shift.m_nMarkAt < 0 ? 0 : shift.m_nMarkAt + static_cast<int64_t>(kSwitchSignature.size());
  if (!shift.m_bKnown) {
    const int64_t size = SizeOf(fd);
    if (size < 0) return std::nullopt;
    // An edit that cut the old length away leaves the zeros of earlier
    // growths, with rows others appended between them, in the middle of
    // the file: in an 8-bit text the first zero behind the edit's place
    // begins the reservation.
    int64_t firstZero = size;
    if (!saved.m_bUtf16)
      ForEachPlaceOf(fd, afterMark + SameRun(fd, saved.m_copy.Get(), afterMark), std::string_view("\0", 1),
                     [&firstZero](int64_t at) {
                       firstZero = at;
                       return false;
                     });
    reservation.m_nFrom =
        std::min({reservation.m_nFrom, ZeroRunStart(fd, size), ZeroRunStart(fd, reservation.m_nFrom), firstZero});
  }
  reservation.m_nFrom = std::max(reservation.m_nFrom, afterMark);
  return reservation;
}

// Where the rows that others appended begin in a file another program
// changed: the old length moved by the shift, where something the switch
// left shows the shift; else no later than the start of the row in which
// the file stops holding the copy's bytes, as the change may have cut the
// old content's end, and others' rows stand right behind what it left.
int64_t OthersFrom(int fd, const SSavedText& saved, const SShift& shift, const SReservation& reservation) {
  if (shift.m_bKnown) return reservation.m_nFrom;
  const int64_t afterMark = shift.m_nMarkAt < 0 ? 0 : shift.m_nMarkAt + static_cast<int64_t>(kSwitchSignature.size());
  CBackwardReader file(fd, afterMark + SameRun(fd, saved.m_copy.Get(), afterMark));
  char c = 0;
  while (file.Position() > afterMark && file.Previous(c)) {
    if (IsLineEnd(c)) return std::min(reservation.m_nFrom, file.Position() + 1);
  }
  return std::min(reservation.m_nFrom, file.Position());
}

// What undoing the switch on a file another program changed makes of the
// whole file's bytes: the copy's first bytes where the mark stands, the
// reservation cleared.
bool UndoneText(const SSavedText& saved, int64_t markAt, const SReservation& reservation, std::string& bytes) {
  std::string head;
  if (!ReadBlock(saved.m_copy.Get(), 0, kSwitchSignature.size(), head)) return false;
  if (markAt >= 0) bytes.replace(static_cast<size_t>(markAt), head.size(), head);
  const int64_t size = static_cast<int64_t>(bytes.size()), unit = static_cast<int64_t>(reservation.Unit());
  const int64_t from = reservation.UnitStart(reservation.m_nFrom);
  int64_t to = reservation.m_nTo < 0 ? size : std::min(size, reservation.UnitEnd(reservation.m_nTo));
  if (from >= to) return true;
  // The half unit that ends the file made whole, as ClearReservation makes it.
  if ((to - from) % unit != 0 && to == size && bytes.back() == '\0') {
    bytes.push_back('\0');
    ++to;
  }
  SClearing clearing(reservation, from,
                     from < unit || reservation.EndsLine(std::string_view(bytes).substr(
                                        static_cast<size_t>(from - unit), static_cast<size_t>(unit))));
  const auto fill = [&](int64_t start, std::string_view blanks, std::string_view row, bool) {
    bytes.replace(static_cast<size_t>(start), blanks.size() + row.size(), std::string(blanks) + std::string(row));
    return true;
  };
  const int64_t whole = (to - from) / unit * unit;
  clearing.Take(std::string_view(bytes).substr(static_cast<size_t>(from), static_cast<size_t>(whole)), fill);
  if (clearing.m_nRunStart >= 0) clearing.ClearRun(fill);
  return true;
}

// Puts the file back as it read before the switch: the reservation cleared
// (the lines of blanks it leaves noted in blanksLeft), then the copy's
// first bytes where the mark stands (markAt; -1: none stands). The mark
// goes last: a kill before leaves it, so that the next load still tells
// the switch's state, which the zeros alone do not show where an edit
// changed the row before them; it is put back only where it still stands,
// so that a file another program cut meanwhile is not written past its
// end. The saved files are the caller's to drop. Whatever fails here
// leaves the switch pending (false).
bool UndoSwitch(CTextFile& file, const SSavedText& saved, int64_t markAt, const SReservation& reservation,
                SBlanksLeft& blanksLeft) {
  SKeepErrno keep;
  const int fd = file.GetDescriptor();
  std::string head, there;
  if (!ReadBlock(saved.m_copy.Get(), 0, kSwitchSignature.size(), head) ||
      !ClearReservation(file, reservation, blanksLeft) || FileCalls().Sync(fd, true) != 0)
    return false;
  if (markAt < 0) return true;
  if (!ReadBlock(fd, markAt, kSwitchSignature.size(), there)) return false;
  return there != kSwitchSignature || (file.WriteAt(markAt, head) && FileCalls().Sync(fd, true) == 0);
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
  if (FileCalls().Unlink(CarriedPath(passing).c_str()) != 0 && errno != ENOENT) return false;
  const int64_t size = SizeOf(fd);
  CDurableFile kept(passing, PermissionsOf(fd));
  return size >= 0 && kept.Get() >= 0 && CopyRange(fd, size, kept.Get()) && kept.Commit() &&
         GoOnAtStep(ESwitchStep::kKept);
}

// The mend of the first row of the file kept at kept: the copy's first row
// (row) at the start, the rows behind the row moved behind it.
std::optional<SKeptMove> MendOf(const CKeptBytes& kept, const SSavedText& saved, std::string& row) {
  if (!ReadBlock(saved.m_copy.Get(), 0, static_cast<size_t>(FirstRowEnd(saved)), row)) return std::nullopt;
  const int64_t rowSize = static_cast<int64_t>(row.size());
  return SKeptMove{RowWithRemnantEnd(kept.Kept(), saved).value_or(rowSize), rowSize, saved.m_bUtf16, false, {}};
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
  if (!MoveKeptRest(file, kept, *move, appendedFrom) || !file.WriteAt(0, row) || FileCalls().Sync(fd, true) != 0)
    return std::nullopt;
  return move->m_nTo - move->m_nFrom;
}

// Undoes the switch left on a file another program changed since, so that
// its change stays in the file every program reads; one line in the log.
bool UndoChangedFile(CTextFile& file, const SSwitchText& text, SShift shift) {
  const SSavedText& saved = text.m_saved;
  if (shift.m_nMarkAt < 0 && RowWithRemnantEnd(file.GetDescriptor(), saved)) {
    const std::optional<int64_t> grown = MendFirstRow(file, saved);
    if (!grown) return false;
    shift.m_nDelta += *grown;
  }
  const std::optional<SReservation> reservation = ReservationOf(file.GetDescriptor(), text, shift);
  if (!reservation) return false;
  const int64_t othersFrom = OthersFrom(file.GetDescriptor(), saved, shift, *reservation);
  const std::optional<bool> bRowByTheRule =
      saved.m_bUtf16 ? std::optional<bool>(false) : RowByTheRuleFrom(file.GetDescriptor(), othersFrom);
  if (!bRowByTheRule) return false;
  // Such rows read as written only in a switched file.
  const bool bSwitchAgain = *bRowByTheRule;
  // Where the file is switched again, a mark at its start stays, so that
  // others go on writing UTF-8 behind it.
  const bool bKeepMark = bSwitchAgain && shift.m_nMarkAt == 0;
  if (bSwitchAgain && !bKeepMark) return UndoAndSwitchAgain(file, saved, shift.m_nMarkAt, *reservation, othersFrom);
  SBlanksLeft blanksLeft;
  if (!UndoSwitch(file, saved, bKeepMark ? -1 : shift.m_nMarkAt, *reservation, blanksLeft)) return false;
  if (bSwitchAgain) return SwitchUndoneFile(file, saved, othersFrom, true, blanksLeft.Text());
  RemoveCopiesAndTell(file.GetNativePath(), ESwitchState::kChangedUnbegun, EWhose::kAnotherRun, file.GetSwitchLog(),
                      blanksLeft.Text());
  return true;
}

namespace {

// The shift of a region whose rewrite had reached its end, so that no
// zeros end it: the new content's last row of text, and the blanks and the
// unended row behind it, end at the region's end moved by it (an edit of
// an earlier row moves it); the nearest such; nullopt where none, and
// where blanks alone make the region, as they stand for no text. Blanks
// may end it over more than the reach (rows appended and kept as written
// take less room than the region was measured for): the reach then grows
// until it holds a row of text.
std::optional<int64_t> RewrittenShift(int fd, const SSwitchText& text) {
  const int64_t start = kSwitchSignature.size(), regionEnd = text.m_nRegionEnd;
  std::string last;
  size_t textEnd = std::string::npos;
  for (int64_t reach = kShiftReach, from = regionEnd; textEnd == std::string::npos && from > start; reach *= 2) {
    from = std::max(regionEnd - reach, start);
    if (!NewContent(text, from, regionEnd, last)) return std::nullopt;
    textEnd = last.find_last_not_of(" \r\n", last.find_last_of("\r\n"));
  }
  if (textEnd == std::string::npos) return std::nullopt;
  const size_t rowStart = last.find_last_of("\r\n", textEnd);
  if (rowStart != std::string::npos) last.erase(0, rowStart + 1);
  return NearestShiftOf(fd, 0, last, regionEnd);
}

}  // namespace

// The move of a finish that keeps the file as found: the rows behind the
// region, from `from` on, to the region's end. Where they follow it
// (bRowsFollow) and the region's new content ends inside a row, the rest
// begins with that row's rest, which the reading rule takes with it.
SKeptMove FinishMove(int64_t from, const SSwitchText& text, bool bRowsFollow) {
  const int64_t regionEnd = text.m_nRegionEnd;
  SKeptMove move{from, regionEnd, text.m_saved.m_bUtf16, text.m_eKind == EKind::kWindows1252, {}};
  std::string tail;
  const int64_t tailFrom = std::max<int64_t>(kSwitchSignature.size(), regionEnd - kLongestBlankLine);
  if (move.m_bByRule && bRowsFollow && tailFrom < regionEnd && NewContent(text, tailFrom, regionEnd, tail)) {
    const size_t lineEnd = tail.find_last_of("\r\n");
    if (lineEnd != std::string::npos) move.m_strRowBefore = tail.substr(lineEnd + 1);
  }
  return move;
}

// Where, in the file as another program left it (found at fd), the rows
// appended behind the region begin: the region's end moved by the shift
// that what the switch left at the region's end shows (the reservation's
// zeros, or the new content where the rewrite had reached the end); a
// file that ends at the region's end has none behind it, wherever the
// change moved it, so that nothing is moved. nullopt where nothing is
// known to follow: a line end at the region's end is no sign, as the rows
// before it may have moved.
std::optional<int64_t> RowsBehindFrom(int fd, const SSwitchText& text) {
  std::optional<int64_t> delta = SettledShift(fd, text);
  if (!delta) delta = RewrittenShift(fd, text);
  if (delta) return text.m_nRegionEnd + *delta;
  if (SizeOf(fd) == text.m_nRegionEnd) return text.m_nRegionEnd;
  return std::nullopt;
}

// What a finish grew the file by for a region longer than the file as
// found, where no rows behind it move: zeros, or the region's new content
// (as the finish writes it: bRowsFollow where rows are known to follow it)
// where the rewrite reached them. Tells whether the file holds only that
// between two offsets.
RangeTest GrownForRegion(int fd, const SSwitchText& text, bool bRowsFollow) {
  return [=](int64_t from, int64_t to) {
    std::string fresh, inFile;
    if (!NewContent(text, from, to, fresh, bRowsFollow) || !ReadBlock(fd, from, fresh.size(), inFile) ||
        inFile.size() != fresh.size())
      return false;
    for (size_t k = 0; k < fresh.size(); ++k)
      if (inFile[k] != '\0' && inFile[k] != fresh[k]) return false;
    return true;
  };
}

namespace {

// Where the finish cannot move the rows behind the region (no room for
// the growth), the switch stays pending and the file as found is kept
// under the next name too, as a link to the kept copy the next finish
// works from; one line says so, and the name is taken once it is written.
void KeepFoundOnFailure(const std::string& path, const SwitchLog& log) {
  const int error = errno;
  const std::string name = FreeNameBeside(path, kKeptSuffix, {});
  if (log.Written(L"'" + platform::PathFromSystem(path) +
                  L"': another program changed the file while a switch to UTF-8 was left on it; the switch stays "
                  L"pending, as the rows behind the switched text cannot be moved (" +
                  platform::ErrorText(error) + L"), and the file as found is kept as '" + platform::PathFromSystem(name) +
                  L"'"))
    FileCalls().Link(KeptCopyPath(path).c_str(), name.c_str());
  errno = error;
}

// Marks the file before a finish by the reading rule moves its rows, so
// that others, who write by the mark they see, write UTF-8 from then on,
// which the move and the rows behind it keep as written: a change that
// took the mark away had them write windows-1252. Only where the file
// was found that long: bytes of the region, which the finish writes anew
// (the file as found is kept), and never past the end.
bool MarkForFinish(CTextFile& file, const CKeptBytes& kept, const SKeptMove& move) {
  return !move.m_bByRule || kept.KeptSize() < static_cast<int64_t>(kSwitchSignature.size()) ||
         file.WriteAt(0, kSwitchSignature);
}

}  // namespace

// Finishes the switch left on a file another program changed since the
// rewrite began, keeping the file as found beside it first (whole under a
// passing name, on disk, with its permissions; one kept by a finish that a
// kill cut short stands already, and is what the finish works from). The
// rows behind the region in the file as found (from keep.m_behindFrom on;
// none where nothing is known to follow) and those appended since follow
// the region; the file ends behind them.
bool KeepAndFinish(CTextFile& file, const SSwitchText& text, const SKeepPlan& keep) {
  const std::string& path = file.GetNativePath();
  const int fd = file.GetDescriptor();
  if (!keep.m_bKeptBefore && !KeepFile(fd, KeptCopyPath(path))) return false;
  CKeptBytes kept;
  if (!kept.Open(KeptCopyPath(path), true, PermissionsOf(fd))) return false;
  const SKeptMove move = FinishMove(keep.m_behindFrom.value_or(kept.KeptSize()), text, keep.m_behindFrom.has_value());
  if (!MarkForFinish(file, kept, move)) return false;
  const std::optional<int64_t> appendedFrom = keep.m_bKeptBefore ? keep.m_appendedFrom : kept.Size();
  if (!MoveKeptRest(file, kept, move, appendedFrom)) {
    KeepFoundOnFailure(path, file.GetSwitchLog());
    return false;
  }
  const int64_t rest = kept.Size() - move.m_nFrom;
  SConversionNotes notes;
  if (RewriteRegion(file, text, notes, 0, keep.m_behindFrom.has_value()) != ERewrite::kDone) return false;
  // The kept files take their names once the line that names them is written.
  std::vector<SNamedFile> toName;
  std::vector<std::string> taken;
  for (const std::string& passing : {KeptCopyPath(path), KeptAgainPath(path)})
    if (Exists(passing)) toName.push_back({passing, taken.emplace_back(FreeNameBeside(path, kKeptSuffix, taken))});
  const bool bLengthChanged = keep.m_behindFrom != text.m_nRegionEnd;
  LogAndName(path, toName, file.GetSwitchLog(),
             L"'" + platform::PathFromSystem(path) +
                 L"': another program changed the file while a switch to UTF-8 was left on it; the switch is "
                 L"finished, and the file as found is kept as " +
                 KeptNames(toName) +
                 (!bLengthChanged ? L""
                  : rest == 0
                      ? L" (its length had changed: the file now ends where the switched text ends, the rest is in "
                        L"the kept file)"
                      : L" (its length had changed: the rows appended behind the switched text follow it, the rest is "
                        L"in the kept file)"));
  LogRewrittenSequences(path, notes, file.GetSwitchLog());
  RemoveCopiesAndTell(path, ESwitchState::kChangedBegun, EWhose::kAnotherRun, file.GetSwitchLog());
  return true;
}

namespace {

// Hands the rows of a UTF-8 text fed block by block to a sink, line ends
// aside; empty rows and rows of blanks (a switch's padding) aside. The
// bytes a block ends inside a row wait for the next.
class CRows {
 public:
  template <typename Row>
  void Feed(std::string_view bytes, const Row& row) {
    for (size_t end; (end = bytes.find_first_of("\r\n")) != std::string_view::npos; bytes.remove_prefix(end + 1)) {
      if (m_strCarry.empty()) {
        Give(bytes.substr(0, end), row);
        continue;
      }
      m_strCarry += bytes.substr(0, end);
      Give(m_strCarry, row);
      m_strCarry.clear();
    }
    m_strCarry += bytes;
  }
  template <typename Row>
  void Finish(const Row& row) {
    Give(m_strCarry, row);
    m_strCarry.clear();
  }

 private:
  template <typename Row>
  static void Give(std::string_view text, const Row& row) {
    if (text.find_first_not_of(' ') != std::string_view::npos) row(text);
  }
  std::string m_strCarry;
};

// Hands the rows of the file at fd to a sink as UTF-8, each twice: read
// as the whole file reads (by its mark; without one, as UTF-8 where all of
// it reads so, else as windows-1252), and on its own by the reading rule,
// as the switch reads rows others appended (in an 8-bit text: as written
// where it reads as UTF-8, else as windows-1252). false where it holds no
// text (a UTF-32 mark); nullopt (errno set) where it cannot be read.
template <typename Row>
std::optional<bool> ForEachRowOfFile(int fd, const Row& row) {
  std::string start;
  if (!ReadBlock(fd, 0, 4, start)) return std::nullopt;
  const std::wstring encoding = DetectTextEncoding(start);
  EKind kind = EKind::kUtf8;
  int64_t from = 0;
  if (encoding == L"UTF-8") {
    from = static_cast<int64_t>(kUtf8Mark.size());
  } else if (encoding == L"UTF-16LE" || encoding == L"UTF-16BE") {
    kind = encoding == L"UTF-16BE" ? EKind::kUtf16Be : EKind::kUtf16Le;
    from = 2;
  } else if (!encoding.empty()) {
    return false;
  } else {
    CUnmarkedTextScan scan;
    const auto feed = [&scan](std::string_view bytes) {
      scan.Feed(bytes);
      return true;
    };
    if (!ForEachBlock(fd, 0, feed)) return std::nullopt;
    if (!scan.ReadsAsUtf8()) kind = EKind::kWindows1252;
  }
  CUtf8Converter converter(kind);
  CRows rows;
  std::string text, asFile, byRule;
  const bool bUtf16 = kind == EKind::kUtf16Le || kind == EKind::kUtf16Be;
  // The rows of an 8-bit text go as written, read each way here.
  const auto readRow = [&](std::string_view bytes) {
    if (bUtf16) return row(bytes, bytes);
    asFile.clear();
    converter.Convert(bytes, asFile);
    byRule.clear();
    if (RowReadsAsUtf8(bytes))
      byRule = bytes;
    else
      AppendWindows1252AsUtf8(bytes, byRule);
    row(asFile, byRule);
  };
  const auto convert = [&](std::string_view bytes) {
    text.clear();
    if (bUtf16)
      converter.Convert(bytes, text);
    else
      text = bytes;
    rows.Feed(text, readRow);
    return true;
  };
  if (!ForEachBlock(fd, from, convert)) return std::nullopt;
  text.clear();
  converter.Finish(text);
  rows.Feed(text, readRow);
  rows.Finish(readRow);
  return true;
}

// Whether every row of the switch's text (UTF-8 behind its mark, handed
// out by switched) stands in the file at fd as often, a row of the file
// standing for one read either way ForEachRowOfFile reads it. The text's rows are counted a share at a time
// (64 blocks of their bytes), each share looked for in the whole file, so
// that the memory this takes does not grow with the texts. nullopt (errno
// set) where one cannot be read.
std::optional<bool> RowsStandIn(const BlockSource& switched, int fd) {
  const size_t shareLimit = 64 * g_nBlockSize;
  for (int64_t first = 0;;) {
    std::map<std::string, int64_t, std::less<>> wanted;
    size_t shareBytes = 0;
    int64_t index = 0, next = -1;
    const auto want = [&](std::string_view row) {
      if (index++ < first || next >= 0) return;
      if (shareBytes >= shareLimit) {
        next = index - 1;
        return;
      }
      shareBytes += row.size();
      ++wanted[std::string(row)];
    };
    CRows rows;
    size_t markLeft = kUtf8Mark.size();
    const auto feed = [&](std::string_view bytes) {
      const size_t mark = std::min(markLeft, bytes.size());
      markLeft -= mark;
      rows.Feed(bytes.substr(mark), want);
      return true;
    };
    if (!switched(feed)) return std::nullopt;
    rows.Finish(want);
    if (wanted.empty()) return true;
    const std::optional<bool> bText = ForEachRowOfFile(fd, [&wanted](std::string_view asFile, std::string_view byRule) {
      for (const std::string_view row : {asFile, byRule}) {
        if (const auto found = wanted.find(row); found != wanted.end() && found->second > 0) {
          --found->second;
          return;
        }
      }
    });
    if (!bText || !*bText) return bText;
    if (std::ranges::any_of(wanted, [](const auto& row) { return row.second > 0; })) return false;
    if (next < 0) return true;
    first = next;
  }
}

}  // namespace

// Removes what a switch left beside a file that holds none of its state
// (replaced or cut since, or its switch ended). Nothing goes on a guess:
// where the file lacks rows that the copies hold, the switch's whole text
// (as the finish would write it; where the region had not settled, the old
// content's alone, with no blanks behind it) is kept beside it first, on
// disk and under a name the log gives; where it cannot be, the copies stay
// and the log says so.
void RemoveCopiesWhereTheSwitchIsGone(int fd, const std::string& path, const SSwitchText& text, ESwitchState state,
                                      const SwitchLog& log) {
  const BlockSource appended = text.m_nAppendedFd >= 0 ? BlocksOfFile(text.m_nAppendedFd)
                                                       : BlockSource([](const BlockSink&) { return true; });
  const int64_t textEnd = std::max<int64_t>(0, text.m_nRegionEnd);
  const BlockSource switched = [&](const BlockSink& put) {
    return ProduceRegion(text.m_saved, appended, text.m_eKind, textEnd, put);
  };
  const std::optional<bool> bStandIn = RowsStandIn(switched, fd);
  if (!bStandIn || !*bStandIn) {
    // Under its passing name until the line that names it is logged.
    CDurableFile kept(SwitchedTextPath(path), PermissionsOf(fd));
    const BlockSink keep = [&kept](std::string_view bytes) { return kept.Append(bytes); };
    if (!bStandIn || kept.Get() < 0 || !switched(keep) || !kept.Commit()) {
      const int error = errno;
      if (log)
        log(L"'" + platform::PathFromSystem(path) + L"': the copies of a switch to UTF-8 beside a file that lacks rows they "
                                               L"hold stay, as the switch's text cannot be kept beside it: " +
            platform::ErrorText(error));
      return;
    }
  }
  RemoveCopiesAndTell(path, state, EWhose::kAnotherRun, log);
}

}  // namespace text_switch_internal
