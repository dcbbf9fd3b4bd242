// The compiler of MACRO and CLASS sections: raw words, labels, the control
// structures and the argument prologue.
#include <string>
#include <vector>

#include "shell/core/key_compare.h"
#include "shell/language/condition_list.h"
#include "shell/language/macro_code.h"
#include "shell/language/macro_markers.h"
#include "shell/language/source_log.h"

namespace {

// The text comes without its outer quotes; the flag remembers them, and keywords are recognized
// only in unquoted words.
struct SRawWord {
  bool m_bQuoted = false;
  std::wstring m_strText;
};
using RawWords = std::vector<SRawWord>;

constexpr size_t kMaxRawWords = 256;

// Thrown to end the compilation; the text goes to the log's pending line.
struct SCompileError {
  std::wstring m_strText;
};

// Rebuilds source text from the words nFrom up to, but not including, nTo. A blank goes only
// between two unquoted words, as quotes separate by themselves: a, 'b' and c give a'b'c.
std::wstring JoinSourceWords(const RawWords& words, size_t nFrom, size_t nTo) {
  std::wstring text;
  for (size_t i = nFrom; i < nTo; ++i) {
    if (words[i].m_bQuoted) {
      text += L'\'';
      text += words[i].m_strText;
      text += L'\'';
    } else {
      if (i > nFrom && !words[i - 1].m_bQuoted) text += L' ';
      text += words[i].m_strText;
    }
  }
  return text;
}

enum EBlockKind { kIfBlock, kElseIfBlock, kElseBlock, kLoopBlock };
// A control structure still waiting for its END. The label fields hold label numbers, not
// statement indexes, and -1 where the kind has none.
struct SBlock {
  EBlockKind m_nKind;
  int32_t m_nFalseLabel = -1;  // if blocks
  int32_t m_nEndLabel = -1;
  int32_t m_nContinueLabel = -1;  // loops
  int32_t m_nLine = 0;            // of the statement that opened it
};

// Compiles a section in one pass over its lines. A jump forward cannot know its target yet, so it
// carries a label number; Place records which statement a number stands for, and ResolveJumps
// exchanges the numbers at the end. Open structures are stacked in m_blocks, the innermost last.
// Errors are thrown from any depth and end in Run.
class CMacroCompiler {
 public:
  CMacroCompiler(CMacroCode& code, CShellLog& log) : m_code(code), m_log(log) {}

  bool Run(std::span<const CommandWord> header, const SNamedNode* pHeader) {
    try {
      m_nLine = static_cast<int32_t>(pHeader->m_nFlags);
      // The words from the third on are the arguments. Their statements must come first, ahead of
      // the section's own lines.
      if (header.size() > 2) Prologue(header);
      // The lines are the list nodes after the header, up to the next key that starts with "[".
      for (const SNamedNode* pNode = pHeader->m_pNext; pNode && !pNode->GetKey().starts_with(L'['); pNode = pNode->m_pNext) {
        m_nLine = static_cast<int32_t>(pNode->m_nFlags);
        CompileLine(pNode->GetKey());
      }
      // Where the innermost open block began: the section's end says nothing of where an END is missing.
      if (!m_blocks.empty())
        throw SCompileError{LinePrefix(m_blocks.back().m_nLine, L"error") + L"missing END statement (level " +
                            std::to_wstring(m_blocks.size()) + L")"};
      // Labels alone do not count as code, but the statement that reads the arguments does.
      if (m_code.GetStatementCount() == 0) throw SCompileError{L"no code lines!"};
      // Labels placed after the last line need a statement to point at, so the exit has to be
      // added before the jumps are resolved.
      Add(nullptr, kStatementExit, 0);
      m_code.ResolveJumps(m_labelIndexes);
      return true;
    } catch (const SCompileError& error) {
      m_log.m_strText += error.m_strText;
      return false;
    }
  }

