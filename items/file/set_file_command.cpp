/*
 * Runs one SET statement on a FILE item. SetFileCommand looks the sub-command up in a static
 * table, packs the words, options and item into an SFileCommand, takes the item's lock and calls
 * the handler, which returns the statement's code. LOAD, SAVE and LIST split further by the item's
 * type, and XML items send the sub-commands they share with other types to their own command.
 * Handlers change the lock's fate only through m_bKeepLock, which is applied after they return.
 * Option S swaps many of the hard codes for soft ones.
 */
#include "items/file/set_file_command.h"

#include <cerrno>

#include "items/file/file_table_access.h"
#include "items/file/set_file_xml_command.h"
#include "items/file/shell_file.h"
#include "platform/files/error_text.h"
#include "platform/files/system_path.h"
#include "platform/process/write_note.h"
#include "platform/text/utf8.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/items/item_lock_guard.h"
#include "shell/values/num_matrix.h"
#include "shell/values/number_parser.h"
#include "shell/values/number_text.h"

namespace {

// The arguments of a sub-command, numbered from 1 after the keyword.
class CArguments {
 public:
  // Keeps only a view of the words, so the caller's words must outlive it. Argument n sits at
  // index n + 1, behind the item's name and the sub-command: in "f RENAME a b" argument 1 is "a".
  CArguments(std::span<const CommandWord> words, bool soft) : m_words(words), m_bSoft(soft) {}

  // Written at all (also as "*").
  bool IsWritten(size_t n) const { return n + 1 < m_words.size() && !m_words[n + 1].m_strText.empty(); }
  // Written and not "*".
  bool Has(size_t n) const { return IsWritten(n) && m_words[n + 1].m_strText != L"*"; }
  // Missing, empty and "*" arguments all come back as an empty string, so callers that must tell
  // them apart use IsWritten or Raw.
  std::wstring Get(size_t n) const { return Has(n) ? m_words[n + 1].m_strText : std::wstring(); }
  // Indexes without a check: call it only once IsWritten(n) has held. Unlike Get it keeps "*",
  // which a binary SAVE relies on.
  const std::wstring& Raw(size_t n) const { return m_words[n + 1].m_strText; }
  // The hard code, or with option S the given soft one.
  int Code(int hard, int soft) const { return m_bSoft ? soft : hard; }
  bool IsSoft() const { return m_bSoft; }

 private:
  std::span<const CommandWord> m_words;
  bool m_bSoft;
};

// One SET statement on the item.
struct SFileCommand {
  CShell* m_pShell;
  std::span<const CommandWord> m_words;
  std::span<const OptionEntry> m_options;
  CArguments m_args;
  CShellFile& m_file;
  CFileCommandItems* m_pItems;
  // Negative when the sub-command is unknown; an XML item still gets it that way.
  int32_t m_nCommand;
  bool m_bHeldBefore = false;  // the shell held the item's lock before the statement
  bool m_bKeepLock = false;    // the shell keeps it after

