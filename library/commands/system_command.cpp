/*
 * Runs a program for the shell, or handles OPEN, HELP, MKDIR and RMDIR itself when the argument
 * count fits. SystemCommand tries these words in turn and starts whatever is left as a process,
 * with the mode telling whether to wait and which kind of code a failure gives. Folder failures
 * travel through errno, from the file calls by way of MakeDirectory to the refuse helper.
 */
#include "library/commands/system_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files/file_calls.h"
#include "platform/files/path_kind.h"
#include "platform/files/system_path.h"
#include "platform/process/process.h"
#include "platform/text/utf8.h"
#include "shell/core/key_compare.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"

namespace {

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return platform::FileCalls().StatPath(path.c_str(), &info, false) == 0 && S_ISDIR(info.st_mode);
}

// Creates the directory and any missing parent; true when it exists
// afterwards, else false with errno the reason (a parent's refusal rather
// than the missing parent it left), and the parents it made are gone again.
bool MakeDirectory(const std::string& path) {
  // Tried first without touching the parents; a folder already there counts as success, a plain
  // file of that name does not.
  if (platform::FileCalls().MakeFolder(path.c_str(), 0777) == 0 || IsDirectory(path)) return true;
  std::vector<std::string> made;
  int refused = 0;
  // Starts at 1 to pass over a leading slash: "/a/b/c" tries "/a", then "/a/b".
  for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
    std::string parent = path.substr(0, pos);
    if (platform::FileCalls().MakeFolder(parent.c_str(), 0777) == 0)
      made.push_back(std::move(parent));
    else if (errno != EEXIST)
      refused = errno;
  }
  if (platform::FileCalls().MakeFolder(path.c_str(), 0777) == 0) return true;
  // Saved here because the calls below can change errno; it is put back before the failing return.
  int error = errno;
  if (IsDirectory(path)) return true;
  if (error == ENOENT && refused) error = refused;
  // Deepest first, because a folder must be empty to be removed; parents that were there before
  // are not in the list.
  for (auto parent = made.rbegin(); parent != made.rend(); ++parent)
    platform::FileCalls().RemoveFolder(parent->c_str());
  errno = error;
  return false;
}

}  // namespace

int32_t SystemCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry>,
                      int32_t mode, std::wstring&) {
  // Modes 0 and 2 wait for the process, 1 and 3 do not; 2 and 3 pass failures through ToSoftRC.
  const bool bWait = (mode & 1) == 0;
  const bool bCall = mode >= 2;
  auto fail = [bCall](int32_t code) { return bCall ? ToSoftRC(code, code) : code; };
  int nValue = 0;

  if (argc == 0) {
    const char* pszInterpreter = std::getenv("SHELL");
    if (!pszInterpreter || !*pszInterpreter ||
        !platform::StartProcess({platform::FromUtf8(pszInterpreter)}, bWait, nValue))
      return fail(rc::kSystemCallFailed);
    return 0;
  }
  if (argc >= 2 && EqualNoCase(argv[0].m_strText, L"OPEN")) {
    platform::OpenWithDesktop(argv[1].m_strText);
    return 0;
  }
  if (argc >= 2 && EqualNoCase(argv[0].m_strText, L"HELP")) {
    if (EqualNoCase(argv[1].m_strText, L"CLOSE") || argc == 2) return 0;
    struct stat info {};
    if (stat(platform::NativeFormOf(argv[1].m_strText).c_str(), &info) != 0 ||
        !platform::OpenWithDesktop(argv[1].m_strText))
      return fail(rc::kNoSuchHelpfile);
    return 0;
  }
  // A folder refused is named with the reason, and with the folder that
  // holds it where that folder took no change.
  const auto refuse = [&](const std::wstring& path) {
    // Read before any other call can change it, so refuse has to follow the failed file call
    // directly.
    const int error = errno;
    const bool holder = error == EACCES || error == EPERM || error == EROFS;
    const std::wstring line =
        holder ? platform::PathRefusal(platform::EPathSide::kHoldingFolder, path, platform::EPathKind::kRegular, error)
               : platform::PathRefusal(platform::EPathSide::kFile, path, error);
    shell.LogLine(line);
    return shell.SetReturnReason(fail(rc::kBadPath), line);
  };
  // Needs exactly two words; with more, MKDIR and RMDIR are started as programs like other
  // commands.
  if (argc == 2 && EqualNoCase(argv[0].m_strText, L"MKDIR"))
    return MakeDirectory(platform::NativeFormOf(argv[1].m_strText)) ? 0 : refuse(argv[1].m_strText);
  if (argc == 2 && EqualNoCase(argv[0].m_strText, L"RMDIR"))
    return platform::FileCalls().RemoveFolder(platform::NativeFormOf(argv[1].m_strText).c_str()) == 0
               ? 0
               : refuse(argv[1].m_strText);

  std::vector<std::wstring> args;
  for (int32_t i = 0; i < argc; ++i) args.push_back(argv[i].m_strText);
  if (!platform::StartProcess(args, bWait, nValue)) return fail(rc::kSystemCallFailed);
  shell.SetVariable(L"XRC", std::to_wstring(nValue));
  // Without waiting, only a failed start is an error; the exit value does not count.
  return bWait && nValue != 0 ? fail(rc::kOsCommandFailed) : 0;
}
