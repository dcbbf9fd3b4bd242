#pragma once

#include <cstdio>
#include <string>

// Mirrors log lines to a standard stream for batch runs. When the stream's
// reader goes away (a closed pipe), the mirroring stops and the run goes on.
class LogEcho {
 public:
  explicit LogEcho(FILE* pStream) : m_pStream(pStream) {}

  void SetStream(FILE* pStream) { m_pStream = pStream; }
  // Writes the line and a line feed; nothing once a write has failed. A
  // terminal sees each line at once; a pipe or a file when Flush is called.
  void Write(const std::string& line);
  void Flush();

 private:
  FILE* m_pStream;
};
