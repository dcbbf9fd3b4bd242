/*
 * Picks the attribute reader by the item's type code and hands it the shell, the arguments and the
 * output text unchanged.
 */
#include "items/item_attribute_readers.h"

#include "items/file/file_attribute.h"
#include "items/file/shell_file.h"
#include "items/table/shell_table.h"
#include "items/table/table_attribute.h"
#include "shell/core/shell.h"
#include "shell/items/shell_value.h"
#include "shell/items/value_attribute.h"

bool ReadDataItemAttribute(CShell& shell, int nType, void* pItem, int nCount, const std::wstring* pArgs,
                           std::wstring& text) {
  // A null item gets the same answer as an unknown kind, and text stays untouched.
  if (!pItem) return false;
  switch (nType) {
    case CShell::kTable:
      // The void pointer must have been made from a CShellItem pointer: only the second cast can
      // adjust the address where that base is not at the object's start.
      ReadTableAttribute(shell, text, nCount, pArgs, *static_cast<CShellTable*>(static_cast<CShellItem*>(pItem)));
      return true;
    case CShell::kFile:
      ReadFileAttribute(shell, text, nCount, pArgs, *static_cast<CShellFile*>(static_cast<CShellItem*>(pItem)));
      return true;
    case CShell::kValue:
      // Here pItem must be the CShellValue's own address, as no base is cast through.
      ReadValueAttribute(shell, text, nCount, pArgs, *static_cast<CShellValue*>(pItem));
      return true;
    default:
      return false;
  }
}
