#include "items/xml/xml_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/files/file_calls.h"
#include "platform/files/file_io.h"
#include "platform/files/replace_file.h"
#include "platform/files/system_path.h"
#include "platform/text/utf16.h"
#include "platform/text/utf8.h"
#include "shell/core/key_compare.h"
#include "shell/core/return_codes.h"
#include "shell/language/code_pages.h"

namespace {

using Lock = platform::CriticalSectionLock;

std::string ToPath(std::wstring_view path) { return platform::NativeFormOf(path); }

int ErrnoToRC(int error) {
  switch (error) {
    case ENOENT: case ENOTDIR: case ENAMETOOLONG: case ELOOP: case EISDIR:
      return rc::kFileNotFound;
    case EACCES: case EPERM: case EROFS: case ETXTBSY:
      return rc::kAccessDenied;
    case EMFILE: case ENFILE: case EIO: case ENXIO: case ENODEV:
      return rc::kDeviceNotReady;
    case EWOULDBLOCK:
      return rc::kSharingViolation;
    case EILSEQ:
      return rc::kBadPath;
    case ENOSPC: case EDQUOT:
      return rc::kDiskFull;
    default:
      return rc::kSystemCallFailedNoReason;
  }
}

bool IsSameFile(int a, int b) {
  struct stat first, second;
  return fstat(a, &first) == 0 && fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// A file nobody may write to counts as read-only, also for the super-user.
bool IsReadOnly(const std::string& file, const struct stat& status) {
  return (status.st_mode & 0222) == 0 || access(file.c_str(), W_OK) != 0;
}

// UTF-16 little-endian text up to its first zero character.
std::wstring DecodeUtf16Le(std::string_view data) {
  size_t end = 0;
  while (end + 1 < data.size() && (data[end] != 0 || data[end + 1] != 0)) end += 2;
  return platform::FromUtf16(data.substr(0, end), false);
}

enum class EEncoding { kUtf8, kUtf16, kUtf16ByDeclaration, kAnsi };

// The encoding by byte order mark, else by the declaration's 8-bit text.
// A declaration that names UTF-16 in 8-bit text stands in a file that is
// none: read as UTF-16 all the same, its text is not the file's.
EEncoding DetectEncoding(std::string_view& data) {
  if (data.starts_with("\xEF\xBB\xBF")) {
    data.remove_prefix(3);
    return EEncoding::kUtf8;
  }
  if (data.starts_with("\xFF\xFE")) {
    data.remove_prefix(2);
    return EEncoding::kUtf16;
  }
  std::string_view head = data.substr(0, 1023);
  head = head.substr(0, head.find('\0'));
  if (head.find("encoding=\"UTF-8\"") != head.npos) return EEncoding::kUtf8;
  if (head.find("encoding=\"UTF-16\"") != head.npos) return EEncoding::kUtf16ByDeclaration;
  if (head.find("encoding=\"windows-1252\"") != head.npos) return EEncoding::kAnsi;
  if (head.find("encoding=\"ISO-8859-1\"") != head.npos) return EEncoding::kAnsi;
  return EEncoding::kUtf8;
}

// Where the parse of a text read from a file stopped and why, for a reader
// of the file: a line and column, unless the text was read in an encoding
// that makes them mean nothing in the file.
std::wstring DescribeParseFailure(CXmlDocument& document, EEncoding encoding) {
  std::wstring place;
  int line = 0, column = 0;
  if (encoding == EEncoding::kUtf16ByDeclaration)
    place = L"read as UTF-16 from its first byte, as its declaration names UTF-16 and no byte order mark precedes it";
  else if (document.GetErrorPlace(line, column))
    place = L"line " + std::to_wstring(line) + L", column " + std::to_wstring(column);
  else
    return L"is not well formed, no text to read";
  return L"is not well formed, " + place + L": " + document.GetError();
}

// Why the 8-bit declaration did not choose the encoding: only the exact
// forms encoding="ISO-8859-1" and encoding="windows-1252" are read. Empty
// where there is none, or it names UTF-8 and the file was read so.
std::wstring DescribeUnreadDeclaration(std::string_view data) {
  std::string_view head = data.substr(0, 1023);
  head = head.substr(0, head.find('\0'));
  const size_t start = head.find("encoding");
  if (start == head.npos) return {};
  size_t p = start + 8;
  bool blanks = false;
  auto skipBlanks = [&] {
    for (; p < head.size() && (head[p] == ' ' || head[p] == '\t' || head[p] == '\r' || head[p] == '\n'); ++p)
      blanks = true;
  };
  skipBlanks();
  if (p >= head.size() || head[p] != '=') return {};
  ++p;
  skipBlanks();
  if (p >= head.size() || (head[p] != '"' && head[p] != '\'')) return {};
  const char quote = head[p];
  const size_t end = head.find(quote, p + 1);
  if (end == head.npos || end - p > 64) return {};
  const std::wstring value = DecodeWindows1252(head.substr(p + 1, end - p - 1));
  const std::wstring written = L"its declaration's " + DecodeWindows1252(head.substr(start, end + 1 - start));
  if (EqualNoCase(value, L"UTF-8")) return {};
  for (std::wstring_view name : {L"ISO-8859-1", L"windows-1252"}) {
    if (!EqualNoCase(value, name)) continue;
    std::wstring faults;
    auto add = [&faults](const wchar_t* fault) { faults += (faults.empty() ? L"" : L", ") + std::wstring(fault); };
    if (quote != '"') add(L"single quotes");
    if (blanks) add(L"blanks around the equals sign");
    if (value != name) add(L"another case");
    return written + L" is not read (" + faults + L"): write encoding=\"" + std::wstring(name) + L"\"";
  }
  return written + L" is not one read: an 8-bit file loads with encoding=\"ISO-8859-1\" or encoding=\"windows-1252\"";
}

// Why bytes read as UTF-8 (behind their mark, when `marked`) were refused,
// for a reader of the file: the byte order mark of UTF-16 big-endian, which
// is not read, or the first byte that is no UTF-8, with its line and column
// as a parse failure gives them, and what an unmarked file's declaration
// said that was not read.
std::wstring DescribeNonUtf8(std::string_view data, bool marked) {
  if (data.starts_with("\xFE\xFF"))
    return L"starts with FE FF, the byte order mark of UTF-16 big-endian, which is not read: write it in UTF-8, or "
           L"in UTF-16 little-endian (mark FF FE)";
  const size_t bad = std::min(platform::FindNonUtf8(data), data.size());
  int line = 1, column = 1;
  for (size_t i = 0; i < bad; ++i) {
    const auto c = static_cast<unsigned char>(data[i]);
    if (c == '\n' || (c == '\r' && (i + 1 == data.size() || data[i + 1] != '\n'))) {
      ++line;
      column = 1;
    } else if ((c & 0xC0) != 0x80) {  // a character's first byte
      ++column;
    }
  }
  std::wstring why = L"is not UTF-8";
  if (bad < data.size()) {
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    const auto b = static_cast<unsigned char>(data[bad]);
    why += L": byte " + std::wstring{kHex[b >> 4], kHex[b & 15]} + L" at line " + std::to_wstring(line) +
           L", column " + std::to_wstring(column);
  }
  const std::wstring declaration = marked ? std::wstring() : DescribeUnreadDeclaration(data);
  return declaration.empty() ? why : why + L"; " + declaration;
}

}  // namespace

CXmlFile::CXmlFile(bool keepOpen) : m_bKeepOpen(keepOpen) {}

CXmlFile::CXmlFile(std::wstring_view text) : CXmlDocument(text) {}

CXmlFile::CXmlFile(const CXmlFile& other) : CXmlDocument() { CXmlDocument::operator=(other); }

CXmlFile::~CXmlFile() { CloseFile(); }

std::unique_ptr<CXmlFile> CXmlFile::Clone() { return std::make_unique<CXmlFile>(*this); }

SXmlEditMark CXmlFile::BeginEdit() {
  Lock lock(m_csLock);
  return {BeginUndo(), m_nChanges, m_nUnsorted};
}

void CXmlFile::EndEdit(const SXmlEditMark& mark, bool rollback) {
  Lock lock(m_csLock);
  EndUndo(mark.undo, rollback);
  if (!rollback) return;
  m_nChanges = mark.nChanges;
  m_nUnsorted = mark.nUnsorted;
}

void CXmlFile::TakeOver(std::unique_ptr<CXmlFile> other, bool keep) {
  if (!other || !keep) return;
  Lock lock(m_csLock);
  CXmlDocument::operator=(*other);
  m_nUnsorted = other->m_nUnsorted;
  m_nChanges = other->m_nChanges;
}

void CXmlFile::ReplaceText(int start, int length, std::wstring_view text) {
  Lock lock(m_csLock);
  CXmlDocument::ReplaceText(start, length, text);
  ++m_nChanges;
}

int CXmlFile::GetChangeCount() {
  Lock lock(m_csLock);
  return m_nChanges;
}

void CXmlFile::SetChangeCount(int count) {
  Lock lock(m_csLock);
  m_nChanges = count;
}

std::wstring CXmlFile::GetLoadFailure() {
  Lock lock(m_csLock);
  return m_strLoadFailure;
}

int CXmlFile::GetUnsortedCount() {
  Lock lock(m_csLock);
  return m_nUnsorted;
}

void CXmlFile::SetUnsortedCount(int count) {
  Lock lock(m_csLock);
  m_nUnsorted = count;
}

bool CXmlFile::OpenFile(std::wstring_view path, int mode, int* rc) {
  Lock lock(m_csLock);
  CloseFile();
  std::string file = ToPath(path);
  int flags = O_CLOEXEC | O_NONBLOCK | ((mode & kOpenReadWrite) ? O_RDWR : O_RDONLY) |
              ((mode & kOpenCreate) ? O_CREAT : 0);
  int fd = platform::FileCalls().Open(file.c_str(), flags, 0666);
  int error = fd < 0 ? errno : 0;
  struct stat status;
  if (!error && (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))) error = ENOENT;
  // No other handle, of this program or of one that honours the lock, may
  // use the file while it is open here.
  if (!error && flock(fd, LOCK_EX | LOCK_NB) != 0) error = errno;
  if (error) {
    if (fd >= 0) close(fd);
    if (rc) *rc = ErrnoToRC(error);
    return false;
  }
  m_nFile = fd;
  m_strFilePath = std::move(file);
  return true;
}