  bool IsXml() const { return m_file.GetType() == CShellFile::kXml; }
  int RunXml() const { return SetFileXmlCommand(m_pShell, m_words, m_options, m_file, m_nCommand); }
};

// Option Z chooses the encoded copy, which goes through the items access and needs E or D beside
// it. There only the source is required; a missing target or password is passed on empty. The
// plain copy goes through the item and needs both paths.
int CopyCommand(const CArguments& args, std::span<const OptionEntry> options, CShellFile* file,
                CFileCommandItems* items) {
  if (HasOption(options, L"Zz")) {
    if (!HasOption(options, L"EeDd")) return rc::kMissingOption;
    if (!args.Has(1)) return rc::kTooFewArguments;
    // An empty path skips the conversion, so an omitted target still reaches the copy as empty.
    auto path = [](const std::wstring& text) { return text.empty() ? text : platform::PathFromSystem(NativePath(text)); };
    // D decides the direction, so with both E and D given the copy decodes.
    bool ok = items &&
              items->CopyFileEncoded(path(args.Get(1)), path(args.Get(2)), args.Get(3), HasOption(options, L"Dd"));
    return ok ? 0 : rc::kNotExecuted;
  }
  if (!args.Has(1) || !args.Has(2)) return rc::kTooFewArguments;
  int rc = 0;
  if (file->CopyFile(args.Get(1), args.Get(2), rc)) return 0;
  // The file's own code goes first; the general one stands in only when the file gave none.
  return rc ? rc : rc::kCannotCopyFile;
}

// LOAD and SAVE of TEXT and SECTION items: a table and an optional section.
int TableTransfer(const CArguments& args, CShell* shell, CShellFile* file, CFileCommandItems* items, bool save) {
  // Raw is allowed here because LoadSaveCommand has already checked that argument 1 is written.
  CFileTableAccess* table = items ? items->FindTable(args.Raw(1)) : nullptr;
  if (!table) return args.Code(rc::kThirdArgumentInvalid, rc::kThirdArgumentInvalidSoft);
  int rc = 0;
  bool text = file->GetType() == CShellFile::kText;
  if (!save) {
    SRefusedItem refused;
    const bool loaded = file->LoadToTable(*table, args.Get(2), args.Get(3), rc, refused);
    // Reported whether or not the load as a whole succeeded.
    if (refused.Any()) table->ItemRefused(L"LOAD", refused);
    if (loaded) return 0;
    // With option S every load failure becomes the one soft code, whatever the file reported.
    return args.Code(rc ? rc : (text ? rc::kTextLoadFailed : rc::kSectionLoadFailed), rc::kLoadFailed);
  }
  if (file->SaveFromTable(*table, args.Get(2), args.Get(3), rc)) return 0;
  // A write the system refused (not one that an end signal cut short):
  // the file and the system's reason.
  const int error = errno;
  const bool refusedWrite = rc == 0 && text && error != 0 && error != EINTR;
  rc = rc ? rc : (text ? rc::kTextWriteFailed : rc::kSectionWriteFailed);
  rc = args.IsSoft() ? ToSoftRC(rc, rc::kSaveFailed) : rc;
  // Uses the code after its soft conversion, so that the reason is tied to the code the statement
  // returns.
  if (refusedWrite && shell) shell->SetReturnReason(rc, file->TextWriteFailure(error));
  return rc;
}

// The block index argument: none is -1.
bool BlockIndex(const CArguments& args, int& block) {
  block = -1;
  // An omitted or "*" block counts as valid and leaves -1; false means that the text is there but
  // is no integer.
  return !args.Has(2) || ParseInteger(args.Get(2), block);
}

// One line in the log for the first value a SAVE's integer elements could
// not hold; it went saturated or as its low bytes.
void LogCutValue(const SFileCommand& c, const CBinaryVectorFile::SCutValue& cut) {
  if (!c.m_pShell) return;
  c.m_pShell->LogLine(L"FILE " + c.m_words[0].m_strText + L" SAVE to '" + c.m_file.GetPath() + L"': " +
                      FormatNumber(cut.m_value) + L" does not fit a " + std::to_wstring(cut.m_nBits) +
                      L"-bit integer element and went as " + FormatNumber(cut.m_stored));
}

// One line in the log for the first table cell that held text or nothing
// and went as 0: a missing measurement must not pass for a measured 0.
void LogCellSavedAsZero(const SFileCommand& c, const std::wstring& cell) {
  // An empty cell name means that there is nothing to report.
  if (!c.m_pShell || cell.empty()) return;
  c.m_pShell->LogLine(L"FILE " + c.m_words[0].m_strText + L" SAVE to '" + c.m_file.GetPath() + L"': " + cell +
                      L" holds text or nothing and went as 0");
}

int WithPathRefusal(const SFileCommand& c, int code);

// Moves a matrix between a binary file and an item. Arguments are checked before the file is
// touched, so a bad item name or block index changes nothing on disk. Codes from the items access
// itself are returned as they are, also with option S.
int BinaryTransfer(const SFileCommand& c, bool save) {
  const CArguments& args = c.m_args;
  CShellFile* file = &c.m_file;
  CFileCommandItems* items = c.m_pItems;
  // SAVE takes "*" as "no source" and hands the file a null matrix. For LOAD "*" is just an item
  // name to look up.
  bool noSource = save && args.Raw(1) == L"*";
  if (!noSource && !(items && items->ItemExists(args.Raw(1))))
    return args.Code(rc::kThirdArgumentInvalid, rc::kThirdArgumentInvalidSoft);
  int block = -1;
  if (!BlockIndex(args, block)) return args.Code(rc::kFourthArgumentInvalid, rc::kFourthArgumentInvalidSoft);
  int rc = 0;
  CNumMatrix matrix;
  if (!save) {
    if (!file->LoadBinary(matrix, block, rc)) return args.Code(rc ? rc : rc::kBinaryLoadFailed, rc::kLoadFailed);
    // The existence test above has already ruled out a null items pointer. The same holds for the
    // uses in the save half, where noSource guards them.
    return items->PutItemMatrix(args.Raw(1), matrix);
  }
  // Fetched before SaveBinary, so an item without a matrix fails while the file is still as it
  // was.
  if (!noSource && (rc = items->GetItemMatrix(args.Raw(1), matrix)) != 0) return rc;
  int kind = 3;  // the letter's position: 16-bit, 32-bit integer, float, double
  FindOptionIndex(c.m_options, L"1234", kind);
  std::optional<CBinaryVectorFile::SCutValue> cut;
  // SaveBinary counts kinds from 1: option 1 gives position 0 and kind 1, while no option keeps 3
  // and gives kind 4, double.
  if (file->SaveBinary(noSource ? nullptr : &matrix, block, kind + 1, rc, &cut)) {
    // Both log lines wait for a save that succeeded; a failed one reports only its code.
    if (cut) LogCutValue(c, *cut);
    if (!noSource) LogCellSavedAsZero(c, items->FirstCellWithoutNumber(args.Raw(1)));
    return 0;
  }
  rc = rc ? rc : rc::kBinaryWriteError;
  return WithPathRefusal(c, args.IsSoft() ? ToSoftRC(rc, rc::kSaveFailed) : rc);
}

int LoadSaveCommand(const SFileCommand& c, bool save) {
  const CArguments& args = c.m_args;
  CShellFile* file = &c.m_file;
  // Asks whether it is written, not whether it has a value, so that "*" gets through to a binary
  // SAVE. It comes before the type check, so a missing argument is reported on items of other
  // types too.
  if (!args.IsWritten(1)) return args.Code(rc::kTooFewArguments, rc::kTooFewArgumentsSoft);
  switch (file->GetType()) {
    case CShellFile::kText:
    case CShellFile::kSection:
      return TableTransfer(args, c.m_pShell, file, c.m_pItems, save);
    case CShellFile::kBinary:
      return BinaryTransfer(c, save);
    default:
      return rc::kFileOfKnownKindExpected;
  }
}

int ListCommand(const CArguments& args, CShellFile* file, CFileCommandItems* items) {
  uint32_t type = file->GetType();
  // The type is checked first, so a wrong item is reported even when the argument is missing as
  // well.
  if (type != CShellFile::kBinary && type != CShellFile::kSection) return rc::kBinaryOrSectionFileExpected;
  if (!args.IsWritten(1)) return args.Code(rc::kTooFewArguments, rc::kTooFewArgumentsSoft);
  CFileTableAccess* table = items ? items->FindTable(args.Raw(1)) : nullptr;
  if (!table) return args.Code(rc::kThirdArgumentInvalid, rc::kThirdArgumentInvalidSoft);
  int rc = 0;
  // Only sections use arguments 2 and 3; for binary files they are ignored.
  bool ok = type == CShellFile::kSection ? file->ListSections(*table, args.Get(2), args.Get(3), rc)
                                         : file->ListBlocks(*table, rc);
  return ok ? 0 : (rc ? rc : rc::kNotExecuted);
}

int TryLockCommand(SFileCommand& c) {
  const CArguments& args = c.m_args;
  int32_t timeout = 1;
  // Missing, unreadable and negative timeouts all fall back to 1, which also keeps the cast to
  // unsigned from turning -1 into a huge wait.
  if (!args.Has(1) || !ParseInteger(args.Get(1), timeout) || timeout < 0) timeout = 1;
  bool alreadyOwner = false;
  bool locked = c.m_file.TryLock(LockOwnerOf(c.m_pShell), &alreadyOwner, static_cast<uint32_t>(timeout), false);
  // Tested before the result, since owning the lock already has a code of its own, apart from both
  // success and refusal.
  if (alreadyOwner) return args.Code(rc::kAlreadyOwner, rc::kAlreadyOwnerSoft);
  return locked ? 0 : args.Code(rc::kLockedBySomeoneElse, rc::kLockedBySomeoneElseSoft);
}

int StatusCommand(SFileCommand& c) {
  const CArguments& args = c.m_args;
  if (!args.Has(1)) return args.Code(rc::kTooFewArguments, rc::kNoSuchFile);
  return c.m_file.ReadFileInfo(args.Get(1)) ? 0 : args.Code(rc::kThirdArgumentInvalid, rc::kNoSuchFile);
}

// A refusal's code says what went wrong, not with which file: the line
// names the path, its side, its kind and the system's reason.
int WithPathRefusal(const SFileCommand& c, int code) {
  const std::wstring& refusal = c.m_file.GetPathRefusal();
  // Success passes through untouched, so callers can wrap a result without testing it first.
  if (code == 0 || refusal.empty() || !c.m_pShell) return code;
  return c.m_pShell->SetReturnReason(code, refusal);
}

int DeleteCommand(SFileCommand& c) {
  const CArguments& args = c.m_args;
  if (!args.Has(1)) return args.Code(rc::kTooFewArguments, rc::kTooFewArgumentsSoft);
  int fileRc = 0;
  // The delete runs as the condition, so fileRc is filled before the failure branch reads it.
  return c.m_file.DeleteFile(args.Get(1), fileRc) ? 0
                                                  : WithPathRefusal(c, args.Code(fileRc, rc::kCannotDeleteFileSoft));
}

int RenameCommand(SFileCommand& c) {
  const CArguments& args = c.m_args;
  if (!args.Has(1) || !args.Has(2)) return args.Code(rc::kTooFewArguments, rc::kTooFewArgumentsSoft);
  int fileRc = 0;
  return c.m_file.RenameFile(args.Get(1), args.Get(2), fileRc)
             ? 0
             : WithPathRefusal(c, args.Code(fileRc, rc::kCannotRenameFileSoft));
}

int CopyFileCommand(SFileCommand& c) {
  return WithPathRefusal(c, CopyCommand(c.m_args, c.m_options, &c.m_file, c.m_pItems));
}

int FindCommand(SFileCommand& c) {
  if (c.IsXml()) return c.RunXml();
  const int kind = HasOption(c.m_options, L"Dd") ? CShellFile::kFindDirectories : CShellFile::kFindFiles;
  // Without a pattern the search takes "*". The search stays with the item, where NEXT carries it
  // on.
  const bool found = c.m_file.FindFirst(c.m_args.Has(1) ? c.m_args.Get(1) : L"*", kind);
  return found ? 0 : rc::kFindFoundNothing;
}

int NextCommand(SFileCommand& c) {
  return c.m_file.FindNext() ? 0 : rc::kFindFoundNoMore;
}

int LoadCommand(SFileCommand& c) { return c.IsXml() ? c.RunXml() : LoadSaveCommand(c, false); }

// While it runs, a SAVE leaves a note of its file: an end cut short names
// it. An XML SAVE, which may name a new path, leaves it once it has the path.
int SaveCommand(SFileCommand& c) {
  if (c.IsXml()) return c.RunXml();
  // The note has to be a named local: it then lives until the save below has returned, where a
  // temporary would be gone before the save began.
  const platform::CWriteNote note = c.m_file.NoteSave();
  return LoadSaveCommand(c, true);
}

int ListFileCommand(SFileCommand& c) { return ListCommand(c.m_args, &c.m_file, c.m_pItems); }

int SyncCommand(SFileCommand& c) { return c.m_file.Sync() ? 0 : WithPathRefusal(c, rc::kNotExecuted); }

int LockCommand(SFileCommand& c) {
  // The guard in SetFileCommand has taken the lock by now, so LOCK only asks for it to be kept. A
  // shell that held it before gets kNotExecuted and still holds it.
  c.m_bKeepLock = true;
  return c.m_bHeldBefore ? rc::kNotExecuted : 0;
}

int UnlockCommand(SFileCommand& c) {
  // Clears the flag even when the shell did not hold the lock before, so the lock taken just for
  // this statement goes back too.
  c.m_bKeepLock = false;
  return c.m_bHeldBefore ? 0 : rc::kNotExecuted;
}

// The sub-commands of XML items only.
int XmlCommand(SFileCommand& c) { return c.IsXml() ? c.RunXml() : rc::kSecondArgumentInvalid; }

using FileSubCommands = CSubCommandTable<int (*)(SFileCommand&)>;

const FileSubCommands& FileSubCommandTable() {
  // Built on the first call and shared from then on. The order must follow EFileSubCommand,
  // because a found index is compared with kFileTryLock: an entry put in the wrong place would
  // send TRYLOCK through the guard.
  static const FileSubCommands table({{L"STATUS", StatusCommand},
                                      {L"DELETE", DeleteCommand},
                                      {L"RENAME", RenameCommand},
                                      {L"COPY", CopyFileCommand},
                                      {L"FIND", FindCommand},
                                      {L"NEXT", NextCommand},
                                      {L"LOAD", LoadCommand},
                                      {L"SAVE", SaveCommand},
                                      {L"LIST", ListFileCommand},
                                      {L"SYNC", SyncCommand},
                                      {L"LOCK", LockCommand},
                                      {L"UNLOCK", UnlockCommand},
                                      {L"POSITION", XmlCommand},
                                      {L"ADDFILE", XmlCommand, 1},
                                      {L"ADDTABLE", XmlCommand, 2},
                                      {L"ADDELEMENT", XmlCommand},
                                      {L"SETATTRIBUTE", XmlCommand},
                                      {L"DELETEELEMENT", XmlCommand},
                                      {L"SETDATA", XmlCommand},
                                      {L"GETDATA", XmlCommand},
                                      {L"GOTO", XmlCommand},
                                      {L"ROOT", XmlCommand},
                                      {L"ADDNODE", XmlCommand},
                                      {L"DOCTYPE", XmlCommand},
                                      {L"VALIDATE", XmlCommand},
                                      {L"EXTRACTFILE", XmlCommand},
                                      {L"EXTRACTTABLE", XmlCommand},
                                      {L"SORT", XmlCommand},
                                      {L"TRYLOCK", TryLockCommand}},
                                     {rc::kUnknownSubCommand, rc::kTooFewArguments, rc::kTooManyArguments,
                                      rc::kTooFewArgumentsSoft, rc::kTooManyArguments});
  return table;
}

}  // namespace

