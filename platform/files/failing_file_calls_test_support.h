#pragma once

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "platform/files/file_calls.h"

// The file layer's calls as the system makes them, but that one of them,
// counted from the arming, fails with an error: of one thread (the device,
// GUI and log threads write too, and go on undisturbed), or on the paths
// under one folder and the descriptors opened there. Installed while it
// lives.
class CFailingFileCalls final : public platform::CSystemFileCalls {
 public:
  // The error that makes the call a short write where it writes (half its
  // bytes move), after which every write answers ENOSPC: a disk that fills
  // while the file is written, past a reservation that did not bind.
  static constexpr int kShortWrite = -1;
  // The error that makes the call, and every write and reservation after
  // it, find the disk full: a write moves half its bytes, a reservation
  // answers ENOSPC.
  static constexpr int kDiskFills = -2;

  CFailingFileCalls() { platform::SetFileCalls(this); }
  ~CFailingFileCalls() { platform::SetFileCalls(nullptr); }
  CFailingFileCalls(const CFailingFileCalls&) = delete;
  CFailingFileCalls& operator=(const CFailingFileCalls&) = delete;

  // Counts the calls of the calling thread from now; the n-th (from 0; -1:
  // none) fails with error.
  void ArmThread(int64_t n, int error) { Arm(std::this_thread::get_id(), {}, n, error); }
  // Counts the calls on the paths under folder and the descriptors opened
  // on them, of any thread.
  void ArmPath(std::string folder, int64_t n, int error) { Arm({}, std::move(folder), n, error); }
  // Whether the calls counted may create no file: a folder the user may
  // not write, where a file that exists may still be written in place.
  void RefuseNewFiles(bool bRefuse) {
    std::lock_guard lock(m_lock);
    m_bNoNewFiles = bRefuse;
  }
  // Whether a sync counted that does not fail answers at once without
  // going to the disk: a test of many writes whose files need not last.
  void SkipSyncs(bool bSkip) {
    std::lock_guard lock(m_lock);
    m_bSkipSyncs = bSkip;
  }
  // Ends the arming; the calls counted, and whether one failed.
  int64_t Disarm(bool* pFailed = nullptr) {
    std::lock_guard lock(m_lock);
    m_thread = {};
    m_folder.clear();
    m_fds.clear();
    if (pFailed) *pFailed = m_bFailed;
    return m_nCalls;
  }

