/*
 * Answers the attributes of an INSTANCE item as text, taking everything from the view it is
 * handed. The class chain supplies class, parent and base; the first argument selects a keyword
 * or, as a lone word that is none, names a member variable. VARIABLE or MEMBER without a name
 * leaves the caller's text as it was.
 */
#include <string_view>

#include "shell/core/key_compare.h"
#include "shell/core/keyword_table.h"
#include "shell/core/variable_table.h"
#include "shell/items/item_attribute.h"
#include "shell/items/link_item_attributes.h"

namespace {

// The order must match kInstanceKeywords, as the selected position goes straight into the switch:
// 3 and !SHELL both give the shell.
enum { kInstanceClass, kInstanceParent, kInstanceVariable, kInstanceShell, kInstanceBase, kInstanceUsers, kInstanceMember };
constexpr const wchar_t* kInstanceKeywords[] = {L"CLASS", L"PARENT", L"VARIABLE", L"SHELL", L"BASE", L"USERS", L"MEMBER",
                                        nullptr};

std::wstring Member(const CInstanceView& instance, std::wstring_view name) {
  if (!name.empty() && name[0] == L'&') name.remove_prefix(1);
  VariableTable* pMembers = instance.GetMembers();
  return pMembers && !name.empty() ? pMembers->Get(name) : std::wstring();
}

// The chain runs from the instance's own class to its base, so the nearest definition decides:
// with run in both C and A of the chain C, B, A, the prefix of C counts, and public_ comes back as
// public.
std::wstring MethodAccess(const CInstanceView& instance, const std::wstring& method) {
  std::wstring prefix;
  for (const std::wstring& name : instance.GetClassChain())
    if (instance.FindMethod(name, method, prefix)) {
      if (!prefix.empty() && prefix.back() == L'_') prefix.pop_back();
      return prefix;
    }
  return {};
}

}  // namespace

void ReadInstanceAttribute(CShell&, std::wstring& text, int nCount, const std::wstring* pArgs,
                           const CInstanceView& instance) {
  static const KeywordTable keywords(kInstanceKeywords);
  std::vector<std::wstring> chain = instance.GetClassChain();
  std::wstring className = chain.empty() ? std::wstring() : chain.front();
  std::wstring parent = chain.size() > 1 ? chain[1] : std::wstring();
  if (nCount == kDescribeItem || !pArgs) {
    text = L"class=" + className + L", shell=" + ShellKeyText(instance.GetOwnerShell()) +
           L", users=" + std::to_wstring(instance.GetShareCount());
    if (!parent.empty()) text += L", parent=" + parent + L", base=" + chain.back();
    return;
  }
  if (nCount < 1) return;
  switch (SelectAttributeKeyword(keywords, pArgs[0], true)) {
    case kInstanceClass:
      text = className;
      break;
    case kInstanceParent:
      text = parent;
      break;
    case kInstanceVariable:
      if (nCount >= 2) text = Member(instance, pArgs[1]);
      break;
    case kInstanceShell:
      text = ShellKeyText(instance.GetOwnerShell());
      break;
    case kInstanceBase:
      if (nCount < 2) {
        if (!chain.empty()) text = chain.back();
      } else {
        bool bFound = false;
        // The instance's own class counts too, and case does not: in the chain C, B, A the name a
        // gives 1 and D gives 0.
        for (const std::wstring& name : chain) bFound |= EqualNoCase(name, pArgs[1]);
        text = FlagText(bFound);
      }
      break;
    case kInstanceUsers:
      text = std::to_wstring(instance.GetShareCount());
      break;
    case kInstanceMember:
      if (nCount >= 2) text = MethodAccess(instance, pArgs[1]);
      break;
    default:
      // With a second argument an unknown word is not tried as a variable, and the text stays
      // untouched.
      if (nCount == 1) text = Member(instance, pArgs[0]);
      break;
  }
}
