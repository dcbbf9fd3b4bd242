#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>

namespace platform {

// The system calls by which the program writes files and the files beside
// them: opened, read, written, measured, named, cut, synced, locked,
// reserved, and folders made and removed. Every write a macro causes makes
// them through FileCalls(), so that a test can install its own, fail any of
// them with any error, or stop there and act as another program would. The
// calls answer as the system's do (-1 and errno on failure).
class IFileCalls {
 public:
  virtual int Open(const char* path, int flags, mode_t mode) = 0;
  virtual int Close(int fd) = 0;
  virtual ssize_t Read(int fd, void* buffer, size_t n) = 0;
  virtual ssize_t ReadAt(int fd, void* buffer, size_t n, off_t offset) = 0;
  // Writes at the position, or at the end where fd appends.
  virtual ssize_t Write(int fd, const void* buffer, size_t n) = 0;
  // pwrite's.
  virtual ssize_t WriteAt(int fd, const void* buffer, size_t n, off_t offset) = 0;
  virtual ssize_t WriteVector(int fd, const iovec* vectors, int count) = 0;
  // copy_file_range's, from the offset of from to the position of to.
  virtual ssize_t CopyRange(int from, off_t* offset, int to, size_t n) = 0;
  virtual off_t Seek(int fd, off_t offset, int whence) = 0;
  virtual int Stat(int fd, struct stat* st) = 0;
  // Of the path itself where it is a symbolic link (lstat's), else stat's.
  virtual int StatPath(const char* path, struct stat* st, bool bOfLink) = 0;
  // renameat2's flags: 0 or RENAME_NOREPLACE.
  virtual int Rename(const char* from, const char* to, unsigned flags) = 0;
  virtual int Link(const char* from, const char* to) = 0;
  virtual int Unlink(const char* path) = 0;
  virtual int Cut(int fd, off_t length) = 0;
  // fdatasync's where bDataOnly, else fsync's.
  virtual int Sync(int fd, bool bDataOnly) = 0;
  virtual int SetMode(int fd, mode_t mode) = 0;
  // fcntl's commands that take an int (F_GETFL, F_SETFL, F_DUPFD_CLOEXEC).
  virtual int Control(int fd, int command, int argument) = 0;
  // fcntl's F_OFD_SETLK: sets or clears a lock without waiting.
  virtual int Lock(int fd, const struct flock& range) = 0;
  // fallocate's.
  virtual int Allocate(int fd, int mode, off_t offset, off_t length) = 0;
  // fstatvfs's.
  virtual int StatFileSystem(int fd, struct statvfs* st) = 0;
  // readlink's: the length of the link's text, not terminated.
  virtual ssize_t ReadLink(const char* path, char* buffer, size_t n) = 0;
  virtual int MakeFolder(const char* path, mode_t mode) = 0;
  virtual int RemoveFolder(const char* path) = 0;

 protected:
  ~IFileCalls() = default;
};

// The system's own calls; a test's calls may derive from them.
class CSystemFileCalls : public IFileCalls {
 public:
  int Open(const char* path, int flags, mode_t mode) override;
  int Close(int fd) override;
  ssize_t Read(int fd, void* buffer, size_t n) override;
  ssize_t ReadAt(int fd, void* buffer, size_t n, off_t offset) override;
  ssize_t Write(int fd, const void* buffer, size_t n) override;
  ssize_t WriteAt(int fd, const void* buffer, size_t n, off_t offset) override;
  ssize_t WriteVector(int fd, const iovec* vectors, int count) override;
  ssize_t CopyRange(int from, off_t* offset, int to, size_t n) override;
  off_t Seek(int fd, off_t offset, int whence) override;
  int Stat(int fd, struct stat* st) override;
  int StatPath(const char* path, struct stat* st, bool bOfLink) override;
  int Rename(const char* from, const char* to, unsigned flags) override;
  int Link(const char* from, const char* to) override;
  int Unlink(const char* path) override;
  int Cut(int fd, off_t length) override;
  int Sync(int fd, bool bDataOnly) override;
  int SetMode(int fd, mode_t mode) override;
  int Control(int fd, int command, int argument) override;
  int Lock(int fd, const struct flock& range) override;
  int Allocate(int fd, int mode, off_t offset, off_t length) override;
  int StatFileSystem(int fd, struct statvfs* st) override;
  ssize_t ReadLink(const char* path, char* buffer, size_t n) override;
  int MakeFolder(const char* path, mode_t mode) override;
  int RemoveFolder(const char* path) override;

 protected:
  ~CSystemFileCalls() = default;
};

namespace file_calls_internal {
// A test's calls, or nullptr.
extern IFileCalls* g_pInstalled;
}  // namespace file_calls_internal

// The calls made now: the system's, directly behind one check, unless a
// test installed its own, so that a write pays no indirect call per step.
class CFileCallsNow {
 public:
  // pTest: a test's calls, or nullptr for the system's.
  explicit CFileCallsNow(IFileCalls* pTest) : m_pTest(pTest) {}

