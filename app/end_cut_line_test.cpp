#include "app/end_cut_line.h"

#include <gtest/gtest.h>

#include <csignal>

namespace end_cut_line_test {

struct SCase {
  int signal;
  SEndCutReading reading;
  std::vector<std::string> writes;
  std::string line;
};

// The line names the statements when it has them; else, never empty, what
// the end waited for and why no statement is named; the files it cuts last.
TEST(EndCutLine, NamesTheStatementsOrWhatTheEndWaitedFor) {
  const SCase cases[] = {
      {SIGTERM, {"the shells to end", true, L"file 'a.mac', line 3: x := EVAL Inv(m)"}, {},
       "SIGTERM: the end did not wait any longer for a statement that did not stop: file 'a.mac', line 3: x := "
       "EVAL Inv(m)"},
      {SIGINT, {"the shells to end", true, L"file 'a', line 1: A; file 'b', line 2: B \u00e9"}, {"'/f' w", "'/g' w"},
       "SIGINT: the end did not wait any longer for a statement that did not stop: file 'a', line 1: A; file 'b', "
       "line 2: B \xc3\xa9; '/f' w; '/g' w"},
      {SIGHUP, {"the log to be written", true, L""}, {},
       "SIGHUP: the end did not wait any longer for the log to be written, with no statement under way"},
      {SIGTERM, {"the shells to end", false, L""}, {"'/f' w"},
       "SIGTERM: the end did not wait any longer for the shells to end; the statements under way could not be read "
       "in time; '/f' w"},
  };
  for (const SCase& c : cases) EXPECT_EQ(ComposeEndCutLine(c.signal, c.reading, c.writes), c.line);
}

}  // namespace end_cut_line_test
