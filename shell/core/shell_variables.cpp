/*
 * Resolves a variable name to the table that holds it, reads or writes it there, and keeps the
 * return code that RC and EMSG show. The setters and getters pass a small lambda to WriteVariable
 * or ReadVariable, which choose the table, take the environment lock for global names and hand
 * over the key. While ReadsReturnCode() holds, RC and EMSG are built from m_nReturnCode instead of
 * being looked up. Assigning either one first copies both into m_variables, and the next
 * SetReturnCode empties them again.
 */
#include "shell/core/shell.h"

#include <algorithm>
#include <charconv>

#include "platform/memory/memory_reserve.h"
#include "shell/core/key_compare.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell_env.h"
#include "shell/core/shell_services.h"
#include "shell/items/shell_instance.h"

namespace {

// Where "item.member" splits, or npos. Names are short: a plain loop beats
// the library's search call.
size_t FindMemberPoint(std::wstring_view name) {
  const auto it = std::find(name.begin(), name.end(), L'.');
  return it == name.end() ? std::wstring_view::npos : static_cast<size_t>(it - name.begin());
}

// Lets "item.&name" and "item.name" reach the same member. Only one & is dropped, and an empty
// member stays empty.
std::wstring_view StripMemberPrefix(std::wstring_view member) {
  return !member.empty() && member[0] == L'&' ? member.substr(1) : member;
}

enum class ReturnCodeVariable { kNone, kCode, kMessage };

ReturnCodeVariable ReturnCodeVariableOf(std::wstring_view name) {
  using namespace std::string_view_literals;
  if (EqualNoCase(name, L"RC"sv)) return ReturnCodeVariable::kCode;
  if (EqualNoCase(name, L"EMSG"sv)) return ReturnCodeVariable::kMessage;
  return ReturnCodeVariable::kNone;
}

// EMSG is the detail a command gave for the code, else the table text.
void AppendReturnCode(int32_t nCode, const std::wstring* pDetail, ReturnCodeVariable which, std::wstring& text) {
  if (which == ReturnCodeVariable::kMessage) {
    // Code 0 adds nothing for EMSG, even when a detail is passed.
    if (nCode != 0) text += pDetail ? pDetail->c_str() : GetRCMessage(nCode);
    return;
  }
  // The longest value, -2147483648, takes 11 characters, so to_chars cannot run out of room. It
  // writes no terminator, hence the append by range.
  char digits[12];
  char* end = std::to_chars(digits, digits + sizeof digits, nCode).ptr;
  text.append(digits, end);
}

// RC or EMSG while they are read from the code (bFromCode); only the shell's
// own table has them, which only names without a scope prefix reach.
ReturnCodeVariable CodeVariableOf(bool bFromCode, std::wstring_view name) {
  return bFromCode ? ReturnCodeVariableOf(name) : ReturnCodeVariable::kNone;
}

// RC and EMSG a macro assigned give way to the code set now. Apart, so that
// the code every statement sets saves no registers for this seldom work.
[[gnu::noinline]] void EmptyAssignedReturnCode(VariableTable& variables) {
  // One lock spans both writes, so that nobody holding it sees one name emptied and the other
  // still assigned.
  platform::CriticalSectionLock lock(variables.GetLock());
  variables.SetUnderLock(L"RC", L"");
  variables.SetUnderLock(L"EMSG", L"");
}

}  // namespace

void CShell::SetReturnCode(int32_t nCode) {
  if (m_bReturnCodeAssigned) [[unlikely]] {
    EmptyAssignedReturnCode(m_variables);
    m_bReturnCodeAssigned = false;
  }
  // A detail lasts only while the same code is set in the same statement. With a detail for code 5
  // from statement 12, setting 5 again in statement 12 keeps it; setting 0, or setting 5 in
  // statement 13, drops it.
  if (m_nDetailCode != 0 && (nCode != m_nDetailCode || m_nStatement != m_nDetailStatement)) {
    m_nDetailCode = 0;
    m_strReturnDetail.clear();
  }
  m_nReturnCode = nCode;
  m_bReturnCodeSet = true;
  // Memory is full: what the reserve held lets the next statements run.
  if (nCode == rc::kOutOfMemory) [[unlikely]] {
    m_bMemoryRefused = true;
    platform::ReleaseMemoryReserve();
  }
}

// Does not set the return code itself. Call it before SetReturnCode, with the same code and in the
// same statement, or that call discards the text.
void CShell::SetReturnDetail(int32_t nCode, std::wstring text) {
  // A stored code of 0 means there is no detail. The text must be tested before it is moved from
  // on the next line.
  m_nDetailCode = text.empty() ? 0 : nCode;
  m_strReturnDetail = std::move(text);
  m_nDetailStatement = m_nStatement;
}

// Stores "table text: why" as the detail and hands the code back, so that a caller can pass it
// straight on to SetReturnCode.
int32_t CShell::SetReturnReason(int32_t nCode, std::wstring_view why) {
  std::wstring text = GetRCMessage(nCode);
  text += L": ";
  text += why;
  SetReturnDetail(nCode, std::move(text));
  return nCode;
}

// Strips the prefix from the caller's name only when the scope's table exists: "#n" becomes "n" in
// m_pLocals, but stays "#n" in m_variables when there is no frame.
VariableTable* CShell::SelectOtherScope(std::wstring_view& name) {
  if (name.empty()) return &m_variables;
  VariableTable* pTable = nullptr;
  switch (name[0]) {
    case L'@':
      pTable = m_pEnv ? &m_pEnv->GetGlobalVariables() : nullptr;
      break;
    case L'#':
      pTable = m_pLocals;
      break;
    case L'&':
      pTable = m_pServices->GetInstanceVariables(*this);
      break;
    default:
      return &m_variables;
  }
  if (!pTable) return &m_variables;  // no frame or instance: the shell's own, prefix and all
  name.remove_prefix(1);
  return pTable;
}

