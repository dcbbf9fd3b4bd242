#include "platform/files/file_calls.h"

#include <unistd.h>

namespace platform {
namespace {

class CSystemCalls final : public CSystemFileCalls {};
CSystemCalls g_system;

}  // namespace

namespace file_calls_internal {
IFileCalls* g_pCalls = &g_system;
}

void SetFileCalls(IFileCalls* calls) { file_calls_internal::g_pCalls = calls ? calls : &g_system; }

int CSystemFileCalls::Open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int CSystemFileCalls::Close(int fd) { return ::close(fd); }
ssize_t CSystemFileCalls::Read(int fd, void* buffer, size_t n) { return ::read(fd, buffer, n); }
ssize_t CSystemFileCalls::ReadAt(int fd, void* buffer, size_t n, off_t offset) {
  return ::pread(fd, buffer, n, offset);
}
ssize_t CSystemFileCalls::Write(int fd, const void* buffer, size_t n) { return ::write(fd, buffer, n); }
ssize_t CSystemFileCalls::WriteVector(int fd, const iovec* vectors, int count) {
  return ::writev(fd, vectors, count);
}
ssize_t CSystemFileCalls::CopyRange(int from, off_t* offset, int to, size_t n) {
  return ::copy_file_range(from, offset, to, nullptr, n, 0);
}
off_t CSystemFileCalls::Seek(int fd, off_t offset, int whence) { return ::lseek(fd, offset, whence); }
int CSystemFileCalls::Stat(int fd, struct stat* st) { return ::fstat(fd, st); }
int CSystemFileCalls::StatPath(const char* path, struct stat* st, bool bOfLink) {
  return bOfLink ? ::lstat(path, st) : ::stat(path, st);
}
int CSystemFileCalls::Rename(const char* from, const char* to, unsigned flags) {
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
}
int CSystemFileCalls::Link(const char* from, const char* to) { return ::link(from, to); }
int CSystemFileCalls::Unlink(const char* path) { return ::unlink(path); }
int CSystemFileCalls::Cut(int fd, off_t length) { return ::ftruncate(fd, length); }
int CSystemFileCalls::Sync(int fd, bool bDataOnly) { return bDataOnly ? ::fdatasync(fd) : ::fsync(fd); }
int CSystemFileCalls::SetMode(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int CSystemFileCalls::Control(int fd, int command, int argument) { return ::fcntl(fd, command, argument); }
int CSystemFileCalls::Lock(int fd, const struct flock& range) { return ::fcntl(fd, F_OFD_SETLK, &range); }

}  // namespace platform
