// The VALUE item's face towards its shell: what CItem asks of it.
#include "items/value/set_value_command.h"
#include "items/value/shell_value.h"
#include "items/value/value_assignment.h"
#include "items/value/value_attribute.h"

int32_t CShellValue::RunCommand(CShell& shell, std::span<const CommandWord> words,
                                std::span<const OptionEntry> options) {
  return SetValueCommand(&shell, words, options, this);
}

// Reads into a string of its own because ReadValueAttribute replaces the text it is given, and
// what the caller has gathered so far must stay in front.
void CShellValue::AppendAttribute(CShell& shell, const std::vector<std::wstring>& args, std::wstring& text) {
  std::wstring attribute;
  ReadValueAttribute(shell, attribute, static_cast<int>(args.size()), args.data(), *this);
  text += attribute;
}

std::wstring CShellValue::GetCountText() { return GetValueRowCountText(*this); }

bool CShellValue::GetValueText(std::wstring& text) { return GetValueItemText(*this, text); }

// The item has one output, so the words are not looked at. The flag pointer may be null.
CSPOut* CShellValue::GetOutPort(const std::wstring_view*, bool* pSpu) {
  if (pSpu) *pSpu = false;
  return &m_output;
}

// The node argument is not needed, since this object is the target.
int32_t CShellValue::AssignWhole(CShell& shell, SItemNode&, SItemNode* pSource, const std::wstring& value) {
  return AssignWholeValue(shell, *this, pSource, value);
}

int32_t CShellValue::AssignElements(CShell& shell, SItemNode&, const std::vector<std::wstring>& args,
                                    SItemNode* pSource, const std::wstring& value) {
  return AssignValueElements(shell, *this, args, pSource, value);
}

// OnTimer comes first: a timer that is not this item's returns false and leaves *pElapsed
// untouched. The elapsed time is read after the tick is handled, even if that tick stopped the
// timer. pElapsed must not be null.
bool CShellValue::ClaimTimer(uint32_t nTimerId, uintptr_t* pElapsed) {
  if (!OnTimer(nTimerId)) return false;
  *pElapsed = GetElapsed(true);
  return true;
}
