// TEXT items: a file read whole at construction and handed out line by
// line, or written through the shared text encoder.

#include <cerrno>

#include "items/file/shell_file.h"
#include "platform/files/error_text.h"
#include "shell/language/text_encoding.h"

namespace {
using Guard = platform::CriticalSectionLock;
}  // namespace

bool CShellFile::ReadTextLine(std::wstring& line) {
  Guard guard(m_guard);
  if ((m_nType & kTypeMask) != kText || !(m_nType & kRead) || m_nFile < 0) return false;
  return TakeTextLine(line);
}

bool CShellFile::TakeTextLine(std::wstring& line) {
  Guard guard(m_guard);
  if ((m_nType & kTypeMask) != kText || m_nTextRead >= m_strText.size()) return false;
  size_t end = m_strText.find_first_of(L"\r\n", m_nTextRead);
  if (end == std::wstring::npos) end = m_strText.size();
  line.assign(m_strText, m_nTextRead, end - m_nTextRead);
  if (end < m_strText.size()) end += m_strText.compare(end, 2, L"\r\n") == 0 ? 2 : 1;
  m_nTextRead = end;
  return true;
}

std::wstring CShellFile::TextWriteFailure(int error) const {
  const std::wstring_view step = m_textFile.GetFailedStep();
  return L"'" + MakePath() + L"': " + (step.empty() ? L"" : std::wstring(step) + L": ") + platform::ErrorText(error);
}

int CShellFile::StreamWriteFailureRC() const {
  return m_textFile.IsStream() && errno != 0 && errno != EINTR ? FileErrorToRC(errno) : 0;
}

bool CShellFile::WriteText(std::wstring_view text, const std::function<void()>& onLongLockWait) {
  Guard guard(m_guard);
  errno = 0;  // a refusal here is no wait that the end signal ended
  if ((m_nType & kTypeMask) != kText || !(m_nType & (kWrite | kAppend)) || !m_textFile.IsOpen()) return false;
  return WriteEncodedText(m_textFile, text, onLongLockWait);
}
