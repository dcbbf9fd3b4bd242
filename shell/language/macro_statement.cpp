/*
 * Parses one command line in marker form into a MacroStatement: an optional target before := and a
 * list of text, variable and inline words. CLineParser scans the characters once and starts a
 * nested parser for each inline command, with errors from all levels going to the same message
 * string. After the scan it trims the words, sets the flags, binds a built-in command and compiles
 * the faster forms, in that order, because each step works on the result of the ones before.
 */
#include "shell/language/macro_statement.h"

#include <cwctype>

#include "shell/language/builtin_command_names.h"
#include "shell/language/compiled_condition.h"
#include "shell/language/compiled_words.h"
#include "shell/language/macro_markers.h"
#include "shell/language/presplit_words.h"

namespace {

// Inline commands nested deeper than this are refused instead of
// exhausting the stack.
constexpr int kMaxInlineDepth = 100;

// From 128 up only letters count, not digits. An underscore ends a name, so $a_b is the variable a
// followed by the text _b.
bool IsVariableNameChar(wchar_t c) {
  return (c < 128 ? (std::iswalnum(c) != 0) : std::iswalpha(c) != 0) || c == L'#' || c == L'@' || c == L'&';
}
bool IsTrimChar(wchar_t c) { return c == L' ' || c == L'\t'; }

// A lone closing bracket counts too: the expansion gives it back as the
// character.
bool HasItemMarkers(const MacroWordList& words) {
  // The literal repeats kMarkerTilde, kMarkerOpenBracket and kMarkerCloseBracket (2, 3, 4) and
  // must change with them. Inline words are skipped, since a nested statement carries its own
  // flags.
  for (const MacroWord& word : words)
    if (word.m_nKind == MacroWord::kText && word.m_strText.find_first_of(L"\x02\x03\x04") != std::wstring::npos)
      return true;
  return false;
}

bool HasInline(const MacroWordList& words) {
  for (const MacroWord& word : words)
    if (word.m_nKind == MacroWord::kInline) return true;
  return false;
}

class CLineParser {
 public:
  CLineParser(std::wstring& message, int nDepth) : m_message(message), m_nDepth(nDepth) {}

  // The caller must set a jump type before the call, because binding and condition compiling
  // depend on it. On failure the statement may be partly filled and should not be used.
  bool Parse(MacroStatement& statement, std::wstring_view text) {
    enum { kInText, kInVariable, kInInline } mode = kInText;
    bool bQuoted = false;
    int nInlineDepth = 0;
    std::wstring pending;
    MacroWordList words;
    for (size_t i = 0; i < text.size(); ++i) {
      wchar_t c = text[i];
      // The inline command is collected raw, nested markers included, for the nested parser. Only
      // a closing marker met at depth 0 ends it; an inner one lowers the depth and is kept.
      if (mode == kInInline) {
        if (c == kMarkerInlineOpen) {
          ++nInlineDepth;
        } else if (c == kMarkerInlineClose && nInlineDepth-- == 0) {
          if (!AddInline(words, pending)) return false;
          mode = kInText;
          continue;
        }
        pending += c;
        continue;
      }
      if (mode == kInVariable) {
        if (IsVariableNameChar(c)) {
          pending += c;
          continue;
        }
        if (pending.empty()) return Fail(L"invalid empty variable name");
        words.emplace_back(MacroWord::kVariable, std::move(pending));
        // A moved-from string has no guaranteed content, so it is cleared before reuse.
        pending.clear();
        // The character that ended the name is still handled below, so $a$b gives two variables in
        // a row.
        mode = kInText;
      }
      // The quote marker stays in the text. Quoting only keeps := from being read as an
      // assignment; variables and inline commands are still recognized inside quotes.
      if (c == kMarkerQuote) bQuoted = !bQuoted;
      if (c == kMarkerVariable || c == kMarkerInlineOpen) {
        AddText(words, pending);
        mode = c == kMarkerVariable ? kInVariable : kInInline;
        // Needed because the closing marker of an earlier inline command left the depth at -1.
        nInlineDepth = 0;
      } else if (c == L':' && !bQuoted && i + 1 < text.size() && text[i + 1] == L'=') {
        AddText(words, pending);
        // An inline command has a statement of its own, so it may hold its own assignment.
        if (statement.m_bHasTarget) return Fail(L"invalid multiple assignments on one command level");
        statement.m_bHasTarget = true;
        statement.m_target = std::move(words);
        words.clear();
        ++i;
      } else {
        pending += c;
      }
    }
    if (mode == kInInline) return Fail(L"missing ')'");
    if (mode == kInVariable) {
      if (pending.empty()) return Fail(L"invalid empty variable name");
      words.emplace_back(MacroWord::kVariable, std::move(pending));
    } else {
      AddText(words, pending);
    }
    if (statement.m_bHasTarget) {
      // Trimming first makes a target of blanks alone count as empty.
      TrimWordList(statement.m_target);
      if (statement.m_target.empty()) return Fail(L"invalid assignment - target is empty");
      if (HasItemMarkers(statement.m_target)) statement.m_nType |= kStatementTargetItemRefs;
    }
    TrimWordList(words);
    statement.m_words = std::move(words);
    if (HasItemMarkers(statement.m_words)) statement.m_nType |= kStatementWordsItemRefs;
    if (HasInline(statement.m_target) || HasInline(statement.m_words)) statement.m_nType |= kStatementInline;
    // Binding needs the trimmed words, as the name must start the first segment. It must also come
    // before the presplit below, because it removes the name from the words.
    if (statement.GetType() == kStatementPlain) BindBuiltinCommand(statement);
    if (!(statement.m_nType & kStatementWordsItemRefs))
      statement.m_pPresplit = CPresplitWords::Compile(statement.m_words);
    const uint32_t nType = statement.GetType();
    // Conditions are built from the presplit words, so a jump without them gets no compiled
    // condition.
    if (statement.m_pPresplit && (nType == kStatementJumpIfTrue || nType == kStatementJumpIfFalse))
      statement.m_pCondition = CCompiledCondition::Compile(*statement.m_pPresplit);
    return true;
  }

