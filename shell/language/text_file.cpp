#include "shell/language/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

#include "platform/files/file_calls.h"
#include "platform/files/file_io.h"
#include "platform/files/system_path.h"
#include "platform/process/end_signal.h"
#include "platform/text/utf8.h"
#include "shell/language/text_length_limit.h"
#include "shell/language/text_switch.h"

using platform::FileCalls;

namespace {

// The longest pause between two tries for a lock another program holds.
constexpr std::chrono::milliseconds kLongestLockPause{50};
// How long a wait for the lock lasts before it is told.
constexpr std::chrono::seconds kLongLockWait{1};

// Sets or clears a write lock on the whole file without waiting; false
// (errno EAGAIN or EACCES) while another holds it. The lock is owned by the
// open file itself: two items of one program exclude each other as two
// programs do. It does not meet the whole-file locks (flock) that XML items
// hold while they keep a file.
bool SetWholeFileLock(int fd, short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  return FileCalls().Lock(fd, range) == 0;
}

// fcntl's own wait cannot be cut short by a flag: a lock that another
// program holds is tried again after short pauses, in which the end signal
// ends the wait (false, errno EINTR).
bool WaitForWholeFileLock(int fd, short type, const std::function<void()>& onLongWait) {
  if (SetWholeFileLock(fd, type)) return true;
  const auto start = std::chrono::steady_clock::now();
  bool told = false;
  std::chrono::milliseconds pause{1};
  do {
    if (errno != EAGAIN && errno != EACCES) return false;
    if (platform::WaitForEndSignal(pause)) {
      errno = EINTR;
      return false;
    }
    pause = std::min(pause * 2, kLongestLockPause);
    if (!told && std::chrono::steady_clock::now() - start >= kLongLockWait) {
      told = true;
      if (onLongWait) onLongWait();
    }
  } while (!SetWholeFileLock(fd, type));
  return true;
}

// Clears the lock, errno kept.
void ClearWholeFileLock(int fd) {
  const int savedErrno = errno;
  SetWholeFileLock(fd, F_UNLCK);
  errno = savedErrno;
}

// Releases the lock when the work under it ends, also by an exception.
struct SWholeFileUnlock {
  int fd;
  ~SWholeFileUnlock() { ClearWholeFileLock(fd); }
};

}  // namespace

CTextFile::~CTextFile() { Close(); }

bool CTextFile::Open(const std::wstring& path, bool truncate, SwitchLog log,
                     const std::function<void()>& onLongLockWait) {
  Close();
  m_scan.Forget();
  m_strPath = platform::NativeFormOf(path);
  m_log = std::move(log);
  m_bToldUtf8Row = m_bToldMarkWithoutSwitch = m_bFinishedSwitch = false;
  if (OpenStream()) return m_nFile >= 0;
  m_nFile =
      FileCalls().Open(m_strPath.c_str(), O_RDWR | O_APPEND | O_CLOEXEC | O_CREAT | (truncate ? O_TRUNC : 0), 0666);
  if (m_nFile < 0) return false;
  // Checked once here; a switch left while the file is open shows in its
  // first bytes, and so does one that could not be finished now.
  if (SwitchLeftBeside(m_strPath)) {
    WhileLocked([this, truncate] {
      if (truncate)
        DropPendingSwitch(m_strPath, m_log);
      else
        FinishPendingSwitch(*this);
      return true;
    }, onLongLockWait);
  }
  return true;
}

