#include "shell/language/source_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/file_calls.h"
#include "platform/text/utf8.h"
#include "shell/language/text_switch.h"

using platform::FileCalls;

std::wstring DirectoryOfPath(std::wstring_view path) {
  size_t nCut = path.find_last_of(L"\\/:");
  return std::wstring(nCut == std::wstring_view::npos ? path : path.substr(0, nCut));
}

std::wstring JoinPath(std::wstring_view directory, std::wstring_view name) {
  std::wstring result(directory);
  if (!result.empty() && result.back() != L'/' && result.back() != L'\\') result += L'/';
  result += name;
  return result;
}

namespace {

std::string NativeForm(std::wstring_view path) {
  std::wstring native(path);
  for (wchar_t& c : native)
    if (c == L'\\') c = L'/';
  return platform::ToUtf8(native);
}

// "'path' is " and what, when the path names a file of that kind; else empty.
std::wstring KindReason(std::wstring_view path, mode_t kind, const wchar_t* what) {
  struct stat status;
  if (path.empty() || ::stat(NativeForm(path).c_str(), &status) != 0 || (status.st_mode & S_IFMT) != kind) return {};
  return L"'" + std::wstring(path) + L"' is " + what;
}

}  // namespace

std::wstring FolderReason(std::wstring_view path) { return KindReason(path, S_IFDIR, L"a folder"); }

std::wstring FifoReason(std::wstring_view path) { return KindReason(path, S_IFIFO, L"a FIFO"); }

EReadResult ReadWholeFile(std::wstring_view path, std::string& bytes, const SwitchLog& log,
                          const std::function<void()>& onLongLockWait) {
  const std::string nativePath = NativeForm(path);
  // A FIFO is opened without waiting for a writer; its read waits for one.
  const int fd = FileCalls().Open(nativePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) return EReadResult::kOpenFailed;
  const ETextRead result = ReadTextFileContent(fd, nativePath, bytes, log, onLongLockWait);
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
