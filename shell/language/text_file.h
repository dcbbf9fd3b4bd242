#pragma once

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/files/file_calls.h"
#include "shell/language/text_file_scan.h"
#include "shell/language/text_switch.h"

// A file that text is written to, open for reading and writing; writes go to
// its end, wherever another writer has left it. Every writer of the file
// that goes through this class, in this program or in another, runs its
// write under the file's lock, so that a rewrite of the whole file (its
// switch to UTF-8) happens in place between two appends and no append is
// lost to it.
class CTextFile {
 public:
  CTextFile() = default;
  ~CTextFile();
  CTextFile(const CTextFile&) = delete;
  CTextFile& operator=(const CTextFile&) = delete;

  // Opens the file, creating it when missing; truncate empties it. false
  // (errno set) when it cannot be opened. A switch to UTF-8 that a killed
  // program left on the file is finished first (or dropped with truncate),
  // and what a kill left of one that had not begun goes; log hears of
  // what stood beside a file that was no longer the switch's, now and at
  // later writes, and of a row that went on behind a character another
  // program left cut short. The wait for the lock to do it is that of
  // WhileLocked.
  // A stream (IsStream) is opened without waiting for a reader: a FIFO
  // without one fails at once (errno ENXIO).
  bool Open(const std::wstring& path, bool truncate, SwitchLog log = {},
            const std::function<void()>& onLongLockWait = {});
  void Close();
  bool IsOpen() const { return m_nFile >= 0; }
  // Whether the file is a stream: no regular file (a device, a FIFO, a
  // socket), or the regular file that standard output or standard error
  // goes to, whose descriptor it then shares, so that its rows go where
  // the program's own lines go and truncate empties nothing. A stream is
  // never read, switched nor locked; its rows go as they come (Write).
  bool IsStream() const { return m_bStream; }
  // A row with a character that windows-1252 lacks goes to a stream in
  // UTF-8: log hears of it once while the file is open.
  void TellUtf8Row();
  // A file that begins with the pending switch's mark but has no copy of a
  // switch beside it is used as it stands: log hears of it once while the
  // file is open.
  void TellMarkWithoutSwitch();
  // A switch that another run left was finished on the file since the last
  // append: the next append, behind the switched text, tells where its row
  // goes on behind a row another program has not ended. Taking it clears it.
  void NoteFinishedSwitch() { m_bFinishedSwitch = true; }
  bool TakeFinishedSwitch() { return std::exchange(m_bFinishedSwitch, false); }
  int GetDescriptor() const { return m_nFile; }
  const std::string& GetNativePath() const { return m_strPath; }
  const SwitchLog& GetSwitchLog() const { return m_log; }

  // Runs write while holding the file's lock, waiting without limit for
  // another writer to finish: onLongWait is called once when the wait has
  // lasted a second, and the program's end signal ends it (errno EINTR).
  // false (errno set) when the lock cannot be had, else write's result.
  // (A template: an append pays no std::function for its write.)
  template <typename Write>
  bool WhileLocked(const Write& write, const std::function<void()>& onLongWait = {}) {
    if (!Lock(onLongWait)) return false;
    struct SUnlockAtEnd {
      CTextFile& file;
      ~SUnlockAtEnd() { file.Unlock(); }
    } unlock{*this};
    return write();
  }

  // The size in bytes, -1 when unknown.
  int64_t GetSize() const;
  // n bytes from the offset, without moving the write position; false when
  // fewer could be read.
  bool ReadAt(int64_t offset, size_t n, std::string& bytes) const;
  // Up to n bytes from the start, fewer in a shorter file; false when the
  // file cannot be read.
  bool ReadStart(size_t n, std::string& bytes) const;
  // Up to n bytes from the offset into data, fewer where the file ends
  // sooner (a regular file gives fewer only there): how many, -1 when the
  // file cannot be read. Inline: each append reads twice.
  int64_t ReadUpTo(int64_t offset, char* data, size_t n) const {
    ssize_t got;
    while ((got = platform::FileCalls().ReadAt(m_nFile, data, n, static_cast<off_t>(offset))) < 0 && errno == EINTR) {
    }
    return got;
  }
  // Appends the bytes; false when not all were written. A stream takes
  // them as they come: one that takes no more for a while is waited for
  // until the end signal (errno EINTR), and nothing is taken back. What did go in of
  // a failed append (a full disk, the file-size limit) is taken back, so
  // that the next append does not join a cut row: the file gets its old
  // length again where it still ends behind them (a row another program
  // appended since stays).
  bool Write(std::string_view bytes);
  // Replaces the whole content in place; later writes go behind it. The
  // part beyond the old length is written first, so that a full disk leaves
  // the old content as it was.
  bool Rewrite(std::string_view content);
  // Writes the bytes at the offset, not at the end.
  bool WriteAt(int64_t offset, std::string_view bytes);

  // The step of the last write that failed ("the row cannot be appended"),
  // which a statement's reason names before the system's; empty where none
  // was told. A literal: every write clears it, and copies nothing.
  std::wstring_view GetFailedStep() const { return m_failedStep; }
  void SetFailedStep(std::wstring_view literal) { m_failedStep = literal; }

  // What the appends found in the file so far; forgotten when the file is
  // opened or rewritten.
  CTextFileScan& Scan() { return m_scan; }
  // How long the next append waits for another program to finish a
  // character that the file's end cuts short (a write in progress takes
  // that long; the lock is held meanwhile). A wait in vain spends it, so
  // that an end that stays cut costs the wait once.
  std::chrono::milliseconds GetCutCharacterWait() const { return m_cutCharacterWait; }
  void SetCutCharacterWait(std::chrono::milliseconds wait) { m_cutCharacterWait = wait; }

 private:
  // Takes the file's lock as WhileLocked waits for it; false (errno set)
  // when it cannot be had.
  bool Lock(const std::function<void()>& onLongWait);
  // Lets the lock go, errno kept.
  void Unlock();
  // Cuts the file back to start where it still ends at end.
  bool TakeBack(int64_t start, int64_t end);
  // Opens the file as a stream when it is one; false when it is none.
  bool OpenStream();

  int m_nFile = -1;
  bool m_bStream = false;
  bool m_bToldUtf8Row = false, m_bToldMarkWithoutSwitch = false, m_bFinishedSwitch = false;
  std::string m_strPath;
  SwitchLog m_log;
  std::wstring_view m_failedStep;
  CTextFileScan m_scan;
  std::chrono::milliseconds m_cutCharacterWait{50};
};

// Runs read while holding a read lock on the whole file open at fd, which
// no writer of the file holds at the same time, waiting as
// CTextFile::WhileLocked does (onLongWait once the wait has lasted a
// second). A file that takes no lock (a pipe) is read without it. false
// when the end signal ended the wait (errno EINTR), else read's result.
bool WhileReadLocked(int fd, const std::function<bool()>& read, const std::function<void()>& onLongWait = {});

// Whether the file open at fd is a stream: neither a regular file nor a
// folder (a device, a FIFO, a pipe, a socket).
bool IsStreamDescriptor(int fd);
// The whole text of the stream open at fd, as it comes, never locked nor
// switched: up to its end (a FIFO: until its writers have closed it),
// which the program's end signal ends early (false, errno EINTR); longer
// than a text file may be (2 GB): false, errno EFBIG.
bool ReadTextStream(int fd, std::string& bytes);

// The log line of a statement (who: "WRITE to f") whose wait for another
// program's lock on the file at the path has lasted a second.
std::wstring LockWaitText(std::wstring_view who, std::wstring_view path);
