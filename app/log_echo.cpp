/*
 * Writes lines to the stream until the first failure, which drops the stream and keeps its errno
 * until TakeFailure.
 */
#include "app/log_echo.h"

#include <cerrno>

void LogEcho::Write(const std::string& line) {
  if (m_pStream && std::fprintf(m_pStream, "%s\n", line.c_str()) < 0) Fail();
}

void LogEcho::Flush() {
  if (m_pStream && std::fflush(m_pStream) != 0) Fail();
}

int LogEcho::TakeFailure() {
  const int nFailure = m_nFailure;
  m_nFailure = 0;
  return nFailure;
}

void LogEcho::Fail() {
  const int nError = errno;
  m_pStream = nullptr;
  // Zero means no failure to TakeFailure, so an unset errno is stored as EIO.
  if (nError != EPIPE) m_nFailure = nError != 0 ? nError : EIO;
}
