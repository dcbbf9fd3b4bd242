#include "shell/language/text_switch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "platform/files/error_text.h"
#include "platform/files/file_io.h"
#include "platform/text/utf16.h"
#include "platform/text/utf8.h"
#include "shell/language/code_pages.h"
#include "shell/language/text_encoding.h"
#include "shell/language/text_file.h"
#include "shell/language/unmarked_text_scan.h"
#include "shell/language/utf8_sequence_count.h"

namespace {

// Memory that a switch takes does not grow with the file.
constexpr size_t kDefaultBlockSize = size_t{1} << 20;
size_t g_nBlockSize = kDefaultBlockSize;
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

SwitchStepHook g_pStepHook = nullptr;

// false when a test's hook makes the step fail.
bool Reach(ESwitchStep step) { return !g_pStepHook || g_pStepHook(step); }

std::string Beside(const std::string& path, std::string_view suffix) {
  const size_t cut = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
  return path.substr(0, cut) + "." + path.substr(cut) + std::string(suffix);
}
std::string AppendedCopyPath(const std::string& path) { return Beside(path, ".utf8-appended"); }
// The file as another program left it, kept before a finish (or the mend
// of a first row that holds what is left of the mark) writes over it;
// under this name only until it is given its own.
std::string KeptCopyPath(const std::string& path) { return Beside(path, ".utf8-kept"); }
// The switch's whole text, kept before copies whose rows the file lacks
// go; under this name only until it is given its own.
std::string SwitchedTextPath(const std::string& path) { return Beside(path, ".utf8-switched"); }
// Everything a switch may leave beside the file; the copy first, since
// without it the other files mean nothing.
std::array<std::string, 8> SwitchFilesOf(const std::string& path) {
  const std::string copy = SwitchCopyPath(path), appended = AppendedCopyPath(path), kept = KeptCopyPath(path),
                    text = SwitchedTextPath(path);
  return {copy, appended, kept, text, copy + ".part", appended + ".part", kept + ".part", text + ".part"};
}
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Saves errno across clean-up calls.
struct SKeepErrno {
  int m_nErrno = errno;
  ~SKeepErrno() { errno = m_nErrno; }
};

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

class CDescriptor {
 public:
  explicit CDescriptor(int fd = -1) : m_nFd(fd) {}
  ~CDescriptor() { Reset(-1); }
  CDescriptor(const CDescriptor&) = delete;
  CDescriptor& operator=(const CDescriptor&) = delete;
  int Get() const { return m_nFd; }
  void Reset(int fd) {
    if (m_nFd >= 0) {
      SKeepErrno keep;
      ::close(m_nFd);
    }
    m_nFd = fd;
  }

