#include "shell/language/text_switch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>

#include "platform/files/file_io.h"
#include "platform/text/utf16.h"
#include "platform/text/utf8.h"
#include "shell/language/code_pages.h"
#include "shell/language/text_encoding.h"
#include "shell/language/text_file.h"

namespace {

// Memory that a switch takes does not grow with the file.
constexpr size_t kBlockSize = size_t{1} << 20;
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

SwitchStepHook g_pStepHook = nullptr;

void Reach(ESwitchStep step) {
  if (g_pStepHook) g_pStepHook(step);
}

std::string Beside(const std::string& path, std::string_view suffix) {
  const size_t cut = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
  return path.substr(0, cut) + "." + path.substr(cut) + std::string(suffix);
}
std::string AppendedCopyPath(const std::string& path) { return Beside(path, ".utf8-appended"); }
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Saves errno across clean-up calls.
struct SKeepErrno {
  int m_nErrno = errno;
  ~SKeepErrno() { errno = m_nErrno; }
};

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

int64_t SizeOf(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

bool SyncFolderOf(const std::string& path) {
  CDescriptor folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return folder.Get() >= 0 && ::fsync(folder.Get()) == 0;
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
  explicit CDurableFile(std::string path) : m_strPath(std::move(path)), m_strPart(m_strPath + ".part") {
    m_nFd = ::open(m_strPart.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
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

bool CopyRange(int from, int64_t size, int to) {
  loff_t in = 0;
  while (in < size) {
    const ssize_t n = ::copy_file_range(from, &in, to, nullptr, static_cast<size_t>(size - in), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n > 0) continue;
    if (n == 0) {
      errno = EIO;  // the file shrank under the lock
      return false;
    }
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return false;
    // Where the kernel cannot copy between these files, in blocks.
    std::string block;
    for (; in < size; in += static_cast<loff_t>(block.size())) {
      if (!ReadBlock(from, in, std::min<int64_t>(kBlockSize, size - in), block)) return false;
      if (block.empty()) {
        errno = EIO;
        return false;
      }
      if (!platform::WriteAll(to, block)) return false;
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
// holding a non-ASCII byte, else windows-1252 (as DecodeUnmarkedText).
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
    for (unsigned char b : bytes) {
      m_nWindows1252 += lengths[b];
      m_bNonAscii |= b >= 0x80;
    }
    m_nBytes += static_cast<int64_t>(bytes.size());
    if (!m_bValid) return;
    m_strPending += bytes;
    const size_t cut = CompleteLength(m_strPending);
    m_bValid = platform::IsUtf8(std::string_view(m_strPending).substr(0, cut));
    m_strPending.erase(0, cut);
  }

  EKind Kind() const {
    if (m_bUtf16) return m_utf16.Kind();
    return m_bValid && m_bNonAscii && m_strPending.empty() ? EKind::kUtf8 : EKind::kWindows1252;
  }

  // The mark and the text as UTF-8.
  int64_t Needed() const {
    if (!m_bUtf16) return static_cast<int64_t>(kUtf8Mark.size()) + (Kind() == EKind::kUtf8 ? m_nBytes : m_nWindows1252);
    std::string rest;
    m_utf16.Finish(rest);
    return static_cast<int64_t>(kUtf8Mark.size() + rest.size()) + m_nConverted;
  }

 private:
  // The bytes before a UTF-8 sequence that the end cuts short.
  static size_t CompleteLength(std::string_view bytes) {
    size_t start = bytes.size();
    while (start > 0 && bytes.size() - start < 3 && (static_cast<unsigned char>(bytes[start - 1]) & 0xC0) == 0x80)
      --start;
    if (start == 0) return bytes.size();
    const unsigned char lead = static_cast<unsigned char>(bytes[start - 1]);
    const size_t need = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
    return start - 1 + need > bytes.size() ? start - 1 : bytes.size();
  }

  CUtf8Converter m_utf16;
  bool m_bUtf16;
  int64_t m_nConverted = 0, m_nBytes = 0, m_nWindows1252 = 0;
  bool m_bValid = true, m_bNonAscii = false;
  std::string m_strPending;
};

// Appends count zero bytes in one write where the system allows, so that
// nothing of another program lands inside the reservation.
bool AppendZeros(int fd, int64_t count) {
  static const std::string zeros(kBlockSize, '\0');
  std::array<iovec, 64> vectors{};
  while (count > 0) {
    size_t n = 0;
    int64_t bytes = 0;
    for (; n < vectors.size() && bytes < count; ++n) {
      const size_t piece = static_cast<size_t>(std::min<int64_t>(kBlockSize, count - bytes));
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

// Feeds the bytes of a file from the offset to its end, block by block.
template <typename Use>
bool ForEachBlock(int fd, int64_t offset, Use use) {
  std::string block;
  for (;; offset += static_cast<int64_t>(block.size())) {
    if (!ReadBlock(fd, offset, kBlockSize, block)) return false;
    if (block.empty()) return true;
    if (!use(std::string_view(block))) return false;
  }
}

// Scans the file on from the old content's end until the region from its
// start can hold the whole text as UTF-8, reserving growth at the end
// while it cannot; the bytes that other programs appended meanwhile go to
// the measure and to appended. The end of the region, -1 on failure.
int64_t SettleRegion(int fd, int64_t oldSize, CTextMeasure& measure, CDurableFile& appended) {
  int64_t scanned = oldSize;
  std::string block;
  for (;;) {
    if (scanned >= measure.Needed()) return scanned;
    const int64_t size = SizeOf(fd);
    if (size < 0) return -1;
    if (scanned >= size) {
      Reach(ESwitchStep::kGrowing);
      if (!AppendZeros(fd, measure.Needed() - scanned)) return -1;
      continue;
    }
    if (!ReadBlock(fd, scanned, static_cast<size_t>(std::min<int64_t>(kBlockSize, size - scanned)), block)) return -1;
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
        if (!appended.Append(run)) return -1;
      }
      scanned += static_cast<int64_t>(run.size());
      at = end;
      if (scanned >= measure.Needed()) return scanned;
    }
  }
}

// Writes the text of both saved files as UTF-8 over the region, padded to
// its end with blanks; the first bytes go last, so that the signature
// stays until all else is on disk.
bool RewriteRegion(CTextFile& file, const SSavedText& saved, int appendedFd, EKind kind, int64_t regionEnd) {
  const size_t headSize = kSwitchSignature.size();
  CUtf8Converter converter(kind);
  std::string out(kUtf8Mark), head;
  int64_t at = 0;  // where out[0] goes
  auto flush = [&]() {
    const size_t toHead = static_cast<size_t>(std::clamp<int64_t>(static_cast<int64_t>(headSize) - at, 0,
                                                                  static_cast<int64_t>(out.size())));
    head.append(out, 0, toHead);
    const std::string_view body = std::string_view(out).substr(toHead);
    if (!body.empty() && !file.WriteAt(at + static_cast<int64_t>(toHead), body)) return false;
    at += static_cast<int64_t>(out.size());
    out.clear();
    Reach(ESwitchStep::kRewriting);
    return true;
  };
  auto convert = [&](std::string_view bytes) {
    converter.Convert(bytes, out);
    return flush();
  };
  if (!ForEachBlock(saved.m_copy.Get(), static_cast<int64_t>(saved.m_nMarkSize), convert) ||
      !ForEachBlock(appendedFd, 0, convert))
    return false;
  converter.Finish(out);
  out.append(static_cast<size_t>(std::max<int64_t>(0, regionEnd - at - static_cast<int64_t>(out.size()))), ' ');
  if (!flush() || ::fdatasync(file.GetDescriptor()) != 0) return false;
  Reach(ESwitchStep::kRewritten);
  return file.WriteAt(0, head) && ::fdatasync(file.GetDescriptor()) == 0;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Takes a switch on from wherever it stands, its copy made.
bool FinishSwitch(CTextFile& file) {
  const std::string& path = file.GetNativePath();
  const int fd = file.GetDescriptor();
  SSavedText saved;
  if (!OpenSavedText(path, saved)) return false;
  auto measureCopy = [&saved](CTextMeasure& measure) {
    return ForEachBlock(saved.m_copy.Get(), static_cast<int64_t>(saved.m_nMarkSize), [&measure](std::string_view b) {
      measure.Feed(b);
      return true;
    });
  };
  const std::string appendedPath = AppendedCopyPath(path);
  CTextMeasure measure(saved.m_bUtf16, saved.m_bBigEndian);
  const bool bSettledHere = !Exists(appendedPath);
  if (bSettledHere) {
    const int64_t size = SizeOf(fd);
    if (size < 0) return false;
    if (size < saved.m_nOldSize) {
      // Cut by someone since the copy was made: its owner wanted it so.
      DropPendingSwitch(path);
      return true;
    }
    if (saved.m_nOldSize >= static_cast<int64_t>(kSwitchSignature.size())) {
      if (!file.WriteAt(0, kSwitchSignature) || ::fdatasync(fd) != 0) return false;
      Reach(ESwitchStep::kMarked);
    }
    CDurableFile appended(appendedPath);
    if (appended.Get() < 0 || !measureCopy(measure) || SettleRegion(fd, saved.m_nOldSize, measure, appended) < 0 ||
        !appended.Commit())
      return false;
  }
  CDescriptor appendedFile(::open(appendedPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (appendedFile.Get() < 0) return false;
  if (!bSettledHere && (!measureCopy(measure) || !ForEachBlock(appendedFile.Get(), 0, [&measure](std::string_view b) {
                          measure.Feed(b);
                          return true;
                        })))
    return false;
  // The measure now knows the whole text, and so its encoding.
  const int64_t regionEnd = std::max(saved.m_nOldSize, measure.Needed());
  if (!RewriteRegion(file, saved, appendedFile.Get(), measure.Kind(), regionEnd)) return false;
  // The copy goes first: without it the other file means nothing.
  DropPendingSwitch(path);
  return true;
}

}  // namespace

std::string SwitchCopyPath(const std::string& nativePath) { return Beside(nativePath, ".utf8-old"); }

void SetSwitchStepHook(SwitchStepHook hook) { g_pStepHook = hook; }

void DropPendingSwitch(const std::string& nativePath) {
  SKeepErrno keep;
  const std::string copy = SwitchCopyPath(nativePath), appended = AppendedCopyPath(nativePath);
  for (const std::string& name : {copy, appended, copy + ".part", appended + ".part"}) ::unlink(name.c_str());
}

bool SwitchToUtf8(CTextFile& file) {
  const int fd = file.GetDescriptor();
  const int64_t size = SizeOf(fd);
  if (size < 0) return false;
  Reach(ESwitchStep::kSizeRead);
  // A stale passing copy of an earlier attempt is overwritten.
  CDurableFile copy(SwitchCopyPath(file.GetNativePath()));
  if (copy.Get() < 0 || !CopyRange(fd, size, copy.Get()) || !copy.Commit()) return false;
  Reach(ESwitchStep::kCopied);
  return FinishSwitch(file);
}

EPendingSwitch FinishPendingSwitch(CTextFile& file) {
  if (!Exists(SwitchCopyPath(file.GetNativePath()))) return EPendingSwitch::kNone;
  return FinishSwitch(file) ? EPendingSwitch::kFinished : EPendingSwitch::kFailed;
}

void FinishPendingSwitchOf(const std::string& nativePath) {
  if (!Exists(SwitchCopyPath(nativePath)) || !Exists(nativePath)) return;
  CTextFile file;  // opening it finishes the switch
  file.Open(platform::FromUtf8(nativePath), false);
}
