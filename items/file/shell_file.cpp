/*
 * Opens, describes and closes the shell's FILE item, whose type bits in m_nType say whether it
 * holds text, binary vectors, a section list or an XML document. The constructor goes through Open
 * to one opener per type; the text, binary and XML openers set the type back to 0 when they fail,
 * and RefusePath keeps the reason. A file that an open may create is noted beforehand, so a failed
 * open can delete it again. Getters for the path and its facts give empty text while m_bPathValid
 * is false. Methods that hold m_guard call others that take it, so the lock must be re-entrant.
 */
#include "items/file/shell_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <optional>

#include "items/file/lock_wait_report.h"
#include "items/xml/xml_doc_type.h"
#include "items/xml/xml_file.h"
#include "platform/files/file_calls.h"
#include "platform/files/system_path.h"
#include "platform/process/write_note.h"
#include "platform/text/utf8.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/language/text_encoding.h"
#include "shell/language/text_length_limit.h"
#include "shell/language/text_switch.h"
#include "shell/values/number_text.h"

namespace {

using Guard = platform::CriticalSectionLock;

// Attribute bits as a directory search reports them.
constexpr uint32_t kReadOnlyBit = 1;
constexpr uint32_t kHiddenBit = 2;
constexpr uint32_t kSystemBit = 4;
constexpr uint32_t kDirectoryBit = 16;

// Pairs a type with its word for GetTypeText, which masks off the access bits before it compares.
// A type without an entry here is shown as empty text.
struct STypeName {
  uint32_t type;
  const wchar_t* name;
};
constexpr STypeName kTypeNames[] = {{CShellFile::kFile, L"FILE"},       {CShellFile::kList, L"LIST"},
                                    {CShellFile::kText, L"TEXT"},       {CShellFile::kBinary, L"BINARY"},
                                    {CShellFile::kSection, L"SECTION"}, {CShellFile::kXml, L"XML"},
                                    {CShellFile::kGdx, L"GDX"}};

// The shell's log as the receiver of lines about a text file's switch.
SwitchLog LogOf(CShell* pShell) {
  // Without a shell there is nobody to tell, so the log has no receivers.
  if (!pShell) return {};
  // Both functions keep the bare shell pointer, so the log must not outlive the shell.
  // ReadDecodedText uses it for a single call; OpenText, whose file stays open, builds its own log
  // instead.
  return {[pShell](std::wstring_view line) { pShell->LogLine(line); },
          [pShell](std::wstring_view line) { return pShell->WriteLogLine(line); }};
}

}  // namespace

// Folds errno values into the shell's fewer return codes, so different causes can share one: a
// read-only file system and a folder both give kAccessDenied. An error of 0 means the system
// reported no failure, which is taken as data that ended too soon. A value not listed gives
// kUnexpectedException.
int FileErrorToRC(int error) {
  switch (error) {
    case 0:
      return rc::kUnexpectedEndOfFile;
    case ENOENT:
      return rc::kFileNotFound;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: case EINVAL: case EILSEQ:
      return rc::kBadPath;
    case EMFILE: case ENFILE: case EIO: case ENXIO: case ENODEV:
      return rc::kDeviceNotReady;
    case EACCES: case EPERM: case EROFS: case ETXTBSY: case EISDIR:
      return rc::kAccessDenied;
    case ENOSPC: case EDQUOT: case EFBIG:
      return rc::kDiskFull;
    case EWOULDBLOCK: case EBUSY:
      return rc::kSharingViolation;
    case EDEADLK:
      return rc::kLockViolation;
    default:
      return rc::kUnexpectedException;
  }
}

// The system reports ENOENT both for a missing file and for a missing folder on the way to it, and
// KindOfPath tells them apart. With no folder /none, "/none/a.txt" gives kBadPath; a missing file
// in an existing folder gives kFileNotFound.
int OpenErrorToRC(int error, const std::string& nativePath) {
  if (error == ENOENT && platform::KindOfPath(nativePath) == platform::EPathKind::kMissingFolder)
    return rc::kBadPath;
  return FileErrorToRC(error);
}

