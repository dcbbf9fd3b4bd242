/*
 * Maps field types 1 to 4 to their default display format and their name, as static text; other
 * types give empty text.
 */
#include "items/table/table_field.h"

const wchar_t* DefaultFieldFormat(int32_t type) {
  switch (type) {
    case 1:
    case 2:
      return L"%s ";
    case 3:
      return L"%.0f ";
    case 4:
      return L"%.20lg ";
    default:
      return L"";
  }
}

const wchar_t* FieldTypeName(int32_t type) {
  static const wchar_t* const kNames[] = {L"", L"NAME", L"STRING", L"INT", L"NUM"};
  return (type >= 1 && type <= 4) ? kNames[type] : kNames[0];
}
