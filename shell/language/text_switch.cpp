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
#include <utility>

#include "platform/files/error_text.h"
#include "platform/files/file_calls.h"
#include "platform/files/system_path.h"
#include "platform/process/end_cut.h"
#include "platform/text/utf8.h"
#include "shell/language/text_encoding.h"
#include "shell/language/text_file.h"
#include "shell/language/text_measure.h"
#include "shell/language/text_switch_parts.h"
#include "shell/language/text_switch_states.h"
#include "shell/language/utf8_sequence_count.h"

using platform::FileCalls;

namespace text_switch_internal {

// Memory that a switch takes does not grow with the file.
constexpr size_t kDefaultBlockSize = size_t{1} << 20;
size_t g_nBlockSize = kDefaultBlockSize;

namespace {

SwitchStepHook g_pStepHook = nullptr;

}  // namespace

// Whether the switch goes on past the step: false (the step failing as a
// failed write there would) where the program's end is cut short, which
// stops the switch at its next step so that each step is written whole, or
// where a test's hook makes it fail.
bool GoOnAtStep(ESwitchStep step) { return !platform::IsEndCut() && (!g_pStepHook || g_pStepHook(step)); }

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
    const ssize_t written = FileCalls().WriteVector(fd, vectors.data(), static_cast<int>(n));
    if (written < 0 && errno == EINTR) continue;
    if (written < bytes) {
      if (written >= 0) errno = ENOSPC;
      return false;
    }
    count -= bytes;
  }
  return true;
}

// The state of a file without the switch's copy beside it: nothing of a
// switch beside it, a copy being made, or what a switch that ended left
// (between the two removals at its end the saved appended bytes, or the
// old bytes it kept where its line could not be waited for).
ESwitchState StateWithoutCopy(const std::string& path) {
  return Exists(SwitchCopyPath(path) + ".part") && !Exists(AppendedCopyPath(path)) ? ESwitchState::kCopying
         : SwitchLeftBeside(path)                                                  ? ESwitchState::kEnded
                                                                                   : ESwitchState::kUntouched;
}

namespace {

BlockSink FeedTo(CTextMeasure& measure) {
  return [&measure](std::string_view bytes) {
    measure.Feed(bytes);
    return true;
  };
}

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

}  // namespace