// Reads an open descriptor and decodes its bytes. text is assigned only on success, so after a
// failure it still holds what the caller had. The descriptor stays open and remains the caller's
// to close.
int ReadDecodedText(int fd, const std::string& nativePath, std::wstring& text, CShell* pShell,
                    EFileEncoding* pEncoding) {
  struct stat status;
  if (fstat(fd, &status) != 0) return FileErrorToRC(errno);
  // errno tells a failure's reason; 0 where the bytes, not the system, fail.
  errno = 0;
  if (S_ISDIR(status.st_mode)) {
    errno = EISDIR;
    return rc::kAccessDenied;  // a folder is no text
  }
  // A regular file's size is known before a byte is read. A pipe has no such size, so one that is
  // too long is found only while reading, as EFBIG below.
  if (status.st_size > kLongestReadableText) return rc::kFileTooLarge;
  std::string bytes;
  const ETextRead result = ReadTextFileContent(fd, nativePath, bytes, LogOf(pShell), [&] {
    if (pShell) LogLockWait(*pShell, L"NEW FILE", platform::PathFromSystem(nativePath));
  });
  if (result != ETextRead::kOk) {
    // Copied at once, since the logging below makes calls that may change errno.
    const int error = errno;
    if (error == EFBIG) return rc::kFileTooLarge;  // a stream longer than a text file may be
    if (result == ETextRead::kSwitchUnreadable && pShell)
      pShell->LogLine(UnreadableSwitchText(platform::PathFromSystem(nativePath), error));
    // A FIFO's read that waited for its writer until a signal ends the run.
    if (error == EINTR && pShell)
      pShell->LogLine(L"NEW FILE: " +
                      platform::PathRefusal(platform::EPathSide::kFile, platform::PathFromSystem(nativePath), 0) +
                      L": a signal ended its read");
    return FileErrorToRC(error);
  }
  EFileEncoding encoding = EFileEncoding::kWindows1252;
  // DecodeText gives no reason when it fails, so the encoding it found serves as one: kUtf32 means
  // a kind of text that is refused, anything else is reported as lack of memory. The caller gets
  // the encoding in both cases.
  std::optional<std::wstring> decoded = DecodeText(bytes, &encoding);
  if (pEncoding) *pEncoding = encoding;
  // A text memory could not hold is no file of a refused kind.
  if (!decoded) return encoding == EFileEncoding::kUtf32 ? rc::kUnsupportedByteOrderMark : rc::kOutOfMemory;
  text = std::move(*decoded);
  return 0;
}

std::string NativePath(std::wstring_view path) { return platform::NativeFormOf(path); }

CShellFile::CShellFile(CShell* shell) : CShellItem(shell) {}

// rc is 0 unless an opener sets it, and 0 does not prove that the open worked: a text type with an
// empty path ends with type 0 and rc 0. The item's type has to be looked at as well.
CShellFile::CShellFile(CShell* shell, uint32_t typeAccess, const std::wstring& path, int& rc) : CShellItem(shell) {
  rc = 0;
  Guard guard(m_guard);
  // A constructor that throws does not get its destructor run, so the descriptor and the new file
  // have to be given back here by hand.
  try {
    Open(typeAccess, path, rc);
  } catch (...) {
    // No item: a file its open made goes with it.
    CloseFile();
    RemoveMadeFile();
    throw;
  }
}

// The type bits choose the opener and the low bits carry the access. Each mask keeps only what its
// opener reads: three low bits for text, two and kCreateNew for binary. kGdx has no case, since
// CShellFileNewBinary makes those items. A type without a case opens nothing and leaves rc at 0.
void CShellFile::Open(uint32_t typeAccess, const std::wstring& path, int& rc) {
  switch (typeAccess & kTypeMask) {
    case kFile:
      break;
    case kList:
      m_nType = kList;
      break;
    case kText:
      m_nType = typeAccess & (kTypeMask | 7);
      OpenText(path, rc);
      break;
    case kBinary:
      m_nType = typeAccess & (kTypeMask | kCreateNew | 3);
      OpenBinary(path, rc);
      break;
    case kSection:
      OpenSection(path, rc);
      break;
    case kXml:
      m_nType = typeAccess & (kTypeMask | kXmlKeepOpen);
      OpenXml(path, rc);
      break;
    default:
      break;
  }
}

