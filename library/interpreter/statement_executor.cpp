#include <cwchar>
#include <iterator>
#include <vector>

#include "library/commands/builtin_command_table.h"
#include "library/interpreter/frame.h"
#include "library/interpreter/interpreter.h"
#include "library/interpreter/program_check.h"
#include "shell/core/item_name.h"
#include "shell/core/key_compare.h"
#include "shell/core/keyword_table.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/core/shell_services.h"
#include "shell/language/builtin_command_names.h"
#include "shell/language/compiled_words.h"

namespace {

constexpr int32_t kTooFewArguments = 2;
constexpr int32_t kNotInValue = 7;
constexpr int32_t kNoFrame = 8;
constexpr int32_t kStackOverflow = 211;
constexpr int32_t kIneffective = 259;
constexpr int32_t kEmptyTarget = 303;

const wchar_t* const kCallKeywordList[] = {L"GOSUB", L"GOSUBX", L"MACRO", L"MACROX", L"SHELL", nullptr};

const KeywordTable& CallKeywords() {
  static const KeywordTable table(kCallKeywordList);
  return table;
}

// A word that may name a command, an item, a macro or a method; a method
// may be written with a leading "::" for the base class's one.
bool IsCallableWord(const CommandWord& word) {
  std::wstring_view text = word.m_strText;
  if (text.starts_with(L"::")) text.remove_prefix(2);
  return !word.IsQuoted() && IsValidName(text);
}

bool IsSetWord(std::wstring_view word) {
  return word.size() == 3 && (word[0] | 0x20) == L's' && (word[1] | 0x20) == L'e' && (word[2] | 0x20) == L't';
}

// Runs the shell's loop until the frames pushed above nDepth are gone.
void RunNestedFrames(CShell& shell, int32_t nDepth) {
  CShellServices& services = shell.GetServices();
  while (shell.GetDepth() > nDepth && services.HasFrame(shell)) {
    int32_t nState = shell.GetRunState();
    if (nState == CShell::kWaiting || nState == CShell::kPolling) {
      shell.TakeQueuedMessage();
    } else if (nState == CShell::kRunning) {
      if (!services.RunNextStatement(shell)) shell.PopFrame();
    } else {
      break;
    }
    shell.ReceiveMessage(false);
  }
}

// The expanded text of one statement and its split words. Each thread
// keeps one spare set whose strings keep their memory from statement to
// statement; a nested statement (an inline command, a macro run to its end)
// finds the spare taken and starts with empty buffers of its own.
class CStatementBuffers {
 public:
  CStatementBuffers() : m_buffers(std::move(Spare())) { m_buffers.m_strText.clear(); }
  ~CStatementBuffers() { Spare() = std::move(m_buffers); }
  CStatementBuffers(const CStatementBuffers&) = delete;
  CStatementBuffers& operator=(const CStatementBuffers&) = delete;

  std::wstring& Text() { return m_buffers.m_strText; }
  std::vector<CommandWord>& Split(std::wstring_view text) {
    SplitCommandWords(text, m_buffers.m_words);
    return m_buffers.m_words;
  }