// Refers to the static table, so the reference stays valid after the call.
const CSubCommandKeywords& FileCommands() { return FileSubCommandTable(); }

int SetFileCommand(CShell* shell, std::span<const CommandWord> words, std::span<const OptionEntry> options,
                   CShellFile* file, CFileCommandItems* items) {
  if (!file) return rc::kNoSuchFileItem;
  if (words.size() < 2) return rc::kTooFewArguments;
  const int32_t command = FileSubCommandTable().Find(words[1].m_strText);
  SFileCommand c{shell, words, options, CArguments(words, HasOption(options, L"Ss")), *file, items, command};
  // TRYLOCK must run before the guard exists: under the guard the shell would own the lock
  // already, and the attempt could only report that.
  if (command == kFileTryLock) return TryLockCommand(c);
  // Every other word, an unknown one too, runs with the item's lock.
  CItemLockGuard lock(shell, file);
  // Both flags start from the state found, so a handler that leaves them alone restores it: a lock
  // held before STATUS is held after it, and one taken just for STATUS is given back.
  c.m_bHeldBefore = c.m_bKeepLock = lock.HeldBefore();
  // An unknown word on an XML item is left for the XML command to judge. The test for a negative
  // index must come first, as Handler needs a real one.
  const int rc = command < 0 ? (c.IsXml() ? c.RunXml() : rc::kSecondArgumentInvalid) : FileSubCommandTable().Handler(command)(c);
  // Has to come before the guard goes out of scope, which is when the choice takes effect.
  lock.LeaveHeld(c.m_bKeepLock);
  return rc;
}

std::span<const wchar_t* const> FileCommandWords() { return FileSubCommandTable().Words(); }
