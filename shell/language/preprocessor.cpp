/*
 * Runs the preprocessor over a list of source lines and appends the surviving ones to an output
 * list. Run cleans each line, then passes directives to Directive and other lines to the output
 * unless the current !if level is skipped. An include file is read, split into lines and run by a
 * nested CPreprocessor, which shares the output, the constants, the list of open includes and the
 * log, but has its own !if levels, comment state and error count. Errors are logged and counted
 * without stopping the run, so one pass can report several; too deep !if nesting ends it at once.
 */
#include "shell/language/preprocessor.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <optional>

#include "platform/files/path_kind.h"
#include "platform/text/utf8.h"

#include "shell/core/key_compare.h"
#include "shell/language/code_pages.h"
#include "shell/language/source_line_reader.h"
#include "shell/language/source_log.h"
#include "shell/language/source_path.h"
#include "shell/language/text_encoding.h"
#include "shell/language/text_file.h"
#include "shell/language/text_switch.h"

namespace {

constexpr size_t kIncludeLineBuffer = 16384;
constexpr size_t kIncludeReserve = 79;

std::wstring LineText(int nLine) { return L"line " + std::to_wstring(nLine + 1); }

// The size is tested first because the comparison covers word.size() characters of both texts.
bool StartsWithNoCase(std::wstring_view text, std::wstring_view word) {
  return text.size() >= word.size() && CompareNoCase(text.data(), word.data(), word.size()) == 0;
}

// The result is a view into the caller's text and is valid only as long as that text; a text of
// spaces only gives an empty view.
std::wstring_view TrimSpaces(std::wstring_view text) {
  size_t nStart = text.find_first_not_of(L' ');
  if (nStart == std::wstring_view::npos) return {};
  size_t nEnd = text.find_last_not_of(L' ');
  return text.substr(nStart, nEnd - nStart + 1);
}

// The lines of an include file, read as every macro source is (by its byte
// order mark, else UTF-8 or windows-1252); a backquote at the end of
// a line joins the next one, and a placeholder keeps the line numbers.
bool SplitIncludeLines(const std::string& bytes, NamedList& lines) {
  EFileEncoding encoding = EFileEncoding::kWindows1252;
  std::optional<std::wstring> decoded = DecodeText(bytes, &encoding);
  // A text that memory could not hold is not read another way: the failure
  // goes to whoever runs the preprocessor.
  if (!decoded && encoding != EFileEncoding::kUtf32) throw std::bad_alloc();
  // Windows-1252 is the fallback only when DecodeText gave no text and reported kUtf32; its other
  // failures have thrown above.
  std::wstring text = decoded ? std::move(*decoded) : DecodeWindows1252(bytes);
  std::wstring current;
  size_t nPos = 0;
  while (nPos < text.size()) {
    size_t nEnd = text.find_first_of(L"\r\n", nPos);
    if (nEnd == std::wstring::npos) nEnd = text.size();
    std::wstring_view physical(text.data() + nPos, nEnd - nPos);
    // A physical line may hold at most 16382 characters, a closing backquote included.
    if (physical.size() > kIncludeLineBuffer - 2) return false;
    current += physical;
    nPos = nEnd;
    // CR LF, a lone CR and a lone LF each end one line, so an empty line is still seen as a line
    // of its own.
    if (nPos < text.size() && text[nPos] == L'\r') ++nPos;
    if (nPos < text.size() && text[nPos] == L'\n') ++nPos;
    if (!current.empty() && current.back() == L'`') {
      current.pop_back();
      // Joined text is refused once 16305 characters have gathered and another line is to follow
      // (16384 - 16305 = 79).
      if (kIncludeLineBuffer - current.size() <= kIncludeReserve) return false;
      // The placeholder stands for the physical line just consumed, so joined text takes the
      // number of its last line: "a`" then "b" gives " " at 0 and "ab" at 1.
      lines.Add(L" ", nullptr, 0);
      continue;
    }
    lines.Add(current.empty() ? L" " : current.c_str(), nullptr, 0);
    current.clear();
  }
  // Text is left here only when the last line of the file ended in a backquote.
  if (!current.empty()) lines.Add(current.c_str(), nullptr, 0);
  return true;
}

// One !if level. bSkip drops the lines of the current branch; bTaken says a branch of this level
// has already been active, so later ones stay closed. The defaults suit level 0, the file itself,
// which is never skipped.
struct SLevel {
  bool bSkip = false;
  bool bTaken = true;
};

// The state of one file's preprocessing; include files get their own.
class CPreprocessor {
 public:
  CPreprocessor(NamedList& output, NamedList& constants, NamedList& includes, int nDepth,
                const std::wstring* pIncludeDirectory, CShellLog& log)
      : m_output(output), m_constants(constants), m_includes(includes), m_nDepth(nDepth),
        m_pIncludeDirectory(pIncludeDirectory), m_log(log) {}

