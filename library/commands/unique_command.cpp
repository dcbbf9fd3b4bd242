/*
 * Finds a free number name in a directory and claims it by creating the file. ReadRequest checks
 * the words into an SUniqueRequest, and UniqueCommand then makes candidates, random hexadecimal or
 * counted decimal, until CreateExclusively succeeds. The listing from TakenStems only sorts out
 * names early; the exclusive creation is what decides, because another program may take a name
 * between the two. The claimed file stays in place, and result holds the number text alone,
 * without directory or extension.
 */
#include "library/commands/unique_command.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cwchar>
#include <random>
#include <set>
#include <string>

#include "platform/files/file_calls.h"
#include "platform/files/path_kind.h"
#include "platform/files/system_path.h"
#include "platform/text/utf8.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/values/number_parser.h"

namespace {

// Tries before giving up: enough for any directory a person keeps, few
// enough that a full one answers at once.
constexpr int64_t kMaxTries = 100000;

struct SUniqueRequest {
  std::string m_strDirectory;  // with a trailing "/", or empty for the current one
  // "*" means that a file with any extension blocks the number, while an empty text means a name
  // without extension.
  std::wstring m_strExtension = L"*";
  bool m_bRandom = true;
  int32_t m_nDigits = 8;
  int32_t m_nStart = 0;
};

// "*" keeps the default of an argument, so that a later one can be given.
bool IsWordGiven(const std::span<CommandWord> argv, size_t index) {
  return index < argv.size() && argv[index].m_strText != L"*";
}

int32_t ReadRequest(CShell& shell, std::span<CommandWord> argv, SUniqueRequest& request) {
  if (!argv.empty() && !argv[0].m_strText.empty() && argv[0].m_strText != L"*") {
    request.m_strDirectory = platform::NativeFormOf(argv[0].m_strText);
    struct stat info {};
    // The code says only which argument is wrong: the line names the folder and why.
    const bool found = stat(request.m_strDirectory.c_str(), &info) == 0;
    if (!found || !S_ISDIR(info.st_mode)) {
      // stat sets errno only when it fails; a path that exists but is no directory needs its error
      // supplied here.
      const int error = found ? ENOTDIR : errno;
      return shell.SetReturnReason(rc::kFirstArgumentInvalid,
                                   platform::PathRefusal(platform::EPathSide::kFile, argv[0].m_strText, error));
    }
    // File names are later appended directly to this text, so the separator must be there.
    if (request.m_strDirectory.back() != '/') request.m_strDirectory += '/';
  }
  if (argv.size() > 1) request.m_strExtension = argv[1].m_strText;
  int32_t value = 0;
  if (IsWordGiven(argv, 2)) {
    if (!ParseInteger(argv[2].m_strText, value)) return rc::kThirdArgumentInvalid;
    request.m_bRandom = value != 0;
  }
  if (IsWordGiven(argv, 3)) {
    // Eight digits is the most that fits both ways of counting: eight hexadecimal digits fill the
    // 32 bits of a number, and eight decimal ones stay below them.
    if (!ParseInteger(argv[3].m_strText, value) || value < 1 || value > 8) return rc::kFourthArgumentInvalid;
    request.m_nDigits = value;
  }
  // The start matters only when counting; in random mode it is not even read, so a bad one passes
  // unnoticed.
  if (!request.m_bRandom && IsWordGiven(argv, 4)) {
    int64_t limit = 1;
    for (int32_t i = 0; i < request.m_nDigits; ++i) limit *= 10;
    // The bound matches the loop in UniqueCommand: two digits give limit 100, so 98 is the highest
    // start accepted.
    if (!ParseInteger(argv[4].m_strText, value) || value < 0 || value >= limit - 1) return rc::kFifthArgumentInvalid;
    request.m_nStart = value;
  }
  return 0;
}

// The names before their first "." of every entry of the directory: a
// candidate with any extension is taken when its number is among them.
std::set<std::string> TakenStems(const std::string& directory) {
  std::set<std::string> stems;
  DIR* pDir = opendir(directory.empty() ? "." : directory.c_str());
  // A directory that cannot be listed yields no names; the creation then finds the taken ones by
  // itself.
  if (!pDir) return stems;
  while (dirent* pEntry = readdir(pDir)) {
    std::string name = pEntry->d_name;
    // "12.tar.gz" gives "12", a name without a dot is kept whole, and one that begins with a dot
    // gives an empty text, which equals no candidate.
    stems.insert(name.substr(0, name.find('.')));
  }
  closedir(pDir);
  return stems;
}

std::wstring FormatCandidate(const SUniqueRequest& request, uint32_t number) {
  wchar_t text[16];
  // The width pads with zeros to the requested digits: 42 with four digits is "002A" in random
  // mode and "0042" when counting.
  std::swprintf(text, 16, request.m_bRandom ? L"%0*X" : L"%0*u", request.m_nDigits, number);
  return text;
}

// True when the file of that name was created now; false when it exists.
bool CreateExclusively(const std::string& path, int& error) {
  // O_EXCL together with O_CREAT makes the test for existence and the creation one step. Without
  // it two callers could both open the same file and believe it theirs.
  int fd = platform::FileCalls().Open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = errno;
    return false;
  }
  platform::FileCalls().Close(fd);
  return true;
}

}  // namespace