bool OpenSavedText(const std::string& path, SSavedText& saved) {
  saved.m_copy.Reset(FileCalls().Open(SwitchCopyPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW, 0));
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

// Feeds the measure the text that the saved files hold, and opens the
// saved appended bytes where they are (the region is then settled). The
// least length of the file the switch left: the region's end once it is
// settled, else the old length; -1 (errno set) on failure. With
// EWhose::kAnotherRun, copyFrom tells where the file at fd holds the
// copy's bytes from on (MeasureCopy; before the region is settled only
// whether it holds all of them); else it is 0.
int64_t MeasureSaved(const std::string& path, const SSavedText& saved, CTextMeasure& measure, CDescriptor& appended,
                     int fd, EWhose whose, int64_t& copyFrom) {
  appended.Reset(FileCalls().Open(AppendedCopyPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW, 0));
  if (appended.Get() < 0 && errno != ENOENT) return -1;
  const bool bSettled = appended.Get() >= 0;
  if (!MeasureCopy(saved, measure, whose == EWhose::kThisRun ? -1 : fd, bSettled, copyFrom)) return -1;
  if (!bSettled) return saved.m_nOldSize;
  if (!ForEachBlock(appended.Get(), 0, FeedTo(measure))) return -1;
  return std::max(saved.m_nOldSize, measure.Needed());
}

// The state the file at fd shows by its first bytes and its length alone.
// As the switch left it (no shorter than leastSize: before its region is
// settled, holding the copy, copyFrom 0; after, marked, or with fewer old
// bytes than the mark starting as the switch left it; the region itself
// asked later): kCopied before the region settled, kSettled after. Changed
// by another program but still beginning with the pending mark:
// kChangedUnbegun, the region asked later. Else the switch is gone from it:
// kEnded (marked UTF-8 and as long), or kReplaced. nullopt (errno set) when
// the files cannot be read.
std::optional<ESwitchState> StateByStartAndLength(int fd, const SSavedText& saved, const CDescriptor& appended,
                                                  int64_t leastSize, int64_t copyFrom) {
  std::string start;
  const int64_t size = SizeOf(fd);
  if (size < 0 || !ReadBlock(fd, 0, kSwitchSignature.size(), start)) return std::nullopt;
  const bool bMarked = saved.m_nOldSize >= static_cast<int64_t>(kSwitchSignature.size()) && start == kSwitchSignature;
  const ESwitchState asLeft = appended.Get() < 0 ? ESwitchState::kCopied : ESwitchState::kSettled;
  if (appended.Get() < 0)
    return size >= leastSize && copyFrom == 0 ? asLeft
           : bMarked                           ? ESwitchState::kChangedUnbegun
                                               : ESwitchState::kReplaced;
  if (bMarked) return size >= leastSize ? asLeft : ESwitchState::kChangedUnbegun;
  if (size < leastSize) return ESwitchState::kReplaced;
  if (saved.m_nOldSize < static_cast<int64_t>(kSwitchSignature.size()) &&
      StartsAsLeftUnmarked(start, saved, leastSize, appended.Get()))
    return asLeft;
  return start.starts_with(kUtf8Mark) ? ESwitchState::kEnded : ESwitchState::kReplaced;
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
      if (!GoOnAtStep(ESwitchStep::kGrowing) || !AppendZeros(fd, measure.Needed() - scanned)) return -1;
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
      (!file.WriteAt(0, kSwitchSignature) || FileCalls().Sync(fd, true) != 0 || !GoOnAtStep(ESwitchStep::kMarked)))
    return false;
  CDurableFile appended(AppendedCopyPath(file.GetNativePath()), PermissionsOf(fd));
  return appended.Get() >= 0 &&
         SettleRegion(fd, saved.m_nOldSize, measure, [&appended](std::string_view b) { return appended.Append(b); },
                      true) >= 0 &&
         appended.Commit();
}

namespace {

bool IsAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }

// Whether the bytes are UTF-8 up to a character cut short by their end.
bool EndsInCutUtf8(std::string_view bytes) {
  const size_t at = platform::FindNonUtf8(bytes);
  if (at == std::string_view::npos || bytes.size() - at >= platform::Utf8SequenceLength(bytes[at])) return false;
  return std::ranges::all_of(bytes.substr(at + 1),
                             [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; });
}

// Whether a row not ended reads as UTF-8 by the rule for a file whose only
// cut character is its last: UTF-8 up to a character its end cuts short,
// with a character beyond ASCII before it.
bool OpenRowReadsAsUtf8(std::string_view row) {
  return EndsInCutUtf8(row) && !std::ranges::all_of(row.substr(0, platform::FindNonUtf8(row)), IsAscii);
}

}  // namespace

// Whether a row read on its own by the reading rule reads as UTF-8: valid
// UTF-8 that holds a character beyond ASCII.
bool RowReadsAsUtf8(std::string_view row) {
  return !std::ranges::all_of(row, IsAscii) && platform::IsUtf8(row);
}

void CRowByTheRule::Feed(std::string_view bytes) {
  for (size_t end; !m_bFound && (end = bytes.find_first_of(std::string_view("\r\n\0", 3))) != std::string_view::npos;
       bytes.remove_prefix(end + 1)) {
    m_strRow += bytes.substr(0, end);
    m_bFound = RowReadsAsUtf8(m_strRow);
    m_strRow.clear();
  }
  if (!m_bFound) m_strRow += bytes;
}

bool CRowByTheRule::Found() const {
  return m_bFound || RowReadsAsUtf8(m_strRow) || OpenRowReadsAsUtf8(m_strRow);
}

