// The files a switch to UTF-8 keeps beside the text file, and the reading
// and writing of blocks.
#include "shell/language/text_switch_parts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "platform/files/error_text.h"
#include "platform/files/file_calls.h"
#include "platform/files/file_io.h"
#include "platform/files/system_path.h"
#include "platform/text/utf8.h"

using platform::FileCalls;

namespace text_switch_internal {
namespace {

std::string Beside(const std::string& path, std::string_view suffix) {
  const size_t cut = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
  return path.substr(0, cut) + "." + path.substr(cut) + std::string(suffix);
}

// The files kept as found beside the file under passing names: by a
// finish, by the mend of a first row, and again where a killed finish left
// the file so that what was appended since cannot be told.
std::array<std::string, 3> KeptFilesOf(const std::string& path) {
  return {KeptCopyPath(path), MendKeptPath(path), KeptAgainPath(path)};
}

// What is kept beside the file under a passing name, never removed with
// the copies.
bool KeptBeside(const std::string& path, const std::string& name) {
  const std::array<std::string, 3> kept = KeptFilesOf(path);
  return std::ranges::find(kept, name) != kept.end() || name == SwitchedTextPath(path) || name == BeforeUtf8Path(path);
}

// Everything a switch may leave beside the file; the copy first, since
// without it the other files mean nothing.
std::vector<std::string> SwitchFilesOf(const std::string& path) {
  std::vector<std::string> files = {SwitchCopyPath(path), AppendedCopyPath(path), SwitchedTextPath(path),
                                    BeforeUtf8Path(path), UndoneCopyPath(path)};
  for (const std::string& kept : KeptFilesOf(path)) {
    files.push_back(kept);
    files.push_back(CarriedPath(kept));
  }
  for (size_t k = 0, n = files.size(); k < n; ++k) files.push_back(files[k] + ".part");
  return files;
}
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool SyncFolderOf(const std::string& path) {
  CDescriptor folder(FileCalls().Open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  return folder.Get() >= 0 && FileCalls().Sync(folder.Get(), false) == 0;
}

std::string NameBeside(const std::string& path, std::string_view suffix, int n) {
  return path + "." + std::string(suffix) + (n == 1 ? std::string() : "-" + std::to_string(n));
}

}  // namespace

// The name a file kept beside the file takes: the first free one of
// NAME.SUFFIX, NAME.SUFFIX-2, ..., other than those taken.
std::string FreeNameBeside(const std::string& path, std::string_view suffix, const std::vector<std::string>& taken) {
  for (int n = 1;; ++n) {
    std::string name = NameBeside(path, suffix, n);
    if (!Exists(name) && std::ranges::find(taken, name) == taken.end()) return name;
  }
}

// Gives a file made beside the file under a passing name its own name
// (one FreeNameBeside chose, that a log line may have named already; where
// another file took it since, the next free one): the rename never
// replaces a file, so an earlier one stays, and the file has one name at
// any moment. Empty when none was made or (errno set) it cannot be named.
std::string PlaceBeside(const std::string& path, const std::string& passing, std::string_view suffix,
                        std::string name) {
  errno = 0;
  if (!Exists(passing)) return {};
  if (name.empty()) name = FreeNameBeside(path, suffix, {});
  for (int n = 2;; ++n) {
    if (FileCalls().Rename(passing.c_str(), name.c_str(), RENAME_NOREPLACE) == 0) {
      SyncFolderOf(path);
      GoOnAtStep(ESwitchStep::kRemoved);
      return name;
    }
    if (errno != EEXIST) return {};
    name = FreeNameBeside(path, suffix, {});
  }
}

namespace {

// Removes what a switch left beside the file but what is kept beside it
// (the switch's text, files kept as found); false (errno set) when some of
// it stays.
bool RemoveCopies(const std::string& path) {
  int error = 0;
  for (const std::string& name : SwitchFilesOf(path)) {
    if (KeptBeside(path, name)) continue;
    if (FileCalls().Unlink(name.c_str()) == 0)
      GoOnAtStep(ESwitchStep::kRemoved);
    else if (errno != ENOENT)
      error = errno;
  }
  errno = error;
  return error == 0;
}

}  // namespace

// The files kept beside the file under passing names (the switch's text,
// then the files kept as found, the first as another program left the
// file, then the old bytes), each with the name it is to take.
std::vector<SNamedFile> FilesToName(const std::string& path) {
  std::vector<SNamedFile> files;
  std::vector<std::string> taken;
  if (Exists(SwitchedTextPath(path)))
    files.push_back({SwitchedTextPath(path), FreeNameBeside(path, kSwitchedSuffix, {}), kSwitchedSuffix});
  for (const std::string& passing : KeptFilesOf(path))
    if (Exists(passing)) files.push_back({passing, taken.emplace_back(FreeNameBeside(path, kKeptSuffix, taken))});
  AddBeforeUtf8File(path, files);
  return files;
}

void AddBeforeUtf8File(const std::string& path, std::vector<SNamedFile>& files) {
  if (Exists(BeforeUtf8Path(path)))
    files.push_back({BeforeUtf8Path(path), FreeNameBeside(path, kBeforeSuffix, {}), kBeforeSuffix});
}

// The names of the files kept as found among them, for a log line.
std::wstring KeptNames(const std::vector<SNamedFile>& files) {
  std::vector<std::string> names;
  for (const SNamedFile& file : files)
    if (file.m_suffix == kKeptSuffix) names.push_back(file.m_strName);
  return KeptNames(names);
}

std::wstring BeforeUtf8Text(const std::vector<SNamedFile>& files) {
  const auto before = std::ranges::find(files, kBeforeSuffix, &SNamedFile::m_suffix);
  return before == files.end() ? L""
                               : L"; the file's bytes before the switch to UTF-8 are kept as '" +
                                     platform::PathFromSystem(before->m_strName) + L"'";
}

// Logs the line, which names the files; they take those names only once
// it is written and handed to the system, else they keep their passing
// names, which the next run names.
void LogAndName(const std::string& path, const std::vector<SNamedFile>& files, const SwitchLog& log,
                std::wstring_view line) {
  if (files.empty()) return log(line);
  if (!log.Written(line)) return;
  for (const SNamedFile& file : files)
    PlaceBeside(path, file.m_strPassing, file.m_suffix, file.m_strName);
}

std::string AppendedCopyPath(const std::string& path) { return Beside(path, ".utf8-appended"); }
// What undoing a switch gives the file, behind a line with where others'
// rows begin, made before the undo writes, for switching it again.
std::string UndoneCopyPath(const std::string& path) { return Beside(path, ".utf8-undone"); }
// The file as another program left it, kept before a finish writes over
// it; under this name only until it is given its own.
std::string KeptCopyPath(const std::string& path) { return Beside(path, ".utf8-kept"); }
// The same, kept before the mend of a first row that holds what is left of
// the mark writes over it.
std::string MendKeptPath(const std::string& path) { return Beside(path, ".utf8-mend-kept"); }
// The file as a killed finish or mend left it, where what was appended
// since cannot be told.
std::string KeptAgainPath(const std::string& path) { return Beside(path, ".utf8-kept-again"); }
// The rows a move added behind a kept file.
std::string CarriedPath(const std::string& keptPath) { return keptPath + "-carried"; }
// The switch's whole text, kept before copies whose rows the file lacks
// go; under this name only until it is given its own.
std::string SwitchedTextPath(const std::string& path) { return Beside(path, ".utf8-switched"); }
// The copy of the old bytes, kept where the switch read mostly UTF-8 as
// windows-1252; under this name only until it is given its own.
std::string BeforeUtf8Path(const std::string& path) { return Beside(path, ".utf8-before"); }

// A file kept as found (under the passing name), as NAME.as-found (or
// the name given).
std::string PlaceKeptFile(const std::string& path, const std::string& passing, const std::string& name) {
  return PlaceBeside(path, passing, kKeptSuffix, name);
}
// The switch's whole text, as NAME.switched-to-utf8.
std::string PlaceSwitchedText(const std::string& path, const std::string& name) {
  return PlaceBeside(path, SwitchedTextPath(path), kSwitchedSuffix, name);
}

// The names of files kept as found, for a log line: the first as another
// program left the file, the next as it stood after a second kill.
std::wstring KeptNames(const std::vector<std::string>& placed) {
  std::wstring names;
  for (size_t k = 0; k < placed.size(); ++k)
    names += (k == 0 ? L"'" : k == 1 ? L" and, as it stood after a second kill, '" : L", '") +
             platform::PathFromSystem(placed[k]) + L"'";
  return names;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return FileCalls().StatPath(path.c_str(), &st, true) == 0;
}

void CDescriptor::Reset(int fd) {
  if (m_nFd >= 0) {
    SKeepErrno keep;
    FileCalls().Close(m_nFd);
  }
  m_nFd = fd;
}

namespace {

// What became of a switch whose copies go, as the line that tells it
// begins; empty where it is told only when something stays or is named (a
// switch this run just finished or whose copy was never made whole).
std::wstring WhatBecameOf(ESwitchState state, EWhose whose, int error) {
  switch (state) {
    case ESwitchState::kUntouched:
    case ESwitchState::kCopying:
      return L"";
    case ESwitchState::kEnded:
      return L"the leftovers of a switch to UTF-8 that had ended";
    case ESwitchState::kReplaced:
      return L"the copies of a switch to UTF-8 beside a file replaced since";
    case ESwitchState::kChangedUnbegun:
    case ESwitchState::kMended:
      return L"the copies of a switch to UTF-8 undone on a file another program changed since";
    case ESwitchState::kNoRoom:
      return L"the switch to UTF-8 failed before its rewrite (" + platform::ErrorText(error) +
             L") and is undone, and its copies";
    case ESwitchState::kCopied:
    case ESwitchState::kMarked:
    case ESwitchState::kReserving:
    case ESwitchState::kSettled:
    case ESwitchState::kRewriting:
      if (whose == EWhose::kAnotherRun)
        return L"a switch to UTF-8 that another run left pending is finished, and its copies";
      break;
    case ESwitchState::kChangedBegun:  // the file as found kept, its line told
    case ESwitchState::kKeptKilled:
      break;
  }
  return L"";
}

}  // namespace

// Removes the copies a switch left beside the file and names what it kept
// there (the switch's text, files kept as found), which take their own
// names once the line that names them is written (LogAndName): one line
// tells what became of the switch (state: the state it was found in, or
// that its end was made from; errno, for kNoRoom, the growth's failure),
// unless this run just finished it or its copy was never made whole and
// all of it goes. more ends the line.
void RemoveCopiesAndTell(const std::string& path, ESwitchState state, EWhose whose, const SwitchLog& log,
                         std::wstring_view more) {
  SKeepErrno keep;
  const std::vector<SNamedFile> toName = FilesToName(path);
  const bool bRemoved = RemoveCopies(path);
  const int error = errno;
  const std::wstring what = WhatBecameOf(state, whose, keep.m_nErrno);
  if (!log || (bRemoved && toName.empty() && what.empty())) return;
  std::wstring line = L"'" + platform::PathFromSystem(path) + L"': ";
  line += what.empty() ? state == ESwitchState::kCopying ? L"the part-made copy of a switch to UTF-8 that never began"
                                                           : L"the copies of the switch to UTF-8 just finished"
                       : what;
  if (bRemoved) {
    line += L" are removed";
  } else {
    std::wstring names;
    for (const std::string& name : SwitchFilesOf(path))
      if (Exists(name)) names += (names.empty() ? L"'" : L", '") + platform::PathFromSystem(name) + L"'";
    line += L" cannot be removed (" + names + L"): " + platform::ErrorText(error);
  }
  if (std::ranges::any_of(toName, [](const SNamedFile& file) { return file.m_suffix == kKeptSuffix; }))
    line += L"; the file as another program left it is kept as " + KeptNames(toName);
  if (!toName.empty() && toName.front().m_suffix == kSwitchedSuffix)
    line += L"; the file lacks rows they hold, so the switch's whole text is kept first as '" +
            platform::PathFromSystem(toName.front().m_strName) + L"'";
  LogAndName(path, toName, log, line + BeforeUtf8Text(toName) + std::wstring(more));
}

int64_t SizeOf(int fd) {
  struct stat st {};
  return FileCalls().Stat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

// The permission bits of the file, which the copies beside it take, so
// that whoever may read the file may read them (0600 where it cannot tell).
mode_t PermissionsOf(int fd) {
  struct stat st {};
  return FileCalls().Stat(fd, &st) == 0 ? st.st_mode & 0777 : 0600;
}

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

// n bytes that read as lines of blanks of their own: a line end closes
// each, and opens the first where the text before does not end a line.
// No line is longer than kLongestBlankLine bytes, its line end included,
// since readers of rows refuse longer fields (Python's csv takes 131,072).
std::string BlankLine(size_t n, bool bAfterLineEnd) {
  std::string line(n, ' ');
  if (n == 0) return line;
  if (!bAfterLineEnd) line.front() = '\n';
  for (size_t end = bAfterLineEnd ? 0 : 1; end < n;) {
    end = std::min(n, end + kLongestBlankLine);
    line[end - 1] = '\n';
  }
  return line;
}

bool SReservation::EndsLine(std::string_view unit) const {
  if (!m_bUtf16) return unit.size() == 1 && IsLineEnd(unit[0]);
  return unit.size() == 2 && unit[m_bBigEndian ? 0 : 1] == '\0' && IsLineEnd(unit[m_bBigEndian ? 1 : 0]);
}

std::string SReservation::Blanks(int64_t n, bool bAfterLineEnd) const {
  const std::string line = BlankLine(static_cast<size_t>(n) / Unit(), bAfterLineEnd);
  if (!m_bUtf16) return line;
  std::string units(line.size() * 2, '\0');
  for (size_t k = 0; k < line.size(); ++k) units[2 * k + (m_bBigEndian ? 1 : 0)] = line[k];
  return units;
}

void SBlanksLeft::Note(int64_t at, std::string_view blanks, bool bAfterLineEnd, size_t unit) {
  const size_t opening = bAfterLineEnd || blanks.empty() ? 0 : unit;
  const int64_t lines = std::ranges::count(blanks.substr(opening), '\n');
  if (lines == 0) return;
  if (m_nFirst < 0) m_nFirst = at + static_cast<int64_t>(opening);
  m_nLines += lines;
}

std::wstring SBlanksLeft::Text() const {
  if (m_nLines == 0) return {};
  return L"; the reservation's zeros, which a cut would lose rows appended behind with, are left as " +
         std::to_wstring(m_nLines) + (m_nLines == 1 ? L" line of blanks" : L" lines of blanks") +
         L", the first at byte " + std::to_wstring(m_nFirst);
}

// Up to n bytes at the offset; fewer only at the end of the file.
bool ReadBlock(int fd, int64_t offset, size_t n, std::string& bytes) {
  bytes.resize(n);
  size_t got = 0;
  while (got < n) {
    const ssize_t r =
        FileCalls().ReadAt(fd, bytes.data() + got, n - got, static_cast<off_t>(offset) + static_cast<off_t>(got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return false;
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  bytes.resize(got);
  return true;
}

CDurableFile::CDurableFile(std::string path, mode_t mode)
    : m_strPath(std::move(path)), m_strPart(m_strPath + ".part") {
  m_nFd = FileCalls().Open(m_strPart.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  // The mode given to open is cut by the umask; fchmod sets it whole.
  if (m_nFd >= 0 && FileCalls().SetMode(m_nFd, mode) != 0) {
    SKeepErrno keep;
    FileCalls().Close(m_nFd);
    m_nFd = -1;
  }
}

CDurableFile::~CDurableFile() {
  SKeepErrno keep;
  if (m_nFd >= 0) FileCalls().Close(m_nFd);
  if (!m_bDone) FileCalls().Unlink(m_strPart.c_str());
}

bool CDurableFile::Append(std::string_view bytes) { return m_nFd >= 0 && platform::WriteAll(m_nFd, bytes); }

bool CDurableFile::Commit() {
  m_bDone = m_nFd >= 0 && FileCalls().Sync(m_nFd, false) == 0 &&
            FileCalls().Rename(m_strPart.c_str(), m_strPath.c_str(), 0) == 0 &&
            SyncFolderOf(m_strPath);
  return m_bDone && GoOnAtStep(ESwitchStep::kSaved);
}

// Copies the bytes from start up to size in blocks, each one a step a test
// may stop at.
bool CopyRange(int from, int64_t size, int to, int64_t start) {
  loff_t in = start;
  while (in < size) {
    const ssize_t n =
        FileCalls().CopyRange(from, &in, to, static_cast<size_t>(std::min<int64_t>(g_nBlockSize, size - in)));
    if (n < 0 && errno == EINTR) continue;
    if (n > 0) {
      if (!GoOnAtStep(ESwitchStep::kCopying)) return false;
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
      if (!platform::WriteAll(to, block) || !GoOnAtStep(ESwitchStep::kCopying)) return false;
    }
  }
  return true;
}

// Feeds the bytes of a file from the offset to its end, block by block.
bool ForEachBlock(int fd, int64_t offset, const BlockSink& use) {
  std::string block;
  for (;; offset += static_cast<int64_t>(block.size())) {
    if (!ReadBlock(fd, offset, g_nBlockSize, block)) return false;
    if (block.empty()) return true;
    if (!use(std::string_view(block))) return false;
  }
}

BlockSink AppendTo(std::string& text) {
  return [&text](std::string_view bytes) {
    text += bytes;
    return true;
  };
}

BlockSource BlocksOfFile(int fd) {
  return [fd](const BlockSink& use) { return ForEachBlock(fd, 0, use); };
}

bool CBackwardReader::Previous(char& c) {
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

}  // namespace text_switch_internal

std::string SwitchCopyPath(const std::string& nativePath) {
  return text_switch_internal::Beside(nativePath, ".utf8-old");
}

void DropPendingSwitch(const std::string& nativePath, const SwitchLog& log) {
  using namespace text_switch_internal;
  SKeepErrno keep;
  const std::vector<SNamedFile> toName = FilesToName(nativePath);
  RemoveCopies(nativePath);
  if (toName.empty() || !log) return;
  std::wstring line;
  if (toName.front().m_suffix == kSwitchedSuffix)
    line += L"; the switch's whole text is kept as '" + platform::PathFromSystem(toName.front().m_strName) + L"'";
  if (std::ranges::any_of(toName, [](const SNamedFile& file) { return file.m_suffix == kKeptSuffix; }))
    line += L"; the file as another program left it is kept as " + KeptNames(toName);
  line += BeforeUtf8Text(toName);
  LogAndName(nativePath, toName, log, L"'" + platform::PathFromSystem(nativePath) + L"': " + line.substr(2));
}

bool SwitchLeftBeside(const std::string& nativePath) {
  return std::ranges::any_of(text_switch_internal::SwitchFilesOf(nativePath), text_switch_internal::Exists);
}