 private:
  static std::wstring LinePrefix(int32_t nLine, const wchar_t* pszKind) {
    return L"[line " + std::to_wstring(nLine + 1) + L"] " + pszKind + L": ";
  }
  [[noreturn]] void Error(std::wstring_view text) const {
    throw SCompileError{LinePrefix(m_nLine, L"error") + std::wstring(text)};
  }
  void Warning(std::wstring_view text) const {
    std::wstring line = LinePrefix(m_nLine, L"warning") + std::wstring(text);
    // Where warnings are not allowed they end the compilation, so the code after a call to Warning
    // may not run.
    if (!LoaderWarningsAllowed()) throw SCompileError{line};
    // The pending text is set aside while the warning is posted, and put back afterwards.
    std::wstring pending = std::move(m_log.m_strText);
    PostLogLine(m_log, line);
    m_log.m_strText = std::move(pending);
  }

  // Appends a statement; text is in source form and is marker-converted.
  void Add(const std::wstring* pText, uint32_t nType, int32_t nArgument) {
    std::wstring message;
    std::wstring marked;
    if (pText) {
      marked = *pText;
      EncodeSpecialChars(marked);
    }
    if (!m_code.AddStatement(pText ? &marked : nullptr, nType, nArgument, m_nLine, message)) throw SCompileError{message};
  }
  void AddWords(const RawWords& words, size_t nFrom, size_t nTo, uint32_t nType, int32_t nArgument) {
    std::wstring text = JoinSourceWords(words, nFrom, nTo);
    Add(&text, nType, nArgument);
  }
  // Ties the label number to the next statement to be added. Slots not placed yet hold -1; growing
  // by 100 spares a resize for each label.
  void Place(int32_t nLabel) {
    if (m_labelIndexes.size() <= static_cast<size_t>(nLabel)) m_labelIndexes.resize(nLabel + 100, -1);
    m_labelIndexes[nLabel] = m_code.GetStatementCount();
  }
  // Searching from the top lets a BREAK inside an IF find the loop around it. The pointer holds
  // only until m_blocks changes.
  SBlock* InnermostLoop() {
    for (auto it = m_blocks.rbegin(); it != m_blocks.rend(); ++it)
      if (it->m_nKind == kLoopBlock) return &*it;
    return nullptr;
  }

  // For the arguments "a b=5" this adds "b := SET 5", with the 5 between quote markers, and then
  // "#ARGC := READVAR #ARGV a b". The defaults are thus assigned ahead of the READVAR statement.
  void Prologue(std::span<const CommandWord> header) {
    std::vector<CommandWord> arguments(header.begin() + 2, header.end());
    for (CommandWord& word : arguments) {
      size_t nEqual = word.m_strText.find(L'=');
      // A quoted word is no default assignment, even with an equal sign in it.
      if (word.IsQuoted() || nEqual == std::wstring::npos) continue;
      std::wstring name = TrimTabsBlanks(word.m_strText.substr(0, nEqual));
      std::wstring value = TrimTabsBlanks(word.m_strText.substr(nEqual + 1));
      if (name.empty() || value.empty()) {
        Warning(L"invalid default argument assignment (no name and/or value)");
      } else {
        std::wstring text = name + L" := SET " + kMarkerQuote + value + kMarkerQuote;
        std::wstring message;
        // Goes to AddStatement directly, because the text already contains markers and Add would
        // encode it as source.
        if (!m_code.AddStatement(&text, kStatementPlain, 0, m_nLine, message)) throw SCompileError{message};
      }
      word.m_strText = name;
    }
    std::wstring text = L"#ARGC := READVAR #ARGV " + JoinCommandWords(arguments);
    std::wstring message;
    if (!m_code.AddStatement(&text, kStatementPlain, 0, m_nLine, message)) throw SCompileError{message};
  }
  static std::wstring TrimTabsBlanks(std::wstring text) {
    size_t nStart = text.find_first_not_of(L" \t");
    if (nStart == std::wstring::npos) return {};
    return text.substr(nStart, text.find_last_not_of(L" \t") - nStart + 1);
  }

  // A line with nothing but a label adds no statement, so the label points at whatever follows.
  void CompileLine(std::wstring_view line) {
    line = TakeLabel(line);
    if (line.empty()) return;
    RawWords words = SplitSourceWords(line);
    if (!words.empty()) CompileWords(words, 0);
  }