std::optional<bool> RowByTheRuleFrom(int fd, int64_t from) {
  CRowByTheRule rows;
  const bool ok = ForEachBlock(fd, from, [&rows](std::string_view block) {
    rows.Feed(block);
    return !rows.Found();
  });
  if (!ok && !rows.Found()) return std::nullopt;
  return rows.Found();
}

// Hands out the region's new content in blocks: the mark, the text of the
// copy and of the appended bytes as UTF-8, and, where that is shorter than
// the region, a line of blanks up to its end. In a text converted from
// windows-1252, each whole row that others appended behind the copy is
// read on its own by the reading rule, since they may write by the mark
// they see: one that reads as UTF-8 stays as written (never longer than
// its conversion, which the region was measured for). A row that others
// began appending and had not ended when the region settled (not in a
// UTF-16 file) ends the region instead, behind the blanks, so that the
// rest of it, which its writer appends behind the reservation, joins it;
// cut inside a character, or reading as UTF-8, its bytes stay as written,
// since its rest finishes that character or row. So does the copy's own last row where it is
// not ended and reads as UTF-8 up to a character cut at its end (the rule
// for a file whose only cut character is its last). Where the rows behind
// the region are not what follows it (bRowsFollow false: a finish that
// cannot tell where they stand), that row ends where it stands, the blanks
// behind it. What it converted from windows-1252 and the rows it kept go
// to pNotes.
bool ProduceRegion(const SSavedText& saved, const BlockSource& appended, EKind kind, int64_t regionEnd,
                   const BlockSink& put, SConversionNotes* pNotes, bool bRowsFollow) {
  CUtf8Converter converter(kind);
  // Only there may a row read otherwise than the whole text.
  const bool bByRows = kind == EKind::kWindows1252;
  std::string out(kUtf8Mark);
  int64_t produced = 0;
  bool bLineEnded = true;
  // The bytes behind the last line end, held back; bRowOpen where the row
  // they begin began in the copy and is converted with it.
  std::string openRow;
  bool bRowOpen = false;
  auto flush = [&]() {
    produced += static_cast<int64_t>(out.size());
    const bool ok = put(out);
    out.clear();
    return ok;
  };
  auto noteEnd = [&](size_t from) {
    if (out.size() > from) bLineEnded = IsLineEnd(out.back());
  };
  auto convertInto = [&](std::string_view bytes) {
    if (pNotes && bByRows) pNotes->m_sequences.Feed(bytes);
    const size_t from = out.size();
    converter.Convert(bytes, out);
    noteEnd(from);
  };
  auto keepInto = [&](std::string_view row) {
    if (pNotes) {
      pNotes->m_sequences.Skip(row.size());
      ++pNotes->m_nKeptRows;
    }
    out += row;
    bLineEnded = true;
  };
  // Hands the bytes up to their last line end to take, behind what
  // openRow holds, and holds back the rest; with bWhole converts them all.
  const auto byRows = [&](std::string_view bytes, bool bWhole, const auto& take) {
    if (bWhole) {
      convertInto(bytes);
      return flush();
    }
    const size_t end = bytes.find_last_of("\r\n");
    if (end == std::string_view::npos) {
      openRow += bytes;
      return true;
    }
    take(bytes.substr(0, end + 1));
    openRow = bytes.substr(end + 1);
    return flush();
  };
  const auto convertCopy = [&](std::string_view bytes) {
    return byRows(bytes, !bByRows, [&](std::string_view ended) {
      convertInto(std::exchange(openRow, {}));
      convertInto(ended);
    });
  };
  const auto convertAppended = [&](std::string_view bytes) {
    return byRows(bytes, saved.m_bUtf16, [&](std::string_view ended) {
      openRow += ended;
      std::string_view rows = openRow;
      if (std::exchange(bRowOpen, false) || !bByRows) {
        const size_t first = bByRows ? rows.find_first_of("\r\n") + 1 : rows.size();
        convertInto(rows.substr(0, first));
        rows.remove_prefix(first);
      }
      for (size_t at = 0; at < rows.size();) {
        const size_t rowEnd = rows.find_first_of("\r\n", at) + 1;
        const std::string_view row = rows.substr(at, rowEnd - at);
        RowReadsAsUtf8(row) ? keepInto(row) : convertInto(row);
        at = rowEnd;
      }
    });
  };
  if (!ForEachBlock(saved.m_copy.Get(), static_cast<int64_t>(saved.m_nMarkSize), convertCopy)) return false;
  // The copy's last row, not ended: as written where it reads as UTF-8 up
  // to a cut character, its rest perhaps among the appended bytes.
  if (!openRow.empty() && !OpenRowReadsAsUtf8(openRow)) convertInto(std::exchange(openRow, {}));
  bRowOpen = !bLineEnded;
  if (!appended(convertAppended)) return false;
  if (bRowOpen) {
    convertInto(std::exchange(openRow, {}));
    if (!flush()) return false;
  }
  std::string lastRow;
  if (!openRow.empty() && bByRows && (EndsInCutUtf8(openRow) || RowReadsAsUtf8(openRow))) {
    lastRow = openRow;
  } else if (!openRow.empty()) {
    if (pNotes && bByRows) pNotes->m_sequences.Feed(openRow);
    converter.Convert(openRow, lastRow);
  }
  const size_t from = out.size();
  converter.Finish(out);
  noteEnd(from);
  const int64_t rest = regionEnd - produced - static_cast<int64_t>(out.size() + lastRow.size());
  if (!bRowsFollow && !lastRow.empty()) {
    out += lastRow;
    bLineEnded = false;
  }
  out += BlankLine(static_cast<size_t>(std::max<int64_t>(0, rest)), bLineEnded);
  if (bRowsFollow) out += lastRow;
  return flush();
}

