#include "library/eval/ex_eval.h"

#include <cstdint>
#include <cwchar>
#include <iterator>
#include <new>
#include <vector>

#include "library/eval/eval_resolver.h"
#include "library/eval/expression_syntax.h"
#include "shell/core/return_codes.h"
#include "shell/values/decimal_text.h"

namespace {

constexpr int32_t kLValueCodeCount = 8;

std::wstring FormatPointer(const void* pointer) {
  wchar_t text[32];
  std::swprintf(text, std::size(text), L"%p", pointer);
  return text;
}

class CDepthGuard {
 public:
  explicit CDepthGuard(int& depth) : m_nDepth(++depth), m_rDepth(depth) {}
  ~CDepthGuard() { --m_rDepth; }
  bool IsTooDeep() const { return m_nDepth > kMaxOperandDepth; }

 private:
  int m_nDepth;
  int& m_rDepth;
};

}  // namespace

CExEval::CExEval(CEvalResolver& resolver, const CFunctionNameMap& functions)
    : m_Resolver(resolver), m_Functions(functions) {}

bool CExEval::SetExpression(std::wstring_view text) {
  m_Result.Free();
  m_nError = 0;
  CollapseBlanks(text, m_strExpression);
  m_bHasExpression = true;
  return true;
}

// Inline in Evaluate, its one caller: a call of its own would cost each
// evaluation.
[[gnu::always_inline]] inline bool CExEval::EvaluateText() {
  m_Result.Free();
  if (!m_bHasExpression) {
    m_nError = rc::kEmptyExpression;
    return false;
  }
  m_nError = 0;
  m_strFailure.clear();
  m_nDepth = 0;
  m_nAllocationFailures = CNumMatrix::AllocationFailures();
  m_pszCursor = m_strExpression.c_str();
  try {
    bool bDone = ParseConditional(m_Result, nullptr);
    if (bDone) {
      SkipBlank();
      // An embedded null character is left-over text too, never an end.
      if (m_pszCursor != m_strExpression.c_str() + m_strExpression.size()) bDone = Fail(rc::kEndOfExpressionExpected);
    }
    if (bDone) return m_Result.IsValid();
  } catch (const std::bad_alloc&) {
    Fail(rc::kOutOfMemory);
  } catch (...) {
    Fail(rc::kDoesNotCompute);
  }
  m_Result.Free();
  return false;
}

bool CExEval::Evaluate() {
  const bool bDone = EvaluateText();
  if (PowGuardNoticeWaits()) [[unlikely]]
    TellPowGuardOnce(m_Resolver);
  return bDone;
}

void CExEval::OnShellDeath(const CShell* reportingShell) {
  m_Resolver.ReportInternalError(L"Internal error in CExEval " + FormatPointer(this) + L" (current expression \"" +
                                 (m_bHasExpression ? m_strExpression : std::wstring()) + L"\"): shell " +
                                 FormatPointer(reportingShell) + L" is reporting its premature death (my shell is " +
                                 FormatPointer(m_Resolver.GetShell()) + L").");
}

bool CExEval::Fail(int32_t code) {
  if (m_nError == 0) m_nError = CNumMatrix::AllocationFailures() != m_nAllocationFailures ? rc::kOutOfMemory : code;
  return false;
}

// or-expression ["?" or-expression ":" or-expression]. Both parts are always
// computed; the condition holds when any element is not zero.
bool CExEval::ParseConditional(CNumMatrix& value, SItemNode** lvalue) {
  if (!ParseInfix(0, value, lvalue)) return false;
  if (*m_pszCursor != L'?' || !OpensConditional(m_pszCursor)) return true;
  ++m_pszCursor;
  if (lvalue) *lvalue = nullptr;
  CNumMatrix thenPart;
  if (!ParseInfix(0, thenPart, nullptr)) return false;
  SkipBlank();
  if (*m_pszCursor != L':') return Fail(rc::kColonExpected);
  ++m_pszCursor;
  CNumMatrix elsePart;
  if (!ParseInfix(0, elsePart, nullptr)) return false;
  value = value.IsAnyNonZero() ? std::move(thenPart) : std::move(elsePart);
  return true;
}

