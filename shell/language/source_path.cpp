/*
 * Cuts and joins paths that may use slashes, backslashes or a drive colon, explains refusals by
 * the kind of thing a path names, and reads a whole file. The cutting and joining helpers touch no
 * file. ReadWholeFile opens the descriptor, leaves the content and any switch handling to
 * ReadTextFileContent, and reports failure as a result code plus errno.
 */
#include "shell/language/source_path.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/file_calls.h"
#include "platform/files/path_kind.h"
#include "shell/language/text_switch.h"

using platform::FileCalls;

std::wstring DirectoryOfPath(std::wstring_view path) {
  // For "lib/a.zeq" the cut is at 3 and gives "lib"; "c:a.zeq" gives "c".
  size_t nCut = path.find_last_of(L"\\/:");
  return std::wstring(nCut == std::wstring_view::npos ? path : path.substr(0, nCut));
}

std::optional<std::wstring> IncludeDirectoryOf(std::wstring_view sourcePath) {
  if (sourcePath.find_first_of(L"\\/:") == std::wstring_view::npos) return std::nullopt;
  return DirectoryOfPath(sourcePath);
}

std::wstring JoinPath(std::wstring_view directory, std::wstring_view name) {
  std::wstring result(directory);
  // An empty directory adds no slash, which would turn a relative name into one from the root.
  if (!result.empty() && result.back() != L'/' && result.back() != L'\\') result += L'/';
  result += name;
  return result;
}

namespace {

// "'path' is " and what, when the path names a file of that kind; else empty.
std::wstring ReasonOfKind(std::wstring_view path, platform::EPathKind kind) {
  if (path.empty() || platform::KindOfPath(platform::NativeFormOf(path)) != kind) return {};
  return platform::PathRefusal(platform::EPathSide::kFile, path, kind, 0);
}

}  // namespace

std::wstring FolderReason(std::wstring_view path) { return ReasonOfKind(path, platform::EPathKind::kFolder); }

std::wstring FifoReason(std::wstring_view path) { return ReasonOfKind(path, platform::EPathKind::kFifo); }

EReadResult ReadWholeFile(std::wstring_view path, std::string& bytes, const SwitchLog& log,
                          const std::function<void()>& onLongLockWait) {
  const std::string nativePath = platform::NativeFormOf(path);
  // A FIFO is opened without waiting for a writer; its read waits for one.
  const int fd = FileCalls().Open(nativePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) return EReadResult::kOpenFailed;
  const ETextRead result = ReadTextFileContent(fd, nativePath, bytes, log, onLongLockWait);
  // Close may overwrite errno, which the caller turns into the logged reason, so the read's value
  // is put back after it.
  const int error = errno;
  FileCalls().Close(fd);
  errno = error;
  switch (result) {
    case ETextRead::kOk:
      return EReadResult::kOk;
    case ETextRead::kSwitchUnreadable:
      return EReadResult::kSwitchUnreadable;
    default:
      return EReadResult::kReadFailed;
  }
}
