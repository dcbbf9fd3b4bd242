/*
 * Turns compiled macro statements into readable text. DumpMacroCode walks the statements by index
 * and hands each one to DumpMacroStatement, which builds the line from the type, the argument, the
 * target and the words. DumpWords calls DumpMacroStatement again for an inline command, so the
 * output nests as the code does.
 */
#include "shell/language/macro_dump.h"

#include "shell/language/builtin_command_names.h"
#include "shell/language/macro_markers.h"

namespace {

// Indexed by GetType(), so the order must follow the statement type values.
constexpr const wchar_t* kTypeNames[] = {L"do", L"jump", L"if-true", L"if-false", L"goto", L"exit"};

// Words are joined without a separator; the braces show where a text segment ends and keep its
// blanks visible, as in {a }$b.
std::wstring DumpWords(const MacroWordList& words) {
  std::wstring text;
  for (const MacroWord& word : words) {
    if (word.m_nKind == MacroWord::kVariable) {
      text += L"$" + word.m_strText;
    } else if (word.m_nKind == MacroWord::kInline) {
      text += L"$(" + DumpMacroStatement(*word.m_pCommand) + L")";
    } else {
      text += L'{';
      for (wchar_t c : word.m_strText) {
        switch (c) {
          case kMarkerQuote: text += L'\''; break;
          case kMarkerTilde: text += L'~'; break;
          case kMarkerOpenBracket: text += L'['; break;
          case kMarkerCloseBracket: text += L']'; break;
          default: text += c;
        }
      }
      text += L'}';
    }
  }
  return text;
}

}  // namespace

std::wstring DumpMacroStatement(const MacroStatement& statement) {
  uint32_t nType = statement.GetType();
  std::wstring text = nType < std::size(kTypeNames) ? kTypeNames[nType] : L"type" + std::to_wstring(nType);
  // m_nArgument has two uses: the index of the target statement for a jump, and the index into the
  // command names for a built-in command.
  if (nType >= kStatementJump && nType <= kStatementJumpIfFalse) text += L" ->" + std::to_wstring(statement.m_nArgument);
  if (statement.m_nType & kStatementBuiltin) {
    size_t nIndex = static_cast<size_t>(statement.m_nArgument);
    text += L" @";
    text += nIndex < kBuiltinCommandCount ? kBuiltinCommandNames[nIndex] : L"?";
  }
  if (statement.m_nType & (kStatementTargetItemRefs | kStatementWordsItemRefs)) text += L" ~";
  if (statement.m_bHasTarget) text += L" " + DumpWords(statement.m_target) + L" :=";
  if (!statement.m_words.empty()) text += L" " + DumpWords(statement.m_words);
  return text;
}

std::wstring DumpMacroCode(const CMacroCode& code) {
  std::wstring text;
  for (int32_t i = 0; i < code.GetStatementCount(); ++i) {
    const MacroStatement* pStatement = nullptr;
    // The index stays below the count, so pStatement is used without a null check.
    code.GetStatement(i, pStatement);
    text += std::to_wstring(i) + L": " + DumpMacroStatement(*pStatement) + L"\n";
  }
  return text;
}