bool ProduceRegion(const SSwitchText& text, const BlockSink& put, SConversionNotes* pNotes, bool bRowsFollow) {
  return ProduceRegion(text.m_saved, BlocksOfFile(text.m_nAppendedFd), text.m_eKind, text.m_nRegionEnd, put, pNotes,
                       bRowsFollow);
}

// Writes the region's new content over it; the first bytes go last, so
// that the signature stays until all else is on disk. The file already
// holds the new content from byte 4 to checkUntil where a finish that a
// kill cut short wrote it: each block of that part is read instead of
// written, and kDiffers says, with nothing written, that it does not.

ERewrite RewriteRegion(CTextFile& file, const SSwitchText& text, SConversionNotes& notes, int64_t checkUntil,
                       bool bRowsFollow) {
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
    return GoOnAtStep(ESwitchStep::kRewriting);
  };
  if (!ProduceRegion(text, put, &notes, bRowsFollow) ||
      FileCalls().Sync(file.GetDescriptor(), true) != 0 || !GoOnAtStep(ESwitchStep::kRewritten))
    return bDiffers ? ERewrite::kDiffers : ERewrite::kFailed;
  if (!KeepOldBytes(file.GetNativePath(), text.m_saved, notes.m_sequences)) return ERewrite::kFailed;
  return file.WriteAt(0, head) && FileCalls().Sync(file.GetDescriptor(), true) == 0 ? ERewrite::kDone
                                                                                   : ERewrite::kFailed;
}

// Where, read back from the region's end, the file of a settled region
// begins to hold what the switch left there and has not yet rewritten: the
// copy's bytes from copyFrom (MeasureCopy) on, and behind the old length
// zeros and, in order, a tail of the saved appended bytes. -1 (errno set)
// when the files cannot be read.
int64_t SettledFrom(int fd, const SSwitchText& text, int64_t copyFrom) {
  const SSavedText& saved = text.m_saved;
  const int64_t appendedSize = SizeOf(text.m_nAppendedFd);
  if (appendedSize < 0) return -1;
  CBackwardReader file(fd, text.m_nRegionEnd);
  CBackwardReader appended(text.m_nAppendedFd, appendedSize);
  char c = 0, expected = 0;
  while (file.Position() > saved.m_nOldSize) {
    if (!file.Previous(c)) return -1;
    if (c != '\0' && (!appended.Previous(expected) || expected != c)) return file.Position() + 1;
  }
  // Where saved appended bytes were not met, the new content reached past
  // the old length.
  return appended.Position() == 0 ? std::max<int64_t>(copyFrom, kSwitchSignature.size()) : saved.m_nOldSize;
}