  bool Run(NamedList& lines) {
    int nLine = 0;
    for (SNamedNode* pNode = lines.GetHead(); pNode; pNode = pNode->m_pNext, ++nLine) {
      // Skipped lines are cleaned too, because a comment may open or close in them and m_reader
      // carries that state from line to line. Quote and escape errors therefore count in skipped
      // branches as well.
      std::wstring code = CleanLine(pNode->GetKey(), nLine);
      if (code.empty()) continue;
      if (code[0] == L'!' || code[0] == L']') {
        // Directives run even in skipped branches, or the !if and !endif inside them could not be
        // paired; those with an effect check Skipping themselves.
        if (!Directive(code, nLine)) return false;
      } else if (!Skipping()) {
        m_output.Add(code.c_str(), nullptr, static_cast<uint32_t>(nLine));
      }
    }
    // nLine has moved past the last line by now, so it already is that line's 1-based number.
    if (m_reader.InComment()) Error(L"line " + std::to_wstring(nLine) + L" - invalid end-of-file in comment");
    // The output list is shared with the including file, so this count also covers lines added
    // before this file began.
    PostLogLine(m_log, std::to_wstring(lines.GetCount()) + L" source lines -> " + std::to_wstring(m_output.GetCount()) +
                           L" code lines");
    if (m_output.GetCount() < 2) Error(L"source file contains no code lines");
    return m_nErrors == 0;
  }

 private:
  void Error(std::wstring_view text) {
    PostLogLine(m_log, text);
    ++m_nErrors;
  }
  bool Skipping() const { return m_levels[m_nLevel].bSkip; }

  // Comments, indentation and the quote check.
  std::wstring CleanLine(std::wstring_view line, int nLine) {
    CSourceLineReader::EProblem problem;
    std::wstring code = m_reader.Read(line, problem);
    if (problem == CSourceLineReader::EProblem::kEscapeAtEnd)
      Error(LineText(nLine) + L": invalid escape at end-of-line");
    else if (problem == CSourceLineReader::EProblem::kOddQuotes)
      Error(LineText(nLine) + L": odd number of quotes");
    return code;
  }