// Makes an item on a file of vector records whose header holds the given kind, dimension and
// count. It returns an item, owned by the caller, even when this fails: rc is then kBadPath, the
// type was not set, and the reason, if there is one, lies in m_strPathRefusal. Only an exception
// leaves the caller without an item.
CShellFile* CShellFile::CShellFileNewBinary(CShell* shell, uint32_t flags, const std::wstring& path, int kind,
                                            int dimension, int count, int& rc) {
  rc = 0;
  std::unique_ptr<CShellFile> item(new CShellFile(shell));
  // Declared after item, so when an exception leaves the function the guard is let go before the
  // item that contains the lock is deleted.
  Guard guard(item->m_guard);
  std::string native = NativePath(path);
  struct stat status;
  // A file made here that takes no header goes again: no empty file is left,
  // also where memory refuses what comes after its open.
  item->NoteFileToMake(native);
  try {
    // A FIFO opens without waiting, to be refused as every file that holds
    // no records is.
    item->m_nFile = native.empty() ? -1
                                   : platform::FileCalls().Open(native.c_str(),
                                                                O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC |
                                                                    ((flags & kCreateNew) ? O_TRUNC : 0),
                                                                0666);
    const int fd = item->m_nFile;
    // Kept apart because errno is cleared next; the branch for a failed open further down still
    // needs it.
    const int openError = errno;
    errno = 0;  // from here on set only by a failure to write the header
    // O_CREAT makes regular files only, so anything else stood here before; it is closed but not
    // removed.
    if (fd >= 0 && (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))) {
      item->RefusePath(platform::EPathSide::kFile, path, 0);
      item->CloseFile();
      rc = rc::kBadPath;
    } else if (fd >= 0 && item->m_vectorFile.Create(fd, kind, dimension, count)) {
      item->m_nBinInfo = 0;
      item->m_nType = kGdx | kWrite;
      item->ReadFileInfo(path);
    } else {
      if (fd >= 0) {
        // errno: why the header could not be written (a full disk); 0 for a
        // file of other records or arguments that make no header.
        if (const int error = errno; error != 0) item->RefusePath(platform::EPathSide::kFile, path, error);
        // Needs the descriptor for the file's size, so it comes before CloseFile.
        item->LogPieceOfRecord(fd, path);
        item->CloseFile();
        item->RemoveMadeFile();
      } else if (!native.empty() && item->m_strPathRefusal.empty()) {
        item->RefusePath(platform::EPathSide::kFile, path, openError);
      }
      rc = rc::kBadPath;
    }
  } catch (...) {
    item->CloseFile();
    item->RemoveMadeFile();
    throw;
  }
  return item.release();
}

// Has to run before the open that may create the file, because afterwards a new file looks like an
// old one. Only ENOENT counts: a file that exists, or one that stat cannot judge, is not noted,
// and RemoveMadeFile leaves it alone.
void CShellFile::NoteFileToMake(const std::string& native) {
  struct stat status;
  if (!native.empty() && stat(native.c_str(), &status) != 0 && errno == ENOENT) m_strMadeFile = native;
}

// Deletes by name, and only a name that NoteFileToMake stored. Clearing it makes a second call do
// nothing.
void CShellFile::RemoveMadeFile() {
  if (!m_strMadeFile.empty()) unlink(m_strMadeFile.c_str());
  m_strMadeFile.clear();
}

// Stores the text that explains a refusal. An error of 0 is passed where no errno fits, for
// example when a file opened but is not a regular one.
void CShellFile::RefusePath(platform::EPathSide side, std::wstring_view path, int error) {
  const int saved = errno;  // the kind is read with calls that may set it
  m_strPathRefusal = platform::PathRefusal(side, path, error);
  errno = saved;
}