  // A leading "name:" registers a label; the rest after blanks remains.
  std::wstring_view TakeLabel(std::wstring_view line) {
    // The colon has to come before any blank, quote or bracket: "a b:" is not a label.
    size_t nColon = line.find_first_of(L": \t'`\"()[]$~");
    if (nColon == std::wstring_view::npos || line[nColon] != L':') return line;
    // "::" and ":=" are not label ends, so "x:=1" stays an assignment.
    if (nColon + 1 < line.size() && (line[nColon + 1] == L':' || line[nColon + 1] == L'=')) return line;
    std::wstring_view name = line.substr(0, nColon);
    if (!m_code.AddLabel(name, m_nLine)) Error(L"duplicate or invalid label " + std::wstring(name));
    line.remove_prefix(nColon + 1);
    while (!line.empty() && line.front() <= L' ') line.remove_prefix(1);
    return line;
  }

  // Cuts a line into words at blanks and quotes, but keeps an inline call $(...) in one piece: a
  // 'b c' $(d 'e') gives three words, a, the quoted b c, and $(d 'e').
  RawWords SplitSourceWords(std::wstring_view line) {
    RawWords words;
    size_t i = 0;
    while (i < line.size()) {
      if (line[i] <= L' ') {
        ++i;
        continue;
      }
      if (words.size() == kMaxRawWords) Error(L"too much arguments (max.=" + std::to_wstring(kMaxRawWords) + L")");
      SRawWord word;
      word.m_bQuoted = line[i] == L'\'';
      if (word.m_bQuoted) ++i;
      int nInline = 0;
      // An unquoted word may end with the line; a quoted one must meet its closing quote first.
      bool bClosed = !word.m_bQuoted;
      while (i < line.size()) {
        wchar_t c = line[i];
        // A backtick and the character after it are copied together, so an escaped quote or
        // parenthesis neither ends the word nor changes the level.
        if (c == L'`') {
          if (i + 1 >= line.size()) Error(L"invalid end-of-line (inline-level=" + std::to_wstring(nInline) + L")");
          word.m_strText += line.substr(i, 2);
          i += 2;
          continue;
        }
        if (nInline > 0) {
          // Inside an inline call only parentheses count; blanks and quotes are plain text until
          // the level is back at 0.
          nInline += c == L'(' ? 1 : (c == L')' ? -1 : 0);
        } else if (c == L'$' && i + 1 < line.size() && line[i + 1] == L'(') {
          word.m_strText += L"$(";
          i += 2;
          // The opening parenthesis has been copied already, so the level starts at 1.
          nInline = 1;
          continue;
        } else if (word.m_bQuoted && c == L'\'') {
          ++i;
          bClosed = true;
          break;
        } else if (!word.m_bQuoted && (c <= L' ' || c == L'\'')) {
          // A quote also ends an unquoted word and is left for the next one: a'b' makes two words.
          break;
        }
        word.m_strText += c;
        ++i;
      }
      if (nInline > 0 || !bClosed) Error(L"invalid end-of-line (inline-level=" + std::to_wstring(nInline) + L")");
      words.push_back(std::move(word));
    }
    return words;
  }

  // An index past the end is simply no match, so callers may look ahead without checking the
  // count.
  bool Is(const RawWords& words, size_t nIndex, const wchar_t* pszKeyword) const {
    return nIndex < words.size() && !words[nIndex].m_bQuoted && EqualNoCase(words[nIndex].m_strText, pszKeyword);
  }
  std::wstring Upper(const SRawWord& word) const {
    std::wstring text = word.m_strText;
    for (wchar_t& c : text)
      if (c >= L'a' && c <= L'z') c = wchar_t(c - 32);
    return text;
  }

