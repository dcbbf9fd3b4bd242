/*
 * Tells what a path names from its status, follows symbolic links to the file a write would reach,
 * and words the line that refuses a path. The shorter PathRefusal draws these together: KindOfPath
 * classifies the path, ResolveLinks finds where a link leads, and the longer PathRefusal joins
 * side, path, kind and error text. errno carries the reason between the steps, so it has to be
 * read before another system call can change it.
 */
#include "platform/files/path_kind.h"

#include <limits.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/error_text.h"
#include "platform/files/file_calls.h"

namespace platform {

namespace {

constexpr long kProcFileSystem = 0x9fa0;  // PROC_SUPER_MAGIC
// As many links as the system follows in one path.
constexpr int kLinkHops = 40;

// Expects the mode of a followed path, so a link has no case here; a type not listed counts as
// regular.
EPathKind KindOfMode(mode_t mode) {
  switch (mode & S_IFMT) {
    case S_IFDIR: return EPathKind::kFolder;
    case S_IFIFO: return EPathKind::kFifo;
    case S_IFCHR: case S_IFBLK: return EPathKind::kDevice;
    case S_IFSOCK: return EPathKind::kSocket;
    default: return EPathKind::kRegular;
  }
}

EPathKind KindOfFailure(int error) {
  switch (error) {
    // ENOENT alone does not tell a missing file from a missing folder; KindOfPath settles that
    // with a second look. ENOTDIR needs none: in "file.txt/x.txt" a file stands where a folder
    // should.
    case ENOENT: return EPathKind::kMissing;
    case ENOTDIR: return EPathKind::kMissingFolder;
    case EACCES: case EPERM: return EPathKind::kNoPermission;
    case ELOOP: return EPathKind::kLinkLoop;
    default: return EPathKind::kBadName;
  }
}

// Where a write to the path lands (the path itself when no link leads on).
std::string TargetOf(const std::string& nativePath) {
  // The result can be dropped because target holds the last path reached even when the resolving
  // fails.
  std::string target;
  struct stat status {};
  bool exists = false;
  (void)ResolveLinks(nativePath, target, status, exists);
  return target;
}

}  // namespace

std::string FolderOf(const std::string& nativePath) {
  // "a/b" gives "a", "/b" gives "/" rather than an empty string, and "b" gives ".".
  const size_t cut = nativePath.find_last_of('/');
  if (cut == std::string::npos) return ".";
  return cut == 0 ? "/" : nativePath.substr(0, cut);
}

bool ResolveLinks(const std::string& path, std::string& target, struct stat& status, bool& exists) {
  target = path;
  // Forty links can be followed, since the pass with hop 40 may still find the file itself; a link
  // found on that pass ends in ELOOP.
  for (int hop = 0; hop <= kLinkHops; ++hop) {
    if (FileCalls().StatPath(target.c_str(), &status, true) != 0) {
      exists = false;
      // A missing name counts as resolved, with exists false and status not to be used. ENOENT
      // also comes from a missing folder, so true does not promise that the file could be made.
      return errno == ENOENT;
    }
    exists = true;
    if (!S_ISLNK(status.st_mode)) return true;
    char text[PATH_MAX];
    const ssize_t n = FileCalls().ReadLink(target.c_str(), text, sizeof text);
    if (n < 0) return false;
    // readlink cuts a long text without an error, so a full buffer may hold only part of the
    // target.
    if (static_cast<size_t>(n) == sizeof text) {
      errno = ENAMETOOLONG;
      return false;
    }
    const size_t cut = target.rfind('/');
    // An absolute text replaces the whole path, a relative one only the last name: "a/link"
    // leading to "x" becomes "a/x".
    target = (text[0] == '/' || cut == std::string::npos ? "" : target.substr(0, cut + 1)) + std::string(text, n);
  }
  errno = ELOOP;
  return false;
}

EPathKind KindOfPath(const std::string& nativePath) {
  struct stat status;
  if (nativePath.empty()) return EPathKind::kMissing;
  if (::stat(nativePath.c_str(), &status) != 0) {
    const EPathKind kind = KindOfFailure(errno);
    if (kind != EPathKind::kMissing) return kind;
    // A dangling link names a file that does not exist where the folder
    // of its target does.
    if (::stat(FolderOf(TargetOf(nativePath)).c_str(), &status) == 0) return EPathKind::kMissing;
    // errno is now that of the stat of the folder, not of the path.
    return errno == EACCES ? EPathKind::kNoPermission : EPathKind::kMissingFolder;
  }
  const EPathKind kind = KindOfMode(status.st_mode);
  struct statfs system;
  // Files of /proc have the mode of regular files, so only their file system tells them apart;
  // where statfs fails the kind stays regular.
  if (kind == EPathKind::kRegular && ::statfs(nativePath.c_str(), &system) == 0 && system.f_type == kProcFileSystem)
    return EPathKind::kProcFile;
  return kind;
}

std::wstring_view PathKindWords(EPathKind kind) {
  switch (kind) {
    case EPathKind::kFolder: return L"is a folder";
    case EPathKind::kFifo: return L"is a FIFO";
    case EPathKind::kDevice: return L"is a device";
    case EPathKind::kSocket: return L"is a socket";
    case EPathKind::kProcFile: return L"is a file of /proc, which no file replaces";
    case EPathKind::kMissing: return L"does not exist";
    case EPathKind::kMissingFolder: return L"lies in a folder that does not exist";
    case EPathKind::kNoPermission: return L"lies in a folder that may not be searched";
    case EPathKind::kLinkLoop: return L"is a loop of symbolic links";
    case EPathKind::kBadName: return L"is no usable path";
    case EPathKind::kNoName: return L"holds a character that no file name can carry";
    case EPathKind::kRegular: break;
  }
  return {};
}

std::wstring PathRefusal(EPathSide side, std::wstring_view path, EPathKind kind, int error) {
  std::wstring line;
  switch (side) {
    case EPathSide::kSource: line = L"the source "; break;
    case EPathSide::kDestination: line = L"the destination "; break;
    case EPathSide::kTemporary: line = L"the temporary file beside "; break;
    case EPathSide::kSourceFolder: line = L"the folder of the source "; break;
    case EPathSide::kDestinationFolder: line = L"the folder of the destination "; break;
    case EPathSide::kHoldingFolder: line = L"the folder of "; break;
    case EPathSide::kFile: break;
  }
  line += L"'";
  line += path;
  line += L"'";
  if (const std::wstring_view words = PathKindWords(kind); !words.empty()) {
    line += L" ";
    line += words;
  }
  if (error != 0) {
    line += L": ";
    line += ErrorText(error);
  }
  return line;
}

// error comes as a value, so the lookups made here may change errno without changing the reason
// reported.
std::wstring PathRefusal(EPathSide side, std::wstring_view path, int error) {
  const std::string native = NativeFormOf(path);
  const EPathKind kind = CrossesToSystem(path) ? KindOfPath(native) : EPathKind::kNoName;
  if (kind == EPathKind::kMissingFolder) {
    // A link leads into the missing folder: the path does not show it.
    if (const std::string target = TargetOf(native); target != native) {
      // Built without the error, so that the folder's name comes between the kind and the system's
      // text.
      const std::wstring line = PathRefusal(side, path, kind, 0);
      const std::wstring folder = L" ('" + PathFromSystem(FolderOf(target)) + L"')";
      return error ? line + folder + L": " + ErrorText(error) : line + folder;
    }
  }
  // A name that "exists" where no file does is a link that leads nowhere.
  if (kind == EPathKind::kMissing && error == EEXIST)
    return PathRefusal(side, path, EPathKind::kRegular, 0) + L" is a symbolic link that leads to no file: " +
           ErrorText(error);
  return PathRefusal(side, path, kind, error);
}

}  // namespace platform
