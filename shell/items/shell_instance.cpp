/*
 * Keeps a class marked as in use for as long as an instance of it exists, and keeps that
 * instance's own member table. Commands and attribute reads are handed on to outside functions,
 * the latter through a view built for the call. Assignment by subscript writes straight to the
 * member table. Destruction runs through the share count, so the object ends only when its last
 * reference is given back.
 */
#include "shell/items/shell_instance.h"

#include <cwchar>

#include "shell/core/shell.h"
#include "shell/core/shell_services.h"
#include "shell/items/instance_command.h"
#include "shell/items/link_item_attributes.h"
#include "shell/items/numeric_temp.h"
#include "shell/items/shell_instance_view.h"
#include "shell/language/macro_code.h"

CShellInstance::CShellInstance(CShell* shell, CMacroCode* pClass)
    : CShellItem(shell), m_pClass(pClass), m_pMembers(std::make_unique<VariableTable>()) {
  if (m_pClass) m_pClass->ChangeUseCount(1);
}

CShellInstance::~CShellInstance() {
  if (m_pClass) m_pClass->ChangeUseCount(-1);
}

void CShellInstance::Describe(std::wstring& text) {
  wchar_t buffer[160];
  std::swprintf(buffer, 160, L"CShellInstance %p for shell %p, class %p, table %p, usage count %d",
                static_cast<void*>(this), static_cast<void*>(GetShell()), static_cast<void*>(m_pClass),
                static_cast<void*>(m_pMembers.get()), GetShareCount());
  text = buffer;
}

int32_t CShellInstance::RunCommand(CShell& shell, std::span<const CommandWord> words,
                                   std::span<const OptionEntry> options) {
  return SetInstanceCommand(&shell, words, options, this);
}

void CShellInstance::AppendAttribute(CShell& shell, const std::vector<std::wstring>& args, std::wstring& text) {
  std::wstring attribute;
  CShellInstanceView view(shell, *this);
  ReadInstanceAttribute(shell, attribute, static_cast<int>(args.size()), args.data(), view);
  text += attribute;
}

int32_t CShellInstance::AssignElements(CShell& shell, SItemNode&, const std::vector<std::wstring>& args,
                                       SItemNode* pSource, const std::wstring& value) {
  // Needs at least one argument. One leading "&" is dropped, so name[&x] and name[x] set the same
  // member x.
  std::wstring_view member = args[0];
  if (!member.empty() && member[0] == L'&') member.remove_prefix(1);
  std::wstring text = value;
  // A numeric temporary as source is turned into text first; if that fails, its code is returned
  // and the member keeps its old value.
  const int32_t code = ItemAs<CNumericTemp>(pSource) ? shell.NumericTempToText(pSource, text) : 0;
  if (code == 0) m_pMembers->Set(member, text);
  return code;
}

void CShellInstance::Destroy(CShell& shell) {
  // Methods of a deleted instance run on without it; the destructor gives
  // its class's use back once the last holder lets go.
  shell.GetServices().ForgetInstance(shell, *this);
  // May delete this object, so nothing after it may touch a member.
  ReleaseFrom(shell);
}