void CXmlFile::CloseFile() {
  Lock lock(m_csLock);
  if (m_nFile >= 0) close(m_nFile);
  m_nFile = -1;
  m_strFilePath.clear();
}

bool CXmlFile::Load(std::wstring_view path, int& rc) {
  Lock lock(m_csLock);
  rc = 0;
  m_strLoadFailure.clear();
  std::string file = ToPath(path);
  struct stat status;
  if (stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    rc = rc::kFileNotFound;
    return false;
  }
  if (status.st_size == 0) {
    rc = rc::kUnexpectedEndOfFile;
    return false;
  }
  if (m_bKeepOpen) {
    if (m_nFile < 0 || m_strFilePath != file) {
      int mode = IsReadOnly(file, status) ? kOpenRead : kOpenReadWrite;
      if (!OpenFile(path, mode, &rc)) return false;
    }
    return ReadFromFile(rc);
  }
  if (!OpenFile(path, kOpenRead, &rc)) return false;
  bool ok = ReadFromFile(rc);
  CloseFile();
  return ok;
}

bool CXmlFile::ReadFromFile(int& rc) {
  Lock lock(m_csLock);
  m_strLoadFailure.clear();
  struct stat status;
  if (m_nFile < 0 || fstat(m_nFile, &status) != 0) {
    rc = rc::kDeviceNotReady;
    return false;
  }
  if (status.st_size > INT_MAX) {
    rc = rc::kDiskFull;
    return false;
  }
  std::string bytes(static_cast<size_t>(status.st_size), '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = pread(m_nFile, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      rc = rc::kDeviceNotReady;
      return false;
    }
    if (n == 0) {  // the file shrank under us
      rc = rc::kUnexpectedEndOfFile;
      return false;
    }
    done += static_cast<size_t>(n);
  }

  std::string_view data = bytes;
  std::wstring text;
  const EEncoding encoding = DetectEncoding(data);
  switch (encoding) {
    case EEncoding::kUtf16:
    case EEncoding::kUtf16ByDeclaration:
      text = DecodeUtf16Le(data);
      break;
    case EEncoding::kAnsi:
      text = DecodeWindows1252(data.substr(0, data.find('\0')));
      break;
    case EEncoding::kUtf8:
      text = platform::FromUtf8(data);
      // Bytes that are no UTF-8 would come back as replacement characters
      // and be lost on the next save: refuse them.
      if (platform::ToUtf8(text) != data) {
        rc = rc::kXmlLoadFailed;
        m_strLoadFailure = DescribeNonUtf8(data, data.size() != bytes.size());
        return false;
      }
      break;
  }
  bool wellFormed = SetDocument(text);
  if (!wellFormed) {
    rc = GetErrorCode();
    m_strLoadFailure = DescribeParseFailure(*this, encoding);
  }
  m_nChanges = wellFormed ? 0 : 1;
  return wellFormed;
}