// The levels from `level` up, by precedence climbing: an operand, then
// while an operator of one of these levels follows, its right operand is
// everything that binds tighter, combined into value (left-associative). A
// "?" before an operator marks it element-wise; a "?" without an operator
// of these levels is left for the levels below. One call per operand rather
// than one per level keeps the recursion shallow.
bool CExEval::ParseInfix(int level, CNumMatrix& value, SItemNode** lvalue) {
  if (!ParseOperand(value, lvalue)) return false;
  CNumMatrix right;
  bool bMarker = false;
  int opLevel = 0;
  while (const SInfixOperator* op = TakeInfixOperator(level, m_pszCursor, bMarker, opLevel)) {
    if (!ParseInfix(opLevel + 1, right, nullptr)) return false;
    if (lvalue) *lvalue = nullptr;
    if (!op->m_pfnApply(value, right, bMarker)) return Fail(op->m_nCode);
  }
  return true;
}

bool CExEval::ParseOperand(CNumMatrix& value, SItemNode** lvalue) {
  CDepthGuard depth(m_nDepth);
  if (depth.IsTooDeep()) return Fail(rc::kStackOverflow);
  if (lvalue) *lvalue = nullptr;
  SkipBlank();
  const wchar_t c = *m_pszCursor;
  switch (c) {
    case L'(':
      ++m_pszCursor;
      if (!ParseConditional(value, lvalue)) return false;
      SkipBlank();
      if (*m_pszCursor != L')') return Fail(rc::kClosedBracketExpected);
      ++m_pszCursor;
      return true;
    case L'|':
      ++m_pszCursor;
      if (!ParseConditional(value, nullptr)) return false;
      SkipBlank();
      if (*m_pszCursor != L'|') return Fail(rc::kBarExpected);
      ++m_pszCursor;
      value.Abs();  // a failure leaves no value, which the next step refuses
      return true;
    case L'-':
      ++m_pszCursor;
      return ParseOperand(value, nullptr) && (value.Negate() || Fail(rc::kNegationFailed));
    case L'\0':
      return Fail(rc::kUnexpectedEnd);
    default:
      break;
  }
  if (c == L'!' && m_pszCursor[1] != L'=') {
    ++m_pszCursor;
    return ParseOperand(value, nullptr) && (value.LogicalNot() || Fail(rc::kLogicalNotFailed));
  }
  if (StartsNumber(m_pszCursor)) return ParseNumber(value);
  if (!IsExpressionLetter(c)) return Fail(rc::kTerminalOrBracketExpected);
  return ParseName(value, lvalue);
}

bool CExEval::ParseNumber(CNumMatrix& value) {
  // Bounded by the text's end: a view up to the terminator would measure the
  // rest of the text at every number.
  const std::wstring_view rest(m_pszCursor, m_strExpression.c_str() + m_strExpression.size());
  size_t length = 0;
  double number = 0.0;
  if (!ReadDecimalNumber(rest, length, number)) return Fail(rc::kTerminalOrBracketExpected);
  m_pszCursor += length;
  return value.CreateFilled(number, 1, 1) || Fail(rc::kIncompatibleAssignment);
}