  // Warns about a condition that is not triples joined by logical
  // operators; the suffix names the statement.
  void CheckConditionSyntax(const RawWords& words, size_t nFrom, size_t nTo, const std::wstring& suffix) {
    // Too few words are an error in any case, since the loop below reads the operator at i + 1.
    // Its other findings are warnings.
    if (nTo < nFrom + 3) Error(L"too few condition arguments");
    // Each round covers a triple and the logical operator after it. In IF a = b AND c = d the
    // range starts at 1, so the compare operators are at 2 and 6 and AND is at 4.
    for (size_t i = nFrom; i < nTo; i += 4) {
      if (words[i + 1].m_bQuoted || FindCompareOperator(words[i + 1].m_strText) < 0)
        return Warning(L"invalid arg" + std::to_wstring(i + 2) + L" - compare operator expexted" + suffix);
      if (i + 3 >= nTo) return;
      if (words[i + 3].m_bQuoted || !IsLogicalOperator(words[i + 3].m_strText))
        return Warning(L"invalid arg" + std::to_wstring(i + 4) + L" - logical operator expexted" + suffix);
      // Makes sure that a whole triple follows before the next round reads it.
      if (nTo - (i + 4) < 3) return Warning(L"ill-formed conditional expressions" + suffix);
    }
  }
  void AddCondition(const RawWords& words, size_t nFrom, size_t nTo, uint32_t nType, int32_t nLabel,
                    const std::wstring& suffix) {
    CheckConditionSyntax(words, nFrom, nTo, suffix);
    // After a mere warning the condition is added as it stands.
    AddWords(words, nFrom, nTo, nType, nLabel);
  }
  std::wstring InStatement(const std::wstring& a, const wchar_t* pszB) const { return L" in \"" + a + L" cond " + pszB + L"\""; }

  void NoArguments(const RawWords& words, size_t nFirst) {
    if (words.size() > nFirst + 1) Warning(Upper(words[nFirst]) + L"-statement do not need arguments");
  }

  // Compiles the statement that starts at nFirst; one-line IFs come back here with the rest of
  // their line. Keywords count only in the first place, except COND, which may also follow a word
  // ending in ":=". What matches nothing becomes a plain statement.
  void CompileWords(const RawWords& words, size_t nFirst) {
    const size_t n = words.size();
    if (Is(words, nFirst, L"IF") || Is(words, nFirst, L"IFNOT")) return CompileIf(words, nFirst);
    if (Is(words, nFirst, L"ELSE")) return CompileElse(words, nFirst);
    if (Is(words, nFirst, L"DO") || Is(words, nFirst, L"WHILE") || Is(words, nFirst, L"FOREVER"))
      return CompileLoop(words, nFirst);
    if (Is(words, nFirst, L"FOR")) return CompileFor(words, nFirst);
    if (Is(words, nFirst, L"BREAK") || Is(words, nFirst, L"CONTINUE")) {
      SBlock* pLoop = InnermostLoop();
      if (!pLoop) Error(L"invalid " + Upper(words[nFirst]));
      NoArguments(words, nFirst);
      // A loop's two labels are enough for both keywords, whichever kind of loop it is.
      Add(nullptr, kStatementJump, Is(words, nFirst, L"BREAK") ? pLoop->m_nEndLabel : pLoop->m_nContinueLabel);
      return;
    }
    if (Is(words, nFirst, L"END")) return CompileEnd(words, nFirst);
    // The target stays text in the statement; it takes no part in the label numbers of the control
    // structures.
    if (Is(words, nFirst, L"GOTO")) return AddWords(words, nFirst + 1, n, kStatementGoto, 0);
    if (Is(words, nFirst, L"EXIT")) return AddWords(words, nFirst + 1, n, kStatementExit, 0);
    for (size_t i = nFirst; i < n; ++i)
      if (Is(words, i, L"COND") && (i == nFirst || (!words[i - 1].m_bQuoted && words[i - 1].m_strText.ends_with(L":="))))
        return CompileCond(words, nFirst, i);
    AddWords(words, nFirst, n, kStatementPlain, 0);
  }