bool CXmlFile::Save(std::wstring_view path) {
  Lock lock(m_csLock);
  m_strInPlacePart.clear();
  std::string file = ToPath(path);
  struct stat status;
  bool existed = stat(file.c_str(), &status) == 0;
  if (existed && (!S_ISREG(status.st_mode) || IsReadOnly(file, status))) return false;
  if (!m_bKeepOpen || m_nFile < 0 || m_strFilePath != file) {
    if (!OpenFile(path, kOpenReadWrite | kOpenCreate, nullptr)) return false;
  }
  int rc = 0;
  bool ok = WriteToFile(rc);
  if (!ok && !existed) platform::FileCalls().Unlink(file.c_str());
  if (!m_bKeepOpen) CloseFile();
  return ok;
}

bool CXmlFile::WriteToFile(int& rc) {
  Lock lock(m_csLock);
  rc = 0;
  if (m_nFile < 0) return false;

  // The first processing instruction of the document level names the
  // encoding; without a usable one the file gets a UTF-8 declaration.
  SXmlPosition saved = GetPosition();
  EDeclaredEncoding declared = FindDeclaration();
  bool found = GetNodeKind() == kXmlProcessingInstruction;
  bool ansi = declared == EDeclaredEncoding::kWindows1252;
  if (declared == EDeclaredEncoding::kNone) {
    static const wchar_t kDeclaration[] = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    // Only a declaration is replaced; another instruction (a style sheet)
    // stays, and the declaration goes to the start of the text.
    if (found && GetNodeName() == L"xml") {
      SpliceText(NodeOffset(), NodeLength(), kDeclaration);
    } else {
      SpliceText(0, 0, kDeclaration);
    }
  }
  SetPosition(saved);

  std::string bytes;
  if (ansi) {
    wchar_t lost = 0;
    bytes = EncodeWindows1252(GetText(), ' ', &lost);
    if (lost) return false;
  } else {
    bytes = platform::ToUtf8(GetText());
  }

  // The file is replaced so that a failed write never loses the old
  // content. A new file takes over the lock and the descriptor of the old
  // one; a file written in place (its folder takes no new file) keeps them.
  int newFile = -1;
  platform::SReplaceFailure failure;
  bool ok = platform::ReplaceFileWith(m_strFilePath, [&](int fd) {
    if (!IsSameFile(fd, m_nFile)) {
      newFile = fcntl(fd, F_DUPFD_CLOEXEC, 0);
      if (newFile < 0 || flock(newFile, LOCK_EX | LOCK_NB) != 0) return false;
    }
    return platform::WriteAll(fd, bytes);
  }, static_cast<int64_t>(bytes.size()), &failure);
  m_strInPlacePart = failure.inPlacePart;
  if (!ok) {
    if (newFile >= 0) close(newFile);
    return false;
  }
  if (newFile >= 0) {
    close(m_nFile);
    m_nFile = newFile;
  }
  m_nChanges = 0;
  return true;
}