 private:
  bool Fail(std::wstring_view text) {
    m_message += text;
    return false;
  }
  static void AddText(MacroWordList& words, std::wstring& pending) {
    if (!pending.empty()) words.emplace_back(MacroWord::kText, std::move(pending));
    pending.clear();
  }
  bool AddInline(MacroWordList& words, std::wstring& pending) {
    if (pending.empty()) return Fail(L"invalid empty inline-command");
    // The outermost parser has depth 0, so 100 nested levels are accepted and the next one is
    // refused.
    if (m_nDepth >= kMaxInlineDepth) return Fail(L"inline-commands nested too deeply");
    auto pCommand = std::make_unique<MacroStatement>();
    if (!CLineParser(m_message, m_nDepth + 1).Parse(*pCommand, pending)) return false;
    pending.clear();
    MacroWord word(MacroWord::kInline, L"");
    word.m_pCommand = std::move(pCommand);
    words.push_back(std::move(word));
    return true;
  }

  // A first text segment that begins with a command name followed by a
  // blank, tab or quote marker binds the statement to that command.
  static void BindBuiltinCommand(MacroStatement& statement) {
    if (statement.m_words.empty() || statement.m_words[0].m_nKind != MacroWord::kText) return;
    std::wstring& text = statement.m_words[0].m_strText;
    size_t nEnd = text.find_first_of(L" \t\x01");
    // A name that fills the whole segment is not bound: UPPER alone, or UPPER directly followed by
    // a variable, stays plain text.
    if (nEnd == std::wstring::npos || nEnd == 0) return;
    int nCommand = FindBuiltinCommand(std::wstring_view(text).substr(0, nEnd));
    if (nCommand < 0) return;
    statement.m_nArgument = nCommand;
    statement.m_nType |= kStatementBuiltin;
    while (nEnd < text.size() && IsTrimChar(text[nEnd])) ++nEnd;
    text.erase(0, nEnd);
    // With UPPER $y the segment "UPPER " becomes empty and is removed, so the words start with the
    // variable. The reference text must not be used after this.
    if (text.empty()) statement.m_words.erase(statement.m_words.begin());
    statement.m_pCompiledWords = CompileWords(statement);
  }

  std::wstring& m_message;
  const int m_nDepth;
};

}  // namespace

// Copies the nested statement too, and through its words any deeper ones, so no two words share a
// command.
MacroWord::MacroWord(const MacroWord& other)
    : m_nKind(other.m_nKind), m_strText(other.m_strText),
      m_pCommand(other.m_pCommand ? std::make_unique<MacroStatement>(*other.m_pCommand) : nullptr) {}

MacroWord& MacroWord::operator=(const MacroWord& other) {
  // The copy is complete before this word changes, so assigning from a word inside its own inline
  // command works. The assignment itself must pick a move operator, or it would call itself
  // without end.
  if (this != &other) *this = MacroWord(other);
  return *this;
}

MacroWord::~MacroWord() = default;

// Error text is appended to message, which is not cleared first.
bool ParseCommandLine(MacroStatement& statement, std::wstring_view text, std::wstring& message) {
  return CLineParser(message, 0).Parse(statement, text);
}

// Only the outer ends are trimmed; blanks next to a variable inside the list stay. A segment that
// becomes empty is removed, so a list of one blank segment ends up empty, which is why the second
// step tests for that again.
void TrimWordList(MacroWordList& words) {
  if (!words.empty() && words.front().m_nKind == MacroWord::kText) {
    std::wstring& text = words.front().m_strText;
    size_t nStart = 0;
    while (nStart < text.size() && IsTrimChar(text[nStart])) ++nStart;
    text.erase(0, nStart);
    if (text.empty()) words.erase(words.begin());
  }
  if (!words.empty() && words.back().m_nKind == MacroWord::kText) {
    std::wstring& text = words.back().m_strText;
    size_t nEnd = text.size();
    while (nEnd > 0 && IsTrimChar(text[nEnd - 1])) --nEnd;
    text.resize(nEnd);
    if (text.empty()) words.pop_back();
  }
}
