#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "library/eval/function_name_map.h"
#include "shell/items/item.h"
#include "shell/values/num_matrix.h"

class CEvalResolver;
class CShell;

// Computes a numeric expression of a macro in one pass by recursive descent:
// every grammar level computes its value while it reads. Values are matrices;
// names are resolved through the shell's resolver, calls go to the built-in
// functions. One evaluator serves one shell thread; it may be given one
// expression after another.
class CExEval {
 public:
  explicit CExEval(CEvalResolver& resolver, const CFunctionNameMap& functions = FunctionNameMap());
  CExEval(const CExEval&) = delete;
  CExEval& operator=(const CExEval&) = delete;

  // Stores the text with leading and trailing blanks and tabs dropped and
  // every inner run of them made one blank; frees the result, clears the
  // error.
  bool SetExpression(std::wstring_view text);
  // Evaluates the stored text; true when the result has at least one row and
  // one column. Otherwise GetError() tells why (0: read without fault but the
  // value is empty).
  bool Evaluate();
  // The result when it holds a value, else null; the evaluator keeps it.
  const CNumMatrix* GetResult() const { return m_Result.IsValid() ? &m_Result : nullptr; }
  // 0, or the return code of the last failure.
  int32_t GetError() const { return m_nError; }
  // For a function that fails (code 33): why, in its own words ("X holds 200
  // samples, ..."). The failure's text then names the function and says
  // why; empty when the failure had no words.
  void Refuse(std::wstring_view why) { m_strRefusal = why; }
  const std::wstring& GetFailureText() const { return m_strFailure; }

  // For functions that run for long: the test to ask once per block of
  // work, from any of their threads; true once they should give up (the
  // program or the shell is ending). A function that gave up fails, and its
  // failure says it stopped.
  std::function<bool()> StopTest();

  // For functions: a line to the shell's log, and the folder for the files
  // they leave behind.
  void WriteLog(const std::wstring& text);
  std::wstring TempFolder() const;

  // A shell reports that it ends prematurely while this evaluator runs: the
  // fact goes to the resolver's report, nothing else happens.
  void OnShellDeath(const CShell* reportingShell);

 private:
  bool EvaluateText();

  bool ParseConditional(CNumMatrix& value, SItemNode** lvalue);
  // The infix levels from `level` up ("||" is 0, "^" 5; 6 is an operand).
  bool ParseInfix(int level, CNumMatrix& value, SItemNode** lvalue);
  bool ParseOperand(CNumMatrix& value, SItemNode** lvalue);
  bool ParseNumber(CNumMatrix& value);
  bool ParseName(CNumMatrix& value, SItemNode** lvalue);
  bool ParseCall(const SBuiltinFunction& function, CNumMatrix& value);
  bool CallFunction(const SBuiltinFunction& function, int32_t argCount, CNumMatrix* args, SItemNode* const* lvalues,
                    CNumMatrix& value);

  // Records the code unless an earlier one is set, the memory code instead
  // when a matrix could not be allocated since the evaluation began; always
  // false.
  bool Fail(int32_t code);
  void SkipBlank() {
    if (*m_pszCursor == L' ') ++m_pszCursor;
  }

  CEvalResolver& m_Resolver;
  const CFunctionNameMap& m_Functions;
  std::wstring m_strExpression;
  bool m_bHasExpression = false;
  const wchar_t* m_pszCursor = nullptr;
  int m_nDepth = 0;                    // operands inside operands, bounded against stack overflow
  unsigned m_nAllocationFailures = 0;  // CNumMatrix::AllocationFailures() when the evaluation began
  CNumMatrix m_Result;
  int32_t m_nError = 0;
  std::wstring m_strRefusal;  // the words of the function running now
  std::atomic<bool> m_bStopped{false};  // the stop test said yes to the function running now
  std::wstring m_strFailure;
};

// After an evaluation: the first time in the run that the power's guard
// changed a value, a line to the resolver's log says so.
void TellPowGuardOnce(CEvalResolver& resolver);
