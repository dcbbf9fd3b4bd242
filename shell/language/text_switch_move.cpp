// The move of the rows that a kept file holds behind a part of the file
// written anew, made so that a kill at any step of it, and rows appended
// meanwhile by programs that take no lock, lose and double nothing.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <utility>

#include "platform/files/file_calls.h"
#include "platform/files/file_io.h"
#include "platform/files/system_path.h"
#include "platform/text/utf8.h"
#include "shell/language/text_file.h"
#include "shell/language/text_measure.h"
#include "shell/language/text_switch_parts.h"

using platform::FileCalls;

namespace text_switch_internal {

bool CKeptBytes::Open(const std::string& keptPath, bool bWrite, mode_t mode) {
  m_kept.Reset(FileCalls().Open(keptPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW, 0));
  if (m_kept.Get() < 0 || (m_nKeptSize = SizeOf(m_kept.Get())) < 0) return false;
  const std::string carried = CarriedPath(keptPath);
  m_carried.Reset(bWrite ? FileCalls().Open(carried.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, mode)
                         : FileCalls().Open(carried.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW, 0));
  if (m_carried.Get() < 0) return !bWrite && errno == ENOENT;
  return (m_nCarriedSize = SizeOf(m_carried.Get())) >= 0;
}

bool CKeptBytes::Read(int64_t offset, size_t n, std::string& bytes) const {
  bytes.clear();
  std::string part;
  if (offset < m_nKeptSize) {
    if (!ReadBlock(m_kept.Get(), offset, static_cast<size_t>(std::min<int64_t>(m_nKeptSize - offset, n)), bytes))
      return false;
  }
  const int64_t from = std::max<int64_t>(0, offset + static_cast<int64_t>(bytes.size()) - m_nKeptSize);
  if (bytes.size() == n || m_carried.Get() < 0 || from >= m_nCarriedSize) return true;
  if (!ReadBlock(m_carried.Get(), from, static_cast<size_t>(std::min<int64_t>(m_nCarriedSize - from, n - bytes.size())),
                 part))
    return false;
  bytes += part;
  return true;
}

bool CKeptBytes::Carry(std::string_view bytes) {
  if (!platform::WriteAll(m_carried.Get(), bytes) || FileCalls().Sync(m_carried.Get(), true) != 0) return false;
  m_nCarriedSize += static_cast<int64_t>(bytes.size());
  return true;
}

bool CKeptBytes::DropCarried(int64_t n) {
  if (n > m_nCarriedSize || FileCalls().Cut(m_carried.Get(), m_nCarriedSize - n) != 0 ||
      FileCalls().Sync(m_carried.Get(), true) != 0)
    return false;
  m_nCarriedSize -= n;
  return true;
}

bool CKeptBytes::ForEach(int64_t offset, const BlockSink& use) const {
  std::string block;
  for (; offset < Size(); offset += static_cast<int64_t>(block.size())) {
    if (!Read(offset, g_nBlockSize, block) || block.empty() || !use(block)) return false;
  }
  return true;
}

namespace {

// Hands the rest a move writes to a sink, fed the kept bytes block by
// block: as they stand, or by the move's reading rule (SKeptMove), each
// whole row on its own, a last row not ended held back and handed out as
// written at the end, so that the rest its writer appends joins it. Each
// block's rows are handed out with the next, the last with that row, so
// that a kill never leaves the rows written without it, which the rows
// written may have been written over.
class CMovedRows {
 public:
  CMovedRows(const SKeptMove& move, const BlockSink& put)
      : m_bByRule(move.m_bByRule), m_put(put), m_strOpen(move.m_bByRule ? move.m_strRowBefore : ""),
        m_nBefore(m_strOpen.size()) {}
  bool Feed(std::string_view bytes) {
    if (!m_bByRule) return m_put(bytes);
    if (!m_strOut.empty() && !m_put(std::exchange(m_strOut, {}))) return false;
    std::string& out = m_strOut;
    for (size_t end; (end = bytes.find_first_of("\r\n")) != std::string_view::npos; bytes.remove_prefix(end + 1)) {
      std::string_view row = bytes.substr(0, end + 1);
      if (!m_strOpen.empty()) row = m_strOpen += row;
      // Of a row begun before the rest, only the rest's part is handed out.
      const std::string_view part = row.substr(std::exchange(m_nBefore, 0));
      if (RowReadsAsUtf8(row))
        out += part;
      else
        AppendWindows1252AsUtf8(part, out);
      m_strOpen.clear();
    }
    m_strOpen += bytes;
    return true;
  }
  bool Finish() {
    m_strOut += m_strOpen.substr(std::min(m_nBefore, m_strOpen.size()));
    return m_strOut.empty() || m_put(m_strOut);
  }

