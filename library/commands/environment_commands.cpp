/*
 * Answers ENV, PWD, SYSINFO and DRIVE from the process and the system, without using the shell
 * they are handed. System text is converted on the way in and out: names as UTF-8, paths and
 * variable values through the path helpers. Failures come back as return codes, except for the
 * computer and user names, which fall back to "*".
 */
#include "library/commands/environment_commands.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <vector>

#include "platform/files/system_path.h"
#include "platform/text/utf8.h"
#include "shell/core/return_codes.h"
#include "shell/language/command_options.h"

namespace {

// The version the program reports everywhere (OSVER "0600").
constexpr const wchar_t* kSystemVersion = L"Windows Vista or Windows Server 2008";

std::wstring ComputerName() {
  char name[256] = {};
  // One byte less than the array is offered, so the zeroed last byte still ends a name that was
  // cut off.
  if (gethostname(name, sizeof name - 1) != 0 || !name[0]) return L"*";
  return platform::FromUtf8(name);
}

std::wstring UserName() {
  std::vector<char> buffer(4096);
  passwd entry{};
  passwd* pEntry = nullptr;
  // A return of 0 with a null pEntry means that no such user exists, so both are tested. The name
  // points into buffer, which must live until it is converted.
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &pEntry) == 0 && pEntry && pEntry->pw_name[0])
    return platform::FromUtf8(pEntry->pw_name);
  const char* pszUser = std::getenv("USER");
  return pszUser && *pszUser ? platform::FromUtf8(pszUser) : L"*";
}

// The current directory, without a trailing separator except for the root;
// false with 1 or 242 when it cannot be read.
bool ReadCurrentDirectory(std::wstring& directory, int32_t& code) {
  std::vector<char> buffer(4096);
  if (!getcwd(buffer.data(), buffer.size())) {
    code = errno == ENOMEM ? 1 : rc::kPathTooLong;
    return false;
  }
  directory = platform::PathFromSystem(buffer.data());
  // "/tmp/" becomes "/tmp", while the size test keeps "/" from becoming empty.
  if (directory.size() > 1 && directory.back() == L'/') directory.pop_back();
  return true;
}

}  // namespace

int32_t EnvCommand(CShell&, int32_t, std::span<CommandWord> argv, std::span<const OptionEntry>, int32_t,
                   std::wstring& result) {
  // A reference, so the upper-casing changes the caller's word itself. A variable whose own name
  // has lower-case letters is not found this way.
  std::wstring& name = argv[0].m_strText;
  for (wchar_t& c : name) c = static_cast<wchar_t>(std::towupper(c));
  result.clear();
  const char* pszValue = name.empty() ? nullptr : std::getenv(platform::ToUtf8(name).c_str());
  if (!pszValue) return rc::kNoSuchVariable;
  result = platform::PathFromSystem(pszValue);
  return 0;
}

int32_t PwdCommand(CShell&, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry>, int32_t,
                   std::wstring& result) {
  result.clear();
  // The change applies to the whole process, all its threads included, and stays in force even if
  // reading the directory back fails.
  if (argc > 0 && chdir(platform::NativeFormOf(argv[0].m_strText).c_str()) != 0) return rc::kNoSuchDirectory;
  int32_t code = 0;
  return ReadCurrentDirectory(result, code) ? 0 : code;
}

int32_t SysInfoCommand(CShell&, int32_t, std::span<CommandWord>, std::span<const OptionEntry>, int32_t,
                       std::wstring& result) {
  wchar_t pid[16];
  // Padded to eight hexadecimal digits: process id 4660 gives 00001234.
  std::swprintf(pid, 16, L"%8.8lX", static_cast<unsigned long>(getpid()));
  result = pid;
  result += L';' + ComputerName() + L';' + UserName() + L';' + kSystemVersion;
  return 0;
}

int32_t DriveCommand(CShell&, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options, int32_t,
                     std::wstring&) {
  constexpr int32_t kPathNotFoundError = 3;
  if (argc < 1) return 0;
  // An empty word gives 0, which the letter test below refuses.
  wchar_t letter = argv[0].m_strText.empty() ? 0 : argv[0].m_strText[0];
  if (!((letter >= L'a' && letter <= L'z') || (letter >= L'A' && letter <= L'Z'))) return rc::kInvalidDriveLetter;
  return Win32ErrorToRC(kPathNotFoundError, HasOption(options, L"Ss"), rc::kSystemCallFailedNoReason);
}