int32_t UniqueCommand(CShell& shell, int32_t, std::span<CommandWord> argv, std::span<const OptionEntry>, int32_t,
                      std::wstring& result) {
  result.clear();
  SUniqueRequest request;
  if (int32_t code = ReadRequest(shell, argv, request)) return code;

  const bool bAnyExtension = request.m_strExtension == L"*";
  const std::set<std::string> stems = bAnyExtension ? TakenStems(request.m_strDirectory) : std::set<std::string>{};
  const std::string suffix =
      bAnyExtension || request.m_strExtension.empty() ? std::string{} : "." + platform::NativeFormOf(request.m_strExtension);
  // Four bits make one hexadecimal digit, so three digits give 0xFFF. Eight digits are set apart
  // because shifting a 32-bit value by 32 is undefined.
  const uint32_t nMask = request.m_nDigits >= 8 ? 0xFFFFFFFFu : (1u << (4 * request.m_nDigits)) - 1;
  uint32_t nLimit = 1;
  for (int32_t i = 0; i < request.m_nDigits; ++i) nLimit *= 10;
  --nLimit;

  std::mt19937 generator{std::random_device{}()};
  uint32_t nNext = static_cast<uint32_t>(request.m_nStart);
  for (int64_t nTry = 0; nTry < kMaxTries; ++nTry) {
    uint32_t number = 0;
    if (request.m_bRandom) {
      number = static_cast<uint32_t>(generator()) & nMask;
    } else {
      // nLimit is one below the power of ten, so two digits give 99 and the last number tried is
      // 98. Counting does not wrap round to numbers below the start.
      if (nNext >= nLimit) break;
      number = nNext++;
    }
    std::wstring name = FormatCandidate(request, number);
    std::string stem = platform::ToUtf8(name);
    // A name sorted out here still uses up one of the tries.
    if (stems.count(stem)) continue;
    int error = 0;
    if (CreateExclusively(request.m_strDirectory + stem + suffix, error)) {
      result = name;
      return 0;
    }
    // EEXIST only means that the name is taken, so the next candidate follows. Other errors, such
    // as a directory without write permission, would meet the next name too and end the search
    // with their reason.
    if (error != EEXIST)
      return shell.SetReturnReason(
          ErrnoToRC(error, false, rc::kSystemCallFailedNoReason),
          platform::PathRefusal(platform::EPathSide::kFile,
                                platform::PathFromSystem(request.m_strDirectory + stem + suffix), error));
  }
  return rc::kTooManyTemporaryFiles;
}
