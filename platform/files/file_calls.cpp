/*
 * Holds the pointer to the installed file calls and the base class that replacements build on.
 * SetFileCalls swaps the pointer, while every CSystemFileCalls method goes through SystemCalls,
 * which does not look at it. A replacement can therefore override a few calls, do its own work and
 * pass the rest down to the base class.
 */
#include "platform/files/file_calls.h"

namespace platform {

namespace file_calls_internal {
// Null until SetFileCalls is called, and null again after it is called with null.
IFileCalls* g_pInstalled = nullptr;
}  // namespace file_calls_internal

// Stores the bare pointer and takes no ownership, so the object must stay alive until it is
// replaced. The previous pointer is not remembered: after two installs, passing null leaves
// nothing installed, not the first object.
void SetFileCalls(IFileCalls* calls) { file_calls_internal::g_pInstalled = calls; }

namespace {

// Null instead of g_pInstalled: CFailingFileCalls calls down to these methods while it is itself
// installed, and handing the installed object over here could lead back into its own override
// without end.
CFileCallsNow SystemCalls() { return CFileCallsNow(nullptr); }

}  // namespace

int CSystemFileCalls::Open(const char* path, int flags, mode_t mode) { return SystemCalls().Open(path, flags, mode); }
int CSystemFileCalls::Close(int fd) { return SystemCalls().Close(fd); }
ssize_t CSystemFileCalls::Read(int fd, void* buffer, size_t n) { return SystemCalls().Read(fd, buffer, n); }
ssize_t CSystemFileCalls::ReadAt(int fd, void* buffer, size_t n, off_t offset) {
  return SystemCalls().ReadAt(fd, buffer, n, offset);
}
ssize_t CSystemFileCalls::Write(int fd, const void* buffer, size_t n) { return SystemCalls().Write(fd, buffer, n); }
ssize_t CSystemFileCalls::WriteAt(int fd, const void* buffer, size_t n, off_t offset) {
  return SystemCalls().WriteAt(fd, buffer, n, offset);
}
ssize_t CSystemFileCalls::WriteVector(int fd, const iovec* vectors, int count) {
  return SystemCalls().WriteVector(fd, vectors, count);
}
// The offset goes on as a pointer, so whatever the call writes there reaches the caller.
ssize_t CSystemFileCalls::CopyRange(int from, off_t* offset, int to, size_t n) {
  return SystemCalls().CopyRange(from, offset, to, n);
}
off_t CSystemFileCalls::Seek(int fd, off_t offset, int whence) { return SystemCalls().Seek(fd, offset, whence); }
int CSystemFileCalls::Stat(int fd, struct stat* st) { return SystemCalls().Stat(fd, st); }
int CSystemFileCalls::StatPath(const char* path, struct stat* st, bool bOfLink) {
  return SystemCalls().StatPath(path, st, bOfLink);
}
int CSystemFileCalls::Rename(const char* from, const char* to, unsigned flags) {
  return SystemCalls().Rename(from, to, flags);
}
int CSystemFileCalls::Link(const char* from, const char* to) { return SystemCalls().Link(from, to); }
int CSystemFileCalls::Unlink(const char* path) { return SystemCalls().Unlink(path); }
int CSystemFileCalls::Cut(int fd, off_t length) { return SystemCalls().Cut(fd, length); }
int CSystemFileCalls::Sync(int fd, bool bDataOnly) { return SystemCalls().Sync(fd, bDataOnly); }
int CSystemFileCalls::SetMode(int fd, mode_t mode) { return SystemCalls().SetMode(fd, mode); }
int CSystemFileCalls::Control(int fd, int command, int argument) {
  return SystemCalls().Control(fd, command, argument);
}
// The range is const, so it cannot carry details of a conflicting lock back; the caller has only
// the result.
int CSystemFileCalls::Lock(int fd, const struct flock& range) { return SystemCalls().Lock(fd, range); }
int CSystemFileCalls::Allocate(int fd, int mode, off_t offset, off_t length) {
  return SystemCalls().Allocate(fd, mode, offset, length);
}
int CSystemFileCalls::StatFileSystem(int fd, struct statvfs* st) { return SystemCalls().StatFileSystem(fd, st); }
ssize_t CSystemFileCalls::ReadLink(const char* path, char* buffer, size_t n) {
  return SystemCalls().ReadLink(path, buffer, n);
}
int CSystemFileCalls::MakeFolder(const char* path, mode_t mode) { return SystemCalls().MakeFolder(path, mode); }
int CSystemFileCalls::RemoveFolder(const char* path) { return SystemCalls().RemoveFolder(path); }

}  // namespace platform
