#include "debugger/statement_lines.h"

#include <string>

namespace {

bool IsBlank(wchar_t c) { return c <= L' '; }
bool IsNameStart(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_'; }
bool IsNamePart(wchar_t c) { return IsNameStart(c) || (c >= L'0' && c <= L'9'); }

// The line's code with its comments replaced by a blank; bInComment carries
// a "/*" comment left open from one line to the next.
std::wstring StripComments(std::wstring_view line, bool& bInComment) {
  std::wstring code;
  size_t i = 0;
  while (i < line.size()) {
    if (bInComment) {
      const size_t nClose = line.find(L"*/", i);
      if (nClose == std::wstring_view::npos) break;
      bInComment = false;
      code += L' ';
      i = nClose + 2;
      continue;
    }
    const wchar_t c = line[i];
    const wchar_t next = i + 1 < line.size() ? line[i + 1] : L'\0';
    if (c == L'`' && i + 1 < line.size()) {
      // An escaped character is code, even a slash or a star.
      code += c;
      code += next;
      i += 2;
    } else if (c == L'/' && next == L'/') {
      break;
    } else if (c == L'/' && next == L'*') {
      bInComment = true;
      i += 2;
    } else {
      code += c;
      ++i;
    }
  }
  return code;
}

// True when the code is one or more labels ("name:", not "name:=" or
// "name::") separated by blanks; the code begins with a non-blank.
bool HoldsOnlyLabels(std::wstring_view code) {
  size_t i = 0;
  while (i < code.size()) {
    if (IsBlank(code[i])) {
      ++i;
      continue;
    }
    if (!IsNameStart(code[i])) return false;
    while (i < code.size() && IsNamePart(code[i])) ++i;
    if (i >= code.size() || code[i] != L':') return false;
    ++i;
    if (i < code.size() && (code[i] == L':' || code[i] == L'=')) return false;
  }
  return true;
}

bool CanHoldStatement(std::wstring_view code) {
  size_t nFirst = 0;
  while (nFirst < code.size() && IsBlank(code[nFirst])) ++nFirst;
  if (nFirst == code.size()) return false;
  const wchar_t c = code[nFirst];
  if (c == L'!' || c == L']' || c == L'[') return false;
  return !HoldsOnlyLabels(code.substr(nFirst));
}

}  // namespace

std::vector<bool> FindStatementLines(const std::vector<std::wstring_view>& lines) {
  std::vector<bool> statements;
  statements.reserve(lines.size());
  bool bInComment = false;
  for (std::wstring_view line : lines) statements.push_back(CanHoldStatement(StripComments(line, bInComment)));
  return statements;
}
