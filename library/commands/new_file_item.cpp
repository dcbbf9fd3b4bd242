#include "library/commands/new_file_item.h"

#include <memory>

#include "items/file/shell_file.h"
#include "shell/core/return_codes.h"
#include "shell/language/source_path.h"
#include "shell/values/number_parser.h"

namespace {

constexpr const wchar_t* kKindLetters = L"FfLlTtBbYySsXx";
enum : int { kPlain, kList, kText, kBinary, kVectorFile, kSection, kXml };

uint32_t TypeWord(int kind, std::span<const OptionEntry> options) {
  switch (kind) {
    case kList:
      return CShellFile::kList;
    case kText:
      return CShellFile::kText | (HasOption(options, L"Ww")   ? uint32_t{CShellFile::kWrite}
                                  : HasOption(options, L"Aa") ? uint32_t{CShellFile::kAppend}
                                                              : uint32_t{CShellFile::kRead});
    case kBinary:
      return CShellFile::kBinary | (HasOption(options, L"Rr") ? CShellFile::kRead : CShellFile::kWrite) |
             (HasOption(options, L"Dd") ? uint32_t{CShellFile::kCreateNew} : 0u);
    case kVectorFile:
      return CShellFile::kGdx | (HasOption(options, L"Dd") ? uint32_t{CShellFile::kCreateNew} : 0u);
    case kSection:
      return CShellFile::kSection;
    case kXml:
      return CShellFile::kXml | (HasOption(options, L"Ee") ? uint32_t{CShellFile::kXmlKeepOpen} : 0u);
    default:
      return CShellFile::kFile;
  }
}

// The three integers of a vector file, read only when all are given; a bad
// one stays 0.
void ReadVectorShape(int32_t argc, std::span<CommandWord> argv, int32_t (&shape)[3]) {
  if (argc <= 5) return;
  for (int k = 0; k < 3; ++k)
    if (!ParseInteger(argv[static_cast<size_t>(3 + k)].m_strText, shape[k])) shape[k] = 0;
}

}  // namespace

SNewItem CreateNewFile(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options) {
  const bool soft = HasOption(options, L"Ii");
  int letter = 0;
  const int kind = FindOptionIndex(options, kKindLetters, letter) ? letter / 2 : kPlain;
  const bool needsPath = kind == kText || kind == kBinary || kind == kVectorFile || kind == kSection;
  if (needsPath && argc < 3) return {nullptr, soft ? rc::kTooFewArgumentsSoft : rc::kTooFewArguments};
  const uint32_t typeWord = TypeWord(kind, options);
  const std::wstring path = argc > 2 && kind != kPlain && kind != kList ? argv[2].m_strText : std::wstring();

  int code = 0;
  std::unique_ptr<CShellFile> file;
  if (kind == kVectorFile) {
    int32_t shape[3] = {0, 0, 0};
    ReadVectorShape(argc, argv, shape);
    file.reset(CShellFile::CShellFileNewBinary(&shell, typeWord, path, shape[0], shape[1], shape[2], code));
  } else {
    file = std::make_unique<CShellFile>(&shell, typeWord, path, code);
  }
  std::wstring why;  // the line naming the refused path
  if (file && file->GetType() != (typeWord & CShellFile::kTypeMask)) {
    why = file->GetPathRefusal();
    file->ClearUsage();
    file.reset();
  }
  if (file) return {file.release(), 0};
  // A code of the file's own says what is wrong with the file, not which.
  const bool fileRefused = code != 0 && !path.empty();
  if (code == 0) code = soft ? rc::kCannotCreateFile : rc::kCannotAllocateFile;
  if (soft && IsHardRC(code)) code = rc::kCannotCreateFile;
  // The code says what is wrong, the line with which path: a folder where
  // a file was named is refused as denied access, as a file the user may
  // not write is.
  if (fileRefused) {
    std::wstring reason = why.empty() ? FolderReason(path) : why;
    if (reason.empty()) reason = L"'" + path + L"'";
    shell.SetReturnReason(code, reason);
  }
  if (needsPath && path.empty()) shell.SetReturnReason(code, L"no file name given");
  return {nullptr, code};
}