  // False only when nesting goes too deep, which ends the preprocessing.
  bool Directive(std::wstring& code, int nLine) {
    // TrimSpaces and the expression parser know only the space, so tabs and control characters
    // must become spaces first.
    for (wchar_t& c : code)
      if (c <= L' ') c = L' ';
    std::wstring_view text = TrimSpaces(std::wstring_view(code).substr(1));
    std::wstring lineNumber = std::to_wstring(nLine + 1);
    // The cut cannot run past the end, since each caller has just matched a word of that length at
    // the start of text.
    auto rest = [&](size_t nWord) { return TrimSpaces(text.substr(nWord)); };

    // Words are matched as prefixes, with no blank required after them, so "!if(true)" works. The
    // order of the tests matters: "ifdefined" must come before "ifdef", and both before "if", or
    // the shorter word would take the longer one's lines.
    if (StartsWithNoCase(text, L"include")) {
      Include(rest(7), nLine);
    } else if (StartsWithNoCase(text, L"define")) {
      // The name is checked even in a skipped branch. Redefining a constant only logs a note, as
      // the entry is already in the list.
      std::wstring_view name = rest(6);
      if (name.empty())
        Error(L"preprocessor !define in line " + lineNumber + L" missing an argument");
      else if (!IsValidSymbolName(name))
        Error(L"!define in line " + lineNumber + L": " + Quoted(name) + L" is not a valid preprocessor constant");
      else if (!Skipping() && m_constants.Find(name))
        PostLogLine(m_log, L"note: redefining preprocessor constant " + Quoted(name) + L" in line " + lineNumber);
      else if (!Skipping())
        m_constants.Add(std::wstring(name).c_str(), nullptr, 0);
    } else if (StartsWithNoCase(text, L"undef")) {
      std::wstring_view name = rest(5);
      if (!IsValidSymbolName(name)) {
        Error(L"!undef in line " + lineNumber + L": " + Quoted(name) + L" is not a valid preprocessor constant");
      } else if (!Skipping()) {
        if (SNamedNode* pNode = m_constants.Find(name))
          m_constants.Remove(pNode);
        else
          PostLogLine(m_log, L"note: undefining undef'd preprocessor constant " + Quoted(name) + L" in line " + lineNumber);
      }
    } else if (StartsWithNoCase(text, L"ifdefined")) {
      // Puts the word "defined" back in front, so a whole expression may follow: "!ifdefined a ||
      // true" is evaluated as "defined a || true".
      return OpenLevel(Evaluate(L"defined " + std::wstring(rest(9)), nLine), nLine, true);
    } else if (StartsWithNoCase(text, L"ifdef") || StartsWithNoCase(text, L"ifndef")) {
      bool bNot = StartsWithNoCase(text, L"ifndef");
      std::wstring_view name = rest(bNot ? 6 : 5);
      bool bDefined = false;
      if (!IsValidSymbolName(name))
        Error(L"line " + lineNumber + L": " + Quoted(name) + L" is not a valid preprocessor constant");
      else
        bDefined = m_constants.Find(name) != nullptr;
      // A level is opened even after a bad name, so that the matching !endif still finds one to
      // close.
      return OpenLevel(bDefined != bNot, nLine, false);
    } else if (StartsWithNoCase(text, L"if")) {
      return OpenLevel(Evaluate(rest(2), nLine), nLine, true);
    } else if (StartsWithNoCase(text, L"elif")) {
      Alternative(true, Evaluate(rest(4), nLine), nLine);
    } else if (StartsWithNoCase(text, L"else")) {
      std::wstring_view after = rest(4);
      // Accepts both "!else if" and "!elseif", since the blanks after "else" are already trimmed.
      if (StartsWithNoCase(after, L"if")) {
        Alternative(true, Evaluate(after.substr(2), nLine), nLine);
      } else {
        if (!after.empty())
          Error(L"encountering garbage after preprocessor !else in line " + lineNumber + L": " + Quoted(after));
        Alternative(false, true, nLine);
      }
    } else if (StartsWithNoCase(text, L"endif") || StartsWithNoCase(text, L"end if")) {
      std::wstring_view after = rest(StartsWithNoCase(text, L"endif") ? 5 : 6);
      if (!after.empty())
        Error(L"encountering garbage after preprocessor !endif in line " + lineNumber + L": " + Quoted(after));
      if (m_nLevel == 0)
        Error(L"preprocessor !endif without corresponding !if in line " + lineNumber);
      else
        --m_nLevel;
    } else if (StartsWithNoCase(text, L"showdef")) {
      ShowDefinitions(rest(7), nLine);
    } else if (StartsWithNoCase(text, L"error") || StartsWithNoCase(text, L"warn")) {
      bool bError = StartsWithNoCase(text, L"error");
      // "warning" also begins with "warn", so its full length has to be cut off, or "ing" would
      // start the message.
      std::wstring_view message = rest(bError ? 5 : (StartsWithNoCase(text, L"warning") ? 7 : 4));
      if (!Skipping()) {
        std::wstring line = std::wstring(L"issuing ") + (bError ? L"ERROR" : L"WARNING") + L" on user request in line " + lineNumber;
        if (!message.empty()) line += L": " + std::wstring(message);
        PostLogLine(m_log, line);
        if (bError) ++m_nErrors;
      }
    } else {
      Error(L"invalid preprocessor command " + Quoted(code) + L" in line " + lineNumber);
    }
    return true;
  }