// A vector file refused for a piece of a record at its end, which no
// return code tells from a bad path.
void CShellFile::LogPieceOfRecord(int fd, const std::wstring& path) {
  struct stat status;
  const int64_t recordBytes = m_vectorFile.GetRecordBytes();
  CShell* shell = GetShell();
  // A record size below 1 would also break the division. With records of 24 bytes, 60 bytes behind
  // the header leave 60 % 24 = 12 and are logged; 48 bytes leave 0, so the refusal had another
  // cause and nothing is said.
  if (!shell || recordBytes < 1 || fstat(fd, &status) != 0 ||
      (status.st_size - CBinaryVectorFile::kHeaderSize) % recordBytes == 0)
    return;
  shell->LogLine(L"NEW FILE: '" + path + L"' is " + std::to_wstring(status.st_size) + L" bytes long: behind its " +
                 std::to_wstring(CBinaryVectorFile::kHeaderSize) + L"-byte header, no whole number of " +
                 std::to_wstring(recordBytes) + L"-byte records");
}

// Changed sections are written first, while path and list still exist. The vector file works on
// m_nFile, so it is closed before CloseFile closes that descriptor.
CShellFile::~CShellFile() {
  Guard guard(m_guard);
  if (m_nType == kSection && m_bSectionsChanged) WriteSections();
  CloseSearch();
  m_pDocument.reset();
  m_vectorFile.Close();
  CloseFile();
}

// Can be called again at any time: -1 marks the descriptor as closed, so a number the system has
// since given to another file is not closed by mistake.
void CShellFile::CloseFile() {
  if (m_nFile >= 0) close(m_nFile);
  m_nFile = -1;
  m_textFile.Close();
}

// Reading loads the whole text into m_strText at once, while writing and appending go through
// m_textFile. An empty path or any other mix of access bits opens nothing and ends below with type
// 0 and rc unchanged.
void CShellFile::OpenText(const std::wstring& path, int& rc) {
  std::string native = NativePath(path);
  uint32_t access = m_nType & 7;
  bool opened = false;
  if (!native.empty() && access == kRead) {
    // A FIFO is opened without waiting for a writer; its read waits for one.
    m_nFile = open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_nFile < 0) {
      const int error = errno;
      rc = OpenErrorToRC(error, native);
      RefusePath(platform::EPathSide::kFile, path, error);
    } else if ((rc = ReadDecodedText(m_nFile, native, m_strText, GetShell())) != 0) {
      RefusePath(platform::EPathSide::kFile, path, errno);
    }
    opened = rc == 0;
  } else if (!native.empty() && (access == kWrite || access == kAppend)) {
    NoteFileToMake(native);
    // The item may move to another shell while the file is open. A switch
    // a kill left is finished under the file's lock, whose wait is told as
    // a load's is.
    opened = m_textFile.Open(
        platform::PathFromSystem(native), access == kWrite,
        SwitchLog(
            [this](std::wstring_view line) {
              if (CShell* pShell = GetShell()) pShell->LogLine(line);
            },
            [this](std::wstring_view line) {
              CShell* pShell = GetShell();
              return pShell && pShell->WriteLogLine(line);
            }),
        [this, &native] {
          if (CShell* pShell = GetShell()) LogLockWait(*pShell, L"NEW FILE", platform::PathFromSystem(native));
        });
    if (!opened) {
      const int error = errno;
      rc = OpenErrorToRC(error, native);
      RefusePath(platform::EPathSide::kFile, path, error);
    }
  }
  // The file's facts are read only now, because a file opened for writing may not have existed
  // before. If that fails, the open is undone as a whole: closed, deleted if it was made here, and
  // the type cleared.
  if (!opened || !ReadFileInfo(path)) {
    CloseFile();
    RemoveMadeFile();
    m_nType = 0;
  }
}

