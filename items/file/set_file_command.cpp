#include "items/file/set_file_command.h"

#include "items/file/file_table_access.h"
#include "items/file/set_file_xml_command.h"
#include "items/file/shell_file.h"
#include "platform/text/utf8.h"
#include "shell/core/keyword_table.h"
#include "shell/core/return_codes.h"
#include "shell/values/num_matrix.h"
#include "shell/values/number_parser.h"

namespace {

enum : int {
  kStatus = kFileStatus, kDelete = kFileDelete, kRename = kFileRename, kCopy = kFileCopy, kFind = kFileFind,
  kNext = kFileNext, kLoad = kFileLoad, kSave = kFileSave, kList = kFileList, kSync = kFileSync, kLock = kFileLock,
  kUnlock = kFileUnlock, kTryLock = kFileTryLock
};

const wchar_t* const kKeywords[] = {
    L"STATUS", L"DELETE", L"RENAME", L"COPY", L"FIND", L"NEXT", L"LOAD", L"SAVE", L"LIST", L"SYNC",
    L"LOCK", L"UNLOCK", L"POSITION", L"ADDFILE", L"ADDTABLE", L"ADDELEMENT", L"SETATTRIBUTE",
    L"DELETEELEMENT", L"SETDATA", L"GETDATA", L"GOTO", L"ROOT", L"ADDNODE", L"DOCTYPE", L"VALIDATE",
    L"EXTRACTFILE", L"EXTRACTTABLE", L"SORT", L"TRYLOCK", nullptr};

const KeywordTable& Keywords() {
  static const KeywordTable table(kKeywords);
  return table;
}

constexpr int kInvalidSecond = 65;  // "second argument is invalid"

// The arguments of a sub-command, numbered from 1 after the keyword.
class CArguments {
 public:
  CArguments(std::span<const CommandWord> words, bool soft) : m_words(words), m_bSoft(soft) {}

  // Written at all (also as "*").
  bool IsWritten(size_t n) const { return n + 1 < m_words.size() && !m_words[n + 1].m_strText.empty(); }
  // Written and not "*".
  bool Has(size_t n) const { return IsWritten(n) && m_words[n + 1].m_strText != L"*"; }
  std::wstring Get(size_t n) const { return Has(n) ? m_words[n + 1].m_strText : std::wstring(); }
  const std::wstring& Raw(size_t n) const { return m_words[n + 1].m_strText; }
  // The hard code, or with option S the given soft one.
  int Code(int hard, int soft) const { return m_bSoft ? soft : hard; }
  bool IsSoft() const { return m_bSoft; }

 private:
  std::span<const CommandWord> m_words;
  bool m_bSoft;
};

int StatusCommand(const CArguments& args, CShellFile* file) {
  if (!args.Has(1)) return args.Code(2, 313);  // "too few arguments" / "there is no such file"
  return file->ReadFileInfo(args.Get(1)) ? 0 : args.Code(66, 313);
}

int CopyCommand(const CArguments& args, std::span<const OptionEntry> options, CShellFile* file,
                CFileCommandItems* items) {
  if (HasOption(options, L"Zz")) {
    if (!HasOption(options, L"EeDd")) return 6;  // "missing option"
    if (!args.Has(1)) return 2;
    auto path = [](const std::wstring& text) { return text.empty() ? text : platform::FromUtf8(NativePath(text)); };
    bool ok = items &&
              items->CopyFileEncoded(path(args.Get(1)), path(args.Get(2)), args.Get(3), HasOption(options, L"Dd"));
    return ok ? 0 : 7;  // "command error - not/partially executed"
  }
  if (!args.Has(1) || !args.Has(2)) return 2;
  int rc = 0;
  if (file->CopyFile(args.Get(1), args.Get(2), rc)) return 0;
  return rc ? rc : 277;
}

// LOAD and SAVE of TEXT and SECTION items: a table and an optional section.
int TableTransfer(const CArguments& args, CShellFile* file, CFileCommandItems* items, bool save) {
  CFileTableAccess* table = items ? items->FindTable(args.Raw(1)) : nullptr;
  if (!table) return args.Code(66, 365);
  int rc = 0;
  bool text = file->GetType() == CShellFile::kText;
  if (!save) {
    if (file->LoadToTable(*table, args.Get(2), args.Get(3), rc)) return 0;
    return args.Code(rc ? rc : (text ? 234 : 235), 316);  // "load failed"
  }
  if (file->SaveFromTable(*table, args.Get(2), args.Get(3), rc)) return 0;
  rc = rc ? rc : (text ? 236 : 237);
  return args.IsSoft() ? ToSoftRC(rc, 317) : rc;  // "cannot save"
}

// The block index argument: none is -1.
bool BlockIndex(const CArguments& args, int& block) {
  block = -1;
  return !args.Has(2) || ParseInteger(args.Get(2), block);
}

int BinaryTransfer(const CArguments& args, std::span<const OptionEntry> options, CShellFile* file,
                   CFileCommandItems* items, bool save) {
  bool noSource = save && args.Raw(1) == L"*";
  if (!noSource && !(items && items->ItemExists(args.Raw(1)))) return args.Code(66, 365);
  int block = -1;
  if (!BlockIndex(args, block)) return args.Code(67, 366);  // "fourth argument is invalid"
  int rc = 0;
  CNumMatrix matrix;
  if (!save) {
    if (!file->LoadBinary(matrix, block, rc)) return args.Code(rc ? rc : 233, 316);
    return items->PutItemMatrix(args.Raw(1), matrix);
  }
  if (!noSource && (rc = items->GetItemMatrix(args.Raw(1), matrix)) != 0) return rc;
  int kind = 3;  // the letter's position: 16-bit, 32-bit integer, float, double
  FindOptionIndex(options, L"1234", kind);
  if (file->SaveBinary(noSource ? nullptr : &matrix, block, kind + 1, rc)) return 0;
  rc = rc ? rc : 231;  // "write error in binary file"
  return args.IsSoft() ? ToSoftRC(rc, 317) : rc;
}

int LoadSaveCommand(const CArguments& args, std::span<const OptionEntry> options, CShellFile* file,
                    CFileCommandItems* items, bool save) {
  if (!args.IsWritten(1)) return args.Code(2, 351);
  switch (file->GetType()) {
    case CShellFile::kText:
    case CShellFile::kSection:
      return TableTransfer(args, file, items, save);
    case CShellFile::kBinary:
      return BinaryTransfer(args, options, file, items, save);
    default:
      return 195;  // "XML, binary, text, or section file expected"
  }
}

int ListCommand(const CArguments& args, CShellFile* file, CFileCommandItems* items) {
  uint32_t type = file->GetType();
  if (type != CShellFile::kBinary && type != CShellFile::kSection) return 196;
  if (!args.IsWritten(1)) return args.Code(2, 351);
  CFileTableAccess* table = items ? items->FindTable(args.Raw(1)) : nullptr;
  if (!table) return args.Code(66, 365);
  int rc = 0;
  bool ok = type == CShellFile::kSection ? file->ListSections(*table, args.Get(2), args.Get(3), rc)
                                         : file->ListBlocks(*table, rc);
  return ok ? 0 : (rc ? rc : 7);
}

int TryLockCommand(CShell* shell, const CArguments& args, CShellFile* file) {
  int32_t timeout = 1;
  if (!args.Has(1) || !ParseInteger(args.Get(1), timeout) || timeout < 0) timeout = 1;
  bool alreadyOwner = false;
  bool locked = file->TryLock(shell, &alreadyOwner, static_cast<uint32_t>(timeout), false);
  if (alreadyOwner) return args.Code(383, 384);  // "caller is already the owner"
  return locked ? 0 : args.Code(381, 382);        // "item is locked by someone else"
}

}  // namespace

