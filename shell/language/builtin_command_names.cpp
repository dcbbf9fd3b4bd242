/*
 * Maps built-in command names to their table index. The array gives the name at an index, and a
 * sorted list, filled from that array on the first lookup, answers the reverse question. Each list
 * node carries the array index in its value pointer, so the list's own sort order never leaks out
 * to callers.
 */
#include "shell/language/builtin_command_names.h"

#include <cstdint>

#include "shell/core/sorted_named_list.h"

const wchar_t* const kBuiltinCommandNames[kBuiltinCommandCount] = {
    L"INT",      L"NUM",          L"READVAR",       L"READSTR",     L"READTAB",    L"NEW",         L"DELETE",
    L"MSG",      L"FORMAT",       L"LENGTH",        L"SUBSTR",      L"LOWER",      L"UPPER",       L"PWD",
    L"KEYWORD",  L"SEGMENT",      L"WORD",          L"FIND",        L"POSITION",   L"LIST",        L"WORDS",
    L"TAGS",     L"DRIVE",        L"READ",          L"WRITE",       L"WRITELOG",   L"LOAD",        L"UNLOAD",
    L"SYSTEM",   L"SYSTEMX",      L"TIME",          L"TSET",        L"TGET",       L"UNIQUE",      L"MESSAGE",
    L"SYSINFO",  L"TRANSLATE",    L"SFTRUNCATE",    L"PRINTDIALOG", L"ZEQCONSTANTS", L"PRINTSETTINGS", L"ENV",
    L"REVERSE",  L"EVAL",         L"INTERPRET",     L"IREF",        L"NAME",       L"EMSG",        L"INTCHECK",
    L"NUMCHECK", L"EVALCHECK",    L"LINELENGTH",    L"ARG",         L"TOKEN",      L"QUOTE",       L"TRIM",
    L"SYSTEMCALL", L"SYSTEMCALLX", L"PARSECELLMESSAGE", L"PARSECELLMSG", L"SPELL",  L"STRCHR",
};

namespace {

// Built once; never written afterwards, so readers in any thread are safe
// (FindKey does not move the cursor).
const SortedNamedList& NameIndex() {
  // The initializer runs once even when several threads make the first lookup together. The list
  // is never deleted, so lookups made during program exit still find it.
  static const SortedNamedList* pIndex = [] {
    auto* pList = new SortedNamedList;
    for (size_t i = 0; i < kBuiltinCommandCount; ++i)
      pList->Add(kBuiltinCommandNames[i], reinterpret_cast<void*>(static_cast<intptr_t>(i)), 0);
    return pList;
  }();
  return *pIndex;
}

}  // namespace

int FindBuiltinCommand(std::wstring_view name) {
  if (name.empty()) return -1;
  const SNamedNode* pNode = NameIndex().FindKey(name);
  // INT has index 0, which is stored as a null value pointer. A miss must therefore be told by the
  // node, not by its value.
  return pNode ? static_cast<int>(reinterpret_cast<intptr_t>(pNode->m_pValue)) : -1;
}
