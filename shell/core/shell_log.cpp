#include "shell/core/shell_log.h"

#include "shell/core/master_window_requests.h"
#include "shell/language/macro_markers.h"

bool CShellLog::Post(std::wstring_view suffix) const {
  std::wstring line = m_strText;
  line.append(suffix);
  return PostLine(std::move(line));
}

bool CShellLog::PostLine(std::wstring line) const {
  if (!m_hWindow) return false;
  DecodeSpecialChars(line);
  return master_window::Post(m_hWindow, master_window::SLogLine{std::move(line)});
}

bool CShellLog::Clear() { return master_window::Post(m_hWindow, master_window::SClearLog{}); }