 private:
  struct SBuffers {
    std::wstring m_strText;
    std::vector<CommandWord> m_words;
  };
  static SBuffers& Spare() {
    thread_local SBuffers spare;
    return spare;
  }
  SBuffers m_buffers;
};

// The count word of EXIT and the result value of its further words.
void EvaluateExitResult(CShell& shell, std::span<CommandWord> words, std::wstring& result) {
  if (words.size() < 2) return;
  std::span<CommandWord> rest = words.subspan(1);
  const std::wstring& name = rest[0].m_strText;
  bool bSet = IsSetWord(name);
  if (!rest[0].IsQuoted() && IsValidName(name) && !bSet) {
    if (SItemNode* pNode = shell.FindItemNode(name)) {
      SetItemCommand(shell, pNode, rest, false, nullptr, result);
      return;
    }
    if (int nIndex = FindBuiltinCommand(name); nIndex >= 0) {
      bool bSoft = false;
      if (IsSoftRC(InvokeBuiltinCommand(shell, GetBuiltinCommand(nIndex), rest.subspan(1), result, bSoft))) return;
    }
  } else if (bSet && rest.size() >= 2 && shell.FindItemNode(rest[1].m_strText)) {
    SetItemCommand(shell, shell.FindItemNode(rest[1].m_strText), rest.subspan(1), false, nullptr, result);
    return;
  }
  result = JoinCommandWords(rest, true);
}

// EXIT: pops frames, sets RESULT and hands a temporary result item back.
int32_t RunExit(CShell& shell, std::span<CommandWord> words) {
  std::wstring result;
  EvaluateExitResult(shell, words, result);
  std::wstring count = words.empty() ? std::wstring() : words[0].m_strText;
  int32_t nCode = ExitFrames(shell, words.empty() ? nullptr : &count);
  shell.SetVariable(L"RESULT", result, true);
  if (SItemNode* pNode = result.empty() ? nullptr : shell.FindItemNode(result)) {
    uint32_t nDepth = (pNode->m_nFlags & CShell::kDepthMask) >> CShell::kDepthShift;
    if ((pNode->m_nFlags & CShell::kTemporaryFlag) && nDepth > static_cast<uint32_t>(shell.GetDepth())) {
      pNode->m_nFlags = (pNode->m_nFlags & ~CShell::kDepthMask) |
                        ((static_cast<uint32_t>(shell.GetDepth()) << CShell::kDepthShift) & CShell::kDepthMask) |
                        CShell::kResultFlag;
    }
  }
  return nCode;
}

// A statement whose words were compiled when parsed runs on them when it
// can, ending as the bound command ends on the expanded words.
bool RunCompiledWords(CShell& shell, const MacroStatement& statement, bool bScalarResult, std::wstring& value,
                      int32_t& nCode) {
  if (!statement.m_pCompiledWords) return false;
  if (bScalarResult) shell.OpenScalarResult();
  if (!statement.m_pCompiledWords->Run(shell, value, nCode)) {
    shell.CloseScalarResult();
    return false;
  }
  SetReturnCode(shell, nCode);
  return true;
}

// Jumps, conditions, GOTO and EXIT; false when the statement was not handled.
bool RunControlStatement(CShell& shell, const MacroStatement& statement, int32_t& nCode) {
  CFrame* pFrame = GetTopFrame(shell);
  if (!pFrame) {
    nCode = kNoFrame;
    return false;
  }
  uint32_t nType = statement.GetType();
  if (nType == kStatementJump) return pFrame->SetIndex(statement.m_nArgument);
  CStatementBuffers buffers;
  std::wstring& text = buffers.Text();
  if (!ExpandParts(shell, statement.m_words, text, (statement.m_nType & kStatementWordsItemRefs) != 0, false))
    return false;
  std::vector<CommandWord>& words = buffers.Split(text);
  switch (nType) {
    case kStatementJumpIfTrue:
    case kStatementJumpIfFalse: {
      bool bTrue = EvaluateCondition(shell, words, nCode);
      if (nCode != 0) return false;
      if (bTrue == (nType == kStatementJumpIfTrue)) pFrame->SetIndex(statement.m_nArgument);
      return true;
    }
    case kStatementGoto:
      nCode = GotoLabel(shell, words);
      return nCode == 0;
    default:
      nCode = RunExit(shell, words);
      return nCode == 0;
  }
}

}  // namespace

CFrame* GetTopFrame(CShell& shell) { return static_cast<CFrame*>(shell.GetTopFrame()); }

int32_t SetReturnCode(CShell& shell, int32_t nCode) {
  shell.SetReturnCode(nCode);
  return nCode;
}

bool ExpandParts(CShell& shell, const MacroWordList& words, std::wstring& text, bool bItemRefs, bool bFirstBracket) {
  // Without item references the parts go straight into the text.
  std::wstring itemText;
  std::wstring& raw = bItemRefs ? itemText : text;
  for (const MacroWord& word : words) {
    if (word.m_nKind == MacroWord::kVariable) {
      shell.AppendVariable(word.m_strText, raw);
    } else if (word.m_nKind == MacroWord::kInline) {
      std::wstring value;
      if (!word.m_pCommand || !Interpret(shell, *word.m_pCommand, &value)) return false;
      raw += value;
    } else {
      raw += word.m_strText;
    }
  }
  if (bItemRefs) shell.ExpandItemReferences(raw, text, bFirstBracket);
  return true;
}

bool DispatchCommandWords(CShell& shell, std::span<CommandWord> words, int32_t& nCode, std::wstring& value) {
  const std::wstring& name = words[0].m_strText;
  if (!IsSetWord(name)) {
    if (SItemNode* pNode = shell.FindItemNode(name)) {
      nCode = SetItemCommand(shell, pNode, words, true, nullptr, value);
      return true;
    }
    int nIndex = FindBuiltinCommand(name);
    if (nIndex < 0) return false;
    // A command that failed hard has run all the same: its code stands and
    // nothing else is tried under its name.
    bool bSoft = false;
    nCode = InvokeBuiltinCommand(shell, GetBuiltinCommand(nIndex), words.subspan(1), value, bSoft);
    return true;
  }
  if (words.size() >= 2 && IsValidName(words[1].m_strText)) {
    if (SItemNode* pNode = shell.FindItemNode(words[1].m_strText)) {
      nCode = SetItemCommand(shell, pNode, words.subspan(1), true, nullptr, value);
      return true;
    }
  }
  value = JoinCommandWords(words.subspan(1), true);
  nCode = 0;
  return true;
}