// Opens a file of vector records for reading, or for reading and writing with the file made when
// missing. kCreateNew empties an existing file, but only together with write access.
void CShellFile::OpenBinary(const std::wstring& path, int& rc) {
  m_nBinInfo = -1;
  std::string native = NativePath(path);
  if (!native.empty()) {
    bool write = (m_nType & 3) == kWrite;
    // Writing opens for both directions, as ReadVectorRecord does not ask how the file was opened
    // before it reads.
    int flags = write ? O_RDWR | O_CREAT | ((m_nType & kCreateNew) ? O_TRUNC : 0) : O_RDONLY;
    if (write) NoteFileToMake(native);
    // A FIFO opens without waiting for a writer, to be refused below.
    m_nFile = platform::FileCalls().Open(native.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    struct stat status;
    if (m_nFile < 0) {
      const int error = errno;
      rc = OpenErrorToRC(error, native);
      RefusePath(platform::EPathSide::kFile, path, error);
    } else if (fstat(m_nFile, &status) != 0 || !S_ISREG(status.st_mode)) {
      rc = rc::kAccessDenied;  // a folder or device holds no blocks
      RefusePath(platform::EPathSide::kFile, path, 0);
      CloseFile();
    }
    // Drops kCreateNew, which has done its work in the open, and keeps just the type and one
    // access bit.
    m_nType = kBinary | (write ? kWrite : kRead);
  }
  // Runs left to right and stops at the first failure. A failed open and a refused kind of file
  // both left -1 in m_nFile, so they share this way out with a file whose records Attach does not
  // accept.
  if (m_nFile < 0 || !ReadFileInfo(path) || !m_vectorFile.Attach(m_nFile)) {
    CloseFile();
    RemoveMadeFile();
    m_nType = 0;
  }
}

void CShellFile::OpenSection(const std::wstring& path, int& rc) {
  if (path.empty()) return;
  // The file need not exist yet. Without facts to read, SetPath still splits the path, so the item
  // knows where its list belongs.
  if (!ReadFileInfo(path)) SetPath(path);
  // A file that exists but cannot be read must not be replaced by an empty
  // list when the item is written back: no item then.
  if (ReadSections(rc)) m_nType = kSection;
}

// kXmlKeepOpen goes to the document, then the type becomes plain kXml before the load, because
// LoadSaveXml turns down an item of another type. An empty path leaves the item with an empty
// document and counts as success.
void CShellFile::OpenXml(const std::wstring& path, int& rc) {
  m_pDocument = std::make_unique<CXmlFile>((m_nType & kXmlKeepOpen) != 0);
  m_pDocType = std::make_unique<CXmlDocType>(m_pDocument.get());
  m_nType = kXml;
  if (!path.empty() && !LoadSaveXml(path, false, rc)) {
    m_nType = 0;
    RefusePath(platform::EPathSide::kFile, path, 0);
  }
}

uint32_t CShellFile::GetTypeAccess() const {
  Guard guard(m_guard);
  return m_nType;
}

void CShellFile::Describe(std::wstring& text) {
  Guard guard(m_guard);
  std::wstring path = GetPath();
  std::wstring name = m_bPathValid ? m_strName : std::wstring();
  wchar_t address[32];
  std::swprintf(address, 32, L"%p", static_cast<void*>(this));
  text = L"CShellFile " + std::wstring(address) + L", " + GetTypeText() + L" (filename \"" + name + L"\", path \"" +
         path + L"\"), usage count " + std::to_wstring(GetShareCount());
}

std::wstring CShellFile::GetSummaryText() {
  Guard guard(m_guard);
  std::wstring text = L"type=" + GetTypeText() + L", ";
  if (GetType() == kXml && m_pDocument) {
    // Finding the root's tag moves the document's position, so it is put back afterwards; a
    // summary must not change which element is current. A document without a root shows an empty
    // name.
    SXmlPosition saved = m_pDocument->GetPosition();
    m_pDocument->SetPosition(0, 0, 0);
    std::wstring root = m_pDocument->FindElement() ? m_pDocument->GetTagName(m_pDocument->GetPosition().iElement)
                                                   : std::wstring();
    m_pDocument->SetPosition(saved);
    text += L"root=" + root + L"; ";
  }
  text += L"path=" + GetPath() + L", size=" + GetSizeText() + L", attr=" + GetAttributesText() + L"/" +
          GetAccessText();
  if (GetType() == kBinary) text += L", bininfo=" + std::to_wstring(m_nBinInfo);
  return text;
}

// Splits a path into the parts that JoinPath puts together again. "/data/run.1/list.txt" gives the
// directory "/data/run.1", the name "list" and the extension ".txt", which keeps its dot.
// ".profile" gives an empty name and the extension ".profile". Nothing here asks whether the file
// exists.
void CShellFile::SetPath(std::wstring_view path) {
  Guard guard(m_guard);
  std::filesystem::path native(NativePath(path));
  std::error_code error;
  // A relative path is taken from the current folder. "." and ".." are resolved in the text alone,
  // without following links, and a slash at the end survives, which is why the loop below cuts it.
  std::filesystem::path full = std::filesystem::absolute(native, error).lexically_normal();
  std::string text = full.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  size_t slash = text.rfind('/');
  std::string directory = slash == std::string::npos ? std::string() : text.substr(0, slash);
  std::string file = slash == std::string::npos ? text : text.substr(slash + 1);
  size_t dot = file.rfind('.');
  if (dot == std::string::npos) dot = file.size();
  m_strDrive.clear();  // POSIX paths have no drive
  m_strDirectory = platform::PathFromSystem(directory);
  m_strName = platform::PathFromSystem(file.substr(0, dot));
  m_strExtension = platform::PathFromSystem(file.substr(dot));
}

std::wstring CShellFile::MakePath() const {
  Guard guard(m_guard);
  return JoinPath();
}

// Does the work of MakePath without its lock, for the callback in NoteSave.
std::wstring CShellFile::JoinPath() const { return m_strDrive + m_strDirectory + L"/" + m_strName + m_strExtension; }

// The path is built only if the end is cut, and without the guard: the
// stuck SAVE may hold it. The statement holds the item, so nothing changes
// the path's parts while the note lives.
platform::CWriteNote CShellFile::NoteSave() const {
  return platform::CWriteNote(
      [](const void* file) { return NativePath(static_cast<const CShellFile*>(file)->JoinPath()); }, this);
}

// Reads size, times and attributes in one call. The name parts must be set already, since the
// hidden bit is judged by them. When statx fails, the old values all stay.
bool CShellFile::StatInfo(const std::string& nativePath) {
  struct statx status;
  if (statx(AT_FDCWD, nativePath.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &status) != 0) return false;
  m_nAttributes = 0;
  if (S_ISDIR(status.stx_mode)) m_nAttributes |= kDirectoryBit;
  else if (!S_ISREG(status.stx_mode)) m_nAttributes |= kSystemBit;
  // A leading dot can end up in either part: ".a.b" splits into ".a" and ".b", but ".profile" into
  // an empty name and ".profile". Hence the two tests.
  if (m_strName.starts_with(L".") || (m_strName.empty() && m_strExtension.starts_with(L".")))
    m_nAttributes |= kHiddenBit;
  // Asks the mode bits as well as access, because for root access allows writing even where no
  // write bit is set.
  if ((status.stx_mode & 0222) == 0 || access(nativePath.c_str(), W_OK) != 0) m_nAttributes |= kReadOnlyBit;
  m_tModified = status.stx_mtime.tv_sec;
  m_tAccessed = status.stx_atime.tv_sec;
  // Not every file system records when a file was made, and stx_mask tells whether this one did.
  // Otherwise the time of the last status change stands in.
  m_tCreated = (status.stx_mask & STATX_BTIME) ? status.stx_btime.tv_sec : status.stx_ctime.tv_sec;
  m_dSize = static_cast<double>(status.stx_size);
  return true;
}

bool CShellFile::HasPath() const {
  Guard guard(m_guard);
  return m_bPathValid;
}

void CShellFile::GetPath(std::wstring& path) const {
  Guard guard(m_guard);
  path = m_bPathValid ? MakePath() : std::wstring();
}

std::wstring CShellFile::GetPath() const {
  std::wstring path;
  GetPath(path);
  return path;
}

std::wstring CShellFile::GetDrive() const {
  Guard guard(m_guard);
  return m_bPathValid ? m_strDrive : std::wstring();
}

std::wstring CShellFile::GetDirectory() const {
  Guard guard(m_guard);
  return m_bPathValid ? m_strDirectory : std::wstring();
}

std::wstring CShellFile::GetName() const {
  Guard guard(m_guard);
  return m_bPathValid ? m_strName : std::wstring();
}

std::wstring CShellFile::GetExtension() const {
  Guard guard(m_guard);
  return m_bPathValid ? m_strExtension : std::wstring();
}

// Gives local time, or empty text without a valid path or when the time cannot be converted.
// tm_year counts from 1900 and tm_mon from 0, so 100 and 0 become "2000.01".
void CShellFile::FormatTime(time_t time, std::wstring& text) const {
  Guard guard(m_guard);
  text.clear();
  struct tm local;
  if (!m_bPathValid || !localtime_r(&time, &local)) return;
  wchar_t buffer[64];
  std::swprintf(buffer, 64, L"%.04d.%.02d.%.02d  %.02d.%.02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min);
  text = buffer;
}

std::wstring CShellFile::GetCreatedText() const {
  std::wstring text;
  FormatTime(m_tCreated, text);
  return text;
}

std::wstring CShellFile::GetModifiedText() const {
  std::wstring text;
  FormatTime(m_tModified, text);
  return text;
}

std::wstring CShellFile::GetAccessedText() const {
  std::wstring text;
  FormatTime(m_tAccessed, text);
  return text;
}

// The first match wins, so a hidden folder reads "Directory". The read-only bit plays no part
// here; GetAccessText shows it.
std::wstring CShellFile::GetAttributesText() const {
  Guard guard(m_guard);
  if (!m_bPathValid) return {};
  if (m_nAttributes & kDirectoryBit) return L"Directory";
  if (m_nAttributes & kSystemBit) return L"System";
  if (m_nAttributes & kHiddenBit) return L"Hidden";
  return L"Normal";
}

// Text and binary items tell how they were opened, whatever the file itself allows. Other items go
// by the read-only bit, except kGdx, whose file was opened for writing when the item was made.
std::wstring CShellFile::GetAccessText() const {
  Guard guard(m_guard);
  if (!m_bPathValid) return {};
  if (m_nType & (kText | kBinary)) {
    if (m_nType & kAppend) return L"Append";
    return (m_nType & kWrite) ? L"Write" : L"Read";
  }
  return !(m_nType & kGdx) && (m_nAttributes & kReadOnlyBit) ? L"Read" : L"Write";
}

std::wstring CShellFile::GetSizeText() const {
  Guard guard(m_guard);
  return m_bPathValid ? FormatNumber(m_dSize) : std::wstring();
}

std::wstring CShellFile::GetTypeText() const {
  Guard guard(m_guard);
  for (const STypeName& entry : kTypeNames)
    if (entry.type == (m_nType & kTypeMask)) return entry.name;
  return {};
}

// Gives -1 for every type but kBinary, so also for a kGdx item, although CShellFileNewBinary sets
// m_nBinInfo to 0.
int CShellFile::GetBinInfo() const {
  Guard guard(m_guard);
  return (m_nType & kTypeMask) == kBinary ? m_nBinInfo : -1;
}

// For XML this is the document's count of changes and can exceed 1, so callers should test for
// nonzero. Other types give 0 or 1.
int CShellFile::IsChanged() const {
  Guard guard(m_guard);
  if ((m_nType & kTypeMask) == kXml && m_pDocument) return m_pDocument->GetChangeCount();
  return m_bChanged ? 1 : 0;
}

void CShellFile::SetChanged() {
  Guard guard(m_guard);
  if ((m_nType & kTypeMask) == kXml && m_pDocument) {
    m_pDocument->SetChangeCount(m_pDocument->GetChangeCount() + 1);
  } else {
    m_bChanged = true;
  }
}

void CShellFile::ClearChanged() {
  Guard guard(m_guard);
  if ((m_nType & kTypeMask) == kXml && m_pDocument) {
    m_pDocument->SetChangeCount(0);
  } else {
    m_bChanged = false;
  }
}

int CShellFile::NextPositionId() {
  Guard guard(m_guard);
  return ++m_nPositionCounter;
}

// Gives null for items without vector records. The guard ends with this call, so whoever uses the
// pointer should hold it too, as GetVectorLayout and ReadVectorRecord do.
CBinaryVectorFile* CShellFile::GetBinaryVectorFile() {
  Guard guard(m_guard);
  uint32_t type = m_nType & kTypeMask;
  return type == kBinary || type == kGdx ? &m_vectorFile : nullptr;
}

// Takes the three numbers under one lock, so they belong to the same state of the file. On false,
// layout is left as it was.
bool CShellFile::GetVectorLayout(SLayout& layout) {
  Guard guard(m_guard);
  CBinaryVectorFile* vectors = GetBinaryVectorFile();
  if (!vectors) return false;
  layout = {vectors->GetCount(), vectors->GetDimension(), vectors->GetRecordsPresent()};
  return true;
}

bool CShellFile::ReadVectorRecord(double* values, int index) {
  Guard guard(m_guard);
  CBinaryVectorFile* vectors = GetBinaryVectorFile();
  return vectors && vectors->ReadRecord(values, index);
}

// Loads or saves the document; an empty path means the one the item already has. rc is passed to
// the load only, so a failed save returns false with rc 0 and gives its reason in the log.
bool CShellFile::LoadSaveXml(std::wstring_view path, bool save, int& rc) {
  Guard guard(m_guard);
  rc = 0;
  if ((m_nType & kTypeMask) != kXml || !m_pDocument) return false;
  // Reading the facts fails for a file that is not there yet. SetPath then takes over the path, so
  // a save can create a new file.
  if (!path.empty() && !ReadFileInfo(path)) SetPath(path);
  // Both parts are empty when no path names a file; there is then nothing to load from or save to.
  if (m_strName.empty() && m_strExtension.empty()) return false;
  std::wstring target = MakePath();
  if (save) {
    // The path the SAVE opens: the note builds its text only if the end is cut.
    const platform::CWriteNote note(
        [](const void* opened) { return NativePath(*static_cast<const std::wstring*>(opened)); }, &target);
    // Cleared so that a save that fails without a system error is not explained by an older one.
    errno = 0;
    bool ok = m_pDocument->Save(target);
    // The code says only that the file was not saved: the line says why.
    if (CShell* shell = GetShell(); shell && !ok) {
      std::wstring line =
          L"XML file not saved: " + platform::PathRefusal(platform::EPathSide::kDestination, target, errno);
      if (const std::string& part = m_pDocument->GetInPlacePart(); !part.empty())
        line += L", " + platform::PathFromSystem(part);
      shell->LogLine(line);
    }
    m_bChanged = ok;
    // Size and times are read again, as the save has changed them.
    ReadFileInfo(target);
    return ok;
  }
  if (!m_pDocument->Load(target, rc)) {
    // A large file refused without a place could not be mended.
    const std::wstring why = m_pDocument->GetLoadFailure();
    if (CShell* shell = GetShell(); shell && !why.empty())
      shell->LogLine(L"XML file '" + (path.empty() ? target : std::wstring(path)) + L"' " + why);
    return false;
  }
  m_pDocument->SetUnsortedCount(CountUnsortedMarks());
  // Text that loads can still be refused: without a root, or when a check fails, the load counts
  // as failed. The change count is cleared only after that, and OpenXml takes the type away from
  // an item whose load failed.
  if (!GoToRoot() || !Validate(kCheckAncestors | kCheckChildren | kCheckAttributes | kCheckRecurse, nullptr, nullptr))
    return false;
  ClearChanged();
  ReadFileInfo(target);
  return true;
}
