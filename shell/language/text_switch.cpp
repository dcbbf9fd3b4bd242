#include "shell/language/text_switch.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/files/error_text.h"
#include "platform/text/utf16.h"
#include "platform/text/utf8.h"
#include "shell/language/code_pages.h"
#include "shell/language/text_encoding.h"
#include "shell/language/text_file.h"
#include "shell/language/text_switch_parts.h"
#include "shell/language/unmarked_text_scan.h"
#include "shell/language/utf8_sequence_count.h"

namespace text_switch_internal {

// Memory that a switch takes does not grow with the file.
constexpr size_t kDefaultBlockSize = size_t{1} << 20;
size_t g_nBlockSize = kDefaultBlockSize;

namespace {

SwitchStepHook g_pStepHook = nullptr;

}  // namespace

// false when a test's hook makes the step fail.
bool Reach(ESwitchStep step) { return !g_pStepHook || g_pStepHook(step); }

namespace {

// Turns the text's bytes into UTF-8 block by block, as one conversion of
// the whole would: a UTF-16 unit or a surrogate pair cut by a block's edge
// waits for the next block.
class CUtf8Converter {
 public:
  explicit CUtf8Converter(EKind kind) : m_eKind(kind) {}
  void Convert(std::string_view bytes, std::string& out) {
    if (m_eKind == EKind::kUtf8) {
      out += bytes;
    } else if (m_eKind == EKind::kWindows1252) {
      out += platform::ToUtf8(DecodeWindows1252(bytes));
    } else {
      m_strCarry += bytes;
      size_t n = m_strCarry.size() & ~size_t{1};
      if (n >= 2) {
        const unsigned char high = static_cast<unsigned char>(m_strCarry[m_eKind == EKind::kUtf16Be ? n - 2 : n - 1]);
        if (high >= 0xD8 && high <= 0xDB) n -= 2;
      }
      out += platform::ToUtf8(platform::FromUtf16(std::string_view(m_strCarry).substr(0, n), BigEndian()));
      m_strCarry.erase(0, n);
    }
  }
  void Finish(std::string& out) const {
    if (!m_strCarry.empty()) out += platform::ToUtf8(platform::FromUtf16(m_strCarry, BigEndian()));
  }
  EKind Kind() const { return m_eKind; }

 private:
  bool BigEndian() const { return m_eKind == EKind::kUtf16Be; }
  EKind m_eKind;
  std::string m_strCarry;
};

// The UTF-8 length of a text fed in pieces, with the encoding decided for
// the whole: a text without a mark is UTF-8 when all of it is valid UTF-8
// holding a non-ASCII byte, else windows-1252 (CUnmarkedTextScan's rule).
class CTextMeasure {
 public:
  explicit CTextMeasure(bool bUtf16, bool bBigEndian)
      : m_utf16(bBigEndian ? EKind::kUtf16Be : EKind::kUtf16Le), m_bUtf16(bUtf16) {}

  void Feed(std::string_view bytes) {
    if (m_bUtf16) {
      std::string out;
      m_utf16.Convert(bytes, out);
      m_nConverted += static_cast<int64_t>(out.size());
      return;
    }
    static const std::array<uint8_t, 256> lengths = [] {
      std::array<uint8_t, 256> table{};
      for (int b = 0; b < 256; ++b)
        table[b] = static_cast<uint8_t>(platform::ToUtf8(DecodeWindows1252(std::string(1, static_cast<char>(b)))).size());
      return table;
    }();
    for (unsigned char b : bytes) m_nWindows1252 += lengths[b];
    m_nBytes += static_cast<int64_t>(bytes.size());
    m_unmarked.Feed(bytes);
  }

  EKind Kind() const {
    if (m_bUtf16) return m_utf16.Kind();
    return m_unmarked.ReadsAsUtf8() ? EKind::kUtf8 : EKind::kWindows1252;
  }

  // The mark and the text as UTF-8.
  int64_t Needed() const {
    if (!m_bUtf16) return static_cast<int64_t>(kUtf8Mark.size()) + (Kind() == EKind::kUtf8 ? m_nBytes : m_nWindows1252);
    std::string rest;
    m_utf16.Finish(rest);
    return static_cast<int64_t>(kUtf8Mark.size() + rest.size()) + m_nConverted;
  }