int SetFileCommand(CShell* shell, std::span<const CommandWord> words, std::span<const OptionEntry> options,
                   CShellFile* file, CFileCommandItems* items) {
  if (!file) return 291;  // "no such file item ..."
  if (words.size() < 2) return 2;
  const CArguments args(words, HasOption(options, L"Ss"));
  const int command = Keywords().Lookup(words[1].m_strText, false);
  const bool xml = file->GetType() == CShellFile::kXml;
  if (command == kTryLock) return TryLockCommand(shell, args, file);

  const bool heldBefore = file->Lock(shell, false);
  bool keepLock = heldBefore;
  int rc = 0;
  int fileRc = 0;
  switch (command) {
    case kStatus:
      rc = StatusCommand(args, file);
      break;
    case kDelete:
      if (!args.Has(1)) rc = args.Code(2, 351);
      else if (!file->DeleteFile(args.Get(1), fileRc)) rc = args.Code(fileRc, 314);  // "cannot delete file"
      break;
    case kRename:
      if (!args.Has(1) || !args.Has(2)) rc = args.Code(2, 351);
      else if (!file->RenameFile(args.Get(1), args.Get(2), fileRc)) rc = args.Code(fileRc, 315);
      break;
    case kCopy:
      rc = CopyCommand(args, options, file, items);
      break;
    case kFind:
      if (xml) rc = SetFileXmlCommand(shell, words, options, *file, command);
      else if (!file->FindFirst(args.Has(1) ? args.Get(1) : L"*",
                                HasOption(options, L"Dd") ? CShellFile::kFindDirectories : CShellFile::kFindFiles))
        rc = 280;  // "the FIND command did not manage to find the file"
      break;
    case kNext:
      if (!file->FindNext()) rc = 281;  // "the FIND command did not find another file"
      break;
    case kLoad:
    case kSave:
      rc = xml ? SetFileXmlCommand(shell, words, options, *file, command) : LoadSaveCommand(args, options, file, items, command == kSave);
      break;
    case kList:
      rc = ListCommand(args, file, items);
      break;
    case kSync:
      if (!file->Sync()) rc = 7;
      break;
    case kLock:
      keepLock = true;
      if (heldBefore) rc = 7;
      break;
    case kUnlock:
      keepLock = false;
      if (!heldBefore) rc = 7;
      break;
    default:  // the XML sub-commands and unknown words
      rc = xml ? SetFileXmlCommand(shell, words, options, *file, command) : kInvalidSecond;
      break;
  }
  file->Unlock(keepLock);
  return rc;
}

std::span<const wchar_t* const> FileCommandWords() { return ListWords(kKeywords); }