// Only a regular file can be read, locked and rewritten. The one that
// standard output or standard error goes to is also written by the program
// itself (the log's copy, messages): opened anew it would be emptied, or
// its rows and those lines would overwrite each other at two positions.
bool CTextFile::OpenStream() {
  m_bStream = false;
  struct stat st {};
  if (FileCalls().StatPath(m_strPath.c_str(), &st, false) != 0 || S_ISDIR(st.st_mode)) return false;
  if (S_ISREG(st.st_mode)) {
    for (const int standard : {STDOUT_FILENO, STDERR_FILENO}) {
      struct stat output {};
      if (FileCalls().Stat(standard, &output) != 0 || output.st_dev != st.st_dev || output.st_ino != st.st_ino)
        continue;
      m_nFile = FileCalls().Control(standard, F_DUPFD_CLOEXEC, 0);
      m_bStream = true;
      return true;
    }
    return false;
  }
  m_nFile = FileCalls().Open(m_strPath.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  m_bStream = true;
  return true;
}

void CTextFile::TellUtf8Row() {
  if (m_bToldUtf8Row || !m_log) return;
  m_bToldUtf8Row = true;
  m_log(L"'" + platform::PathFromSystem(m_strPath) +
        L"' is a stream: rows with a character that windows-1252 lacks go to it in UTF-8 without a mark");
}

void CTextFile::TellMarkWithoutSwitch() {
  if (m_bToldMarkWithoutSwitch || !m_log) return;
  m_bToldMarkWithoutSwitch = true;
  m_log(MarkWithoutSwitchText(platform::PathFromSystem(m_strPath)));
}

void CTextFile::Close() {
  if (m_nFile >= 0) FileCalls().Close(m_nFile);
  m_nFile = -1;
}

bool CTextFile::Lock(const std::function<void()>& onLongWait) {
  return m_nFile >= 0 && WaitForWholeFileLock(m_nFile, F_WRLCK, onLongWait);
}

void CTextFile::Unlock() { ClearWholeFileLock(m_nFile); }

bool WhileReadLocked(int fd, const std::function<bool()>& read, const std::function<void()>& onLongWait) {
  if (!WaitForWholeFileLock(fd, F_RDLCK, onLongWait)) {
    if (errno == EINTR) return false;
    return read();  // a file that takes no lock
  }
  SWholeFileUnlock unlock{fd};
  return read();
}

// By a seek to the end, which moves nothing that matters (every write
// appends or seeks first): behind a fresh append it costs a fraction of a
// stat, which an append asks for every time.
int64_t CTextFile::GetSize() const {
  return m_nFile >= 0 ? static_cast<int64_t>(FileCalls().Seek(m_nFile, 0, SEEK_END)) : -1;
}

bool CTextFile::ReadAt(int64_t offset, size_t n, std::string& bytes) const {
  bytes.assign(n, '\0');
  return m_nFile >= 0 && platform::ReadAllAt(m_nFile, offset, bytes.data(), n);
}

bool CTextFile::ReadStart(size_t n, std::string& bytes) const {
  bytes.assign(n, '\0');
  const int64_t got = ReadUpTo(0, bytes.data(), n);
  bytes.resize(got < 0 ? 0 : static_cast<size_t>(got));
  return got >= 0;
}

bool CTextFile::Write(std::string_view bytes) {
  if (m_nFile < 0) return false;
  if (m_bStream) return platform::WriteAll(m_nFile, bytes);
  // Where the parts written so far stand, asked only once a write takes
  // part of the bytes (so never on the usual path); they are taken back
  // only when they stand together, no other program's bytes between them.
  int64_t start = -1, end = -1;
  bool bTogether = true;
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t written = FileCalls().Write(m_nFile, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = EIO;
      if (end >= 0 && bTogether) TakeBack(start, end);
      return false;
    }
    done += static_cast<size_t>(written);
    if (done == bytes.size()) break;
    const int64_t at = FileCalls().Seek(m_nFile, 0, SEEK_CUR);  // appending leaves the position behind the part
    bTogether = bTogether && at >= 0 && (end < 0 || at - written == end);
    if (end < 0) start = at - written;
    end = at;
  }
  return true;
}

bool CTextFile::TakeBack(int64_t start, int64_t end) {
  const int savedErrno = errno;
  struct stat st {};
  const bool bTaken =
      FileCalls().Stat(m_nFile, &st) == 0 && st.st_size == end &&
      FileCalls().Cut(m_nFile, static_cast<off_t>(start)) == 0;
  errno = savedErrno;
  return bTaken;
}

// Appending is the descriptor's mode; writing at an offset needs it off.
bool CTextFile::WriteAt(int64_t offset, std::string_view bytes) {
  m_scan.Forget();
  const int flags = FileCalls().Control(m_nFile, F_GETFL, 0);
  if (flags < 0 || FileCalls().Control(m_nFile, F_SETFL, flags & ~O_APPEND) != 0) return false;
  const bool ok = FileCalls().Seek(m_nFile, offset, SEEK_SET) == offset && platform::WriteAll(m_nFile, bytes);
  const int savedErrno = errno;
  FileCalls().Control(m_nFile, F_SETFL, flags);
  errno = savedErrno;
  return ok;
}

bool CTextFile::Rewrite(std::string_view content) {
  m_scan.Forget();
  const int64_t size = GetSize();
  if (size < 0) return false;
  const size_t old = static_cast<size_t>(size);
  if (content.size() > old && !WriteAt(size, content.substr(old))) {
    const int savedErrno = errno;
    if (FileCalls().Cut(m_nFile, size) == 0) errno = savedErrno;
    return false;
  }
  return WriteAt(0, content.substr(0, std::min(old, content.size()))) &&
         (content.size() >= old || FileCalls().Cut(m_nFile, static_cast<off_t>(content.size())) == 0);
}

bool IsStreamDescriptor(int fd) {
  struct stat st {};
  return FileCalls().Stat(fd, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

bool ReadTextStream(int fd, std::string& bytes) {
  return platform::ReadStreamToEnd(fd, bytes, static_cast<size_t>(kLongestReadableText));
}

std::wstring LockWaitText(std::wstring_view who, std::wstring_view path) {
  return std::wstring(who) + L": waits for another program's lock on '" + std::wstring(path) + L"'";
}
