#include <algorithm>
#include <cwchar>
#include <iterator>
#include <optional>
#include <span>
#include <vector>

#include "library/commands/builtin_command_table.h"
#include "library/interpreter/frame.h"
#include "library/interpreter/head_cache.h"
#include "library/interpreter/interpreter.h"
#include "library/interpreter/program_check.h"
#include "library/interpreter/statement_buffers.h"
#include "platform/memory/memory_reserve.h"
#include "platform/memory/out_of_memory.h"
#include "platform/sync/thread_owned.h"
#include "platform/text/utf8.h"
#include "shell/core/item_name.h"
#include "shell/core/key_compare.h"
#include "shell/core/keyword_table.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"
#include "shell/core/shell_log.h"
#include "shell/core/shell_services.h"
#include "shell/language/builtin_command_names.h"
#include "shell/language/compiled_condition.h"
#include "shell/language/compiled_words.h"
#include "shell/language/macro_markers.h"
#include "shell/language/presplit_words.h"
#include "shell/values/number_text.h"

namespace {

const wchar_t* const kCallKeywordList[] = {L"GOSUB", L"GOSUBX", L"MACRO", L"MACROX", L"SHELL", nullptr};

const KeywordTable& CallKeywords() {
  static const KeywordTable table(kCallKeywordList);
  return table;
}

// A word that may name a command, an item, a macro or a method; a method
// may be written with a leading "::" for the base class's one.
bool IsCallableName(std::wstring_view text) {
  if (text.size() >= 2 && text[0] == L':' && text[1] == L':') text.remove_prefix(2);
  return IsValidName(text);
}

bool IsCallableWord(const CommandWord& word) { return !word.IsQuoted() && IsCallableName(word.m_strText); }

bool IsSetWord(std::wstring_view word) {
  return word.size() == 3 && (word[0] | 0x20) == L's' && (word[1] | 0x20) == L'e' && (word[2] | 0x20) == L't';
}

// Runs the shell's loop until the frames pushed above nDepth are gone.
void RunNestedFrames(CShell& shell, int32_t nDepth) {
  CShellServices& services = shell.GetServices();
  while (shell.GetDepth() > nDepth && services.HasFrame(shell)) {
    shell.TakeEnvironmentStop();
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

// Interpret and what lies between two of its calls are on a thread's stack
// once per nested call level (kMaxCallDepth of them): helpers that never
// call back into Interpret stay out of line, so that their locals do not
// swell those frames.

bool IsTracing(const IMacroDebugger& debugger) {
  const int32_t nState = debugger.GetState();
  return nState == IMacroDebugger::kRunning || nState == IMacroDebugger::kBreakPending ||
         nState == IMacroDebugger::kStopped;
}

// "T := E", made in a buffer that keeps its size from one statement to
// the next; a number EVAL holds for the assignment shows as its text.
[[gnu::noinline]] void TraceAssignment(CShell& shell, IMacroDebugger& debugger, const std::wstring& target,
                                       const std::wstring& value) {
  thread_local std::wstring* t_pLine = nullptr;
  auto& line = platform::ThreadOwned(t_pLine);
  line.assign(target);
  line += L" := ";
  if (const std::optional<double> held = shell.HeldScalarResult(); held && value.empty())
    AppendNumber(*held, line);
  else
    line += value;
  debugger.TraceIfActive(line);
}

// A statement's code as the debugger's error or warning line.
[[gnu::noinline]] void ReportToDebugger(CShell& shell, IMacroDebugger& debugger, int32_t nCode) {
  const std::wstring message = L"RC=" + std::to_wstring(nCode) + L", " + shell.GetVariable(L"EMSG");
  debugger.OnProgramCheck(message, !IsSoftRC(nCode));
}

// The statement's words from its presplit form; none when a value would
// split differently.
[[gnu::noinline]] std::optional<size_t> FillPresplitWords(CShell& shell, const CPresplitWords& presplit,
                                                          CStatementBuffers& buffers) {
  auto appendValue = [&shell](std::wstring_view name, std::wstring& text) { shell.AppendVariable(name, text); };
  return presplit.Expand(appendValue, buffers.WordStore());
}

// A statement whose values or made text brought more words than one may
// have is not run on part of them: it answers 3, and EMSG says how many.
// The words counted include a bound command's name, which is not split.
[[gnu::noinline]] int32_t RefuseWordCount(CShell& shell, const MacroStatement& statement, size_t nCount) {
  const size_t nName = (statement.m_nType & kStatementBuiltin) ? 1 : 0;
  return shell.SetReturnReason(rc::kTooManyArguments, L"the statement has " + std::to_wstring(nName + nCount) +
                                                         L" words, at most " +
                                                         std::to_wstring(nName + kMaxCommandWords) + L" are taken");
}

// The statement's words: filled from its presplit form, or expanded and
// split. None when an inline command failed, or with nCode set when the
// statement has too many words.
std::optional<std::span<CommandWord>> ExpandStatementWords(CShell& shell, const MacroStatement& statement,
                                                           CStatementBuffers& buffers, int32_t& nCode) {
  if (statement.m_pPresplit)
    if (std::optional<size_t> nCount = FillPresplitWords(shell, *statement.m_pPresplit, buffers))
      return buffers.Words(*nCount);
  std::wstring& text = buffers.Text();
  if (!ExpandParts(shell, statement.m_words, text, (statement.m_nType & kStatementWordsItemRefs) != 0, false))
    return std::nullopt;
  const size_t nCount = buffers.Split(text);
  if (nCount > kMaxCommandWords) {
    nCode = RefuseWordCount(shell, statement, nCount);
    return std::nullopt;
  }
  return buffers.Words(nCount);
}

// The value of a statement that gives plain text by its first word (a
// quoted word, or a word kept as naming nothing), joined straight from the
// values without making the words; false when this run takes the words.
[[gnu::noinline]] bool JoinPlainTextValue(CShell& shell, const MacroStatement& statement, std::wstring& value) {
  const CPresplitWords* pPresplit = statement.m_pPresplit.get();
  if (!pPresplit || (statement.m_nType & kStatementBuiltin)) return false;
  auto appendValue = [&shell](std::wstring_view name, std::wstring& text) { shell.AppendVariable(name, text); };
  size_t nPlainHead = 0;
  if (!pPresplit->ExpandJoined(appendValue, value, nPlainHead)) return false;
  if (nPlainHead == std::wstring::npos) return true;
  // Reading variables changed nothing: a run that takes the words instead
  // gives the same.
  const std::wstring_view head = std::wstring_view(value).substr(0, nPlainHead);
  const std::optional<CHeadCache::SKey> headKey = CHeadCache::KeyOf(shell, &statement);
  if (headKey && CHeadCache::OfThisThread().Find(*headKey, head) == CHeadCache::kPlainText) return true;
  return !IsCallableName(head);
}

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
  // A result memory refused to make text of is the exit's fault, as in an
  // assignment.
  if (const int32_t nConverted = shell.SetVariable(L"RESULT", result, true); nCode == 0) nCode = nConverted;
  if (SItemNode* pNode = result.empty() ? nullptr : shell.FindItemNode(result)) {
    uint32_t nDepth = (pNode->m_nFlags & CShell::kDepthMask) >> CShell::kDepthShift;
    if ((pNode->m_nFlags & CShell::kTemporaryFlag) && nDepth > static_cast<uint32_t>(shell.GetDepth())) {
      shell.SetItemFlags(pNode, (pNode->m_nFlags & ~CShell::kDepthMask) |
                                    ((static_cast<uint32_t>(shell.GetDepth()) << CShell::kDepthShift) &
                                     CShell::kDepthMask) |
                                    CShell::kResultFlag);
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

// The compiled condition with the shell's values of its variables; false
// when the values need the textual evaluation.
[[gnu::noinline]] bool EvaluateCompiledCondition(CShell& shell, const CCompiledCondition& condition, bool& bResult) {
  // Reading variables runs no macro code, so one set of buffers per thread serves.
  struct SValues {
    std::wstring m_strText;  // the values one after another
    std::vector<size_t> m_ends;
    std::vector<std::wstring_view> m_views;
  };
  thread_local SValues* t_pValues = nullptr;
  auto& values = platform::ThreadOwned(t_pValues);
  values.m_strText.clear();
  values.m_ends.clear();
  for (const std::wstring& name : condition.GetVariables()) {
    shell.AppendVariable(name, values.m_strText);
    values.m_ends.push_back(values.m_strText.size());
  }
  values.m_views.clear();
  size_t nStart = 0;
  for (size_t nEnd : values.m_ends) {
    values.m_views.emplace_back(values.m_strText.data() + nStart, nEnd - nStart);
    nStart = nEnd;
  }
  return condition.Evaluate(values.m_views, bResult);
}

// The first words of a statement whose words could not be made: those that
// its literal beginning holds whole (up to a blank or a quote).
std::vector<CommandWord> LiteralHead(const MacroStatement& statement) {
  std::wstring text;
  for (const MacroWord& word : statement.m_words) {
    if (word.m_nKind != MacroWord::kText) break;
    text += word.m_strText;
  }
  static constexpr wchar_t kWordEnds[] = {L' ', L'\t', kMarkerQuote, 0};
  std::vector<CommandWord> head;
  SplitCommandWords(std::wstring_view(text).substr(0, text.find_last_of(kWordEnds) + 1), head);
  if (!head.empty() && !IsCallableWord(head[0])) head.clear();  // plain text names no command
  return head;
}

// A WRITELOG statement, whose work is its log line.
bool IsLogWriter(const MacroStatement& statement) {
  static const int nWritelog = FindBuiltinCommand(L"WRITELOG");
  return (statement.m_nType & kStatementBuiltin) && statement.m_nArgument == nWritelog;
}

// Inside a catch block: whether the exception is a log line counted lost.
bool IsLostLineCounted() {
  try {
    throw;
  } catch (const SLogLineLost&) {
    return true;
  } catch (...) {
    return false;
  }
}

// The characters of a loop's statement its line shows.
constexpr size_t kLoopTextShown = 120;

// A loop whose step or condition memory refused goes on with its body:
// said once a loop and frame, so that a loop that turns under a lasting
// shortage is not silent, with the memory kept aside for such a line.
[[gnu::noinline]] void TellRefusedLoop(CShell& shell, const MacroStatement& statement) {
  CFrame* pFrame = GetTopFrame(shell);
  if (!pFrame || !pFrame->FirstLoopRefusal(pFrame->GetLine())) return;
  platform::CLineReserve reserve;
  try {
    std::wstring where = DescribeRunningStatement(shell, kLoopTextShown);
    if (where.empty()) where = L"line " + std::to_wstring(pFrame->GetLine() + 1);
    const wchar_t* pszPart = statement.GetType() == kStatementPlain ? L"step" : L"condition";
    shell.LogLine(where + L": the loop goes on though its " + pszPart + L" failed: " + shell.GetVariable(L"EMSG"));
  } catch (...) {
    if (!platform::IsOutOfMemory()) throw;  // a line lost, counted on its way
  }
}

// Inside a catch block: a statement whose command ran out of memory answers
// 1, one the system refused a thread (or another of its resources) 9, with
// EMSG naming the command (or the assignment to the target), where the
// exception would have ended the program. Anything else is rethrown. The
// code is set before anything is made: where memory cannot hold the words
// of EMSG, it says the code's own text.
[[gnu::noinline]] int32_t AnswerRefusal(CShell& shell, const MacroStatement& statement,
                                        std::span<const CommandWord> words, std::wstring_view target, bool bAssigning) {
  const bool bMemory = platform::IsOutOfMemory();
  if (!bMemory && !platform::IsRefusal()) throw;
  const int32_t nCode = bMemory ? rc::kOutOfMemory : rc::kSystemCallFailed;
  SetReturnCode(shell, nCode);
  // A log line refused on its way is lost, which the run's status says;
  // one refused in the log's post is counted there.
  if (bMemory && IsLogWriter(statement) && !IsLostLineCounted())
    if (CShellEnv* pEnv = shell.GetEnvironment()) pEnv->NoteLostLogLine();
  try {
    const std::wstring failure =
        bMemory ? std::wstring(L" ran out of memory") : L" failed: " + platform::FromUtf8(platform::SystemRefusal());
    std::vector<CommandWord> head;
    if (words.empty()) words = head = LiteralHead(statement);
    std::wstring what;
    if (!bAssigning && (statement.m_nType & kStatementBuiltin)) {
      what = GetBuiltinCommand(statement.m_nArgument).m_pszName;
    } else if (!bAssigning && !words.empty()) {
      // An item command is named with its keyword: "q END", "SET q END".
      const size_t nNamed = IsSetWord(words[0].m_strText) ? 3 : shell.FindItemNode(words[0].m_strText) ? 2 : 1;
      what = JoinCommandWords(words.first(std::min(nNamed, words.size())), true);
    } else if (!target.empty()) {
      what = L"the assignment to " + std::wstring(target.substr(0, FindNameEnd(target)));
    } else {
      what = statement.GetType() == kStatementExit ? L"EXIT" : L"the statement";
    }
    shell.SetReturnReason(nCode, what + failure);
  } catch (...) {
    if (!platform::IsOutOfMemory()) throw;
  }
  SetReturnCode(shell, nCode);
  if (bMemory && (statement.m_nType & kStatementLoopHead)) TellRefusedLoop(shell, statement);
  return nCode;
}

// Jumps, conditions, GOTO and EXIT; false when the statement was not handled.
[[gnu::noinline]] bool RunControlStatement(CShell& shell, const MacroStatement& statement, int32_t& nCode) {
  CFrame* pFrame = GetTopFrame(shell);
  if (!pFrame) {
    nCode = rc::kNoMacroFrame;
    return false;
  }
  uint32_t nType = statement.GetType();
  if (nType == kStatementJump) return pFrame->SetIndex(statement.m_nArgument);
  bool bTrue = false;
  if (statement.m_pCondition && EvaluateCompiledCondition(shell, *statement.m_pCondition, bTrue)) {
    if (bTrue == (nType == kStatementJumpIfTrue)) pFrame->SetIndex(statement.m_nArgument);
    return true;
  }
  CStatementBuffers buffers;
  std::optional<std::span<CommandWord>> expanded = ExpandStatementWords(shell, statement, buffers, nCode);
  if (!expanded) return false;
  std::span<CommandWord> words = *expanded;
  switch (nType) {
    case kStatementJumpIfTrue:
    case kStatementJumpIfFalse: {
      bTrue = EvaluateCondition(shell, words, nCode);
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

namespace {

// A command that failed hard has run all the same: its code stands and
// nothing else is tried under its name.
int32_t RunBuiltinWords(CShell& shell, int nIndex, std::span<CommandWord> words, std::wstring& value) {
  bool bSoft = false;
  return InvokeBuiltinCommand(shell, GetBuiltinCommand(nIndex), words.subspan(1), value, bSoft);
}

}  // namespace

bool DispatchCommandWords(CShell& shell, std::span<CommandWord> words, int32_t& nCode, std::wstring& value,
                          int* pBuiltin) {
  const std::wstring& name = words[0].m_strText;
  if (pBuiltin) *pBuiltin = -1;
  if (!IsSetWord(name)) {
    if (SItemNode* pNode = shell.FindItemNode(name)) {
      nCode = SetItemCommand(shell, pNode, words, true, nullptr, value);
      return true;
    }
    int nIndex = FindBuiltinCommand(name);
    if (nIndex < 0) return false;
    if (pBuiltin) *pBuiltin = nIndex;
    nCode = RunBuiltinWords(shell, nIndex, words, value);
    return true;
  }
  // Any item NEW made takes its command here, whatever its name holds, as
  // after EXIT: a statement on an item never passes for text.
  if (SItemNode* pNode = words.size() >= 2 ? shell.FindItemNode(words[1].m_strText) : nullptr) {
    nCode = SetItemCommand(shell, pNode, words.subspan(1), true, nullptr, value);
    return true;
  }
  value = JoinCommandWords(words.subspan(1), true);
  nCode = 0;
  return true;
}

namespace {

// Run-time dispatch of an ordinary statement's words: item command,
// built-in command, call keyword, method, macro or plain text. With pValue
// a called macro runs to its end here and RESULT becomes the value. The
// first word's look-up is kept for the statement's next run. Frames run to
// their end here may pop the caller's own frame: hold keeps its section
// loaded then, for as long as the caller keeps hold.
int32_t ExecuteWords(CShell& shell, std::span<CommandWord> words, std::wstring* pValue, bool& bHandled,
                     std::optional<CSectionHold>& hold, const MacroStatement& statement) {
  bHandled = false;
  if (words.empty()) return 0;
  std::wstring ownValue;
  std::wstring& value = pValue ? *pValue : ownValue;
  value.clear();
  int32_t nCode = 0;
  const int32_t nDepth = shell.GetDepth();
  CFrame* pTopBefore = GetTopFrame(shell);
  // Only a word that could name something is kept, so a kept one needs no check.
  const std::optional<CHeadCache::SKey> headKey =
      words[0].IsQuoted() ? std::nullopt : CHeadCache::KeyOf(shell, &statement);
  const int nKnownHead = headKey ? CHeadCache::OfThisThread().Find(*headKey, words[0].m_strText) : CHeadCache::kUnknown;
  const bool bCallable = nKnownHead != CHeadCache::kUnknown || IsCallableWord(words[0]);
  int nBuiltin = -1;
  if (!bCallable || nKnownHead == CHeadCache::kPlainText) {
    JoinCommandWords(words, true, value);
  } else if (nKnownHead >= 0) {
    nCode = RunBuiltinWords(shell, nKnownHead, words, value);
    bHandled = true;
  } else if (DispatchCommandWords(shell, words, nCode, value, &nBuiltin)) {
    bHandled = true;
    if (nBuiltin >= 0 && headKey) CHeadCache::OfThisThread().Store(*headKey, words[0].m_strText, nBuiltin);
  } else if (int nKeyword = CallKeywords().FindExact(words[0].m_strText); nKeyword >= 0) {
    std::span<const CommandWord> args = std::span<const CommandWord>(words).subspan(1);
    if (words.size() < 2)
      nCode = rc::kTooFewArguments;
    else if (nKeyword < 2)
      nCode = GosubLabel(shell, args, nKeyword == 1);
    else
      nCode = CallMacro(shell, args, nKeyword - 2, true);
    bHandled = nCode == 0;
  } else if (CallMethod(shell, words, nullptr) == 0) {
    bHandled = true;
  } else if (int32_t nCall = CallMacro(shell, words, 0); nCall == 0 || nCall == rc::kStackOverflow) {
    nCode = nCall;
    bHandled = nCall == 0;
  } else {
    JoinCommandWords(words, true, value);
    if (headKey && nCall == rc::kUnknownMacro)
      CHeadCache::OfThisThread().Store(*headKey, words[0].m_strText, CHeadCache::kPlainText);
  }
  if (GetTopFrame(shell) != pTopBefore && GetTopFrame(shell) && GetTopFrame(shell)->GetCaller() == pTopBefore) {
    shell.SetDepth(nDepth + 1);
    if (!pValue) return SetReturnCode(shell, nCode);
    if (!hold) hold.emplace(pTopBefore);
    RunNestedFrames(shell, nDepth);
    *pValue = shell.GetVariable(L"RESULT");
    return 0;
  }
  return SetReturnCode(shell, nCode);
}

}  // namespace

namespace {

// The statement with everything it does, its answer and its clean-up; what
// memory refuses its command is answered here, naming the command. Inlined
// into Interpret, as before the catch around it: a call would cost every
// statement.
[[gnu::always_inline]] inline bool RunStatement(CShell& shell, const MacroStatement& statement, std::wstring* pValue) {
  // A statement that pops its own frame (EXIT, frames run to their end
  // within it) keeps its section loaded until it has ended.
  std::optional<CSectionHold> hold;
  if (statement.GetType() == kStatementExit || (statement.m_nType & kStatementInline)) hold.emplace(GetTopFrame(shell));
  shell.CloseScalarResult();
  if (pValue) pValue->clear();
  int32_t nCode = 0;
  bool bHandled = false;
  // A statement run for its own sake shows its words and its assignment to
  // a debugger that is on.
  IMacroDebugger* pDebugger = pValue ? nullptr : shell.GetDebugger();
  const bool bTrace = pDebugger && IsTracing(*pDebugger);
  if (statement.GetType() != kStatementPlain) {
    if (pValue) {
      nCode = rc::kControlInInlineCommand;
    } else {
      try {
        bHandled = RunControlStatement(shell, statement, nCode);
      } catch (...) {
        nCode = AnswerRefusal(shell, statement, {}, {}, false);
      }
    }
    if (nCode != 0) SetReturnCode(shell, nCode);
  } else {
    std::wstring pending = shell.TakePendingResult();
    // A target of one literal text is taken as it stands.
    std::wstring expandedTarget;
    const std::wstring* pTarget = &expandedTarget;
    if (statement.m_bHasTarget) {
      const MacroWordList& parts = statement.m_target;
      const bool bItemRefs = (statement.m_nType & kStatementTargetItemRefs) != 0;
      if (parts.size() == 1 && parts[0].m_nKind == MacroWord::kText && !bItemRefs)
        pTarget = &parts[0].m_strText;
      else if (!ExpandParts(shell, parts, expandedTarget, bItemRefs, true))
        return false;
    }
    const std::wstring& target = *pTarget;
    CStatementBuffers buffers;
    std::wstring& value = buffers.Value();
    const bool bScalarResult = !target.empty() && !pValue && pending.empty();
    bool bRefused = false;  // not run: its target keeps its value
    std::span<CommandWord> ran;  // the words run, to name the command
    bool bAssigning = false;
    try {
      // The shortcuts skip the words, which a debugger that is on shows.
      if (!bTrace && RunCompiledWords(shell, statement, bScalarResult, value, nCode)) {
        bHandled = IsSoftRC(nCode);
      } else if (!bTrace && bScalarResult && JoinPlainTextValue(shell, statement, value)) {
        nCode = SetReturnCode(shell, 0);
      } else if (std::optional<std::span<CommandWord>> words = ExpandStatementWords(shell, statement, buffers, nCode);
                 !words) {
        if (nCode == 0) return false;
        SetReturnCode(shell, nCode);
        bRefused = true;
      } else {
        ran = *words;
        if (bScalarResult) shell.OpenScalarResult();
        if (statement.m_nType & kStatementBuiltin) {
          if (bTrace)
            pDebugger->TraceIfActive(std::wstring(GetBuiltinCommand(statement.m_nArgument).m_pszName) + L" " +
                                     EchoCommandWords(*words));
          bool bSoft = false;
          nCode = InvokeBuiltinCommand(shell, GetBuiltinCommand(statement.m_nArgument), *words, value, bSoft);
          bHandled = bSoft;
          SetReturnCode(shell, nCode);
        } else {
          bool bWantValue = pValue || statement.m_bHasTarget || !pending.empty();
          if (bTrace) pDebugger->TraceIfActive(EchoCommandWords(*words));
          nCode = ExecuteWords(shell, *words, bWantValue ? &value : nullptr, bHandled, hold, statement);
        }
      }
      if (!statement.m_bHasTarget) {
        SItemNode* pTemp = (pValue || !pending.empty()) && !value.empty()
                               ? shell.FindItemNode(value, CShell::kNumericTemp)
                               : nullptr;
        if (const int32_t code = pTemp ? shell.NumericTempToText(pTemp, value) : 0; code != 0)
          nCode = SetReturnCode(shell, code);
      } else if (target.empty()) {
        if (nCode == 0 && bHandled) nCode = SetReturnCode(shell, rc::kEmptyAssignmentTarget);
      } else if (!bRefused) {
        if (bTrace) TraceAssignment(shell, *pDebugger, target, value);
        // The value is needed afterwards only for a pending result or a caller.
        bAssigning = true;
        if (pending.empty() && !pValue) {
          Assign(shell, target, value);
        } else {
          std::wstring assigned = value;
          Assign(shell, target, assigned);
        }
        bHandled = true;
      }
    } catch (...) {
      nCode = AnswerRefusal(shell, statement, ran, target, bAssigning);
      value.clear();  // a value half made is none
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
  if (statement.GetType() != kStatementExit) shell.DeleteTemporariesOfDepth(!pValue);
  if (!bHandled && nCode == 0) nCode = SetReturnCode(shell, rc::kIneffectiveStatement);
  if (nCode != 0 && !IsSoftRC(nCode)) SetReturnCode(shell, nCode);
  if (nCode != 0 && pDebugger) ReportToDebugger(shell, *pDebugger, nCode);
  if (nCode != 0 && !IsSoftRC(nCode)) ReportProgramCheck(shell, nCode);
  return true;
}

}  // namespace

bool Interpret(CShell& shell, const MacroStatement& statement, std::wstring* pValue) {
  // A jump (a loop's end) only moves its frame on, as the full path below does.
  if (statement.GetType() == kStatementJump && !pValue && statement.m_nArgument >= 0)
    if (CFrame* pFrame = GetTopFrame(shell)) {
      shell.CloseScalarResult();
      pFrame->SetIndex(statement.m_nArgument);
      shell.DeleteTemporariesOfDepth(true);
      return true;
    }
  shell.BeginStatement();
  // Nothing of a statement lies outside its answer: what memory refuses
  // its target's expansion, its pending result or its clean-up, it answers
  // too, and the macro goes on with the next statement.
  try {
    return RunStatement(shell, statement, pValue);
  } catch (...) {
    shell.CloseScalarResult();
    AnswerRefusal(shell, statement, {}, {}, false);
    if (pValue) pValue->clear();
    return true;
  }
}
