/*
 * Joins the signal's name, the reading and the pending writes into one string, converting the wide
 * statement text to UTF-8.
 */
#include "app/end_cut_line.h"

#include <csignal>

#include "platform/text/utf8.h"

std::string ComposeEndCutLine(int signal, const SEndCutReading& reading, const std::vector<std::string>& writes) {
  // Any signal but SIGINT and SIGHUP is reported as SIGTERM.
  std::string line = signal == SIGINT ? "SIGINT" : signal == SIGHUP ? "SIGHUP" : "SIGTERM";
  line += ": the end did not wait any longer for ";
  // bRead counts only when statements is empty; it then picks the reason given.
  if (!reading.statements.empty())
    line += "a statement that did not stop: " + platform::ToUtf8(reading.statements);
  else
    line += std::string(reading.pszWaitedFor) +
            (reading.bRead ? ", with no statement under way" : "; the statements under way could not be read in time");
  for (const std::string& write : writes) line += "; " + write;
  return line;
}
