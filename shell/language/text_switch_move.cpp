// The move of the rows that a kept file holds behind a part of the file
// written anew, made so that a kill at any step of it, and rows appended
// meanwhile by programs that take no lock, lose and double nothing.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "platform/files/file_io.h"
#include "shell/language/text_file.h"
#include "shell/language/text_switch_parts.h"

namespace text_switch_internal {

bool CKeptBytes::Open(const std::string& keptPath, bool bWrite, mode_t mode) {
  m_kept.Reset(::open(keptPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (m_kept.Get() < 0 || (m_nKeptSize = SizeOf(m_kept.Get())) < 0) return false;
  const std::string carried = CarriedPath(keptPath);
  m_carried.Reset(bWrite ? ::open(carried.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, mode)
                         : ::open(carried.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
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
  if (!platform::WriteAll(m_carried.Get(), bytes) || ::fdatasync(m_carried.Get()) != 0) return false;
  m_nCarriedSize += static_cast<int64_t>(bytes.size());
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

// How often the move looks for rows that came meanwhile before it cuts.
constexpr int kLooksBeforeTheCut = 16;

// How many bytes from at in the file and from keptAt in the kept bytes are
// alike, up to most.
int64_t CommonRun(int fd, int64_t at, const CKeptBytes& kept, int64_t keptAt, int64_t most) {
  std::string a, b;
  for (int64_t run = 0;; run += static_cast<int64_t>(a.size())) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(g_nBlockSize, most - run));
    if (n == 0 || !ReadBlock(fd, at + run, n, a) || !kept.Read(keptAt + run, n, b)) return run;
    const size_t same = static_cast<size_t>(std::ranges::mismatch(a, b).in1 - a.begin());
    if (same < n || a.size() != n || b.size() != n) return run + static_cast<int64_t>(same);
  }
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

// Adds the file's bytes from `from` to its size to the kept bytes; the
// size reached.
std::optional<int64_t> CarryFrom(int fd, int64_t from, CKeptBytes& kept) {
  const int64_t size = SizeOf(fd);
  std::string block;
  for (int64_t at = from; at < size; at += static_cast<int64_t>(block.size())) {
    if (!ReadBlock(fd, at, static_cast<size_t>(std::min<int64_t>(g_nBlockSize, size - at)), block) || block.empty() ||
        !kept.Carry(block))
      return std::nullopt;
  }
  return size < 0 ? std::nullopt : std::optional<int64_t>(std::max(from, size));
}

// Writes the kept bytes from `from` on at `to` in the file, a step a test
// may stop at after each block.
bool WriteKept(CTextFile& file, const CKeptBytes& kept, int64_t from, int64_t to) {
  return kept.ForEach(from, [&](std::string_view block) {
    const bool ok = file.WriteAt(to, block) && Reach(ESwitchStep::kMoving);
    to += static_cast<int64_t>(block.size());
    return ok;
  });
}

}  // namespace

// Where the rows appended to the file since the kept bytes were taken
// begin, told by the layouts a move killed at any step leaves: untouched,
// or, moving to an earlier place, moved in part or whole and not cut (the
// kept bytes' own stand from where the move stopped up to their size; what
// follows their size was appended); moved and cut (from `to` the whole
// rest, behind it no longer the kept bytes' own; what follows the rest was
// appended). nullopt where the file fits none of them, or fits two that
// place the appended rows apart (rows repeated where a move to a later
// place reads them as moved): which bytes are new cannot be told there.
std::optional<int64_t> AppendedSince(int fd, const CKeptBytes& kept, const SKeptMove& move) {
  const int64_t size = SizeOf(fd), keptSize = kept.Size(), rest = keptSize - move.m_nFrom, end = move.m_nTo + rest;
  if (size < 0) return std::nullopt;
  const int64_t moved = CommonRun(fd, move.m_nTo, kept, move.m_nFrom, rest);
  const int64_t movedTo = move.m_nTo < move.m_nFrom ? move.m_nTo + moved : 0;
  const bool bOwnTail = size >= keptSize && AlikeBackFrom(fd, kept, keptSize) <= movedTo;
  std::set<int64_t> places;
  if (bOwnTail) places.insert(keptSize);
  if (size >= end && moved == rest && !(bOwnTail && end < keptSize)) places.insert(end);
  if (places.size() != 1) return std::nullopt;
  return *places.begin();
}

// Moves the kept bytes from move.m_nFrom on to move.m_nTo in the file and
// cuts the file behind them. What the file holds from appendedFrom on
// (rows appended since the kept bytes were taken; nullopt: nothing, the
// file as it stands being kept otherwise) is first added to the kept
// bytes, so that it moves with the rest, a kill leaving a layout that
// AppendedSince reads; just before the cut, what came meanwhile follows.
// Where the rest stays in place, nothing is written.
bool MoveKeptRest(CTextFile& file, CKeptBytes& kept, const SKeptMove& move, std::optional<int64_t> appendedFrom) {
  const int fd = file.GetDescriptor();
  if (move.m_nTo == move.m_nFrom && appendedFrom) return true;
  std::optional<int64_t> seen = appendedFrom ? CarryFrom(fd, *appendedFrom, kept) : SizeOf(fd);
  if (!seen || *seen < 0 || !WriteKept(file, kept, move.m_nFrom, move.m_nTo) || !Reach(ESwitchStep::kMoved))
    return false;
  // A writer that never pauses cannot hold the cut off for ever.
  for (int look = 0; look < kLooksBeforeTheCut; ++look) {
    const int64_t end = move.m_nTo + kept.Size() - move.m_nFrom, carriedSize = kept.Size();
    if (!(seen = CarryFrom(fd, std::max(*seen, end), kept))) return false;
    if (kept.Size() == carriedSize) break;
    if (!WriteKept(file, kept, carriedSize, end)) return false;
  }
  const int64_t end = move.m_nTo + kept.Size() - move.m_nFrom;
  if (*seen > end && ::ftruncate(fd, static_cast<off_t>(end)) != 0) return false;
  return ::fdatasync(fd) == 0 && Reach(ESwitchStep::kCut);
}

// Keeps the file as it stands beside it (KeptAgainPath, placed with the
// file as found; an earlier one a kill left there is placed first); false
// (errno set) when it cannot be kept.
bool KeepFileAgain(int fd, const std::string& path) {
  if (Exists(KeptAgainPath(path)) && PlaceKeptFile(path, KeptAgainPath(path)).empty()) return false;
  const int64_t size = SizeOf(fd);
  CDurableFile again(KeptAgainPath(path), PermissionsOf(fd));
  return size >= 0 && again.Get() >= 0 && CopyRange(fd, size, again.Get()) && again.Commit();
}

}  // namespace text_switch_internal