template <class Write>
void CShell::WriteVariable(std::wstring_view name, Write write) {
  // The first point splits, so "a.b.c" means member "b.c" of item "a". A dotted name never falls
  // back to a plain variable: without such an instance the write is silently dropped.
  if (size_t nPoint = FindMemberPoint(name); nPoint != std::wstring_view::npos) {
    if (auto* pInstance = FindItemOf<CShellInstance>(name.substr(0, nPoint)))
      write(pInstance->GetMembers(), StripMemberPrefix(name.substr(nPoint + 1)));
    return;
  }
  // Must be noted before SelectScope, which takes the name by reference and may remove the @.
  bool bGlobal = !name.empty() && name[0] == L'@';
  VariableTable* pTable = SelectScope(name);
  // Runs before the write below, which then replaces just one of the two. With code 5, assigning 0
  // to RC first stores "5" and the message for 5, then overwrites RC with "0", and EMSG still
  // tells of 5.
  if (pTable == &m_variables && CodeVariableOf(ReadsReturnCode(), name) != ReturnCodeVariable::kNone) {
    // The table takes both over, so that the other one keeps its text.
    std::wstring code, message;
    AppendReturnCode(m_nReturnCode, nullptr, ReturnCodeVariable::kCode, code);
    AppendReturnCode(m_nReturnCode, ReturnDetail(), ReturnCodeVariable::kMessage, message);
    platform::CriticalSectionLock lock(m_variables.GetLock());
    m_variables.SetUnderLock(L"RC", code);
    m_variables.SetUnderLock(L"EMSG", message);
    m_bReturnCodeAssigned = true;
  }
  // The environment lock is held for the whole write. Without an environment an @ name is in the
  // shell's own table and needs no such lock.
  if (bGlobal && m_pEnv) {
    platform::CriticalSectionLock lock(m_pEnv->GetLock());
    write(*pTable, name);
  } else {
    write(*pTable, name);
  }
}

template <class Read>
bool CShell::ReadVariable(std::wstring_view name, Read read) {
  if (size_t nPoint = FindMemberPoint(name); nPoint != std::wstring_view::npos) {
    auto* pInstance = FindItemOf<CShellInstance>(name.substr(0, nPoint));
    // A missing instance gives false without calling read, so the caller's output stays as it was.
    return pInstance && read(pInstance->GetMembers(), StripMemberPrefix(name.substr(nPoint + 1)));
  }
  bool bGlobal = !name.empty() && name[0] == L'@';
  VariableTable* pTable = SelectScope(name);
  if (bGlobal && m_pEnv) {
    platform::CriticalSectionLock lock(m_pEnv->GetLock());
    return read(*pTable, name);
  }
  return read(*pTable, name);
}

int32_t CShell::SetVariable(std::wstring_view name, std::wstring_view value, bool bConvertTemps) {
  // Declared out here because value may come to view it, and it has to live until WriteVariable
  // returns.
  std::wstring converted;
  int32_t code = 0;
  if (bConvertTemps && !value.empty())
    if (SItemNode* pTemp = FindItemNode(value, kNumericTemp)) {
      // A failed conversion does not stop the write: whatever text it left is stored, and the code
      // goes back to the caller.
      code = NumericTempToText(pTemp, converted);
      value = converted;
    }
  WriteVariable(name, [value](VariableTable& table, std::wstring_view key) { table.Set(key, value); });
  return code;
}

// If a dotted name finds no instance, Take is not called and value keeps its text.
void CShell::TakeVariable(std::wstring_view name, std::wstring& value) {
  WriteVariable(name, [&value](VariableTable& table, std::wstring_view key) { table.Take(key, value); });
}

void CShell::SetVariableNumber(std::wstring_view name, double value) {
  WriteVariable(name, [value](VariableTable& table, std::wstring_view key) { table.SetNumber(key, value); });
}

std::wstring CShell::GetVariable(std::wstring_view name, std::wstring* pCopy) {
  std::wstring value;
  AppendVariable(name, value);
  if (pCopy) *pCopy = value;
  return value;
}

void CShell::AppendVariable(std::wstring_view name, std::wstring& text) {
  // Tested before any table is searched. The whole name is compared, so "#RC" or "item.RC" is read
  // as an ordinary variable.
  if (ReturnCodeVariable which = CodeVariableOf(ReadsReturnCode(), name); which != ReturnCodeVariable::kNone) {
    AppendReturnCode(m_nReturnCode, ReturnDetail(), which, text);
    return;
  }
  ReadVariable(name, [&text](VariableTable& table, std::wstring_view key) {
    table.AppendTo(key, text);
    return true;
  });
}

bool CShell::ReadVariableNumber(std::wstring_view name, double& value, VariableTable::TextNumberReader readText) {
  if (ReturnCodeVariable which = CodeVariableOf(ReadsReturnCode(), name); which != ReturnCodeVariable::kNone) {
    std::wstring text;
    // The code's text goes through the same reader as table text, so that reader also decides
    // whether an EMSG counts as a number.
    AppendReturnCode(m_nReturnCode, ReturnDetail(), which, text);
    return readText(text, value);
  }
  return ReadVariable(name, [&value, readText](VariableTable& table, std::wstring_view key) {
    return table.ReadNumber(key, value, readText);
  });
}