  int Open(const char* path, int flags, mode_t mode) {
    return m_pTest ? m_pTest->Open(path, flags, mode) : ::open(path, flags, mode);
  }
  int Close(int fd) { return m_pTest ? m_pTest->Close(fd) : ::close(fd); }
  ssize_t Read(int fd, void* buffer, size_t n) {
    return m_pTest ? m_pTest->Read(fd, buffer, n) : ::read(fd, buffer, n);
  }
  ssize_t ReadAt(int fd, void* buffer, size_t n, off_t offset) {
    return m_pTest ? m_pTest->ReadAt(fd, buffer, n, offset) : ::pread(fd, buffer, n, offset);
  }
  ssize_t Write(int fd, const void* buffer, size_t n) {
    return m_pTest ? m_pTest->Write(fd, buffer, n) : ::write(fd, buffer, n);
  }
  ssize_t WriteAt(int fd, const void* buffer, size_t n, off_t offset) {
    return m_pTest ? m_pTest->WriteAt(fd, buffer, n, offset) : ::pwrite(fd, buffer, n, offset);
  }
  ssize_t WriteVector(int fd, const iovec* vectors, int count) {
    return m_pTest ? m_pTest->WriteVector(fd, vectors, count) : ::writev(fd, vectors, count);
  }
  ssize_t CopyRange(int from, off_t* offset, int to, size_t n) {
    return m_pTest ? m_pTest->CopyRange(from, offset, to, n) : ::copy_file_range(from, offset, to, nullptr, n, 0);
  }
  off_t Seek(int fd, off_t offset, int whence) {
    return m_pTest ? m_pTest->Seek(fd, offset, whence) : ::lseek(fd, offset, whence);
  }
  int Stat(int fd, struct stat* st) { return m_pTest ? m_pTest->Stat(fd, st) : ::fstat(fd, st); }
  int StatPath(const char* path, struct stat* st, bool bOfLink) {
    return m_pTest ? m_pTest->StatPath(path, st, bOfLink) : (bOfLink ? ::lstat(path, st) : ::stat(path, st));
  }
  int Rename(const char* from, const char* to, unsigned flags) {
    return m_pTest ? m_pTest->Rename(from, to, flags) : ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
  }
  int Link(const char* from, const char* to) {
    return m_pTest ? m_pTest->Link(from, to) : ::link(from, to);
  }
  int Unlink(const char* path) { return m_pTest ? m_pTest->Unlink(path) : ::unlink(path); }
  int Cut(int fd, off_t length) { return m_pTest ? m_pTest->Cut(fd, length) : ::ftruncate(fd, length); }
  int Sync(int fd, bool bDataOnly) {
    return m_pTest ? m_pTest->Sync(fd, bDataOnly) : (bDataOnly ? ::fdatasync(fd) : ::fsync(fd));
  }
  int SetMode(int fd, mode_t mode) { return m_pTest ? m_pTest->SetMode(fd, mode) : ::fchmod(fd, mode); }
  int Control(int fd, int command, int argument) {
    return m_pTest ? m_pTest->Control(fd, command, argument) : ::fcntl(fd, command, argument);
  }
  int Lock(int fd, const struct flock& range) {
    return m_pTest ? m_pTest->Lock(fd, range) : ::fcntl(fd, F_OFD_SETLK, &range);
  }
  int Allocate(int fd, int mode, off_t offset, off_t length) {
    return m_pTest ? m_pTest->Allocate(fd, mode, offset, length) : ::fallocate(fd, mode, offset, length);
  }
  int StatFileSystem(int fd, struct statvfs* st) {
    return m_pTest ? m_pTest->StatFileSystem(fd, st) : ::fstatvfs(fd, st);
  }
  ssize_t ReadLink(const char* path, char* buffer, size_t n) {
    return m_pTest ? m_pTest->ReadLink(path, buffer, n) : ::readlink(path, buffer, n);
  }
  int MakeFolder(const char* path, mode_t mode) {
    return m_pTest ? m_pTest->MakeFolder(path, mode) : ::mkdir(path, mode);
  }
  int RemoveFolder(const char* path) { return m_pTest ? m_pTest->RemoveFolder(path) : ::rmdir(path); }

 private:
  IFileCalls* m_pTest;
};

inline CFileCallsNow FileCalls() { return CFileCallsNow(file_calls_internal::g_pInstalled); }
// Installs a test's calls (nullptr: the system's again); they must outlive
// their use. Not for a process whose threads make calls meanwhile.
void SetFileCalls(IFileCalls* calls);

}  // namespace platform