// Where the switch read a text that is mostly UTF-8 as windows-1252 (the
// sequences that read as UTF-8 outnumber the bytes beyond ASCII that do
// not: a UTF-8 file that a cut character turned), keeps the copy of the
// old bytes beside the file, as the switched text cannot give them back:
// linked (else copied) under a passing name before the first bytes end the
// switch, so that a kill leaves it for the next run to name. false (errno
// set) where it cannot be kept.
bool KeepOldBytes(const std::string& path, const SSavedText& saved, const CUtf8SequenceCount& sequences) {
  const std::string before = BeforeUtf8Path(path);
  if (sequences.GetCount() <= sequences.GetStray() ||
      FileCalls().Link(SwitchCopyPath(path).c_str(), before.c_str()) == 0 || errno == EEXIST)
    return true;
  CDurableFile copy(before, PermissionsOf(saved.m_copy.Get()));
  return copy.Get() >= 0 && CopyRange(saved.m_copy.Get(), saved.m_nOldSize, copy.Get()) && copy.Commit();
}

// The line of a switch that read bytes that read as UTF-8 as windows-1252
// letters, since the rest of the file reads so, and so changed them: it
// names where the file stops being UTF-8, so that a cut character there
// can be found, and the old bytes where they are kept (KeepOldBytes), which
// take their name once it is written. And the line of the rows others
// appended that it kept as written, since they read as UTF-8.
void LogRewrittenSequences(const std::string& path, const SConversionNotes& notes, const SwitchLog& log) {
  if (!log) return;
  const std::wstring name = L"'" + platform::PathFromSystem(path) + L"': ";
  if (const int64_t count = notes.m_sequences.GetCount(); count > 0) {
    const bool bOne = count == 1;
    const int64_t broken = notes.m_sequences.GetBroken();
    std::vector<SNamedFile> before;
    AddBeforeUtf8File(path, before);
    LogAndName(path, before, log, name + L"the switch to UTF-8 read the file as windows-1252" +
        (broken >= 0 ? L" (it stops being UTF-8 at byte " + std::to_wstring(broken) + L")" : L"") + L", and " +
        std::to_wstring(count) +
        (bOne ? L" byte sequence that reads as UTF-8 became the windows-1252 letters it stands for"
              : L" byte sequences that read as UTF-8 became the windows-1252 letters they stand for") +
        (bOne ? L"; that is right where a windows-1252 writer wrote it, and wrong only where a program wrote it as "
                L"UTF-8"
              : L"; that is right where a windows-1252 writer wrote them, and wrong only where a program wrote them "
                L"as UTF-8") +
        BeforeUtf8Text(before));
  }
  if (const int64_t kept = notes.m_nKeptRows; kept > 0)
    log(name + std::to_wstring(kept) +
        (kept == 1 ? L" row that another program appended while the switch to UTF-8 ran reads as UTF-8 and was kept "
                     L"as written"
                   : L" rows that other programs appended while the switch to UTF-8 ran read as UTF-8 and were kept "
                     L"as written"));
}