// An item or port name runs over letters, digits, "#" and "."; a function
// name over letters and digits only.
bool CExEval::ParseName(CNumMatrix& value, SItemNode** lvalue) {
  const wchar_t* const start = m_pszCursor;
  const wchar_t* end = start + 1;
  while (IsExpressionAlphanumeric(*end) || *end == L'#' || *end == L'.') ++end;
  const std::wstring_view name(start, end);
  SItemNode* tableNode = nullptr;
  if (m_Resolver.LoadOperand(name, value, &tableNode)) {
    m_pszCursor = end;
    if (lvalue) *lvalue = tableNode;
    return true;
  }
  end = start + 1;
  while (IsExpressionAlphanumeric(*end)) ++end;
  const SBuiltinFunction* function = m_Functions.Find(std::wstring_view(start, end));
  if (!function) {
    m_Resolver.TellUnknownName(name);
    return Fail(rc::kBadFunctionName);
  }
  m_pszCursor = end;
  return ParseCall(*function, value);
}

// The argument list after a function name: none, "()" or "(" arguments ")".
bool CExEval::ParseCall(const SBuiltinFunction& function, CNumMatrix& value) {
  const int32_t maxArgs = function.m_nMaxArgs < 0 ? kMaxCallArgs : function.m_nMaxArgs;
  SkipBlank();
  if (*m_pszCursor != L'(') return CallFunction(function, 0, nullptr, nullptr, value);
  ++m_pszCursor;
  SkipBlank();
  std::vector<CNumMatrix> args(static_cast<size_t>(maxArgs));
  std::vector<SItemNode*> lvalues(static_cast<size_t>(maxArgs), nullptr);
  int32_t argCount = 0;
  if (*m_pszCursor == L')') {
    ++m_pszCursor;
  } else {
    if (maxArgs == 0) return Fail(rc::kTooManyArguments);
    for (;;) {
      if (!ParseConditional(args[argCount], &lvalues[argCount])) return false;
      ++argCount;
      SkipBlank();
      if (*m_pszCursor == L')') {
        ++m_pszCursor;
        break;
      }
      if (*m_pszCursor != L',') return Fail(rc::kCommaExpected);
      ++m_pszCursor;
      if (argCount == maxArgs) return Fail(rc::kTooManyArguments);
    }
  }
  return CallFunction(function, argCount, args.data(), lvalues.data(), value);
}

// The receiving matrix is emptied first, so a function that computes nothing
// can never hand on a value an earlier operand left there.
bool CExEval::CallFunction(const SBuiltinFunction& function, int32_t argCount, CNumMatrix* args,
                           SItemNode* const* lvalues, CNumMatrix& value) {
  if (argCount < function.m_nMinArgs) return Fail(rc::kTooFewArguments);
  value.Free();
  m_strRefusal.clear();
  m_bStopped = false;
  if (!function.m_pfnHandler(*this, argCount, args, value)) {
    value.Free();
    if (m_bStopped) m_strRefusal = L"stopped, as the program or its shell ends";
    if (m_nError == 0 && !m_strRefusal.empty())
      m_strFailure = L"eval function " + std::wstring(function.m_pszName) + L" failed: " + m_strRefusal;
    return Fail(rc::kEvalFunctionFailed);
  }
  for (int32_t k = 0; k < argCount; ++k) {
    if (!args[k].m_bChanged) continue;
    if (!lvalues[k]) return Fail(k < kLValueCodeCount ? rc::kFirstArgumentNotLValue + k : rc::kArgumentNotLValue);
    const int32_t code = m_Resolver.WriteBackTable(lvalues[k], args[k]);
    if (code != 0) return Fail(code);
  }
  return true;
}

std::function<bool()> CExEval::StopTest() {
  return [this] {
    if (m_Resolver.IsStopping()) m_bStopped = true;
    return m_bStopped.load();
  };
}

void TellPowGuardOnce(CEvalResolver& resolver) {
  if (!TakePowGuardNotice()) return;
  try {
    resolver.WriteLog(L"^: a negative number to a power that is not whole has no real value; "
                      L"it was raised to the power's whole part (told once a run)");
  } catch (const std::bad_alloc&) {
    // The line is lost; the value stands.
  }
}

void CExEval::WriteLog(const std::wstring& text) { m_Resolver.WriteLog(text); }

std::wstring CExEval::TempFolder() const { return m_Resolver.TempFolder(); }