  int Open(const char* path, int flags, mode_t mode) override {
    if (const int error = Failure(path, -1, ECall::kOther)) return Refuse<int>(error);
    if ((flags & O_CREAT) && NoNewFile(path)) return Refuse<int>(EACCES);
    const int fd = CSystemFileCalls::Open(path, flags, mode);
    std::lock_guard lock(m_lock);
    if (fd >= 0 && !m_folder.empty() && Under(path)) m_fds.insert(fd);
    return fd;
  }
  int Close(int fd) override {
    const int error = Failure(nullptr, fd, ECall::kOther);
    {
      std::lock_guard lock(m_lock);
      m_fds.erase(fd);
    }
    // A close that reports a failure has closed the descriptor all the same.
    const int result = CSystemFileCalls::Close(fd);
    return error ? Refuse<int>(error) : result;
  }
  ssize_t Read(int fd, void* buffer, size_t n) override {
    if (const int error = Failure(nullptr, fd, ECall::kOther)) return Refuse<ssize_t>(error);
    return CSystemFileCalls::Read(fd, buffer, n);
  }
  ssize_t ReadAt(int fd, void* buffer, size_t n, off_t offset) override {
    if (const int error = Failure(nullptr, fd, ECall::kOther)) return Refuse<ssize_t>(error);
    return CSystemFileCalls::ReadAt(fd, buffer, n, offset);
  }
  ssize_t Write(int fd, const void* buffer, size_t n) override {
    if (const int error = Failure(nullptr, fd, ECall::kWrite)) {
      if (!IsShort(error) || n < 2) return Refuse<ssize_t>(IsShort(error) ? ENOSPC : error);
      return CSystemFileCalls::Write(fd, buffer, n / 2);
    }
    return CSystemFileCalls::Write(fd, buffer, n);
  }
  ssize_t WriteAt(int fd, const void* buffer, size_t n, off_t offset) override {
    if (const int error = Failure(nullptr, fd, ECall::kWrite)) {
      if (!IsShort(error) || n < 2) return Refuse<ssize_t>(IsShort(error) ? ENOSPC : error);
      return CSystemFileCalls::WriteAt(fd, buffer, n / 2, offset);
    }
    return CSystemFileCalls::WriteAt(fd, buffer, n, offset);
  }
  ssize_t WriteVector(int fd, const iovec* vectors, int count) override {
    if (const int error = Failure(nullptr, fd, ECall::kWrite))
      return IsShort(error) && count > 0 && vectors[0].iov_len > 1
                 ? CSystemFileCalls::Write(fd, vectors[0].iov_base, vectors[0].iov_len / 2)
                 : Refuse<ssize_t>(IsShort(error) ? ENOSPC : error);
    return CSystemFileCalls::WriteVector(fd, vectors, count);
  }
  ssize_t CopyRange(int from, off_t* offset, int to, size_t n) override {
    if (const int error = Failure(nullptr, to, ECall::kWrite)) return Refuse<ssize_t>(IsShort(error) ? ENOSPC : error);
    return CSystemFileCalls::CopyRange(from, offset, to, n);
  }
  off_t Seek(int fd, off_t offset, int whence) override {
    if (const int error = Failure(nullptr, fd, ECall::kOther)) return Refuse<off_t>(error);
    return CSystemFileCalls::Seek(fd, offset, whence);
  }
  int Stat(int fd, struct stat* st) override {
    if (const int error = Failure(nullptr, fd, ECall::kOther)) return Refuse<int>(error);
    return CSystemFileCalls::Stat(fd, st);
  }
  int StatPath(const char* path, struct stat* st, bool bOfLink) override {
    if (const int error = Failure(path, -1, ECall::kOther)) return Refuse<int>(error);
    return CSystemFileCalls::StatPath(path, st, bOfLink);
  }
  int Rename(const char* from, const char* to, unsigned flags) override {
    if (const int error = Failure(to, -1, ECall::kOther)) return Refuse<int>(error);
    return CSystemFileCalls::Rename(from, to, flags);
  }
  int Link(const char* from, const char* to) override {
    if (const int error = Failure(to, -1, ECall::kOther)) return Refuse<int>(error);
    return CSystemFileCalls::Link(from, to);
  }
  int Unlink(const char* path) override {
    if (const int error = Failure(path, -1, ECall::kOther)) return Refuse<int>(error);
    return CSystemFileCalls::Unlink(path);
  }
  int Cut(int fd, off_t length) override {
    if (const int error = Failure(nullptr, fd, ECall::kOther)) return Refuse<int>(error);
    return CSystemFileCalls::Cut(fd, length);
  }
  int Sync(int fd, bool bDataOnly) override {
    if (const int error = Failure(nullptr, fd, ECall::kOther)) return Refuse<int>(error);
    if (SkipsSync(fd)) return 0;
    return CSystemFileCalls::Sync(fd, bDataOnly);
  }
  int SetMode(int fd, mode_t mode) override {
    if (const int error = Failure(nullptr, fd, ECall::kOther)) return Refuse<int>(error);
    return CSystemFileCalls::SetMode(fd, mode);
  }
  int Control(int fd, int command, int argument) override {
    if (const int error = Failure(nullptr, fd, ECall::kOther)) return Refuse<int>(error);
    return CSystemFileCalls::Control(fd, command, argument);
  }
  int Lock(int fd, const struct flock& range) override {
    if (const int error = Failure(nullptr, fd, ECall::kOther)) return Refuse<int>(error);
    return CSystemFileCalls::Lock(fd, range);
  }
  int Allocate(int fd, int mode, off_t offset, off_t length) override {
    if (const int error = Failure(nullptr, fd, ECall::kReserve)) return Refuse<int>(error);
    return CSystemFileCalls::Allocate(fd, mode, offset, length);
  }
  int StatFileSystem(int fd, struct statvfs* st) override {
    if (const int error = Failure(nullptr, fd, ECall::kOther)) return Refuse<int>(error);
    return CSystemFileCalls::StatFileSystem(fd, st);
  }
  ssize_t ReadLink(const char* path, char* buffer, size_t n) override {
    if (const int error = Failure(path, -1, ECall::kOther)) return Refuse<ssize_t>(error);
    return CSystemFileCalls::ReadLink(path, buffer, n);
  }
  int MakeFolder(const char* path, mode_t mode) override {
    if (const int error = Failure(path, -1, ECall::kOther)) return Refuse<int>(error);
    return CSystemFileCalls::MakeFolder(path, mode);
  }
  int RemoveFolder(const char* path) override {
    if (const int error = Failure(path, -1, ECall::kOther)) return Refuse<int>(error);
    return CSystemFileCalls::RemoveFolder(path);
  }