  // Handles three forms: IF cond THEN opens a block, IF cond BREAK or CONTINUE is a single
  // conditional jump, and otherwise the statement follows on the same line. IFNOT differs only in
  // the opposite jump kind.
  void CompileIf(const RawWords& words, size_t nFirst) {
    const size_t n = words.size();
    const bool bIf = Is(words, nFirst, L"IF");
    const std::wstring keyword = Upper(words[nFirst]);
    if (Is(words, n - 1, L"THEN") && n - 1 > nFirst) {
      // The jump skips the block, so IF jumps when the condition is false.
      AddCondition(words, nFirst + 1, n - 1, bIf ? kStatementJumpIfFalse : kStatementJumpIfTrue, m_nNextLabel,
                   InStatement(keyword, L"THEN"));
      m_blocks.push_back({kIfBlock, m_nNextLabel, m_nNextLabel + 1, -1, m_nLine});
      // Two numbers are used up: one for the way past a false condition, one for the end of the
      // whole chain.
      m_nNextLabel += 2;
      return;
    }
    if ((Is(words, n - 1, L"BREAK") || Is(words, n - 1, L"CONTINUE")) && n - 1 > nFirst) {
      SBlock* pLoop = InnermostLoop();
      std::wstring jump = Upper(words[n - 1]);
      if (!pLoop) throw SCompileError{L"line " + std::to_wstring(m_nLine + 1) + L": invalid " + jump};
      // Here the jump is the action itself, so the sense is the reverse of the block form: IF
      // jumps when the condition is true.
      AddCondition(words, nFirst + 1, n - 1, bIf ? kStatementJumpIfTrue : kStatementJumpIfFalse,
                   jump == L"BREAK" ? pLoop->m_nEndLabel : pLoop->m_nContinueLabel, InStatement(keyword, jump.c_str()));
      return;
    }
    // One-line IF: the condition ends one word after the last compare
    // operator among the words 2 to count - 3 (counting IF as 0).
    size_t nLast = 0;
    // The last operator counts because the condition may consist of several triples. In IF a = b
    // GOTO x it is word 2, so the condition is words 1 to 3 and the statement starts at 4.
    for (size_t i = nFirst + 2; i + 3 <= n; ++i)
      if (!words[i].m_bQuoted && FindCompareOperator(words[i].m_strText) >= 0) nLast = i;
    if (nLast == 0) {
      // A whole condition and nothing after it: THEN was left out.
      if (n >= nFirst + 4 && !words[n - 2].m_bQuoted && FindCompareOperator(words[n - 2].m_strText) >= 0)
        Error(L"missing THEN" + InStatement(keyword, L"THEN"));
      Error(L"missing compare operator");
    }
    // The number is taken before the rest is compiled, so statements nested in it get higher ones.
    int32_t nLabel = m_nNextLabel++;
    AddCondition(words, nFirst + 1, nLast + 2, bIf ? kStatementJumpIfFalse : kStatementJumpIfTrue, nLabel,
                 L" in \"" + keyword + L" cond\"");
    CompileWords(words, nLast + 2);
    Place(nLabel);
  }

  // IF c1 THEN, s1, ELSE IF c2 THEN, s2, END becomes: 0 jump to 3 if c1 is false, 1 s1, 2 jump to
  // 5, 3 jump to 5 if c2 is false, 4 s2. The end label stays the same through the whole chain,
  // while each condition has its own false label.
  void CompileElse(const RawWords& words, size_t nFirst) {
    const size_t n = words.size();
    if (m_blocks.empty() || (m_blocks.back().m_nKind != kIfBlock && m_blocks.back().m_nKind != kElseIfBlock))
      Error(L"invalid " + Upper(words[nFirst]));
    bool bElseIf = n > nFirst + 1;
    if (bElseIf && !((Is(words, nFirst + 1, L"IF") || Is(words, nFirst + 1, L"IFNOT")) && Is(words, n - 1, L"THEN") &&
                     n - 1 > nFirst + 2))
      throw SCompileError{L"[line " + std::to_wstring(m_nLine + 1) + L"] syntax error \"" + Upper(words[nFirst]) + L" " +
                          words[nFirst + 1].m_strText + L"\" - expexted: \"ELSE IF|IFNOT cond THEN\""};
    SBlock& block = m_blocks.back();
    // This jump has to be added before the false label is placed; otherwise a false condition
    // would land on it and skip the ELSE part too.
    Add(nullptr, kStatementJump, block.m_nEndLabel);
    Place(block.m_nFalseLabel);
    // A plain ELSE leaves this kind behind, and the check above then refuses a second ELSE.
    block.m_nKind = kElseBlock;
    if (!bElseIf) return;
    bool bIf = Is(words, nFirst + 1, L"IF");
    std::wstring keyword = Upper(words[nFirst]) + L" " + Upper(words[nFirst + 1]);
    AddCondition(words, nFirst + 2, n - 1, bIf ? kStatementJumpIfFalse : kStatementJumpIfTrue, m_nNextLabel,
                 InStatement(keyword, L"THEN"));
    // The number was used in the condition just added and is only now marked as taken.
    block.m_nFalseLabel = m_nNextLabel++;
    block.m_nKind = kElseIfBlock;
  }

