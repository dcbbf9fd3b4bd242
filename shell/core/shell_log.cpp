#include "shell/core/shell_log.h"

#include <memory>

#include "shell/language/macro_markers.h"

bool CShellLog::Post(std::wstring_view suffix) {
  if (!m_hWindow) return false;
  auto line = std::make_unique<std::wstring>(m_strText);
  line->append(suffix);
  DecodeSpecialChars(*line);
  if (!platform::PostMessage(m_hWindow, kLogLineMessage, 0, reinterpret_cast<intptr_t>(line.get()))) return false;
  line.release();
  return true;
}

bool CShellLog::Clear() {
  return m_hWindow && platform::PostMessage(m_hWindow, kLogLineMessage, 1, 0);
}