  // Turns a syntax error into a counted error and the value false, so the caller can still open or
  // switch its level. Conditions in skipped branches are evaluated too, and errors in them count.
  bool Evaluate(std::wstring_view expression, int nLine) {
    try {
      return EvalPPExpression(expression, m_constants);
    } catch (const CPPExpressionError& error) {
      Error(LineText(nLine) + L": " + error.m_pszText);
      return false;
    }
  }

  bool OpenLevel(bool bValue, int nLine, bool bAfterIf) {
    // Level 0 is the file itself, so with kPPMaxLevels at 12 eleven !if can be open at once; the
    // twelfth is refused before it would index past m_levels.
    if (m_nLevel + 1 >= kPPMaxLevels) {
      std::wstring levels = std::to_wstring(kPPMaxLevels);
      Error(bAfterIf ? L"nesting too deeply in line " + std::to_wstring(nLine + 1) + L", preprocessor supports only " + levels +
                           L" levels"
                     : LineText(nLine) + L": nesting too deeply, preprocessor supports only " + levels + L" levels");
      return false;
    }
    // Must be read before m_nLevel moves, because Skipping looks at the current level. Inside a
    // skipped branch the new level is skipped whatever its condition says.
    bool bOuterSkips = Skipping();
    SLevel& level = m_levels[++m_nLevel];
    level.bSkip = bOuterSkips || !bValue;
    level.bTaken = !level.bSkip;
    return true;
  }

  // !elif, !else if and !else.
  void Alternative(bool bElif, bool bValue, int nLine) {
    if (m_nLevel == 0) {
      Error(std::wstring(L"preprocessor ") + (bElif ? L"!elif" : L"!else") + L" without corresponding !if in line " +
            std::to_wstring(nLine + 1));
      return;
    }
    SLevel& level = m_levels[m_nLevel];
    // A branch opens only if the enclosing level is active and no earlier branch was taken. For
    // "!if false", "!elif true", "!else": the first leaves bTaken false, the second clears bSkip
    // and sets bTaken, and the third finds bTaken set and is skipped.
    if (!m_levels[m_nLevel - 1].bSkip && !level.bTaken) {
      level.bSkip = !bValue;
      level.bTaken = bValue;
    } else {
      level.bSkip = true;
    }
  }

  void ShowDefinitions(std::wstring_view name, int nLine) {
    std::wstring lineNumber = std::to_wstring(nLine + 1);
    if (!name.empty()) {
      if (!IsValidSymbolName(name))
        Error(LineText(nLine) + L": " + Quoted(name) + L" in !showdef is not a valid preprocessor constant");
      else if (!Skipping())
        PostLogLine(m_log, LineText(nLine) + L": preprocessor constant " + Quoted(name) + L" is " +
                               (m_constants.Find(name) ? L"DEFINED" : L"UNDEFINED"));
      return;
    }
    if (Skipping()) return;
    PostLogLine(m_log, L"There are the following preprocessor items defined in source line " + lineNumber + L":");
    int nIndex = 0;
    for (SNamedNode* pNode = m_constants.GetHead(); pNode; pNode = pNode->m_pNext)
      PostLogLine(m_log, std::to_wstring(++nIndex) + L". " + std::wstring(pNode->GetKey()));
    PostLogLine(m_log, L"There are " + std::to_wstring(nIndex) + L" preprocessor items defined in source line " + lineNumber);
  }

  void IncludeError(int nLine, std::wstring_view text) {
    Error(LineText(nLine) + L", depth " + std::to_wstring(m_nDepth + 1) + L": " + std::wstring(text));
  }

