#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Numbers written as text: decimal and hexadecimal numbers, the constants pi
// and e, the functions of math_functions.h, + - * / % & | ^ and the unary
// - and !. From lowest precedence: + -; * / % & |; ^; unary - and !. Binary
// operators group from the left (2^3^2 is 64), a unary minus binds tighter
// than ^ (-2^2 is 4). No units. Failure codes are return codes; text left
// over after a complete expression fails with code 0, so the caller's own
// code applies.
bool ParseNumber(std::wstring_view text, double& value, int* pCode = nullptr);

// What a quick scan, without the parser, tells of a text's parse.
enum class ENumberText {
  kNever,        // ParseNumber fails: a character or a word no expression holds
  kConstant,     // may parse; the value depends on the text alone (no function)
  kWithFunction  // may parse; names a function (which may draw random numbers)
};
ENumberText ClassifyNumberText(std::wstring_view text);
// As ParseNumber without constants and functions; a value that is not
// exactly a 32-bit integer stores the truncated value and fails with 154.
bool ParseInteger(std::wstring_view text, int32_t& value, int* pCode = nullptr);

// The state of one parse.
class CNumberParser {
 public:
  explicit CNumberParser(bool bNamesAllowed) : m_bNamesAllowed(bNamesAllowed) {}

  // Keeps a copy without leading blanks, each inner run of blanks and tabs
  // as one blank, trailing blanks dropped.
  void SetText(std::wstring_view text);
  // True when the whole text is one expression.
  bool Evaluate();

  double GetResult() const { return m_dResult; }
  int GetError() const { return m_nError; }

 private:
  bool ParseExpression(int nLevel, double& dResult);
  bool ParseOperand(double& dValue);
  bool ReadConstant(double& dValue);
  bool ReadFunction(double& dValue);
  bool At(wchar_t c) const { return m_nPos < m_strText.size() && m_strText[m_nPos] == c; }
  void SkipBlank() {
    if (At(L' ')) ++m_nPos;
  }
  bool Fail(int nCode) {
    m_nError = nCode;
    return false;
  }

  std::wstring m_strText;
  size_t m_nPos = 0;
  double m_dResult = 0;
  bool m_bResultValid = false;
  const bool m_bNamesAllowed;
  int m_nError = 0;
  int m_nDepth = 0;
};
