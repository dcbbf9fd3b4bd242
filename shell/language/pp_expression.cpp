/*
 * Evaluates the conditions of preprocessor directives and checks the names of preprocessor
 * constants. A condition is parsed by recursive descent over one text position, from || down to
 * &&, then !, then words and parentheses, which lead back to ||. The value is computed while
 * parsing, with no tree in between, and 'defined' looks its name up in the caller's constants. A
 * syntax error leaves as a CPPExpressionError from whatever depth it is found at, so a parser
 * object serves for one text only.
 */
#include "shell/core/key_compare.h"
#include "shell/values/ascii_digit.h"
#include "shell/language/preprocessor.h"

namespace {

// Deeper nesting of parentheses is refused instead of exhausting the stack.
constexpr int kMaxParenthesisDepth = 200;

bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

class CPPParser {
 public:
  CPPParser(std::wstring_view text, NamedList& constants) : m_text(text), m_constants(constants) {}

  bool Parse() {
    SkipBlanks();
    if (AtEnd()) throw CPPExpressionError(L"empty conditional preprocessor expression");
    bool bValue = ParseOr();
    SkipBlanks();
    // Leftover text is an error: "true false" stops after the first word, and a single | or & also
    // ends up here because Accept takes only the doubled sign.
    if (!AtEnd()) throw CPPExpressionError(L"expecting end of conditional preprocessor expression");
    return bValue;
  }

 private:
  bool AtEnd() const { return m_nPos >= m_text.size(); }
  // Gives 0 past the end, so callers can test for a character without asking AtEnd first.
  wchar_t Peek(size_t nAhead = 0) const { return m_nPos + nAhead < m_text.size() ? m_text[m_nPos + nAhead] : 0; }
  // Knows only the space as a blank; Directive has already turned tabs and control characters into
  // spaces.
  void SkipBlanks() {
    while (!AtEnd() && m_text[m_nPos] == L' ') ++m_nPos;
  }
  bool Accept(wchar_t c1, wchar_t c2) {
    SkipBlanks();
    if (Peek() != c1 || Peek(1) != c2) return false;
    m_nPos += 2;
    return true;
  }

  // Both sides are always evaluated, so an error on the right is reported
  // even when the left side decides.
  bool ParseOr() {
    bool bValue = ParseAnd();
    while (Accept(L'|', L'|')) bValue = ParseAnd() || bValue;
    return bValue;
  }
  bool ParseAnd() {
    bool bValue = ParseUnary();
    while (Accept(L'&', L'&')) bValue = ParseUnary() && bValue;
    return bValue;
  }
  bool ParseUnary() {
    bool bInvert = false;
    SkipBlanks();
    // Signs cancel in pairs: "!!true" flips bInvert twice, and true != false gives true.
    while (Peek() == L'!') {
      bInvert = !bInvert;
      ++m_nPos;
      SkipBlanks();
    }
    return ParsePrimary() != bInvert;
  }
  std::wstring_view ReadWord() {
    size_t nStart = m_nPos;
    while (IsAsciiLetter(Peek()) || IsAsciiDigit(Peek()) || Peek() == L'_') ++m_nPos;
    return m_text.substr(nStart, m_nPos - nStart);
  }
  bool ParsePrimary() {
    SkipBlanks();
    if (AtEnd()) throw CPPExpressionError(L"unexpected end of conditional preprocessor expression");
    if (Peek() == L'(') {
      ++m_nPos;
      SkipBlanks();
      if (AtEnd()) throw CPPExpressionError(L"unexpected end of bracketized conditional preprocessor expression");
      // Counts the parentheses now open: 200 nested ones pass, the 201st throws.
      if (++m_nDepth > kMaxParenthesisDepth) throw CPPExpressionError(L"short on storage during preprocessor parsing phase");
      bool bValue = ParseOr();
      --m_nDepth;
      SkipBlanks();
      if (Peek() != L')') throw CPPExpressionError(L"closing bracket missing in conditional preprocessor expression");
      ++m_nPos;
      return bValue;
    }
    // The word may be empty, as before a stray ")"; it then matches none of the three names and
    // reaches the throw.
    std::wstring_view word = ReadWord();
    if (EqualNoCase(word, L"true")) return true;
    if (EqualNoCase(word, L"false")) return false;
    if (!EqualNoCase(word, L"defined")) throw CPPExpressionError(L"unintelligible conditional preprocessor expression");
    return ParseDefined();
  }
  bool ParseDefined() {
    SkipBlanks();
    if (AtEnd()) throw CPPExpressionError(L"the preprocessor functor 'defined' requires an argument");
    // A bracket after 'defined' is consumed here and does not count towards m_nDepth.
    bool bBracket = Peek() == L'(';
    if (bBracket) {
      ++m_nPos;
      SkipBlanks();
    }
    if (!IsAsciiLetter(Peek())) throw CPPExpressionError(L"illformed argument to preprocessor functor 'defined'");
    size_t nStart = m_nPos;
    while (IsAsciiLetter(Peek()) || IsAsciiDigit(Peek())) ++m_nPos;
    std::wstring_view name = m_text.substr(nStart, m_nPos - nStart);
    if (bBracket) {
      SkipBlanks();
      if (Peek() != L')')
        throw CPPExpressionError(
            L"if the argument to the preprocessor functor 'defined' is preceded by '(', it must be followed by ')'");
      ++m_nPos;
    }
    return m_constants.Find(name) != nullptr;
  }

  std::wstring_view m_text;
  NamedList& m_constants;
  size_t m_nPos = 0;
  int m_nDepth = 0;
};

}  // namespace

bool EvalPPExpression(std::wstring_view text, NamedList& constants) { return CPPParser(text, constants).Parse(); }

bool IsValidSymbolName(std::wstring_view text) {
  if (text.empty() || !(IsAsciiLetter(text[0]) || text[0] == L'_')) return false;
  for (wchar_t c : text)
    if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != L'_') return false;
  return true;
}