  // WHILE c, body, END becomes: 0 jump to 3 if c is false, 1 body, 2 jump to 0. FOREVER adds no
  // statement at its head. DO in front of either keyword changes nothing.
  void CompileLoop(const RawWords& words, size_t nFirst) {
    const size_t n = words.size();
    size_t nKeyword = nFirst;
    if (Is(words, nFirst, L"DO")) {
      if (n == nFirst + 1) Error(L"missing keyword in DO-statement");
      if (!Is(words, nFirst + 1, L"WHILE") && !Is(words, nFirst + 1, L"FOREVER"))
        Error(L"invalid keyword " + words[nFirst + 1].m_strText + L" in DO-statement");
      nKeyword = nFirst + 1;
    }
    // The head label is also the target of CONTINUE, so WHILE tests its condition again there.
    Place(m_nNextLabel);
    if (Is(words, nKeyword, L"WHILE"))
      AddCondition(words, nKeyword + 1, n, kStatementJumpIfFalse | kStatementLoopHead, m_nNextLabel + 1,
                   L" in \"" + Upper(words[nKeyword]) + L" cond\"");
    else
      NoArguments(words, nKeyword);
    m_blocks.push_back({kLoopBlock, -1, m_nNextLabel + 1, m_nNextLabel, m_nLine});
    m_nNextLabel += 2;
  }

  // FOR init TO cond STEP step is laid out as init, a jump to the condition, step, condition, body
  // and a jump back to step. The labels are nLabel at the step, nLabel + 1 at the condition and
  // nLabel + 2 behind the loop.
  void CompileFor(const RawWords& words, size_t nFirst) {
    const size_t n = words.size();
    const std::wstring suffix = L" in FOR-statement";
    // Positions of the first TO and STEP; misplaced ones are dropped.
    size_t nTo = 0, nStep = 0;
    RawWords kept;
    for (size_t i = nFirst + 1; i < n; ++i) {
      bool bTo = Is(words, i, L"TO"), bStep = Is(words, i, L"STEP");
      if ((bTo && (nTo || nStep)) || (bStep && nStep)) {
        Warning(L"multiple/misplaced " + Upper(words[i]) + L" in FOR-statement - ignored");
        continue;
      }
      // Counted from 1, the position of TO is also the index, from 0, of the word after it. With
      // kept as i := 1 TO i < 5 STEP i := i + 1, nTo is 4 and nStep is 8: init is words 0 to 2,
      // the condition 4 to 6, the step from 8 on.
      if (bTo) nTo = kept.size() + 1;
      if (bStep) nStep = kept.size() + 1;
      kept.push_back(words[i]);
    }
    // kept holds the words after FOR; nTo and nStep are 1-based positions.
    size_t nCondFrom = nTo ? nTo : 0;
    size_t nCondTo = nStep ? nStep - 1 : kept.size();
    int32_t nLabel = m_nNextLabel;
    if (nTo > 1) {
      AddWords(kept, 0, nTo - 1, kStatementPlain, 0);
      // The first round goes straight to the condition, without a step.
      Add(nullptr, kStatementJump, nLabel + 1);
    }
    Place(nLabel);
    if (nStep && nStep < kept.size()) AddWords(kept, nStep, kept.size(), kStatementPlain | kStatementLoopHead, 0);
    Place(nLabel + 1);
    CheckConditionSyntaxWithOffset(kept, nCondFrom, nCondTo, nFirst + 1, suffix);
    AddWords(kept, nCondFrom, nCondTo, kStatementJumpIfFalse | kStatementLoopHead, nLabel + 2);
    // CONTINUE goes to the step label, so the loop still advances.
    m_blocks.push_back({kLoopBlock, -1, nLabel + 2, nLabel, m_nLine});
    m_nNextLabel += 3;
  }
  // The condition check on a word list that starts at nOffset of the line.
  void CheckConditionSyntaxWithOffset(const RawWords& kept, size_t nFrom, size_t nTo, size_t nOffset,
                                      const std::wstring& suffix) {
    // Empty words stand in for those before the list, so that the argument numbers in warnings
    // count from the start of the line.
    RawWords line(nOffset);
    line.insert(line.end(), kept.begin(), kept.end());
    CheckConditionSyntax(line, nFrom + nOffset, nTo + nOffset, suffix);
  }