 private:
  enum class ECall { kOther, kWrite, kReserve };
  static bool IsShort(int error) { return error == kShortWrite || error == kDiskFills; }

  void Arm(std::thread::id thread, std::string folder, int64_t n, int error) {
    std::lock_guard lock(m_lock);
    m_thread = thread;
    m_folder = std::move(folder);
    m_fds.clear();
    m_nFailAt = n;
    m_nError = error;
    m_nCalls = 0;
    m_bFailed = m_bFull = false;
  }
  bool Under(const char* path) const {
    return path && std::string_view(path).starts_with(m_folder) &&
           (path[m_folder.size()] == '/' || path[m_folder.size()] == '\0');
  }
  bool NoNewFile(const char* path) {
    std::lock_guard lock(m_lock);
    struct stat status {};
    return m_bNoNewFiles && Counted(path, -1) && ::lstat(path, &status) != 0;
  }
  bool SkipsSync(int fd) {
    std::lock_guard lock(m_lock);
    return m_bSkipSyncs && Counted(nullptr, fd);
  }
  bool Counted(const char* path, int fd) const {
    return m_thread != std::thread::id{} ? std::this_thread::get_id() == m_thread
           : !m_folder.empty()          ? (path ? Under(path) : m_fds.count(fd) > 0)
                                        : false;
  }
  // The error the call answers (a short one for a write that moves half
  // its bytes), or 0 for the system's answer.
  int Failure(const char* path, int fd, ECall call) {
    std::lock_guard lock(m_lock);
    if (!Counted(path, fd)) return 0;
    const bool bFillsUp = call == ECall::kWrite || (call == ECall::kReserve && m_nError == kDiskFills);
    if (m_bFull && bFillsUp) return ENOSPC;
    if (m_nCalls++ != m_nFailAt) return 0;
    if (IsShort(m_nError) && !bFillsUp) return 0;
    m_bFailed = true;
    if (!IsShort(m_nError)) return m_nError;
    m_bFull = true;
    return call == ECall::kReserve ? ENOSPC : m_nError;
  }
  template <typename T>
  static T Refuse(int error) {
    errno = error;
    return static_cast<T>(-1);
  }

  std::mutex m_lock;
  std::thread::id m_thread;
  std::string m_folder;
  std::set<int> m_fds;  // opened on a path under m_folder
  int64_t m_nFailAt = -1;
  int m_nError = 0;
  int64_t m_nCalls = 0;
  bool m_bFailed = false;
  bool m_bFull = false;  // a short write was made: every write after it fails
  bool m_bNoNewFiles = false;
  bool m_bSkipSyncs = false;
};
