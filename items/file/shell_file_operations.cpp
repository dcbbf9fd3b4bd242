// Delete, rename and copy, offered by every FILE item. None of them loses
// data by accident: a rename never replaces an existing file, and a copy
// replaces a regular destination through a temporary file and a rename
// (platform::ReplaceFileWith says when it writes in place instead).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "items/file/shell_file.h"
#include "platform/files/file_calls.h"
#include "platform/files/file_io.h"
#include "platform/files/path_kind.h"
#include "platform/files/replace_file.h"
#include "platform/text/utf8.h"
#include "shell/core/return_codes.h"

namespace {

using Guard = platform::CriticalSectionLock;

constexpr size_t kFileCopyPiece = 16384;

bool IsSameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Streams the whole source to the descriptor; false when a piece could not
// be read or written, or the source ended before its length.
bool CopyContent(int source, int64_t length, int target) {
  std::vector<char> piece(kFileCopyPiece);
  int64_t copied = 0;
  while (copied < length) {
    size_t n = static_cast<size_t>(std::min<int64_t>(length - copied, kFileCopyPiece));
    if (!platform::ReadAllAt(source, copied, piece.data(), n) ||
        !platform::WriteAll(target, std::string_view(piece.data(), n)))
      return false;
    copied += static_cast<int64_t>(n);
  }
  return copied == length;
}

// Why a path that was not found is not there (a missing file or folder, a
// loop of links); 0 for one that wildcards matched nothing with.
int StatError(std::wstring_view path) {
  struct stat status;
  return stat(NativePath(path).c_str(), &status) == 0 ? 0 : errno;
}

// Whether this process may make and remove names in the folder that
// holds the native path.
bool MayChangeFolderOf(const std::string& path) {
  return faccessat(AT_FDCWD, platform::FolderOf(path).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

}  // namespace

bool CShellFile::DeleteFile(std::wstring_view path, int& rc) {
  Guard guard(m_guard);
  rc = 0;
  m_strPathRefusal.clear();
  if (!ReadFileInfo(path)) {
    rc = rc::kFileNotFound;
    RefusePath(platform::EPathSide::kFile, path, StatError(path));
    return false;
  }
  if (platform::FileCalls().Unlink(NativePath(MakePath()).c_str()) == 0) return true;
  RefusePath(platform::EPathSide::kFile, MakePath(), errno);
  switch (errno) {
    case ENOENT: rc = rc::kFileNotFound; break;
    case EACCES: case EPERM: case EISDIR: case EROFS: case EBUSY: rc = rc::kAccessDenied; break;
    default: rc = rc::kCannotDeleteFile;
  }
  return false;
}

bool CShellFile::RenameFile(std::wstring_view oldPath, std::wstring_view newPath, int& rc) {
  Guard guard(m_guard);
  rc = 0;
  m_strPathRefusal.clear();
  if (!ReadFileInfo(oldPath)) {
    rc = rc::kFileNotFound;
    RefusePath(platform::EPathSide::kSource, oldPath, StatError(oldPath));
    return false;
  }
  std::string from = NativePath(MakePath());
  std::string to = NativePath(newPath);
  struct stat source, target;
  if (stat(from.c_str(), &source) == 0 && stat(to.c_str(), &target) == 0 && IsSameFile(source, target)) return true;
  // An existing destination is refused rather than replaced.
  int result = platform::FileCalls().Rename(from.c_str(), to.c_str(), RENAME_NOREPLACE);
  if (result != 0 && errno == EINVAL && lstat(to.c_str(), &target) != 0 && errno == ENOENT) {
    result = platform::FileCalls().Rename(from.c_str(), to.c_str(), 0);  // a file system without the no-replace mode
  }
  if (result == 0) return true;
  // The source was there a moment ago: a failure of a name is the
  // destination's, another (another device, access) the source's.
  switch (errno) {
    case EXDEV:  // the two lie apart: both are named
      RefusePath(platform::EPathSide::kSource, oldPath, 0);
      m_strPathRefusal += L", " + platform::PathRefusal(platform::EPathSide::kDestination, newPath, EXDEV);
      errno = EXDEV;
      break;
    case ENOENT: case ENOTDIR: case ELOOP: case ENAMETOOLONG: case EEXIST: case ENOTEMPTY: case EISDIR: case EILSEQ:
      RefusePath(platform::EPathSide::kDestination, newPath, errno);
      break;
    case EACCES: case EPERM: {  // one of the two folders takes no change
      const int error = errno;
      const bool destination = !MayChangeFolderOf(to);
      // The kind says why only where a folder on the way may not be searched.
      const platform::EPathKind kind = platform::KindOfPath(destination ? to : from);
      m_strPathRefusal = platform::PathRefusal(
          destination ? platform::EPathSide::kDestinationFolder : platform::EPathSide::kSourceFolder,
          destination ? newPath : oldPath,
          kind == platform::EPathKind::kNoPermission ? kind : platform::EPathKind::kRegular, error);
      errno = error;
      break;
    }
    default:
      RefusePath(platform::EPathSide::kSource, oldPath, errno);
  }
  switch (errno) {
    case ENOENT: rc = rc::kFileNotFound; break;
    case EINVAL: rc = rc::kInvalidFilename; break;
    case EACCES: case EPERM: case EEXIST: case ENOTEMPTY: case EISDIR: case EROFS: case EBUSY: rc = rc::kAccessDenied; break;
    default: rc = rc::kCannotRenameFile;
  }
  return false;
}

bool CShellFile::CopyFile(std::wstring_view source, std::wstring_view destination, int& rc) {
  Guard guard(m_guard);
  rc = 0;
  m_strPathRefusal.clear();
  if (!ReadFileInfo(source)) {
    rc = rc::kFileNotFound;
    RefusePath(platform::EPathSide::kSource, source, StatError(source));
    return false;
  }
  std::string from = NativePath(MakePath());
  std::string to = NativePath(destination);
  // The source as the macro gave it, or as wildcards found it.
  const auto named = [&] {
    return source.find_first_of(L"*?") == std::wstring_view::npos ? std::wstring(source) : MakePath();
  };
  // A FIFO opens without waiting for a writer, to be refused below as every
  // source that is no regular file is; a regular file reads as without it.
  int fd = open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat status, target;
  if (fd < 0 || fstat(fd, &status) != 0) {
    const int error = errno;
    rc = FileErrorToRC(error);
    RefusePath(platform::EPathSide::kSource, named(), error);
    if (fd >= 0) close(fd);
    return false;
  }
  bool targetExists = stat(to.c_str(), &target) == 0;
  if (targetExists && IsSameFile(status, target)) {  // already there
    close(fd);
    return true;
  }
  if (!S_ISREG(status.st_mode) || (targetExists && S_ISDIR(target.st_mode))) {
    close(fd);
    rc = rc::kAccessDenied;
    if (S_ISREG(status.st_mode))
      RefusePath(platform::EPathSide::kDestination, destination, 0);
    else
      RefusePath(platform::EPathSide::kSource, named(), 0);
    return false;
  }
  auto length = static_cast<int64_t>(status.st_size);
  platform::SReplaceFailure failure;
  bool ok = platform::ReplaceFileWith(to, [&](int out) { return CopyContent(fd, length, out); }, length, &failure);
  int error = errno;
  close(fd);
  if (ok) return true;
  // A failure to create the destination has a cause; a failed transfer has none.
  rc = failure.bTemporaryRefused ? FileErrorToRC(error) : OpenErrorToRC(error, to);
  if (rc == rc::kUnexpectedException || rc == rc::kUnexpectedEndOfFile) rc = rc::kCannotCopyFile;
  RefusePath(failure.bTemporaryRefused ? platform::EPathSide::kTemporary : platform::EPathSide::kDestination,
             destination, error);
  if (!failure.inPlacePart.empty()) m_strPathRefusal += L", " + platform::PathFromSystem(failure.inPlacePart);
  return false;
}