  // Quoting errors are reported even in skipped branches; the checks after Skipping apply only to
  // includes that are carried out. The closing quote must be the same character as the opening
  // one, so the other kind may occur in the name.
  void Include(std::wstring_view argument, int nLine) {
    if (argument.empty() || (argument[0] != L'\'' && argument[0] != L'"'))
      return IncludeError(nLine, L"filename in !include statement must be quoted");
    size_t nClose = argument.find(argument[0], 1);
    if (nClose == std::wstring_view::npos) return IncludeError(nLine, L"unmatched quotation marks in !include statement");
    if (!TrimSpaces(argument.substr(nClose + 1)).empty())
      return IncludeError(nLine, L"trailing garbage after !include statement");
    if (Skipping()) return;
    std::wstring name(argument.substr(1, nClose - 1));
    if (name.empty()) return IncludeError(nLine, L"!include statement missing a filename");
    // The list holds the includes now being processed, under the name as written. A file may thus
    // be included twice in a row, but not under the same name from within itself.
    if (m_includes.Find(name)) return IncludeError(nLine, L"using the !include statement recursively");
    if (m_nDepth >= kPPMaxIncludeDepth) return IncludeError(nLine, L"nesting includes too deeply");

    PostLogLine(m_log, L"about to include file " + Quoted(name));
    std::string bytes;
    auto read = [&](const std::wstring& path) {
      return ReadWholeFile(path, bytes, LinesTo(m_log), [&] { PostLogLine(m_log, LockWaitText(L"!include", path)); });
    };
    std::wstring path = name;
    EReadResult result = read(path);
    // Only a failure to open leads to the second try; a file that opened but could not be read is
    // reported as it is. From here on path names the last place tried.
    if (result == EReadResult::kOpenFailed && m_pIncludeDirectory) {
      path = JoinPath(*m_pIncludeDirectory, name);
      PostLogLine(m_log, L"...not found, now trying to include " + Quoted(path));
      result = read(path);
    }
    if (result == EReadResult::kOpenFailed) {
      // errno still has to be that of the last read, so no call that could change it may come
      // between the read and these error branches.
      const std::wstring why = platform::PathRefusal(platform::EPathSide::kFile, path, errno);
      return IncludeError(nLine, L"cannot open include file " + why);
    }
    if (result == EReadResult::kReadFailed) return IncludeError(nLine, platform::FromUtf8(std::strerror(errno)));
    if (result == EReadResult::kSwitchUnreadable) return IncludeError(nLine, UnreadableSwitchText(name, errno));
    NamedList lines(true);
    if (!SplitIncludeLines(bytes, lines))
      return IncludeError(nLine, L"line continuation results in too long a line in included file");

    // The entry must be in the list while the file runs, for the recursion check, and be removed
    // afterwards so that a later !include of the same name is accepted.
    SNamedNode* pEntry = m_includes.Add(name.c_str(), nullptr, 0);
    if (!pEntry)
      return IncludeError(nLine, L"cannot add include file to list (this may indicate shortness on storage or an internal error)");
    bool bDone = CPreprocessor(m_output, m_constants, m_includes, m_nDepth + 1, m_pIncludeDirectory, m_log).Run(lines);
    m_includes.Remove(pEntry);
    // Adds one error here however many the included file had, which carries the failure up to the
    // main file's result.
    if (!bDone) IncludeError(nLine, L"!include failed due to reason(s) shown above");
  }

  NamedList& m_output;
  NamedList& m_constants;
  NamedList& m_includes;
  const int m_nDepth;
  // May be null; a name that does not open is then not tried anywhere else.
  const std::wstring* m_pIncludeDirectory;
  CShellLog& m_log;
  SLevel m_levels[kPPMaxLevels];
  int m_nLevel = 0;
  CSourceLineReader m_reader;
  int m_nErrors = 0;
};

}  // namespace

// Levels, comment state and error count start fresh with each call, while the lists belong to the
// caller: constants defined here remain after the return, and the output may hold lines even when
// the result is false.
bool Preprocess(NamedList& lines, NamedList& output, NamedList& constants, NamedList& includes, int nDepth,
                const std::wstring* pIncludeDirectory, CShellLog& log) {
  return CPreprocessor(output, constants, includes, nDepth, pIncludeDirectory, log).Run(lines);
}