namespace {

// ExecuteCommandText on the text's split words.
int32_t ExecuteWords(CShell& shell, std::vector<CommandWord>& words, std::wstring* pValue, bool& bHandled) {
  bHandled = false;
  if (words.empty()) return 0;
  std::wstring value;
  int32_t nCode = 0;
  const int32_t nDepth = shell.GetDepth();
  CFrame* pTopBefore = GetTopFrame(shell);
  if (!IsCallableWord(words[0])) {
    value = JoinCommandWords(words, true);
  } else if (DispatchCommandWords(shell, words, nCode, value)) {
    bHandled = true;
  } else if (int nKeyword = CallKeywords().FindExact(words[0].m_strText); nKeyword >= 0) {
    std::span<const CommandWord> args = std::span<const CommandWord>(words).subspan(1);
    if (words.size() < 2)
      nCode = kTooFewArguments;
    else if (nKeyword < 2)
      nCode = GosubLabel(shell, args, nKeyword == 1);
    else
      nCode = CallMacro(shell, args, nKeyword - 2, true);
    bHandled = nCode == 0;
  } else if (CallMethod(shell, words, nullptr) == 0) {
    bHandled = true;
  } else if (int32_t nCall = CallMacro(shell, words, 0); nCall == 0 || nCall == kStackOverflow) {
    nCode = nCall;
    bHandled = nCall == 0;
  } else {
    value = JoinCommandWords(words, true);
  }
  if (GetTopFrame(shell) != pTopBefore && GetTopFrame(shell) && GetTopFrame(shell)->GetCaller() == pTopBefore) {
    shell.SetDepth(nDepth + 1);
    if (!pValue) return SetReturnCode(shell, nCode);
    RunNestedFrames(shell, nDepth);
    *pValue = shell.GetVariable(L"RESULT");
    return 0;
  }
  if (pValue) *pValue = std::move(value);
  return SetReturnCode(shell, nCode);
}

}  // namespace

int32_t ExecuteCommandText(CShell& shell, const std::wstring& text, std::wstring* pValue, bool& bHandled) {
  CStatementBuffers buffers;
  return ExecuteWords(shell, buffers.Split(text), pValue, bHandled);
}

bool Interpret(CShell& shell, const MacroStatement& statement, std::wstring* pValue) {
  shell.CloseScalarResult();
  if (pValue) pValue->clear();
  int32_t nCode = 0;
  bool bHandled = false;
  if (statement.GetType() != kStatementPlain) {
    if (pValue) {
      nCode = kNotInValue;
    } else {
      bHandled = RunControlStatement(shell, statement, nCode);
    }
    if (nCode != 0) SetReturnCode(shell, nCode);
  } else {
    std::wstring pending = shell.TakePendingResult();
    std::wstring target;
    if (statement.m_bHasTarget &&
        !ExpandParts(shell, statement.m_target, target, (statement.m_nType & kStatementTargetItemRefs) != 0, true))
      return false;
    std::wstring value;
    const bool bScalarResult = !target.empty() && !pValue && pending.empty();
    if (RunCompiledWords(shell, statement, bScalarResult, value, nCode)) {
      bHandled = IsSoftRC(nCode);
    } else {
      CStatementBuffers buffers;
      std::wstring& text = buffers.Text();
      if (!ExpandParts(shell, statement.m_words, text, (statement.m_nType & kStatementWordsItemRefs) != 0, false))
        return false;
      if (bScalarResult) shell.OpenScalarResult();
      if (statement.m_nType & kStatementBuiltin) {
        bool bSoft = false;
        nCode = InvokeBuiltinCommand(shell, GetBuiltinCommand(statement.m_nArgument), buffers.Split(text), value, bSoft);
        bHandled = bSoft;
        SetReturnCode(shell, nCode);
      } else if (!text.empty()) {
        bool bWantValue = pValue || statement.m_bHasTarget || !pending.empty();
        nCode = ExecuteWords(shell, buffers.Split(text), bWantValue ? &value : nullptr, bHandled);
      }
    }
    if (!statement.m_bHasTarget) {
      if (pValue || !pending.empty())
        if (SItemNode* pTemp = value.empty() ? nullptr : shell.FindItemNode(value, CShell::kNumericTemp))
          shell.NumericTempToText(pTemp, value);
    } else if (target.empty()) {
      if (nCode == 0 && bHandled) nCode = SetReturnCode(shell, kEmptyTarget);
    } else {
      // The value is needed afterwards only for a pending result or a caller.
      if (pending.empty() && !pValue)
        Assign(shell, target, std::move(value));
      else
        Assign(shell, target, value);
      bHandled = true;
    }
    if (!pending.empty()) {
      shell.SetVariable(pending, value);
      QueueInterpretMessage(shell, nCode, bHandled, target, value);
    }
    if (pValue) *pValue = std::move(value);
  }
  shell.CloseScalarResult();
  // What the statement made for its own use goes now; an EXIT's result
  // stays for the caller, and so do results while a value is wanted.
  if (statement.GetType() != kStatementExit) shell.DeleteItemNode(nullptr, false, nullptr, nullptr, !pValue);
  if (!bHandled && nCode == 0) nCode = SetReturnCode(shell, kIneffective);
  if (nCode != 0 && !IsSoftRC(nCode)) {
    SetReturnCode(shell, nCode);
    ReportProgramCheck(shell, nCode);
  }
  return true;
}