  void CompileEnd(const RawWords& words, size_t nFirst) {
    if (m_blocks.empty()) Error(L"invalid END");
    NoArguments(words, nFirst);
    // A copy, since the pop below destroys the entry.
    SBlock block = m_blocks.back();
    m_blocks.pop_back();
    switch (block.m_nKind) {
      case kLoopBlock:
        Add(nullptr, kStatementJump, block.m_nContinueLabel);
        Place(block.m_nEndLabel);
        break;
      case kIfBlock:
        // Without an ELSE nothing jumps to the end label, so it needs no place.
        Place(block.m_nFalseLabel);
        break;
      case kElseBlock:
        // CompileElse has placed the false label already.
        Place(block.m_nEndLabel);
        break;
      case kElseIfBlock:
        // The last condition had no ELSE after it, so its false label and the end of the chain
        // fall together here.
        Place(block.m_nFalseLabel);
        Place(block.m_nEndLabel);
        break;
    }
  }

  // target := COND cond ? expr1 : expr2
  void CompileCond(const RawWords& words, size_t nFirst, size_t nCond) {
    // x := COND a = b ? 1 : 2 becomes: 0 jump to 3 if the condition is false, 1 x := 1, 2 jump to
    // 4, 3 x := 2.
    const size_t n = words.size();
    size_t nQuestion = 0, nColon = 0;
    for (size_t i = nCond + 1; i < n; ++i) {
      if (Is(words, i, L"?")) {
        if (nQuestion || nColon) Error(L"multiple/misplaced \"?\" in COND-statement");
        nQuestion = i;
      } else if (Is(words, i, L":")) {
        if (!nQuestion || nColon) Error(L"multiple/misplaced \":\" in COND-statement");
        nColon = i;
      }
    }
    // The condition and both expressions need at least one word each.
    if (!nQuestion || !nColon || nQuestion == nCond + 1 || nColon == nQuestion + 1 || nColon + 1 == n)
      Error(L"missing condition, expr1 and/or expr2 in COND-statement");
    std::wstring target = JoinSourceWords(words, nFirst, nCond);
    if (target.ends_with(L":=")) target.resize(target.size() - 2);
    while (!target.empty() && target.back() <= L' ') target.pop_back();
    int32_t nLabel = m_nNextLabel;
    AddCondition(words, nCond + 1, nQuestion, kStatementJumpIfFalse, nLabel, L" in COND-statement");
    std::wstring first = target + L" := " + JoinSourceWords(words, nQuestion + 1, nColon);
    Add(&first, kStatementPlain, 0);
    Add(nullptr, kStatementJump, nLabel + 1);
    Place(nLabel);
    std::wstring second = target + L" := " + JoinSourceWords(words, nColon + 1, n);
    Add(&second, kStatementPlain, 0);
    Place(nLabel + 1);
    m_nNextLabel += 2;
  }

  CMacroCode& m_code;
  CShellLog& m_log;
  // Counted from 0; messages add 1.
  int32_t m_nLine = 0;
  int32_t m_nNextLabel = 0;
  // The statement index for each label number, -1 until Place sets it.
  std::vector<int32_t> m_labelIndexes;
  std::vector<SBlock> m_blocks;
};

}  // namespace

// The constants are not used here. After an error the statements added so far remain, so a section
// that returned false is only partly filled.
bool CMacroCode::Compile(std::span<const CommandWord> header, const SNamedNode* pHeader, NamedList&, CShellLog& log) {
  m_nLinePosition = static_cast<int32_t>(pHeader->m_nFlags);
  return CMacroCompiler(*this, log).Run(header, pHeader);
}
