#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CCompiledCondition;
class CCompiledWords;
class CPresplitWords;
struct MacroStatement;

// One element of a compiled word list. Texts are in marker form; text
// segments are not cut at blanks (the executor expands and splits them).
struct MacroWord {
  static constexpr uint32_t kText = 1;
  static constexpr uint32_t kVariable = 2;  // m_strText is the variable's name
  static constexpr uint32_t kInline = 3;    // m_pCommand is the inline command

  MacroWord() = default;
  MacroWord(uint32_t nKind, std::wstring text) : m_nKind(nKind), m_strText(std::move(text)) {}
  MacroWord(const MacroWord& other);
  MacroWord& operator=(const MacroWord& other);
  MacroWord(MacroWord&&) = default;
  MacroWord& operator=(MacroWord&&) = default;
  ~MacroWord();

  uint32_t m_nKind = kText;
  std::wstring m_strText;
  std::unique_ptr<MacroStatement> m_pCommand;
};

using MacroWordList = std::vector<MacroWord>;

// Statement types and flags of MacroStatement::m_nType.
enum EStatementType : uint32_t {
  kStatementPlain = 0,        // command, item command, macro call or assignment
  kStatementJump = 1,         // continue at m_nArgument
  kStatementJumpIfTrue = 2,   // condition words; jump when true
  kStatementJumpIfFalse = 3,  // condition words; jump when false
  kStatementGoto = 4,         // the words name a label
  kStatementExit = 5,         // the words are the count and result
};
inline constexpr uint32_t kStatementTypeMask = 0xF;
inline constexpr uint32_t kStatementTargetItemRefs = 1u << 4;  // a target segment holds marker 2, 3 or 4
inline constexpr uint32_t kStatementWordsItemRefs = 1u << 5;   // a word segment holds marker 2, 3 or 4
inline constexpr uint32_t kStatementBuiltin = 1u << 6;         // m_nArgument is a built-in command index
inline constexpr uint32_t kStatementInline = 1u << 7;          // the target or the words hold an inline command
inline constexpr uint32_t kStatementLoopHead = 1u << 8;        // a loop's condition or a FOR's step

// One compiled statement. Copies are deep.
struct MacroStatement {
  uint32_t m_nType = kStatementPlain;
  int32_t m_nLine = 0;
  // Types 1 to 3: the statement index to continue with; type 0 with
  // kStatementBuiltin: the command's index in the built-in command list.
  int32_t m_nArgument = 0;
  bool m_bHasTarget = false;
  MacroWordList m_target;
  MacroWordList m_words;
  // m_words split at load time; none when only a run can split them.
  std::shared_ptr<const CPresplitWords> m_pPresplit;
  // Types 2 and 3: the condition resolved at load, where its text allows.
  std::shared_ptr<const CCompiledCondition> m_pCondition;
  // With kStatementBuiltin: the words as the command compiled them at
  // parsing, if it compiles them; shared by copies, as it never changes.
  std::shared_ptr<const CCompiledWords> m_pCompiledWords;

  uint32_t GetType() const { return m_nType & kStatementTypeMask; }
};

// Parses a command line in marker form into the statement's target and
// words (inline commands recursively). On failure the reason is appended to
// message and false returned.
bool ParseCommandLine(MacroStatement& statement, std::wstring_view text, std::wstring& message);

// Removes blanks and tabs at the start of the first text segment and at the
// end of the last one; a segment that becomes empty is dropped.
void TrimWordList(MacroWordList& words);