 private:
  bool m_bByRule;
  const BlockSink& m_put;
  std::string m_strOpen, m_strOut;
  size_t m_nBefore;
};

// Hands the rest that the move writes to a sink, block by block.
bool ForEachMoved(const CKeptBytes& kept, const SKeptMove& move, const BlockSink& put) {
  CMovedRows rows(move, put);
  return kept.ForEach(move.m_nFrom, [&rows](std::string_view block) { return rows.Feed(block); }) && rows.Finish();
}

// How long the rest is that the move writes; nullopt where the kept bytes
// cannot be read.
std::optional<int64_t> MovedSize(const CKeptBytes& kept, const SKeptMove& move) {
  if (!move.m_bByRule) return kept.Size() - move.m_nFrom;
  int64_t n = 0;
  const BlockSink count = [&n](std::string_view bytes) {
    n += static_cast<int64_t>(bytes.size());
    return true;
  };
  return ForEachMoved(kept, move, count) ? std::optional<int64_t>(n) : std::nullopt;
}

// How many bytes of the rest that the move writes the file holds from
// move.m_nTo on.
int64_t MovedRun(int fd, const CKeptBytes& kept, const SKeptMove& move) {
  int64_t run = 0;
  std::string inFile;
  const BlockSink compare = [&](std::string_view block) {
    if (!ReadBlock(fd, move.m_nTo + run, block.size(), inFile)) return false;
    const size_t same = static_cast<size_t>(std::ranges::mismatch(block, inFile).in1 - block.begin());
    run += static_cast<int64_t>(same);
    return same == block.size();
  };
  ForEachMoved(kept, move, compare);
  return run;
}

// Where, read back from end, the file stops holding the kept bytes at the
// same offsets: the least j that leaves the two alike from j to end.
int64_t AlikeBackFrom(int fd, const CKeptBytes& kept, int64_t end) {
  std::string a, b;
  for (int64_t at = end; at > 0;) {
    const int64_t from = std::max<int64_t>(0, at - static_cast<int64_t>(g_nBlockSize));
    const size_t n = static_cast<size_t>(at - from);
    if (!ReadBlock(fd, from, n, a) || !kept.Read(from, n, b) || a.size() != n || b.size() != n) return at;
    const auto differ = std::ranges::mismatch(a.rbegin(), a.rend(), b.rbegin(), b.rend());
    if (differ.in1 != a.rend()) return at - static_cast<int64_t>(differ.in1 - a.rbegin());
    at = from;
  }
  return 0;
}

// Whether the file holds only the bytes from `from` to `to`: blanks and
// line ends, what a move leaves behind the rest it moved to an earlier
// place; zeros, what the growth for a move to a later place appends.
bool OnlyBetween(int fd, int64_t from, int64_t to, std::string_view bytes) {
  std::string block;
  for (int64_t at = from; at < to; at += static_cast<int64_t>(block.size())) {
    if (!ReadBlock(fd, at, static_cast<size_t>(std::min<int64_t>(g_nBlockSize, to - at)), block) || block.empty() ||
        block.find_first_not_of(bytes) != std::string::npos)
      return false;
  }
  return true;
}

// Adds the file's bytes from `from` to `to` (-1: its size) to the kept
// bytes; the end reached. The zeros of a reservation that a kill left
// there are no one's rows and are left out (in a UTF-16 text, whose rows
// hold zero bytes, nothing is).
std::optional<int64_t> CarryFrom(int fd, int64_t from, CKeptBytes& kept, bool bUtf16, int64_t to = -1) {
  const int64_t end = to < 0 ? SizeOf(fd) : to;
  std::string block;
  for (int64_t at = from; at < end; at += static_cast<int64_t>(block.size())) {
    if (!ReadBlock(fd, at, static_cast<size_t>(std::min<int64_t>(g_nBlockSize, end - at)), block) || block.empty())
      return std::nullopt;
    std::string rows = block;
    if (!bUtf16) std::erase(rows, '\0');
    if (!rows.empty() && !kept.Carry(rows)) return std::nullopt;
  }
  return end < 0 ? std::nullopt : std::optional<int64_t>(std::max(from, end));
}

// Writes the rest that the move writes at move.m_nTo in the file, a step a
// test may stop at after each block.
bool WriteKept(CTextFile& file, const CKeptBytes& kept, const SKeptMove& move) {
  int64_t to = move.m_nTo;
  return ForEachMoved(kept, move, [&](std::string_view block) {
    const bool ok = file.WriteAt(to, block) && GoOnAtStep(ESwitchStep::kMoving);
    to += static_cast<int64_t>(block.size());
    return ok;
  });
}

// Where the rest that the move writes ends in the file; nullopt where the
// kept bytes cannot be read.
std::optional<int64_t> MovedEnd(const CKeptBytes& kept, const SKeptMove& move) {
  const std::optional<int64_t> size = MovedSize(kept, move);
  return size ? std::optional<int64_t>(move.m_nTo + *size) : std::nullopt;
}

// Makes the file reach `end` as the switch's growth does, by appending
// zeros behind whatever others appended: rows they appended before the
// zeros landed (from *seen on) join the kept bytes and the rest, so that
// end moves on by them. *seen becomes the end of the zeros, which is then
// the rest's end. false (errno set) where the growth cannot be made.
bool GrowTo(int fd, CKeptBytes& kept, const SKeptMove& move, int64_t& end, int64_t& seen) {
  while (end > seen) {
    const int64_t count = end - seen;
    if (!GoOnAtStep(ESwitchStep::kGrowing) || !AppendZeros(fd, count)) return false;
    // The descriptor appends: its position is where the zeros end.
    const int64_t zerosEnd = FileCalls().Seek(fd, 0, SEEK_CUR);
    if (zerosEnd < 0) return false;
    const int64_t zerosFrom = zerosEnd - count;
    if (zerosFrom > seen) {
      std::optional<int64_t> grown;
      if (!CarryFrom(fd, seen, kept, move.m_bUtf16, zerosFrom) || !(grown = MovedEnd(kept, move))) return false;
      end = *grown;
    }
    seen = zerosEnd;
  }
  return true;
}

// How long the unended row is that the kept bytes from `from` on end
// with (behind their last line end): what a move to an earlier place puts
// behind the blanks it leaves, so that the rest its writer appends joins
// it. 0 where they end a line, where the row begins before `from`, is
// longer than a line of blanks or holds zeros (a reservation's, no one's
// row), and in a UTF-16 text.
int64_t UnendedRow(const CKeptBytes& kept, int64_t from, bool bUtf16) {
  const int64_t n = std::min<int64_t>(kept.Size() - from, static_cast<int64_t>(kLongestBlankLine));
  std::string last;
  if (bUtf16 || n <= 0 || !kept.Read(kept.Size() - n, static_cast<size_t>(n), last)) return 0;
  const size_t lineEnd = last.find_last_of("\r\n");
  if (lineEnd == std::string::npos || last.find('\0', lineEnd) != std::string::npos) return 0;
  return static_cast<int64_t>(last.size() - lineEnd - 1);
}

// Whether the file's first `size` bytes hold the bytes somewhere with more
// behind them; nullopt (errno set) when it cannot be read.
std::optional<bool> HoldsWithMoreBehind(int fd, std::string_view bytes, int64_t size) {
  const int64_t length = static_cast<int64_t>(bytes.size());
  std::string block;
  // Each block reaches on by the bytes' length, so that none is missed where two meet.
  for (int64_t at = 0; at + length < size; at += g_nBlockSize) {
    if (!ReadBlock(fd, at, static_cast<size_t>(std::min<int64_t>(g_nBlockSize + length, size - at)), block))
      return std::nullopt;
    for (size_t p = block.find(bytes); p != std::string::npos; p = block.find(bytes, p + 1))
      if (at + static_cast<int64_t>(p) + length < size) return true;
  }
  return false;
}

}  // namespace

std::optional<SCarriedRow> CarriedRowLeftBehind(int fd, const CKeptBytes& kept, const SKeptMove& move, int64_t size) {
  const int64_t open = UnendedRow(kept, move.m_nFrom, move.m_bUtf16);
  if (open <= 0 || open > kept.Size() - kept.KeptSize()) return SCarriedRow{};
  std::string row, tail;
  if (!kept.Read(kept.Size() - open, static_cast<size_t>(open), row) ||
      !ReadBlock(fd, std::max<int64_t>(0, size - open), static_cast<size_t>(open), tail))
    return std::nullopt;
  if (tail == row) return SCarriedRow{};
  const std::optional<bool> bStands = HoldsWithMoreBehind(fd, row, size);
  if (!bStands) return std::nullopt;
  return *bStands ? SCarriedRow{open, false} : SCarriedRow{0, true};
}

// Where the rows appended to the file since the kept bytes were taken
// begin, told by the layouts a move killed at any step leaves: untouched,
// or grown by zeros behind them; moving to an earlier place, moved in part
// or whole, then lines of blanks in part or whole (the kept bytes' own
// stand from where those stop up to their size; what follows their size
// was appended); moved to a later place whole (from `to` the whole rest,
// behind it no longer the kept bytes' own; what follows the rest was
// appended), or, behind the kept bytes, in part (the growth's zeros behind
// the part up to where the rest ends, what follows that appended). An empty rest stands whole anywhere: that it moved to a later
// place is told by what the growth for it left behind the kept bytes up to
// `to` (grown tells whether the file holds that between two offsets; zeros
// where it is not given), or by a rewrite begun before them, which comes
// after the growth. nullopt where the file fits none of them, or fits two
// that place the appended rows apart (rows repeated where a move to a
// later place reads them as moved): which bytes are new cannot be told
// there.
std::optional<int64_t> AppendedSince(int fd, const CKeptBytes& kept, const SKeptMove& move, const RangeTest& grown) {
  const int64_t size = SizeOf(fd), keptSize = kept.Size();
  const std::optional<int64_t> movedEnd = MovedEnd(kept, move);
  if (size < 0 || !movedEnd) return std::nullopt;
  const int64_t end = *movedEnd, rest = end - move.m_nTo;
  // To an earlier place the move writes nothing past the kept bytes' end.
  const bool bEarlier = end < keptSize;
  const int64_t moved = MovedRun(fd, kept, move);
  const int64_t movedTo = bEarlier ? move.m_nTo + moved : 0;
  int64_t alikeFrom = size >= keptSize ? AlikeBackFrom(fd, kept, keptSize) : keptSize + 1;
  // The mark that a finish by the reading rule writes first (MarkForFinish)
  // stands where the region's first bytes, not the kept bytes' own, go.
  if (move.m_bByRule && alikeFrom <= static_cast<int64_t>(kSwitchSignature.size())) alikeFrom = 0;
  // Moved whole, its unended last row perhaps behind the blanks already.
  const bool bMovedWhole = moved == rest || moved == rest - UnendedRow(kept, move.m_nFrom, move.m_bUtf16);
  const bool bOwnTail =
      size >= keptSize && (alikeFrom <= movedTo || (bEarlier && bMovedWhole &&
                                                    OnlyBetween(fd, move.m_nTo + moved, alikeFrom, " \n")));
  // An empty rest to move to a later place: whether the growth for it was made.
  const bool bEmptyRestLater = rest == 0 && end > keptSize;
  const auto grownBehind = [&] {
    return grown ? grown(keptSize, end) : OnlyBetween(fd, keptSize, end, std::string_view("\0", 1));
  };
  const bool bGrown = bEmptyRestLater && (!bOwnTail || (size >= end && grownBehind()));
  // Moving to a later place behind the kept bytes, cut short: the rest's
  // first bytes at `to`, the growth's zeros behind them up to its end.
  const bool bMovedInPart = move.m_nTo >= keptSize && moved > 0 && moved < rest && size >= end &&
                            OnlyBetween(fd, move.m_nTo + moved, end, std::string_view("\0", 1));
  std::set<int64_t> places;
  if (bOwnTail && !bGrown && !bMovedInPart) places.insert(keptSize);
  if (size >= end && (moved == rest || bMovedInPart) && !(bOwnTail && end < keptSize) && bGrown == bEmptyRestLater)
    places.insert(end);
  if (places.size() != 1) return std::nullopt;
  return *places.begin();
}

// Moves the kept bytes from move.m_nFrom on to move.m_nTo in the file.
// What the file holds from appendedFrom on (rows appended since the kept
// bytes were taken; nullopt: which those are cannot be told, and the file
// as it stands is kept again first, what follows it being appended since)
// is first added to the kept bytes, so that it moves with the rest, a kill
// leaving a layout that AppendedSince reads. Programs that
// take no lock may append all along, and none of their rows may be
// written over: the file grows only by appending zeros, no write reaches
// past the end of those or of the size read, and nothing cuts it. Where
// the rest moves to an earlier place, what it leaves behind becomes lines
// of blanks; rows appended meanwhile stand behind, in order. Where the
// rest stays in place as it stands (not by the reading rule), nothing is
// written.
bool MoveKeptRest(CTextFile& file, CKeptBytes& kept, const SKeptMove& move, std::optional<int64_t> appendedFrom) {
  const int fd = file.GetDescriptor();
  if (move.m_nTo == move.m_nFrom && appendedFrom && !move.m_bByRule) return true;
  if (!appendedFrom) {
    if (!(appendedFrom = KeepFileAgain(fd, file.GetNativePath(), file.GetSwitchLog()))) return false;
    const std::optional<SCarriedRow> open = CarriedRowLeftBehind(fd, kept, move, *appendedFrom);
    if (!open || (open->m_nLeftOut > 0 && !kept.DropCarried(open->m_nLeftOut)) ||
        (open->m_bEnded && !kept.Carry("\n")))
      return false;
  }
  std::optional<int64_t> seen = CarryFrom(fd, *appendedFrom, kept, move.m_bUtf16);
  std::optional<int64_t> end = seen ? MovedEnd(kept, move) : std::nullopt;
  if (!end || !GrowTo(fd, kept, move, *end, *seen) || !WriteKept(file, kept, move) || !GoOnAtStep(ESwitchStep::kMoved))
    return false;
  if (*end < *seen) {
    // What the rest leaves behind becomes lines of blanks, its unended
    // last row behind them.
    std::string row;
    if (!kept.Read(kept.Size() - UnendedRow(kept, move.m_nFrom, move.m_bUtf16), kLongestBlankLine, row) ||
        !file.WriteAt(*end - static_cast<int64_t>(row.size()),
                      BlankLine(static_cast<size_t>(*seen - *end), !row.empty()) + row))
      return false;
  }
  return FileCalls().Sync(fd, true) == 0 && GoOnAtStep(ESwitchStep::kCut);
}

// What MoveKeptRest leaves in the file from move.m_nTo on, read without a
// write: the rest (handed out by `rest`), the rows appended since (from
// appendedFrom on, a reservation's zeros aside), then lines of blanks up
// to the file's size.
bool ReadMovedRest(int fd, const BlockSource& rest, const SKeptMove& move, std::optional<int64_t> appendedFrom,
                   const BlockSink& put) {
  int64_t at = move.m_nTo;
  // The bytes behind the last line end, held back (bRowMoves: where one
  // stood in them and the row is no longer than a line of blanks).
  std::string row;
  bool bRowMoves = false;
  const BlockSink counted = [&](std::string_view bytes) {
    at += static_cast<int64_t>(bytes.size());
    if (move.m_bUtf16) return put(bytes);
    const size_t lineEnd = bytes.find_last_of("\r\n");
    if (lineEnd != std::string_view::npos) {
      row += bytes.substr(0, lineEnd + 1);
      bRowMoves = true;
      if (!put(std::exchange(row, std::string(bytes.substr(lineEnd + 1))))) return false;
    } else {
      row += bytes;
    }
    if (row.size() < kLongestBlankLine && row.find('\0') == std::string::npos) return true;
    bRowMoves = false;
    return put(std::exchange(row, {}));
  };
  CMovedRows moved(move, counted);
  const BlockSink feed = [&moved](std::string_view bytes) { return moved.Feed(bytes); };
  const BlockSink rows = [&move, &moved](std::string_view bytes) {
    std::string kept(bytes);
    if (!move.m_bUtf16) std::erase(kept, '\0');
    return moved.Feed(kept);
  };
  if (!rest(feed) || (appendedFrom && !ForEachBlock(fd, *appendedFrom, rows)) || !moved.Finish()) return false;
  const int64_t size = SizeOf(fd);
  if (size < 0) return false;
  if (size <= at) return put(row);
  if (!bRowMoves) return put(row) && put(BlankLine(static_cast<size_t>(size - at), false));
  return put(BlankLine(static_cast<size_t>(size - at), !row.empty()) + row);
}

// Keeps the file as it stands beside it (KeptAgainPath, placed with the
// file as found; an earlier one a kill left there is placed first): the
// size kept, nullopt (errno set) when it cannot be kept.
std::optional<int64_t> KeepFileAgain(int fd, const std::string& path, const SwitchLog& log) {
  if (Exists(KeptAgainPath(path))) {
    // The one an earlier kill left takes its own name first, once a line names it.
    const std::vector<SNamedFile> earlier = {{KeptAgainPath(path), FreeNameBeside(path, kKeptSuffix, {})}};
    LogAndName(path, earlier, log,
               L"'" + platform::PathFromSystem(path) + L"': the file as a finish that a kill cut short left it is kept as " +
                   KeptNames(earlier));
    if (Exists(KeptAgainPath(path))) return std::nullopt;
  }
  const int64_t size = SizeOf(fd);
  CDurableFile again(KeptAgainPath(path), PermissionsOf(fd));
  if (size < 0 || again.Get() < 0 || !CopyRange(fd, size, again.Get()) || !again.Commit()) return std::nullopt;
  return size;
}

}  // namespace text_switch_internal
