#pragma once

#include <string>
#include <vector>

// What the end cut found when the bound passed.
struct SEndCutReading {
  // What the program's own end was doing then: "the shells to end", ...
  const char* pszWaitedFor = "";
  // The shells' statements could be read in time (another thread may hold
  // them for good).
  bool bRead = false;
  // The statements under way, "; " between them; empty where none ran.
  std::wstring statements;
};

// The end cut's one line, without "zeq: ": the signal, then the statements
// that did not stop or, where none is known, what the end waited for and
// why no statement is named, then each file whose write the cut stops.
std::string ComposeEndCutLine(int signal, const SEndCutReading& reading, const std::vector<std::string>& writes);
