#include "shell/language/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/file_io.h"
#include "platform/files/replace_file.h"
#include "platform/text/utf8.h"

CTextFile::~CTextFile() { Close(); }

bool CTextFile::Open(const std::wstring& path, bool truncate) {
  Close();
  m_strPath = platform::ToUtf8(path);
  return OpenNative(O_CREAT | (truncate ? O_TRUNC : 0));
}

bool CTextFile::OpenNative(int flags) {
  m_nFile = ::open(m_strPath.c_str(), O_RDWR | O_APPEND | O_CLOEXEC | flags, 0666);
  return m_nFile >= 0;
}

void CTextFile::Close() {
  if (m_nFile >= 0) ::close(m_nFile);
  m_nFile = -1;
}

int64_t CTextFile::GetSize() const {
  struct stat st {};
  return m_nFile >= 0 && ::fstat(m_nFile, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

bool CTextFile::ReadAt(int64_t offset, size_t n, std::string& bytes) const {
  bytes.assign(n, '\0');
  return m_nFile >= 0 && platform::ReadAllAt(m_nFile, offset, bytes.data(), n);
}

bool CTextFile::Write(std::string_view bytes) { return m_nFile >= 0 && platform::WriteAll(m_nFile, bytes); }

bool CTextFile::Replace(std::string_view content) {
  if (m_nFile < 0 || !platform::ReplaceFileContent(m_strPath, content)) return false;
  // The open descriptor still names the old file; the path names the new one.
  Close();
  return OpenNative(0);
}