 private:
  int m_nFd;
};

bool SyncFolderOf(const std::string& path) {
  CDescriptor folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return folder.Get() >= 0 && ::fsync(folder.Get()) == 0;
}

// Gives a file made beside the file under a passing name its own name,
// the first free one of NAME.SUFFIX, NAME.SUFFIX-2, ...: the rename never
// replaces a file, so an earlier one stays, and the file has one name at
// any moment. Empty when none was made or (errno set) it cannot be named.
std::string PlaceBeside(const std::string& path, const std::string& passing, std::string_view suffix) {
  errno = 0;
  if (!Exists(passing)) return {};
  for (int n = 1;; ++n) {
    std::string name = path + "." + std::string(suffix) + (n == 1 ? std::string() : "-" + std::to_string(n));
    if (::renameat2(AT_FDCWD, passing.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
      SyncFolderOf(path);
      return name;
    }
    if (errno != EEXIST) return {};
  }
}
// The file kept as found, as NAME.as-found.
std::string PlaceKeptFile(const std::string& path) { return PlaceBeside(path, KeptCopyPath(path), "as-found"); }
// The switch's whole text, as NAME.switched-to-utf8.
std::string PlaceSwitchedText(const std::string& path) {
  return PlaceBeside(path, SwitchedTextPath(path), "switched-to-utf8");
}

// Removes what a switch left beside the file, a kept file given its own
// name first (placed: that name); false (errno set) when some of it stays.
bool RemoveSwitchFiles(const std::string& path, std::string& placed) {
  int error = Exists(SwitchedTextPath(path)) && PlaceSwitchedText(path).empty() ? errno : 0;
  placed = PlaceKeptFile(path);
  const int placeError = errno;
  if (Exists(KeptCopyPath(path))) error = placeError;
  for (const std::string& name : SwitchFilesOf(path))
    if (name != KeptCopyPath(path) && name != SwitchedTextPath(path) && ::unlink(name.c_str()) != 0 &&
        errno != ENOENT)
      error = errno;
  errno = error;
  return error == 0;
}

// What stands beside a file, to a switch.
enum class EBeside {
  kPending,       // a switch to finish: the file is still the one it left
  kJustFinished,  // the copies of a switch this program has just finished
  kUnbegun,       // a copy being made when its maker was killed
  kEnded,         // what a switch that had ended (finished or undone) left
  kStale,         // copies beside a file replaced or cut since
  kChanged,       // a file another program changed while the mark stood in it
  kUndone,        // the copies of a switch undone on such a file
};

// Removes what a switch left beside the file, with a line in the log where
// it was stale or had ended, or where some of it cannot go (named then).
void DropLeftovers(const std::string& path, EBeside found, const SwitchLog& log, const std::string& textKept = {}) {
  SKeepErrno keep;
  std::string placed;
  const bool bRemoved = RemoveSwitchFiles(path, placed);
  const int error = errno;
  if ((bRemoved && placed.empty() && (found == EBeside::kJustFinished || found == EBeside::kUnbegun)) || !log)
    return;
  std::wstring line = L"'" + platform::FromUtf8(path) + L"': ";
  switch (found) {
    case EBeside::kPending:
    case EBeside::kJustFinished:
      line += L"the copies of the switch to UTF-8 just finished";
      break;
    case EBeside::kUnbegun:
      line += L"the part-made copy of a switch to UTF-8 that never began";
      break;
    case EBeside::kEnded:
      line += L"the leftovers of a switch to UTF-8 that had ended";
      break;
    case EBeside::kStale:
    case EBeside::kChanged:
      line += L"the copies of a switch to UTF-8 beside a file replaced since";
      break;
    case EBeside::kUndone:
      line += L"the copies of a switch to UTF-8 undone on a file another program changed since";
      break;
  }
  if (bRemoved) {
    line += L" are removed";
  } else {
    std::wstring names;
    for (const std::string& name : SwitchFilesOf(path))
      if (Exists(name)) names += (names.empty() ? L"'" : L", '") + platform::FromUtf8(name) + L"'";
    line += L" cannot be removed (" + names + L"): " + platform::ErrorText(error);
  }
  if (!placed.empty())
    line += L"; the file as another program left it is kept as '" + platform::FromUtf8(placed) + L"'";
  if (!textKept.empty())
    line += L"; the file lacks rows they hold, so the switch's whole text is kept first as '" +
            platform::FromUtf8(textKept) + L"'";
  log(line);
}

int64_t SizeOf(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

// The permission bits of the file, which the copies beside it take, so
// that whoever may read the file may read them (0600 where it cannot tell).
mode_t PermissionsOf(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? st.st_mode & 0777 : 0600;
}

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

// n bytes that read as a line of blanks of its own: a line end closes it,
// and opens it where the text before does not end a line.
std::string BlankLine(size_t n, bool bAfterLineEnd) {
  std::string line(n, ' ');
  if (n == 0) return line;
  line.back() = '\n';
  if (!bAfterLineEnd) line.front() = '\n';
  return line;
}

// Up to n bytes at the offset; fewer only at the end of the file.
bool ReadBlock(int fd, int64_t offset, size_t n, std::string& bytes) {
  bytes.resize(n);
  size_t got = 0;
  while (got < n) {
    const ssize_t r = ::pread(fd, bytes.data() + got, n - got, static_cast<off_t>(offset) + static_cast<off_t>(got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return false;
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  bytes.resize(got);
  return true;
}

// A file made whole under a passing name and renamed into place, so that
// it exists only complete and on disk.
class CDurableFile {
 public:
  CDurableFile(std::string path, mode_t mode) : m_strPath(std::move(path)), m_strPart(m_strPath + ".part") {
    m_nFd = ::open(m_strPart.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    // The mode given to open is cut by the umask; fchmod sets it whole.
    if (m_nFd >= 0 && ::fchmod(m_nFd, mode) != 0) {
      SKeepErrno keep;
      ::close(m_nFd);
      m_nFd = -1;
    }
  }
  ~CDurableFile() {
    SKeepErrno keep;
    if (m_nFd >= 0) ::close(m_nFd);
    if (!m_bDone) ::unlink(m_strPart.c_str());
  }
  CDurableFile(const CDurableFile&) = delete;
  CDurableFile& operator=(const CDurableFile&) = delete;
  int Get() const { return m_nFd; }
  bool Append(std::string_view bytes) { return m_nFd >= 0 && platform::WriteAll(m_nFd, bytes); }
  bool Commit() {
    m_bDone = m_nFd >= 0 && ::fsync(m_nFd) == 0 && ::rename(m_strPart.c_str(), m_strPath.c_str()) == 0 &&
              SyncFolderOf(m_strPath);
    return m_bDone;
  }

 private:
  std::string m_strPath, m_strPart;
  int m_nFd = -1;
  bool m_bDone = false;
};

// Copies in blocks, each one a step a test may stop at.
bool CopyRange(int from, int64_t size, int to) {
  loff_t in = 0;
  while (in < size) {
    const ssize_t n =
        ::copy_file_range(from, &in, to, nullptr, static_cast<size_t>(std::min<int64_t>(g_nBlockSize, size - in)), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n > 0) {
      if (!Reach(ESwitchStep::kCopying)) return false;
      continue;
    }
    if (n == 0) {
      errno = EIO;  // the file shrank under the lock
      return false;
    }
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return false;
    // Where the kernel cannot copy between these files, in blocks.
    std::string block;
    for (; in < size; in += static_cast<loff_t>(block.size())) {
      if (!ReadBlock(from, in, std::min<int64_t>(g_nBlockSize, size - in), block)) return false;
      if (block.empty()) {
        errno = EIO;
        return false;
      }
      if (!platform::WriteAll(to, block) || !Reach(ESwitchStep::kCopying)) return false;
    }
  }
  return true;
}

enum class EKind { kWindows1252, kUtf8, kUtf16Le, kUtf16Be };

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

// The state that both files beside the text file give.
struct SSavedText {
  CDescriptor m_copy;
  int64_t m_nOldSize = -1;
  bool m_bUtf16 = false, m_bBigEndian = false;
  size_t m_nMarkSize = 0;
};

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

using BlockSink = std::function<bool(std::string_view)>;
// Hands bytes to a sink block by block; false when reading failed or the
// sink refused.
using BlockSource = std::function<bool(const BlockSink&)>;

// Feeds the bytes of a file from the offset to its end, block by block.
bool ForEachBlock(int fd, int64_t offset, const BlockSink& use) {
  std::string block;
  for (;; offset += static_cast<int64_t>(block.size())) {
    if (!ReadBlock(fd, offset, g_nBlockSize, block)) return false;
    if (block.empty()) return true;
    if (!use(std::string_view(block))) return false;
  }
}

BlockSink FeedTo(CTextMeasure& measure) {
  return [&measure](std::string_view bytes) {
    measure.Feed(bytes);
    return true;
  };
}
BlockSink AppendTo(std::string& text) {
  return [&text](std::string_view bytes) {
    text += bytes;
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

// Hands out the region's new content in blocks: the mark, the text of the
// copy and of the appended bytes as UTF-8, and, where that is shorter than
// the region, a line of blanks up to its end. The sequences that would read
// as UTF-8 in a text converted from windows-1252 go to pSequences.
bool ProduceRegion(const SSavedText& saved, const BlockSource& appended, EKind kind, int64_t regionEnd,
                   const BlockSink& put, CUtf8SequenceCount* pSequences = nullptr) {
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
enum class ERewrite { kDone, kFailed, kDiffers };
ERewrite RewriteRegion(CTextFile& file, const SSavedText& saved, const BlockSource& appended, EKind kind,
                       int64_t regionEnd, CUtf8SequenceCount& sequences, int64_t checkUntil = 0) {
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

BlockSource BlocksOfFile(int fd) {
  return [fd](const BlockSink& use) { return ForEachBlock(fd, 0, use); };
}

// Reads a file backwards, a block at a time.
class CBackwardReader {
 public:
  CBackwardReader(int fd, int64_t end) : m_nFd(fd), m_nAt(end), m_nBlockAt(end) {}
  // The byte before the last one read; false at the start or on failure.
  bool Previous(char& c) {
    if (m_nAt == m_nBlockAt) {
      if (m_nAt == 0) return false;
      m_nBlockAt = std::max<int64_t>(0, m_nAt - static_cast<int64_t>(g_nBlockSize));
      if (!ReadBlock(m_nFd, m_nBlockAt, static_cast<size_t>(m_nAt - m_nBlockAt), m_strBlock) ||
          m_strBlock.size() != static_cast<size_t>(m_nAt - m_nBlockAt))
        return false;
    }
    --m_nAt;
    c = m_strBlock[static_cast<size_t>(m_nAt - m_nBlockAt)];
    return true;
  }
  int64_t Position() const { return m_nAt; }

 private:
  int m_nFd;
  int64_t m_nAt, m_nBlockAt;
  std::string m_strBlock;
};

// Where the run of zeros that ends at end begins (end: none).
int64_t ZeroRunStart(int fd, int64_t end) {
  CBackwardReader file(fd, end);
  char c = 0;
  while (file.Previous(c))
    if (c != '\0') return file.Position() + 1;
  return file.Position();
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

// How far from the file's start the pending mark is looked for, and how
// far from where the switch left them the ends of the reservation's zeros
// and of the copy's bytes: another program's edit of the first rows moves
// them, and so does one of any row before them.
constexpr int64_t kShiftReach = 4096;

// Where the switch's state stands in a file another program changed: the
// pending mark's place (-1: none within the reach) and the shift, how far
// the change moved the end of the region (before the region settled, of
// the old content); bKnown where something the switch left ends there.
struct SShift {
  int64_t m_nMarkAt = -1;
  int64_t m_nDelta = 0;
  bool m_bKnown = false;
};

// Where the pending mark stands within the reach; -1 where nowhere, -2
// (errno set) when the file cannot be read.
int64_t MarkWithinReach(int fd) {
  std::string start;
  if (!ReadBlock(fd, 0, kShiftReach + kSwitchSignature.size() - 1, start)) return -2;
  const size_t at = start.find(kSwitchSignature);
  return at == std::string::npos ? -1 : static_cast<int64_t>(at);
}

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

// Whether the file holds the new content's bytes from `from` to `to` at
// offsets moved by delta.
bool HoldsNewContent(int fd, const SSavedText& saved, int appendedFd, EKind kind, int64_t regionEnd, int64_t from,
                     int64_t to, int64_t delta) {
  std::string fresh, inFile;
  int64_t at = 0;
  bool bDone = false;
  ProduceRegion(saved, BlocksOfFile(appendedFd), kind, regionEnd, [&](std::string_view bytes) {
    const int64_t blockAt = at;
    at += static_cast<int64_t>(bytes.size());
    const int64_t lo = std::max(from, blockAt), hi = std::min(to, at);
    if (lo < hi) fresh += bytes.substr(static_cast<size_t>(lo - blockAt), static_cast<size_t>(hi - lo));
    return !(bDone = at >= to);
  });
  return bDone && ReadBlock(fd, from + delta, fresh.size(), inFile) && inFile == fresh;
}


// The shift of a settled region: a run of zeros ends at the region's end
// moved by it, and what the switch left just before the reservation
// stands right before the run (the settled text's last bytes, or the new
// content's where the rewrite had passed the old length), each at its
// place moved by it. The nearest such shift; nullopt where none.
std::optional<int64_t> SettledShift(int fd, const SSavedText& saved, int appendedFd, EKind kind,
                                    int64_t regionEnd) {
  const int64_t size = SizeOf(fd);
  const int64_t lo = std::max<int64_t>(0, regionEnd - kShiftReach);
  std::string window;
  if (size < 0 || lo >= size || !ReadBlock(fd, lo, static_cast<size_t>(regionEnd + kShiftReach + 1 - lo), window))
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
  if (!SettledTail(saved, -1, kShiftReach, tail) || tail.empty()) return std::nullopt;
  const int64_t lo = std::max<int64_t>(0, saved.m_nOldSize - kShiftReach - static_cast<int64_t>(tail.size()));
  if (!ReadBlock(fd, lo, static_cast<size_t>(saved.m_nOldSize + kShiftReach - lo), window)) return std::nullopt;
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
  shift.m_nMarkAt = MarkWithinReach(fd);
  if ((bFailed = shift.m_nMarkAt == -2)) return std::nullopt;
  const std::optional<int64_t> delta =
      appendedFd >= 0 ? SettledShift(fd, saved, appendedFd, kind, regionEnd) : UnsettledShift(fd, saved);
  if (!delta && shift.m_nMarkAt < 0) return std::nullopt;
  // Where nothing else shows it, the mark moved by as much as the rest.
  shift.m_nDelta = delta.value_or(std::max<int64_t>(shift.m_nMarkAt, 0));
  shift.m_bKnown = delta.has_value();
  return shift;
}

// Whether the rewrite had begun on a file whose first rows another program
// changed: read back from the old length moved by the shift, the copy's
// bytes reach back into the first 4 KB where it had not; -1 (errno set)
// when the files cannot be read.
int BegunBeforeShift(int fd, const SSavedText& saved, int64_t delta) {
  if (saved.m_nOldSize + delta > SizeOf(fd)) return 1;
  CBackwardReader file(fd, saved.m_nOldSize + delta), copy(saved.m_copy.Get(), saved.m_nOldSize);
  char a = 0, b = 0;
  while (copy.Position() > 0 && file.Position() > 0) {
    if (!copy.Previous(b) || !file.Previous(a)) return -1;
    if (a != b) return copy.Position() + 1 > kShiftReach ? 1 : 0;
  }
  return 0;
}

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

// Whether another program's change kept the file's length: it reaches the
// region's end, where a row or the reservation ends, and what stands
// behind is no rest of the reservation moved there.
bool LengthKept(int fd, int64_t regionEnd) {
  std::string edge;
  return regionEnd > 0 && ReadBlock(fd, regionEnd - 1, 2, edge) && !edge.empty() &&
         (edge[0] == '\0' || IsLineEnd(edge[0])) && (edge.size() == 1 || edge[1] != '\0');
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

// Hands each run of zero bytes in the block that a byte of text ends to
// fill, as the line of blanks it becomes: at is the block's offset,
// runStart where an open run began (-1: none), bAfterLineEnd whether the
// text before ends a line.
template <typename Fill>
bool FillZeroRuns(std::string_view block, int64_t& at, int64_t& runStart, bool& bAfterLineEnd, const Fill& fill) {
  for (const char c : block) {
    if (c == '\0') {
      if (runStart < 0) runStart = at;
    } else {
      if (runStart >= 0 && !fill(runStart, BlankLine(static_cast<size_t>(at - runStart), bAfterLineEnd))) return false;
      runStart = -1;
      bAfterLineEnd = IsLineEnd(c);
    }
    ++at;
  }
  return true;
}

// The zero bytes an undo clears: those from m_nFrom to m_nTo (-1: the
// file's end), which is where the reservation stands, moved by another
// program's change; a file's own zero bytes elsewhere stay. In a UTF-16
// file a run that ends the file is cut at the start of a unit (units begin
// at offsets of m_nUnitParity's parity), never inside one.
struct SReservation {
  int64_t m_nFrom = 0, m_nTo = -1, m_nUnitParity = 0;
  bool m_bUtf16 = false;
  int64_t CutAt(int64_t runStart) const { return m_bUtf16 ? runStart + ((runStart - m_nUnitParity) & 1) : runStart; }
};

// Clears the zero bytes of the reservation: a run that ends the file is
// cut, as long as the file still ends there; a run that another program's
// bytes stand behind cannot go without moving them, so it becomes a line
// of blanks (in a UTF-16 file, which blanks of one byte would garble, it
// stays zeros).
bool ClearReservation(CTextFile& file, const SReservation& reservation) {
  const int fd = file.GetDescriptor();
  const int64_t from = reservation.m_nFrom, to = reservation.m_nTo;
  std::string block;
  bool bAfterLineEnd = from == 0 || (ReadBlock(fd, from - 1, 1, block) && block.size() == 1 && IsLineEnd(block[0]));
  int64_t runStart = -1, at = from;
  const auto fill = [&](int64_t start, std::string_view blanks) {
    return reservation.m_bUtf16 || file.WriteAt(start, blanks);
  };
  for (;;) {
    const int64_t want = to < 0 ? static_cast<int64_t>(g_nBlockSize) : std::min<int64_t>(g_nBlockSize, to - at);
    block.clear();
    if (want > 0 && !ReadBlock(fd, at, static_cast<size_t>(want), block)) return false;
    if (block.empty()) {
      if (runStart < 0) return true;
      if (!Reach(ESwitchStep::kClearing)) return false;
      const int64_t size = SizeOf(fd);
      if (size < 0) return false;
      if (size == at) return ::ftruncate(fd, static_cast<off_t>(reservation.CutAt(runStart))) == 0;
      if (size > at && at == to) return fill(runStart, BlankLine(static_cast<size_t>(at - runStart), bAfterLineEnd));
      if (size > at) continue;  // appended to meanwhile
      // Cut by another program meanwhile: where the file no longer reaches
      // past the run's start nothing is left to clear; else the rest of the
      // run is read again, whatever stands there now.
      if (size <= runStart) return true;
      at = runStart;
      runStart = -1;
      continue;
    }
    if (!FillZeroRuns(block, at, runStart, bAfterLineEnd, fill)) return false;
  }
}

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
  int64_t at = from, runStart = -1;
  bool bAfterLineEnd = from == 0 || IsLineEnd(bytes[static_cast<size_t>(from - 1)]);
  const auto fill = [&](int64_t start, std::string_view blanks) {
    if (!saved.m_bUtf16) bytes.replace(static_cast<size_t>(start), blanks.size(), blanks);
    return true;
  };
  FillZeroRuns(std::string_view(bytes).substr(static_cast<size_t>(from), static_cast<size_t>(to - from)), at,
               runStart, bAfterLineEnd, fill);
  if (runStart >= 0 && to < size) fill(runStart, BlankLine(static_cast<size_t>(to - runStart), bAfterLineEnd));
  if (runStart >= 0 && to == size) bytes.resize(static_cast<size_t>(reservation.CutAt(runStart)));
  return true;
}

// Puts the file back as it read before the switch: the copy's first bytes
// where the mark stands (markAt; -1: none stands), the reservation
// cleared, the saved files gone. Whatever fails here leaves the switch
// pending (false).
bool UndoSwitch(CTextFile& file, const SSavedText& saved, int64_t markAt, const SReservation& reservation) {
  SKeepErrno keep;
  std::string head;
  if (!ReadBlock(saved.m_copy.Get(), 0, kSwitchSignature.size(), head) ||
      (markAt >= 0 && !file.WriteAt(markAt, head)) || ::fdatasync(file.GetDescriptor()) != 0 ||
      !ClearReservation(file, reservation) || ::fdatasync(file.GetDescriptor()) != 0)
    return false;
  DropPendingSwitch(file.GetNativePath());
  return true;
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

// What a finisher makes of a file another program changed while the
// pending mark stood in it: undone where the rewrite had not begun, else
// finished and the file as found kept beside it.
enum class EChanged { kUndo, kKeep };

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
  std::string textKept;
  if (!bRead || !RowsStandIn(switched, inFile)) {
    CDurableFile kept(SwitchedTextPath(path), PermissionsOf(fd));
    if (bRead && kept.Get() >= 0 && kept.Append(switched) && kept.Commit()) textKept = PlaceSwitchedText(path);
    if (textKept.empty()) {
      const int error = errno;
      if (log)
        log(L"'" + platform::FromUtf8(path) + L"': the copies of a switch to UTF-8 beside a file that lacks rows they "
                                               L"hold stay, as the switch's text cannot be kept beside it: " +
            platform::ErrorText(error));
      return;
    }
  }
  DropLeftovers(path, found, log, textKept);
}

// Where, in the file as another program left it (found at fd), the rows
// appended behind the region begin: the region's end moved by the shift
// that what the switch left shows; without one, the region's end where the
// change kept the length. nullopt where nothing is known to follow.
std::optional<int64_t> RowsBehindFrom(int fd, const SSavedText& saved, int appendedFd, EKind kind,
                                      int64_t regionEnd) {
  if (const std::optional<int64_t> delta = SettledShift(fd, saved, appendedFd, kind, regionEnd))
    return regionEnd + *delta;
  if (LengthKept(fd, regionEnd)) return regionEnd;
  return std::nullopt;
}

// Writes count bytes of the file at from, from the offset on, into the
// text file at to.
bool CopyInto(int from, int64_t offset, int64_t count, CTextFile& file, int64_t to) {
  std::string block;
  for (int64_t done = 0; done < count; done += static_cast<int64_t>(block.size())) {
    if (!ReadBlock(from, offset + done, static_cast<size_t>(std::min<int64_t>(g_nBlockSize, count - done)), block) ||
        block.empty() || !file.WriteAt(to + done, block))
      return false;
  }
  return true;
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

// Gives a file whose first row holds what is left of the mark the copy's
// first row back, so that no byte of the mark stays; the file as found is
// kept beside it first (the edit is there), and the shift grows by what
// that changed of the row's length.
bool MendFirstRow(CTextFile& file, const SSavedText& saved, int64_t rowEnd, SShift& shift) {
  const std::string& path = file.GetNativePath();
  const int fd = file.GetDescriptor();
  const int64_t size = SizeOf(fd);
  {
    CDurableFile kept(KeptCopyPath(path), PermissionsOf(fd));
    if (size < 0 || kept.Get() < 0 || !CopyRange(fd, size, kept.Get()) || !kept.Commit()) return false;
  }
  CDescriptor found(::open(KeptCopyPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  std::string row;
  if (found.Get() < 0 || !ReadBlock(saved.m_copy.Get(), 0, static_cast<size_t>(FirstRowEnd(saved)), row))
    return false;
  const int64_t rowSize = static_cast<int64_t>(row.size()), rest = size - rowEnd;
  if (!file.WriteAt(0, row) || !CopyInto(found.Get(), rowEnd, rest, file, rowSize) ||
      (rowSize < rowEnd && ::ftruncate(fd, static_cast<off_t>(rowSize + rest)) != 0) ||
      ::fdatasync(fd) != 0)
    return false;
  shift.m_nDelta += rowSize - rowEnd;
  return true;
}

// Undoes the switch left on a file another program changed since, so that
// its change stays in the file every program reads; one line in the log.
// regionEnd: -1 where the region had not settled.
bool UndoChangedFile(CTextFile& file, const SSavedText& saved, SShift shift, int64_t regionEnd) {
  if (const std::optional<int64_t> rowEnd = shift.m_nMarkAt < 0 ? RowWithRemnantEnd(file.GetDescriptor(), saved)
                                                                 : std::nullopt;
      rowEnd && !MendFirstRow(file, saved, *rowEnd, shift))
    return false;
  const std::optional<SReservation> reservation = ReservationOf(file.GetDescriptor(), saved, shift, regionEnd);
  if (!reservation || !UndoSwitch(file, saved, shift.m_nMarkAt, *reservation)) return false;
  DropLeftovers(file.GetNativePath(), EBeside::kUndone, file.GetSwitchLog());
  return true;
}

// Finishes the switch left on a file another program changed since the
// rewrite began, keeping the file as found beside it first (whole under a
// passing name, on disk, with its permissions; one kept by a finish that a
// kill cut short stands already, and is what the finish works from). The
// rows appended behind the region follow it; where the change altered the
// length otherwise, the file ends at the region's end.
bool KeepAndFinish(CTextFile& file, const SSavedText& saved, int appendedFd, EKind kind, int64_t regionEnd) {
  const std::string& path = file.GetNativePath();
  const int fd = file.GetDescriptor();
  CDescriptor found(::open(KeptCopyPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (found.Get() < 0) {
    const int64_t size = SizeOf(fd);
    CDurableFile kept(KeptCopyPath(path), PermissionsOf(fd));
    if (size < 0 || kept.Get() < 0 || !CopyRange(fd, size, kept.Get()) || !kept.Commit()) return false;
    found.Reset(::open(KeptCopyPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (found.Get() < 0) return false;
  }
  const int64_t foundSize = SizeOf(found.Get());
  if (foundSize < 0) return false;
  const std::optional<int64_t> behind = RowsBehindFrom(found.Get(), saved, appendedFd, kind, regionEnd);
  const bool bLengthChanged = behind != regionEnd;
  const int64_t rest = behind ? std::max<int64_t>(0, foundSize - *behind) : 0;
  if (bLengthChanged) {
    const int64_t size = SizeOf(fd);
    if (size < 0 || !CopyInto(found.Get(), behind.value_or(0), rest, file, regionEnd) ||
        (size > regionEnd + rest && ::ftruncate(fd, static_cast<off_t>(regionEnd + rest)) != 0))
      return false;
  }
  CUtf8SequenceCount sequences;
  if (RewriteRegion(file, saved, BlocksOfFile(appendedFd), kind, regionEnd, sequences) != ERewrite::kDone)
    return false;
  const std::string placed = PlaceKeptFile(path);
  if (const SwitchLog& log = file.GetSwitchLog(); log) {
    const std::wstring kept = L"'" + platform::FromUtf8(placed.empty() ? KeptCopyPath(path) : placed) + L"'";
    log(L"'" + platform::FromUtf8(path) +
        L"': another program changed the file while a switch to UTF-8 was left on it; the switch is finished, and "
        L"the file as found is kept as " +
        kept +
        (!bLengthChanged ? L""
         : rest == 0     ? L" (its length had changed: the file now ends where the switched text ends, the rest is "
                           L"in the kept file)"
                         : L" (its length had changed: the rows appended behind the switched text follow it, the "
                           L"rest is in the kept file)"));
  }
  LogRewrittenSequences(path, sequences, file.GetSwitchLog());
  DropLeftovers(path, EBeside::kJustFinished, file.GetSwitchLog());
  return true;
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

// Takes a switch on from wherever it stands, its copy made; where the file
// is no longer the one the switch left (asked where another run left the
// switch), drops the switch instead, or undoes or finishes it where the
// file still holds the switch's state, wherever another program's change
// of its first rows moved it.
bool FinishSwitch(CTextFile& file, ECheck check) {
  const std::string& path = file.GetNativePath();
  const int fd = file.GetDescriptor();
  SSavedText saved;
  if (!OpenSavedText(path, saved)) return false;
  CTextMeasure measure(saved.m_bUtf16, saved.m_bBigEndian);
  CDescriptor appendedFile;
  int64_t copyFrom = 0;
  const int64_t leastSize = MeasureSaved(path, saved, measure, appendedFile, fd, check, copyFrom);
  if (leastSize < 0) return false;
  const bool bSettled = appendedFile.Get() >= 0;
  const bool bAsked = check == ECheck::kFileAsLeft;
  // A finish on a changed file that a kill cut short goes on from the file
  // it kept.
  if (bAsked && bSettled && saved.m_nOldSize >= static_cast<int64_t>(kSwitchSignature.size()) &&
      Exists(KeptCopyPath(path)))
    return KeepAndFinish(file, saved, appendedFile.Get(), measure.Kind(), leastSize);
  const std::optional<EBeside> found = FoundBeside(fd, saved, appendedFile, leastSize, copyFrom);
  if (!found) return false;
  std::optional<SShift> shift;
  if (bAsked && *found != EBeside::kPending) {
    bool bFailed = false;
    shift = StateOfChangedFile(fd, saved, appendedFile.Get(), measure.Kind(), leastSize, bFailed);
    if (bFailed) return false;
  }
  if (!shift && (*found == EBeside::kEnded || *found == EBeside::kStale)) {
    // Another program made the file what it is: its owner wanted it so.
    DropLeftoversOfAnotherFile(fd, path, saved, appendedFile.Get(), measure.Kind(), bSettled ? leastSize : 0, *found,
                               file.GetSwitchLog());
    return true;
  }
  if (!bSettled) {
    if (shift) return UndoChangedFile(file, saved, *shift, -1);
    if (!SettleHere(file, saved, measure)) {
      UndoSwitch(file, saved, 0, SReservation{saved.m_nOldSize, -1, 0, saved.m_bUtf16});
      return false;
    }
    appendedFile.Reset(::open(AppendedCopyPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (appendedFile.Get() < 0) return false;
  }
  // The measure now knows the whole text, and so its encoding.
  const int64_t regionEnd = std::max(saved.m_nOldSize, measure.Needed());
  if (shift && shift->m_nMarkAt != 0) {
    // The first rows changed: the mark moved or went.
    const int begun = BegunBeforeShift(fd, saved, shift->m_nDelta);
    if (begun < 0) return false;
    return begun == 1 ? KeepAndFinish(file, saved, appendedFile.Get(), measure.Kind(), regionEnd)
                      : UndoChangedFile(file, saved, *shift, regionEnd);
  }
  const bool bRegionAsked = bSettled && bAsked && saved.m_nOldSize >= static_cast<int64_t>(kSwitchSignature.size());
  CUtf8SequenceCount sequences;
  ERewrite rewrite = ERewrite::kDiffers;
  if (*found == EBeside::kPending) {
    const int64_t settledFrom = bRegionAsked ? SettledFrom(fd, saved, appendedFile.Get(), copyFrom, regionEnd) : 0;
    if (settledFrom < 0) return false;
    rewrite = RewriteRegion(file, saved, BlocksOfFile(appendedFile.Get()), measure.Kind(), regionEnd, sequences,
                            settledFrom);
  }
  if (rewrite == ERewrite::kFailed) return false;
  if (rewrite == ERewrite::kDiffers) {
    bool bFailed = false;
    const std::optional<EChanged> changed =
        ChangedRegion(fd, saved, appendedFile.Get(), measure.Kind(), regionEnd, copyFrom, *found, bFailed);
    if (bFailed) return false;
    if (changed == EChanged::kUndo) {
      if (!shift) shift = StateOfChangedFile(fd, saved, appendedFile.Get(), measure.Kind(), regionEnd, bFailed);
      return !bFailed && shift && UndoChangedFile(file, saved, *shift, regionEnd);
    }
    if (changed == EChanged::kKeep) return KeepAndFinish(file, saved, appendedFile.Get(), measure.Kind(), regionEnd);
    // Its blocks reached the disk out of order.
    sequences = CUtf8SequenceCount();
    if (RewriteRegion(file, saved, BlocksOfFile(appendedFile.Get()), measure.Kind(), regionEnd, sequences) !=
        ERewrite::kDone)
      return false;
  }
  LogRewrittenSequences(path, sequences, file.GetSwitchLog());
  DropLeftovers(path, EBeside::kJustFinished, file.GetSwitchLog());
  return true;
}

// The content that finishing the switch would give the file at fd, made
// from the saved files and the rows behind the region, or that undoing it
// would give a file another program changed before the rewrite began;
// nothing is written. A file that is no longer the switch's is read as it
// is, and what stands beside it goes where it can; the copies of a switch
// to undo or finish on a changed file stay for a writer.
bool ReadPendingText(int fd, const std::string& path, std::string& bytes, const SwitchLog& log) {
  SSavedText saved;
  if (!OpenSavedText(path, saved)) return false;
  CTextMeasure measure(saved.m_bUtf16, saved.m_bBigEndian);
  CDescriptor appendedFile;
  int64_t copyFrom = 0;
  const int64_t leastSize = MeasureSaved(path, saved, measure, appendedFile, fd, ECheck::kFileAsLeft, copyFrom);
  if (leastSize < 0) return false;
  const bool bSettled = appendedFile.Get() >= 0;
  const bool bMarkable = saved.m_nOldSize >= static_cast<int64_t>(kSwitchSignature.size());
  // The file a finish that a kill cut short kept is what it works from.
  CDescriptor kept;
  if (bSettled && bMarkable) kept.Reset(::open(KeptCopyPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  const std::optional<EBeside> found = FoundBeside(fd, saved, appendedFile, leastSize, copyFrom);
  if (!found) return false;
  std::optional<SShift> shift;
  bool bFailed = false;
  if (kept.Get() < 0 && *found != EBeside::kPending) {
    shift = StateOfChangedFile(fd, saved, appendedFile.Get(), measure.Kind(), leastSize, bFailed);
    if (bFailed) return false;
  }
  bytes.clear();
  const auto undone = [&](int64_t regionEnd) {
    SShift moved = *shift;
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
    const std::optional<SReservation> reservation = ReservationOf(fd, saved, moved, regionEnd);
    return reservation && UndoneText(saved, moved.m_nMarkAt, *reservation, bytes);
  };
  if (kept.Get() < 0 && !shift && (*found == EBeside::kEnded || *found == EBeside::kStale)) {
    DropLeftoversOfAnotherFile(fd, path, saved, appendedFile.Get(), measure.Kind(), bSettled ? leastSize : 0, *found,
                               log);
    return ForEachBlock(fd, 0, AppendTo(bytes));
  }
  if (!bSettled && shift) return undone(-1);
  std::string scanned;  // what others appended to a region not yet settled
  BlockSource appended = [&scanned](const BlockSink& use) { return use(scanned); };
  if (bSettled)
    appended = BlocksOfFile(appendedFile.Get());
  else if (SettleRegion(fd, saved.m_nOldSize, measure, AppendTo(scanned), false) < 0)
    return false;
  const int64_t regionEnd = std::max(saved.m_nOldSize, measure.Needed());
  int behindFd = fd;  // the rows behind the region follow, from behindFrom on
  std::optional<int64_t> behindFrom = regionEnd;
  if (kept.Get() >= 0) {
    behindFd = kept.Get();
    behindFrom = RowsBehindFrom(kept.Get(), saved, appendedFile.Get(), measure.Kind(), regionEnd);
  } else if (shift && shift->m_nMarkAt != 0) {
    const int begun = BegunBeforeShift(fd, saved, shift->m_nDelta);
    if (begun < 0) return false;
    if (begun == 0) return undone(regionEnd);
    behindFrom = RowsBehindFrom(fd, saved, appendedFile.Get(), measure.Kind(), regionEnd);
  } else if (bSettled && bMarkable) {
    const std::optional<EChanged> changed =
        ChangedRegion(fd, saved, appendedFile.Get(), measure.Kind(), regionEnd, copyFrom, *found, bFailed);
    if (bFailed) return false;
    if (changed == EChanged::kUndo) {
      if (!shift) shift = StateOfChangedFile(fd, saved, appendedFile.Get(), measure.Kind(), regionEnd, bFailed);
      return !bFailed && shift && undone(regionEnd);
    }
    if (changed == EChanged::kKeep) behindFrom = RowsBehindFrom(fd, saved, appendedFile.Get(), measure.Kind(), regionEnd);
  }
  return ProduceRegion(saved, appended, measure.Kind(), regionEnd, AppendTo(bytes)) &&
         (!behindFrom || ForEachBlock(behindFd, *behindFrom, AppendTo(bytes)));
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

std::string SwitchCopyPath(const std::string& nativePath) { return Beside(nativePath, ".utf8-old"); }

void SetSwitchStepHook(SwitchStepHook hook) { g_pStepHook = hook; }

void SetSwitchBlockSize(size_t bytes) { g_nBlockSize = bytes == 0 ? kDefaultBlockSize : bytes; }

void DropPendingSwitch(const std::string& nativePath) {
  SKeepErrno keep;
  std::string placed;
  RemoveSwitchFiles(nativePath, placed);
}

bool SwitchLeftBeside(const std::string& nativePath) {
  return std::ranges::any_of(SwitchFilesOf(nativePath), Exists);
}

bool SwitchToUtf8(CTextFile& file) {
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
