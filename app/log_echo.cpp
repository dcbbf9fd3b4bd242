#include "app/log_echo.h"

void LogEcho::Write(const std::string& line) {
  if (!m_pStream) return;
  if (std::fprintf(m_pStream, "%s\n", line.c_str()) < 0) m_pStream = nullptr;
}

void LogEcho::Flush() {
  if (m_pStream && std::fflush(m_pStream) != 0) m_pStream = nullptr;
}
