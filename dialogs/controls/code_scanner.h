#pragma once

#include <string_view>
#include <vector>

namespace dialogs {

// Styles of the source view.
enum CodeStyle : int {
  kCodePlain = 5,
  kCodeLineComment = 9,
  kCodeSection = 16,
  kCodeLabel = 17,
  kCodeBlockComment = 18,
};

// Scanner states carried from line to line: plain text, inside a "[...]"
// section header, inside a "/* ... */" block comment.
enum CodeScanState : int {
  kScanPlain = 0,
  kScanSection = 1,
  kScanBlockComment = 2,
};

// `length` characters from character `begin` of the line take `style`.
// Runs are in the order the scanner finds them; a label run restyles the
// line from its start, so a later run may cover an earlier one.
struct CodeStyleRun {
  int begin = 0;
  int length = 0;
  int style = 0;

  bool operator==(const CodeStyleRun&) const = default;
};

// Colours one line of a macro source (with its line end, if any) starting
// in `state`; appends the line's runs and answers the state for the next
// line. Characters of a section header still open at the line's end stay
// unstyled.
int ScanCodeLine(std::wstring_view line, int state, std::vector<CodeStyleRun>& runs);

}  // namespace dialogs
