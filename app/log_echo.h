#pragma once

#include <cstdio>
#include <string>

// Mirrors log lines to a standard stream for batch runs. When a write or a
// flush fails the mirroring stops and the run goes on; the failure is kept
// for the caller to tell, unless it is a reader that went away (a closed
// pipe), which ends nothing the run needs.
class LogEcho {
 public:
  explicit LogEcho(FILE* pStream) : m_pStream(pStream) {}

  void SetStream(FILE* pStream) { m_pStream = pStream; }
  // Writes the line and a line feed; nothing once a write has failed. A
  // terminal sees each line at once; a pipe or a file when Flush is called.
  void Write(const std::string& line);
  void Flush();
  // The errno of the first failure not yet taken (EPIPE never); 0 when
  // none. Each failure is taken once.
  int TakeFailure();

 private:
  void Fail();

  FILE* m_pStream;
  int m_nFailure = 0;
};
