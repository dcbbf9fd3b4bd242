#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "shell/core/variable_table.h"
#include "shell/language/command_words.h"
#include "shell/language/macro_code.h"
#include "shell/language/macro_statement.h"

class CShellInstance;

// The activation record of one running piece of macro code: its section,
// the next statement, its "#" variables (its own or its caller's), the
// instance of a method frame, the words it was called with and its caller.
// A frame may also hold one inline command that runs before its next
// ordinary statement. The section's use count is raised while it exists.
class CFrame {
 public:
  // With a caller and shared locals the frame uses them; otherwise its own.
  CFrame(CMacroCode* pSection, CFrame* pCaller, VariableTable* pSharedLocals);
  // A method frame: own locals and the instance.
  CFrame(CMacroCode* pSection, CShellInstance* pInstance, CFrame* pCaller);
  ~CFrame();
  CFrame(const CFrame&) = delete;
  CFrame& operator=(const CFrame&) = delete;

  // The first frame of a new shell.
  static std::unique_ptr<CFrame> CreateRoot(CMacroCode* pSection);
  // A new frame on a section above this one; none when the label is missing.
  std::unique_ptr<CFrame> PushMacro(CMacroCode* pSection, bool bShareLocals);
  std::unique_ptr<CFrame> PushAtLabel(std::wstring_view label, bool bShareLocals);
  // Destroys this frame; its caller.
  CFrame* Pop();

  // False for a negative index.
  bool SetIndex(int32_t nIndex);
  // The frame's code has run out: it ends before its next statement.
  void Finish() { m_nIndex = -1; }
  bool JumpToLabel(std::wstring_view label);
  // The waiting inline command first, then the section's next statement;
  // false once the code has run out. Inline: it runs before every statement.
  bool NextStatement(const MacroStatement*& pStatement) {
    if (m_bInline) {
      m_bInline = false;
      m_nLine |= kInlineRuns;
      pStatement = &m_inline;
      return true;
    }
    if (m_nIndex < 0) return false;
    if (!m_pSection || !m_pSection->GetStatement(m_nIndex++, pStatement)) {
      m_nIndex = -1;
      return false;
    }
    m_nLine = pStatement->m_nLine;  // also ends the inline command's run
    return true;
  }
  // The text as one segment of an ordinary statement (split at run time).
  void SetInlineCommand(const std::wstring& text, uint32_t nFlags);
  // Parses a full command line (in marker form); false with the reason.
  bool ParseInline(std::wstring&& text, std::wstring& error);

  bool IsInlineStatement(const MacroStatement* pStatement) const { return pStatement == &m_inline; }
  CMacroCode* GetSection() const { return m_pSection; }
  CFrame* GetCaller() const { return m_pCaller; }
  VariableTable& GetLocals() { return *m_pLocals; }
  CShellInstance* GetInstance() const { return m_pInstance; }
  // The instance item was deleted: the frame gives its reference back and
  // its "&" variables reach nothing from now on.
  void ForgetInstance();
  // The line of the statement that runs, or of the one the inline command
  // runs after.
  int32_t GetLine() const { return m_nLine & ~kInlineRuns; }
  // The inline command's text (in marker form) while it runs, from its
  // start until the frame's next statement; else none.
  const std::wstring* GetRunningInline() const { return m_nLine & kInlineRuns ? &m_strInline : nullptr; }
  const std::vector<CommandWord>& GetArguments() const { return m_arguments; }
  void SetArguments(std::span<const CommandWord> words) { m_arguments.assign(words.begin(), words.end()); }
  // A loop on the line whose step or condition memory refused: true the
  // first time, so that the frame tells it once, not at every turn.
  bool FirstLoopRefusal(int32_t nLine) { return std::exchange(m_nLoopRefusalTold, nLine) != nLine; }

 private:
  // A bit of m_nLine, set while the inline command runs: the next
  // statement clears it as it sets its line, at no cost of its own.
  static constexpr int32_t kInlineRuns = 1 << 30;

  CMacroCode* m_pSection;
  int32_t m_nIndex = 0;
  int32_t m_nLine = 0;
  CFrame* m_pCaller;
  bool m_bSharedLocals = false;
  std::unique_ptr<VariableTable> m_pOwnLocals;
  VariableTable* m_pLocals;
  CShellInstance* m_pInstance = nullptr;
  bool m_bInline = false;
  MacroStatement m_inline;
  std::wstring m_strInline;  // its text
  std::vector<CommandWord> m_arguments;
  int32_t m_nLoopRefusalTold = -1;
};

// Keeps a frame's section loaded even when the frame goes: a statement that
// may pop its own frame (EXIT, or frames run to their end within it) holds
// its section so until it has ended.
class CSectionHold {
 public:
  explicit CSectionHold(const CFrame* pFrame);
  ~CSectionHold();
  CSectionHold(const CSectionHold&) = delete;
  CSectionHold& operator=(const CSectionHold&) = delete;

 private:
  CMacroCode* m_pSection;
};