 private:
  CUtf8Converter m_utf16;
  bool m_bUtf16;
  int64_t m_nConverted = 0, m_nBytes = 0, m_nWindows1252 = 0;
  CUnmarkedTextScan m_unmarked;
};

// Appends count zero bytes in one write where the system allows, so that
// nothing of another program lands inside the reservation.
bool AppendZeros(int fd, int64_t count) {
  static const std::string zeros(kDefaultBlockSize, '\0');
  std::array<iovec, 64> vectors{};
  while (count > 0) {
    size_t n = 0;
    int64_t bytes = 0;
    for (; n < vectors.size() && bytes < count; ++n) {
      const size_t piece = static_cast<size_t>(std::min<int64_t>(kDefaultBlockSize, count - bytes));
      vectors[n] = {const_cast<char*>(zeros.data()), piece};
      bytes += static_cast<int64_t>(piece);
    }
    const ssize_t written = ::writev(fd, vectors.data(), static_cast<int>(n));
    if (written < 0 && errno == EINTR) continue;
    if (written < bytes) {
      if (written >= 0) errno = ENOSPC;
      return false;
    }
    count -= bytes;
  }
  return true;
}

bool OpenSavedText(const std::string& path, SSavedText& saved) {
  saved.m_copy.Reset(::open(SwitchCopyPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  std::string start;
  if (saved.m_copy.Get() < 0 || (saved.m_nOldSize = SizeOf(saved.m_copy.Get())) < 0 ||
      !ReadBlock(saved.m_copy.Get(), 0, 4, start))
    return false;
  const std::wstring encoding = DetectTextEncoding(start);
  saved.m_bUtf16 = encoding == L"UTF-16LE" || encoding == L"UTF-16BE";
  saved.m_bBigEndian = encoding == L"UTF-16BE";
  saved.m_nMarkSize = saved.m_bUtf16 ? 2 : 0;
  if (!encoding.empty() && !saved.m_bUtf16) {
    errno = EINVAL;  // nothing this switch converts
    return false;
  }
  return true;
}

BlockSink FeedTo(CTextMeasure& measure) {
  return [&measure](std::string_view bytes) {
    measure.Feed(bytes);
    return true;
  };
}

// Where a switch left by another run is found, whether the file is still
// the one it left is asked before a byte of it is written.
enum class ECheck { kFileAsLeft, kNone };

// Feeds the measure the copy's text. With fd, also compares the file there
// with the copy, its first four bytes aside where they are the pending
// mark: copyFrom becomes where the file holds the copy's bytes on to the
// old length (0: all of them). With bToEnd false the comparison stops at
// the first difference (the measure then unfinished): before the region
// is settled the switch has written nothing over the old content but the
// mark. false (errno set) when a file cannot be read.
bool MeasureCopy(const SSavedText& saved, CTextMeasure& measure, int fd, bool bToEnd, int64_t& copyFrom) {
  copyFrom = 0;
  bool bStopped = false;
  int64_t at = 0;
  std::string inFile;
  const bool ok = ForEachBlock(saved.m_copy.Get(), 0, [&](std::string_view block) {
    if (fd >= 0) {
      if (!ReadBlock(fd, at, block.size(), inFile)) return false;
      const size_t from = at == 0 && inFile.starts_with(kSwitchSignature) ? kSwitchSignature.size() : 0;
      size_t end = block.size();
      if (inFile.size() == end && block.substr(from) == std::string_view(inFile).substr(from)) end = from;
      while (inFile.size() == block.size() && end > from && block[end - 1] == inFile[end - 1]) --end;
      if (end > from) {
        copyFrom = at + static_cast<int64_t>(end);
        if (!bToEnd) return !(bStopped = true);
      }
    }
    const size_t mark = at == 0 ? std::min(saved.m_nMarkSize, block.size()) : 0;
    measure.Feed(block.substr(mark));
    at += static_cast<int64_t>(block.size());
    return true;
  });
  return ok || bStopped;
}

// Feeds the measure the text that the saved files hold, and opens the
// saved appended bytes where they are (the region is then settled). The
// least length of the file the switch left: the region's end once it is
// settled, else the old length; -1 (errno set) on failure. With
// ECheck::kFileAsLeft, copyFrom tells where the file at fd holds the
// copy's bytes from on (MeasureCopy; before the region is settled only
// whether it holds all of them); else it is 0.
int64_t MeasureSaved(const std::string& path, const SSavedText& saved, CTextMeasure& measure, CDescriptor& appended,
                     int fd, ECheck check, int64_t& copyFrom) {
  appended.Reset(::open(AppendedCopyPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (appended.Get() < 0 && errno != ENOENT) return -1;
  const bool bSettled = appended.Get() >= 0;
  if (!MeasureCopy(saved, measure, check == ECheck::kNone ? -1 : fd, bSettled, copyFrom)) return -1;
  if (!bSettled) return saved.m_nOldSize;
  if (!ForEachBlock(appended.Get(), 0, FeedTo(measure))) return -1;
  return std::max(saved.m_nOldSize, measure.Needed());
}

// Whether the first bytes of a file of fewer old bytes than the pending
// mark, which the switch never marks, are still those it left: the old
// bytes, then up to where the mark would end the reservation's zeros and
// what others appended into it (the first of the saved appended bytes).
bool StartsAsLeftUnmarked(std::string_view start, const SSavedText& saved, int64_t regionEnd, int appendedFd) {
  const size_t oldSize = static_cast<size_t>(saved.m_nOldSize);
  std::string copy, appended;
  if (!ReadBlock(saved.m_copy.Get(), 0, oldSize, copy) ||
      !ReadBlock(appendedFd, 0, kSwitchSignature.size(), appended) || !start.starts_with(copy))
    return false;
  std::string others;
  const size_t end = std::min<size_t>(start.size(), static_cast<size_t>(regionEnd));
  for (size_t k = oldSize; k < end; ++k)
    if (start[k] != '\0') others += start[k];
  return appended.starts_with(others);
}

// Whether the file at fd may still be the one the switch left, no shorter
// than leastSize: before its region is settled, holding the copy (copyFrom
// 0); after, marked (or, with fewer old bytes than the mark, starting as
// the switch left it), the region itself asked later. A file that another
// program changed since but that still begins with the pending mark is
// kChanged. Else what stands beside it is the leftovers of a switch that
// ended (the file marked UTF-8 and as long) or stale. nullopt (errno set)
// when the files cannot be read.
std::optional<EBeside> FoundBeside(int fd, const SSavedText& saved, const CDescriptor& appended, int64_t leastSize,
                                   int64_t copyFrom) {
  std::string start;
  const int64_t size = SizeOf(fd);
  if (size < 0 || !ReadBlock(fd, 0, kSwitchSignature.size(), start)) return std::nullopt;
  const bool bMarked = saved.m_nOldSize >= static_cast<int64_t>(kSwitchSignature.size()) && start == kSwitchSignature;
  if (appended.Get() < 0)
    return size >= leastSize && copyFrom == 0 ? EBeside::kPending : bMarked ? EBeside::kChanged : EBeside::kStale;
  if (bMarked) return size >= leastSize ? EBeside::kPending : EBeside::kChanged;
  if (size < leastSize) return EBeside::kStale;
  if (saved.m_nOldSize < static_cast<int64_t>(kSwitchSignature.size()) &&
      StartsAsLeftUnmarked(start, saved, leastSize, appended.Get()))
    return EBeside::kPending;
  return start.starts_with(kUtf8Mark) ? EBeside::kEnded : EBeside::kStale;
}

// Scans the file on from the old content's end until the region from its
// start can hold the whole text as UTF-8, reserving growth at the end
// while it cannot (with bGrow; without, the end of the file ends the scan
// where the reservation would); the bytes that other programs appended
// meanwhile go to the measure and to appended. The end of the region, -1
// on failure.
int64_t SettleRegion(int fd, int64_t oldSize, CTextMeasure& measure, const BlockSink& appended, bool bGrow) {
  int64_t scanned = oldSize;
  std::string block;
  for (;;) {
    if (scanned >= measure.Needed()) return scanned;
    const int64_t size = SizeOf(fd);
    if (size < 0) return -1;
    if (scanned >= size) {
      if (!bGrow) return measure.Needed();
      if (!Reach(ESwitchStep::kGrowing) || !AppendZeros(fd, measure.Needed() - scanned)) return -1;
      continue;
    }
    if (!ReadBlock(fd, scanned, static_cast<size_t>(std::min<int64_t>(g_nBlockSize, size - scanned)), block)) return -1;
    for (size_t at = 0; at < block.size();) {
      const bool zero = block[at] == '\0';
      size_t end = at;
      while (end < block.size() && (block[end] == '\0') == zero) ++end;
      const std::string_view run = std::string_view(block).substr(at, end - at);
      if (zero) {
        const int64_t needed = measure.Needed();
        if (scanned + static_cast<int64_t>(run.size()) >= needed) return std::max(scanned, needed);
      } else {
        measure.Feed(run);
        if (!appended(run)) return -1;
      }
      scanned += static_cast<int64_t>(run.size());
      at = end;
      if (scanned >= measure.Needed()) return scanned;
    }
  }
}

// Marks the file and settles its region, saving what other programs
// appended behind the old content in the second file; the measure holds
// the copy's text.
bool SettleHere(CTextFile& file, const SSavedText& saved, CTextMeasure& measure) {
  const int fd = file.GetDescriptor();
  if (saved.m_nOldSize >= static_cast<int64_t>(kSwitchSignature.size()) &&
      (!file.WriteAt(0, kSwitchSignature) || ::fdatasync(fd) != 0 || !Reach(ESwitchStep::kMarked)))
    return false;
  CDurableFile appended(AppendedCopyPath(file.GetNativePath()), PermissionsOf(fd));
  return appended.Get() >= 0 &&
         SettleRegion(fd, saved.m_nOldSize, measure, [&appended](std::string_view b) { return appended.Append(b); },
                      true) >= 0 &&
         appended.Commit();
}

}  // namespace

// Hands out the region's new content in blocks: the mark, the text of the
// copy and of the appended bytes as UTF-8, and, where that is shorter than
// the region, a line of blanks up to its end. The sequences that would read
// as UTF-8 in a text converted from windows-1252 go to pSequences.
bool ProduceRegion(const SSavedText& saved, const BlockSource& appended, EKind kind, int64_t regionEnd,
                   const BlockSink& put, CUtf8SequenceCount* pSequences) {
  CUtf8Converter converter(kind);
  std::string out(kUtf8Mark);
  int64_t produced = 0;
  bool bLineEnded = true;
  auto flush = [&]() {
    produced += static_cast<int64_t>(out.size());
    const bool ok = put(out);
    out.clear();
    return ok;
  };
  auto noteEnd = [&](size_t from) {
    if (out.size() > from) bLineEnded = IsLineEnd(out.back());
  };
  auto convert = [&](std::string_view bytes) {
    if (pSequences && kind == EKind::kWindows1252) pSequences->Feed(bytes);
    const size_t from = out.size();
    converter.Convert(bytes, out);
    noteEnd(from);
    return flush();
  };
  if (!ForEachBlock(saved.m_copy.Get(), static_cast<int64_t>(saved.m_nMarkSize), convert) || !appended(convert))
    return false;
  const size_t from = out.size();
  converter.Finish(out);
  noteEnd(from);
  const int64_t rest = regionEnd - produced - static_cast<int64_t>(out.size());
  out += BlankLine(static_cast<size_t>(std::max<int64_t>(0, rest)), bLineEnded);
  return flush();
}

// Writes the region's new content over it; the first bytes go last, so
// that the signature stays until all else is on disk. The file already
// holds the new content from byte 4 to checkUntil where a finish that a
// kill cut short wrote it: each block of that part is read instead of
// written, and kDiffers says, with nothing written, that it does not.

ERewrite RewriteRegion(CTextFile& file, const SSavedText& saved, const BlockSource& appended, EKind kind,
                       int64_t regionEnd, CUtf8SequenceCount& sequences, int64_t checkUntil) {
  const size_t headSize = kSwitchSignature.size();
  std::string head;
  int64_t at = 0;  // where the next block goes
  bool bDiffers = false;
  auto put = [&](std::string_view bytes) {
    const size_t toHead = static_cast<size_t>(std::clamp<int64_t>(static_cast<int64_t>(headSize) - at, 0,
                                                                  static_cast<int64_t>(bytes.size())));
    head.append(bytes.substr(0, toHead));
    std::string_view body = bytes.substr(toHead);
    int64_t bodyAt = at + static_cast<int64_t>(toHead);
    at += static_cast<int64_t>(bytes.size());
    if (bodyAt < checkUntil && !body.empty()) {
      const size_t there =
          static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(body.size()), checkUntil - bodyAt));
      // Held only here: a buffer of a block kept through the rewrite makes
      // the allocator hand the conversion's large temporaries fresh pages
      // for every block, which doubles the rewrite's time.
      std::string inFile;
      if (!ReadBlock(file.GetDescriptor(), bodyAt, there, inFile)) return false;
      if (inFile != body.substr(0, there)) return !(bDiffers = true);
      body = body.substr(there);
      bodyAt += static_cast<int64_t>(there);
    }
    if (!body.empty() && !file.WriteAt(bodyAt, body)) return false;
    return Reach(ESwitchStep::kRewriting);
  };
  if (!ProduceRegion(saved, appended, kind, regionEnd, put, &sequences) || ::fdatasync(file.GetDescriptor()) != 0 ||
      !Reach(ESwitchStep::kRewritten))
    return bDiffers ? ERewrite::kDiffers : ERewrite::kFailed;
  return file.WriteAt(0, head) && ::fdatasync(file.GetDescriptor()) == 0 ? ERewrite::kDone : ERewrite::kFailed;
}

// Where, read back from the region's end, the file of a settled region
// begins to hold what the switch left there and has not yet rewritten: the
// copy's bytes from copyFrom (MeasureCopy) on, and behind the old length
// zeros and, in order, a tail of the saved appended bytes. -1 (errno set)
// when the files cannot be read.
int64_t SettledFrom(int fd, const SSavedText& saved, int appendedFd, int64_t copyFrom, int64_t regionEnd) {
  const int64_t appendedSize = SizeOf(appendedFd);
  if (appendedSize < 0) return -1;
  CBackwardReader file(fd, regionEnd);
  CBackwardReader appended(appendedFd, appendedSize);
  char c = 0, expected = 0;
  while (file.Position() > saved.m_nOldSize) {
    if (!file.Previous(c)) return -1;
    if (c != '\0' && (!appended.Previous(expected) || expected != c)) return file.Position() + 1;
  }
  // Where saved appended bytes were not met, the new content reached past
  // the old length.
  return appended.Position() == 0 ? std::max<int64_t>(copyFrom, kSwitchSignature.size()) : saved.m_nOldSize;
}

// The line of a switch that read bytes that read as UTF-8 as windows-1252
// letters, since the rest of the file reads so, and so changed them.
void LogRewrittenSequences(const std::string& path, const CUtf8SequenceCount& sequences, const SwitchLog& log) {
  if (sequences.GetCount() == 0 || !log) return;
  const bool bOne = sequences.GetCount() == 1;
  log(L"'" + platform::FromUtf8(path) + L"': the switch to UTF-8 read the file as windows-1252, and " +
      std::to_wstring(sequences.GetCount()) +
      (bOne ? L" byte sequence that reads as UTF-8 became the windows-1252 letters it stands for"
            : L" byte sequences that read as UTF-8 became the windows-1252 letters they stand for") +
      L", the first at byte " + std::to_wstring(sequences.GetFirst()) +
      (bOne ? L"; that is right where a windows-1252 writer wrote it, and wrong only where a program wrote it as UTF-8"
            : L"; that is right where a windows-1252 writer wrote them, and wrong only where a program wrote them as "
              L"UTF-8"));
}

namespace {

// What finishing a switch that another run left does to the file, made
// once from the file, the saved files and a kept file, so that the
// finisher carries out what a reader who may not write the file reads.
struct SFinishPlan {
  enum class EAction {
    kTakeAsIs,  // the file holds none of the switch's state: used as it is
    kSettle,    // pending, its region not settled: settled, then rewritten
    kRewrite,   // pending, its region settled: rewritten (m_bAsk: asked first whether it is still the switch's)
    kUndo,      // changed by another program before the rewrite began
    kKeep,      // changed after it began: finished, the file as found kept
  };
  EAction m_eAction = EAction::kTakeAsIs;
  bool m_bOwn = false;  // a switch of this run, never asked about
  SSavedText m_saved;
  std::optional<CTextMeasure> m_measure;
  CDescriptor m_appended;  // the saved appended bytes; none before the region settled
  EBeside m_eFound = EBeside::kPending;
  int64_t m_nLeastSize = 0, m_nCopyFrom = 0;
  int64_t m_nRegionEnd = -1;  // -1: not settled
  bool m_bAsk = false;
  std::optional<SShift> m_shift;
  SKeepPlan m_keep;

  EKind Kind() const { return m_measure->Kind(); }
  // The region's end once the measure knows the whole text.
  int64_t MeasuredEnd() const { return std::max(m_saved.m_nOldSize, m_measure->Needed()); }
};

// The saved text and its measure (with ECheck::kFileAsLeft, compared with
// the file at fd); false (errno set) when they cannot be read.
bool OpenPlan(int fd, const std::string& path, ECheck check, SFinishPlan& plan) {
  if (!OpenSavedText(path, plan.m_saved)) return false;
  plan.m_measure.emplace(plan.m_saved.m_bUtf16, plan.m_saved.m_bBigEndian);
  plan.m_nLeastSize =
      MeasureSaved(path, plan.m_saved, *plan.m_measure, plan.m_appended, fd, check, plan.m_nCopyFrom);
  return plan.m_nLeastSize >= 0;
}

// A finish that keeps the file at fd as found first.
void PlanKeep(int fd, SFinishPlan& plan) {
  plan.m_eAction = SFinishPlan::EAction::kKeep;
  plan.m_keep = {false, RowsBehindFrom(fd, plan.m_saved, plan.m_appended.Get(), plan.Kind(), plan.m_nRegionEnd), {}};
}

// Asks the settled region of a marked file whether it is still the
// switch's own: rewritten where it is, else undone or finished with the
// file as found kept. false (errno set) when the files cannot be read.
bool PlanByRegion(int fd, SFinishPlan& plan) {
  bool bFailed = false;
  const std::optional<EChanged> changed = ChangedRegion(fd, plan.m_saved, plan.m_appended.Get(), plan.Kind(),
                                                        plan.m_nRegionEnd, plan.m_nCopyFrom, plan.m_eFound, bFailed);
  if (bFailed) return false;
  plan.m_bAsk = false;
  if (!changed) {
    // Its blocks reached the disk out of order.
    plan.m_eAction = SFinishPlan::EAction::kRewrite;
  } else if (*changed == EChanged::kKeep) {
    PlanKeep(fd, plan);
  } else {
    if (!plan.m_shift)
      plan.m_shift =
          StateOfChangedFile(fd, plan.m_saved, plan.m_appended.Get(), plan.Kind(), plan.m_nRegionEnd, bFailed);
    if (bFailed || !plan.m_shift) return false;
    plan.m_eAction = SFinishPlan::EAction::kUndo;
  }
  return true;
}

// The plan for a switch that another run left beside the file at fd:
// where the file is no longer the one the switch left, the switch is
// dropped, or undone or finished where the file still holds its state,
// wherever another program's change of its first rows moved it. false
// (errno set) when the files cannot be read.
bool MakePlan(int fd, const std::string& path, SFinishPlan& plan) {
  using EAction = SFinishPlan::EAction;
  if (!OpenPlan(fd, path, ECheck::kFileAsLeft, plan)) return false;
  const SSavedText& saved = plan.m_saved;
  const bool bSettled = plan.m_appended.Get() >= 0;
  const bool bMarkable = saved.m_nOldSize >= static_cast<int64_t>(kSwitchSignature.size());
  if (bSettled) plan.m_nRegionEnd = plan.m_nLeastSize;
  // A file whose first row a mend gave back (one that a kill cut short
  // ended first) is undone: the mend is the undo's first step.
  if (Exists(MendKeptPath(path))) {
    bool bFailed = false;
    plan.m_shift = StateOfChangedFile(fd, saved, plan.m_appended.Get(), plan.Kind(), plan.m_nLeastSize, bFailed);
    if (bFailed) return false;
    if (!plan.m_shift) plan.m_shift = SShift{};
    if (bSettled) plan.m_nRegionEnd = plan.MeasuredEnd();
    plan.m_eAction = EAction::kUndo;
    return true;
  }
  // A finish on a changed file that a kill cut short goes on from the file
  // it kept, and from the rows appended to the file since.
  if (bSettled && bMarkable && Exists(KeptCopyPath(path))) {
    CKeptBytes kept;
    if (!kept.Open(KeptCopyPath(path), false)) return false;
    plan.m_eAction = EAction::kKeep;
    plan.m_keep.m_bKeptBefore = true;
    plan.m_keep.m_behindFrom = RowsBehindFrom(kept.Kept(), saved, plan.m_appended.Get(), plan.Kind(), plan.m_nRegionEnd);
    plan.m_keep.m_appendedFrom =
        AppendedSince(fd, kept, {plan.m_keep.m_behindFrom.value_or(kept.KeptSize()), plan.m_nRegionEnd});
    return true;
  }
  const std::optional<EBeside> found = FoundBeside(fd, saved, plan.m_appended, plan.m_nLeastSize, plan.m_nCopyFrom);
  if (!found) return false;
  plan.m_eFound = *found;
  if (*found != EBeside::kPending) {
    bool bFailed = false;
    plan.m_shift = StateOfChangedFile(fd, saved, plan.m_appended.Get(), plan.Kind(), plan.m_nLeastSize, bFailed);
    if (bFailed) return false;
  }
  if (!plan.m_shift && (*found == EBeside::kEnded || *found == EBeside::kStale)) {
    // Another program made the file what it is: its owner wanted it so.
    plan.m_eAction = EAction::kTakeAsIs;
    return true;
  }
  if (!bSettled) {
    plan.m_eAction = plan.m_shift ? EAction::kUndo : EAction::kSettle;
    return true;
  }
  // The measure knows the whole text, and so its encoding.
  plan.m_nRegionEnd = plan.MeasuredEnd();
  if (plan.m_shift && plan.m_shift->m_nMarkAt != 0) {
    // The first rows changed: the mark moved or went.
    const int begun = BegunBeforeShift(fd, saved, plan.m_shift->m_nDelta);
    if (begun < 0) return false;
    if (begun == 1)
      PlanKeep(fd, plan);
    else
      plan.m_eAction = EAction::kUndo;
    return true;
  }
  if (*found != EBeside::kPending) return PlanByRegion(fd, plan);
  plan.m_eAction = EAction::kRewrite;
  plan.m_bAsk = bMarkable;
  return true;
}

// Carries the plan out on the file, under its lock.
bool CarryOut(CTextFile& file, SFinishPlan& plan) {
  using EAction = SFinishPlan::EAction;
  const std::string& path = file.GetNativePath();
  const int fd = file.GetDescriptor();
  const SSavedText& saved = plan.m_saved;
  switch (plan.m_eAction) {
    case EAction::kTakeAsIs:
      DropLeftoversOfAnotherFile(fd, path, saved, plan.m_appended.Get(), plan.Kind(), std::max<int64_t>(0, plan.m_nRegionEnd),
                                 plan.m_eFound, file.GetSwitchLog());
      return true;
    case EAction::kUndo:
      return UndoChangedFile(file, saved, *plan.m_shift, plan.m_nRegionEnd);
    case EAction::kKeep:
      return KeepAndFinish(file, saved, plan.m_appended.Get(), plan.Kind(), plan.m_nRegionEnd, plan.m_keep);
    case EAction::kSettle:
      if (!SettleHere(file, saved, *plan.m_measure)) {
        SBlanksLeft blanksLeft;
        if (UndoSwitch(file, saved, 0, SReservation{saved.m_nOldSize, -1, 0, saved.m_bUtf16}, blanksLeft))
          DropPendingSwitch(path);
        return false;
      }
      plan.m_appended.Reset(::open(AppendedCopyPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
      if (plan.m_appended.Get() < 0) return false;
      plan.m_nRegionEnd = plan.MeasuredEnd();
      plan.m_eAction = EAction::kRewrite;
      return CarryOut(file, plan);
    case EAction::kRewrite:
      break;
  }
  const int64_t settledFrom =
      plan.m_bAsk ? SettledFrom(fd, saved, plan.m_appended.Get(), plan.m_nCopyFrom, plan.m_nRegionEnd) : 0;
  if (settledFrom < 0) return false;
  CUtf8SequenceCount sequences;
  switch (RewriteRegion(file, saved, BlocksOfFile(plan.m_appended.Get()), plan.Kind(), plan.m_nRegionEnd, sequences,
                        settledFrom)) {
    case ERewrite::kFailed:
      return false;
    case ERewrite::kDiffers:
      return PlanByRegion(fd, plan) && CarryOut(file, plan);
    case ERewrite::kDone:
      break;
  }
  LogRewrittenSequences(path, sequences, file.GetSwitchLog());
  DropLeftovers(path, plan.m_bOwn ? EBeside::kJustFinished : EBeside::kPending, file.GetSwitchLog());
  return true;
}

// Takes a switch on from wherever it stands, its copy made (check:
// whether another run left it).
bool FinishSwitch(CTextFile& file, ECheck check) {
  const std::string& path = file.GetNativePath();
  SFinishPlan plan;
  if (check == ECheck::kNone) {
    if (!OpenPlan(file.GetDescriptor(), path, check, plan)) return false;
    plan.m_bOwn = true;
    plan.m_eAction = SFinishPlan::EAction::kSettle;
    return CarryOut(file, plan);
  }
  // The mend of a first row that a kill cut short goes on first.
  if (Exists(MendKeptPath(path))) {
    SSavedText saved;
    if (!OpenSavedText(path, saved) || !MendFirstRow(file, saved)) return false;
  }
  return MakePlan(file.GetDescriptor(), path, plan) && CarryOut(file, plan);
}

// What undoing the switch gives the file at fd another program changed,
// as UndoChangedFile leaves it.
bool ReadUndone(int fd, const SFinishPlan& plan, std::string& bytes) {
  const SSavedText& saved = plan.m_saved;
  SShift moved = *plan.m_shift;
  const int64_t rowEnd = moved.m_nMarkAt < 0 ? RowWithRemnantEnd(fd, saved).value_or(-1) : -1;
  std::string row;
  if (!ForEachBlock(fd, 0, AppendTo(bytes)) ||
      (rowEnd >= 0 && !ReadBlock(saved.m_copy.Get(), 0, static_cast<size_t>(FirstRowEnd(saved)), row)))
    return false;
  if (rowEnd >= 0) {
    // As the undo gives the first row back (MendFirstRow).
    bytes.replace(0, static_cast<size_t>(rowEnd), row);
    moved.m_nDelta += static_cast<int64_t>(row.size()) - rowEnd;
  }
  const std::optional<SReservation> reservation = ReservationOf(fd, saved, moved, plan.m_nRegionEnd);
  return reservation && UndoneText(saved, moved.m_nMarkAt, *reservation, bytes);
}

// What carrying the plan out gives the file at fd; nothing is written. A
// file that is no longer the switch's is read as it is, and what stands
// beside it goes where it can; other copies stay for a writer.
bool ReadPlanned(int fd, const std::string& path, SFinishPlan& plan, std::string& bytes, const SwitchLog& log) {
  using EAction = SFinishPlan::EAction;
  const SSavedText& saved = plan.m_saved;
  bytes.clear();
  std::string scanned;  // what others appended to a region not yet settled
  BlockSource appended = [&scanned](const BlockSink& use) { return use(scanned); };
  if (plan.m_appended.Get() >= 0) appended = BlocksOfFile(plan.m_appended.Get());
  const auto region = [&] { return ProduceRegion(saved, appended, plan.Kind(), plan.m_nRegionEnd, AppendTo(bytes)); };
  switch (plan.m_eAction) {
    case EAction::kTakeAsIs:
      DropLeftoversOfAnotherFile(fd, path, saved, plan.m_appended.Get(), plan.Kind(), std::max<int64_t>(0, plan.m_nRegionEnd),
                                 plan.m_eFound, log);
      return ForEachBlock(fd, 0, AppendTo(bytes));
    case EAction::kUndo:
      return ReadUndone(fd, plan, bytes);
    case EAction::kKeep: {
      if (!plan.m_keep.m_bKeptBefore)
        return region() && (!plan.m_keep.m_behindFrom || ForEachBlock(fd, *plan.m_keep.m_behindFrom, AppendTo(bytes)));
      CKeptBytes kept;
      return kept.Open(KeptCopyPath(path), false) && region() &&
             kept.ForEach(plan.m_keep.m_behindFrom.value_or(kept.KeptSize()), AppendTo(bytes)) &&
             (!plan.m_keep.m_appendedFrom || ForEachBlock(fd, *plan.m_keep.m_appendedFrom, AppendTo(bytes)));
    }
    case EAction::kSettle:
      if (SettleRegion(fd, saved.m_nOldSize, *plan.m_measure, AppendTo(scanned), false) < 0) return false;
      plan.m_nRegionEnd = plan.MeasuredEnd();
      break;
    case EAction::kRewrite:
      if (plan.m_bAsk) return PlanByRegion(fd, plan) && ReadPlanned(fd, path, plan, bytes, log);
      break;
  }
  return region() && ForEachBlock(fd, plan.m_nRegionEnd, AppendTo(bytes));
}

// The content that finishing the switch would give the file at fd, or
// that undoing it would give a file another program changed before the
// rewrite began; nothing is written, and a line tells that the copies
// stay for a writer.
bool ReadPendingText(int fd, const std::string& path, std::string& bytes, const SwitchLog& log) {
  // Read as the mend of a first row that a kill cut short leaves the file.
  CDescriptor mended;
  if (Exists(MendKeptPath(path))) {
    SSavedText saved;
    if (!OpenSavedText(path, saved) || !MendedInMemory(fd, path, saved, mended)) return false;
    fd = mended.Get();
  }
  SFinishPlan plan;
  if (!MakePlan(fd, path, plan) || !ReadPlanned(fd, path, plan, bytes, log)) return false;
  if (plan.m_eAction != SFinishPlan::EAction::kTakeAsIs && log)
    log(L"'" + platform::FromUtf8(path) +
        L"': a switch to UTF-8 that another run left pending is read from its copies, which stay for a program that "
        L"may write the file");
  return true;
}

// What a kill left beside the file without the copy: a copy being made,
// or, between the two removals at a switch's end, the saved appended bytes.
void DropLeftoversWithoutCopy(const std::string& path, const SwitchLog& log) {
  if (SwitchLeftBeside(path))
    DropLeftovers(path, Exists(AppendedCopyPath(path)) ? EBeside::kEnded : EBeside::kUnbegun, log);
}

// The bytes from the descriptor's position to the end; also of a pipe.
bool ReadToEnd(int fd, std::string& bytes) {
  bytes.clear();
  if (const int64_t size = SizeOf(fd); size > 0) bytes.reserve(static_cast<size_t>(size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    bytes.append(buffer, static_cast<size_t>(n));
  }
}

// Finishes, or undoes, a switch left on the file at the path, under its
// write lock, where this program may write it.
void FinishPendingSwitchOf(const std::string& nativePath, const SwitchLog& log,
                           const std::function<void()>& onLongLockWait) {
  if (!Exists(nativePath)) return;
  CTextFile file;  // opening it finishes the switch
  file.Open(platform::FromUtf8(nativePath), false, log, onLongLockWait);
}

}  // namespace
}  // namespace text_switch_internal

void SetSwitchStepHook(SwitchStepHook hook) { text_switch_internal::g_pStepHook = hook; }

void SetSwitchBlockSize(size_t bytes) {
  using namespace text_switch_internal;
  g_nBlockSize = bytes == 0 ? kDefaultBlockSize : bytes;
}

bool SwitchToUtf8(CTextFile& file) {
  using namespace text_switch_internal;
  const int fd = file.GetDescriptor();
  const int64_t size = SizeOf(fd);
  if (size < 0 || !Reach(ESwitchStep::kSizeRead)) return false;
  {
    // A stale passing copy of an earlier attempt is overwritten.
    CDurableFile copy(SwitchCopyPath(file.GetNativePath()), PermissionsOf(fd));
    if (copy.Get() < 0 || !CopyRange(fd, size, copy.Get()) || !copy.Commit()) return false;
  }
  if (!Reach(ESwitchStep::kCopied)) {
    DropPendingSwitch(file.GetNativePath());
    return false;
  }
  return FinishSwitch(file, ECheck::kNone);
}

EPendingSwitch FinishPendingSwitch(CTextFile& file) {
  using namespace text_switch_internal;
  const std::string& path = file.GetNativePath();
  if (!Exists(SwitchCopyPath(path))) {
    // The lock held here means no switch is running.
    DropLeftoversWithoutCopy(path, file.GetSwitchLog());
    return EPendingSwitch::kNone;
  }
  return FinishSwitch(file, ECheck::kFileAsLeft) ? EPendingSwitch::kFinished : EPendingSwitch::kFailed;
}

ETextRead ReadTextFileContent(int fd, const std::string& nativePath, std::string& bytes, const SwitchLog& log,
                              const std::function<void()>& onLongLockWait) {
  using namespace text_switch_internal;
  // What the finisher could not remove, the read finds again: it tells
  // only where the finisher told nothing (the finisher's line of what the
  // switch changed comes with its line of what it could not remove).
  bool bFinisherTold = false;
  const SwitchLog finisherLog = [&bFinisherTold, &log](std::wstring_view line) {
    if (log) log(line);
    bFinisherTold = true;
  };
  const SwitchLog readLog = [&bFinisherTold, &log](std::wstring_view line) {
    if (!bFinisherTold && log) log(line);
  };
  // One line of a wait too, be it for the finish or for the read.
  bool bWaitTold = false;
  const std::function<void()> waitOnce = [&bWaitTold, &onLongLockWait] {
    if (!bWaitTold && onLongLockWait) onLongLockWait();
    bWaitTold = true;
  };
  if (SwitchLeftBeside(nativePath)) FinishPendingSwitchOf(nativePath, finisherLog, waitOnce);
  // The read lock waits for a running switch; while it is held none runs.
  ETextRead result = ETextRead::kFailed;
  WhileReadLocked(fd, [&] {
    if (Exists(SwitchCopyPath(nativePath))) {
      result = ReadPendingText(fd, nativePath, bytes, readLog) ? ETextRead::kOk : ETextRead::kSwitchUnreadable;
    } else {
      DropLeftoversWithoutCopy(nativePath, readLog);
      result = ReadToEnd(fd, bytes) ? ETextRead::kOk : ETextRead::kFailed;
    }
    return result == ETextRead::kOk;
  }, waitOnce);
  return result;
}

std::wstring UnreadableSwitchText(std::wstring_view path, int error) {
  return L"'" + std::wstring(path) + L"' is left half switched to UTF-8 by another program, and the copy beside it " +
         L"cannot be read: " + platform::ErrorText(error);
}
