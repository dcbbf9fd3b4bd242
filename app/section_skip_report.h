#pragma once

#include <string>

// The loader passes by a section header of another type or with text
// behind its ']' with one log line, which the quiet load of the command
// line's file hides: for the source of that path, each such line goes to
// standard error once, with the file and the header's line, while standard
// output keeps the macro's log alone.
void ReportSkippedSectionsOf(std::wstring path);