namespace {

// What a kill left beside the file without the copy goes: the part-made
// copy of a switch that never began, or what one that had ended left.
void RemovePartCopyOrEndedLeftovers(const std::string& path, const SwitchLog& log) {
  const ESwitchState state = StateWithoutCopy(path);
  if (state != ESwitchState::kUntouched) RemoveCopiesAndTell(path, state, EWhose::kAnotherRun, log);
}

// The bytes from the descriptor's position to the end; also of a pipe.
bool ReadToEnd(int fd, std::string& bytes) {
  bytes.clear();
  if (const int64_t size = SizeOf(fd); size > 0) bytes.reserve(static_cast<size_t>(size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = FileCalls().Read(fd, buffer, sizeof buffer);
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
  file.Open(platform::PathFromSystem(nativePath), false, log, onLongLockWait);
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
  platform::CUncutWrite uncut;
  const int fd = file.GetDescriptor();
  const int64_t size = SizeOf(fd);
  file.SetFailedStep(L"the copy beside it that its switch to UTF-8 needs cannot be made");
  if (size < 0 || !GoOnAtStep(ESwitchStep::kSizeRead)) return false;
  {
    // A stale passing copy of an earlier attempt is overwritten.
    CDurableFile copy(SwitchCopyPath(file.GetNativePath()), PermissionsOf(fd));
    if (copy.Get() < 0 || !CopyRange(fd, size, copy.Get()) || !copy.Commit()) return false;
  }
  file.SetFailedStep(L"its switch to UTF-8 cannot go on");
  if (!GoOnAtStep(ESwitchStep::kCopied)) {
    DropPendingSwitch(file.GetNativePath(), file.GetSwitchLog());
    return false;
  }
  return FinishSwitch(file, EWhose::kThisRun);
}

EPendingSwitch FinishPendingSwitch(CTextFile& file) {
  using namespace text_switch_internal;
  platform::CUncutWrite uncut;
  const std::string& path = file.GetNativePath();
  if (!Exists(SwitchCopyPath(path))) {
    // The lock held here means no switch is running.
    RemovePartCopyOrEndedLeftovers(path, file.GetSwitchLog());
    return EPendingSwitch::kNone;
  }
  return FinishSwitch(file, EWhose::kAnotherRun) ? EPendingSwitch::kFinished : EPendingSwitch::kFailed;
}

ETextRead ReadTextFileContent(int fd, const std::string& nativePath, std::string& bytes, const SwitchLog& log,
                              const std::function<void()>& onLongLockWait) {
  if (IsStreamDescriptor(fd)) return ReadTextStream(fd, bytes) ? ETextRead::kOk : ETextRead::kFailed;
  using namespace text_switch_internal;
  // What the finisher could not remove, the read finds again: it tells
  // only where the finisher told nothing (the finisher's line of what the
  // switch changed comes with its line of what it could not remove).
  bool bFinisherTold = false;
  const SwitchLog finisherLog(
      [&bFinisherTold, &log](std::wstring_view line) {
        log(line);
        bFinisherTold = true;
      },
      [&bFinisherTold, &log](std::wstring_view line) {
        bFinisherTold = true;
        return log.Written(line);
      });
  const SwitchLog readLog(
      [&bFinisherTold, &log](std::wstring_view line) {
        if (!bFinisherTold) log(line);
      },
      [&bFinisherTold, &log](std::wstring_view line) { return !bFinisherTold && log.Written(line); });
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
      RemovePartCopyOrEndedLeftovers(nativePath, readLog);
      result = ReadToEnd(fd, bytes) ? ETextRead::kOk : ETextRead::kFailed;
      if (result == ETextRead::kOk && bytes.starts_with(kSwitchSignature))
        log(MarkWithoutSwitchText(platform::PathFromSystem(nativePath)));
    }
    return result == ETextRead::kOk;
  }, waitOnce);
  return result;
}

std::wstring UnreadableSwitchText(std::wstring_view path, int error) {
  return L"'" + std::wstring(path) + L"' is left half switched to UTF-8 by another program, and the copy beside it " +
         L"cannot be read: " + platform::ErrorText(error);
}

std::wstring MarkWithoutSwitchText(std::wstring_view path) {
  return L"'" + std::wstring(path) + L"' begins with EF BB BF FF, the mark of a switch to UTF-8 left pending, but no " +
         L"copy of a switch stands beside it: it is used as it stands, its FF read as U+FFFD; mend its first row by " +
         L"hand";
}
