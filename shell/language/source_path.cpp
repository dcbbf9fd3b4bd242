#include "shell/language/source_path.h"

#include <cerrno>
#include <cstdio>

#include "platform/text/utf8.h"
#include "shell/language/text_switch.h"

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

EReadResult ReadWholeFile(std::wstring_view path, std::string& bytes) {
  std::wstring native(path);
  for (wchar_t& c : native)
    if (c == L'\\') c = L'/';
  FinishPendingSwitchOf(platform::ToUtf8(native));
  FILE* pFile = std::fopen(platform::ToUtf8(native).c_str(), "rb");
  if (!pFile) return EReadResult::kOpenFailed;
  bytes.clear();
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pFile)) > 0) bytes.append(buffer, n);
  const bool bFailed = std::ferror(pFile) != 0;
  const int error = errno;
  std::fclose(pFile);
  errno = error;
  return bFailed ? EReadResult::kReadFailed : EReadResult::kOk;
}
