#include "app/start_up_paths.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/files/system_path.h"

std::wstring ExecutablePath() {
  char buffer[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return {};
  return platform::PathFromSystem(std::string_view(buffer, static_cast<size_t>(length)));
}

std::wstring ApplicationName() {
  std::wstring path = ExecutablePath();
  size_t slash = path.find_last_of(L"/\\");
  std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  return name.empty() ? L"zeq" : name;
}

std::wstring RootFromExecutablePath(const std::wstring& path) {
  for (size_t i = path.size(); i-- > 1;)
    if (path[i] == L'/' || path[i] == L'\\') return path.substr(0, i);
  return {};
}

std::wstring TempDirectory() {
  for (const char* name : {"TEMP", "TMPDIR"}) {
    const char* value = std::getenv(name);
    if (value && *value) return platform::PathFromSystem(value);
  }
  return L"/tmp";
}
