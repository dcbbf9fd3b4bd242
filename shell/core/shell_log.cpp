#include "shell/core/shell_log.h"

#include "shell/core/master_window_requests.h"
#include "shell/language/macro_markers.h"

bool CShellLog::Post(std::wstring_view suffix) {
  if (!m_hWindow) return false;
  master_window::SLogLine line{m_strText};
  line.m_strText.append(suffix);
  DecodeSpecialChars(line.m_strText);
  return master_window::Post(m_hWindow, std::move(line));
}

bool CShellLog::Clear() { return master_window::Post(m_hWindow, master_window::SClearLog{}); }
