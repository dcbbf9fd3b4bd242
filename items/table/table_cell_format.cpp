#include "items/table/table_cell_format.h"

#include <string_view>

#include "shell/language/format_arguments.h"
#include "shell/values/number_text.h"

bool AppendMissingSymbol(const STableField& field, double value, std::wstring& out) {
  if (!field.m_bMissingMode || value != field.m_dMissingValue) return false;
  if (field.m_strMissingSymbol == L"<blank>")
    out += L' ';
  else if (field.m_strMissingSymbol != L"<empty>")
    out += field.m_strMissingSymbol;
  return true;
}

namespace {

// The tables' own number form, "%.20lg" (a field's with a trailing blank),
// asks for every digit that tells the value: the shortest text that reads
// back to it, the program's one text of a number, not the binary value's
// exact expansion. The blanks after it are its tail.
bool IsOwnNumberForm(std::wstring_view format, std::wstring_view& tail) {
  constexpr std::wstring_view kForm = L"%.20lg";
  if (!format.starts_with(kForm) || format.find_first_not_of(L' ', kForm.size()) != std::wstring_view::npos)
    return false;
  tail = format.substr(kForm.size());
  return true;
}

}  // namespace

void AppendNumberText(const STableField& field, double value, const std::wstring& format, wchar_t decimal,
                      std::wstring& out) {
  if (AppendMissingSymbol(field, value, out)) return;
  if (std::wstring_view tail; IsOwnNumberForm(format, tail)) {
    const size_t start = out.size();
    AppendNumber(value, out);
    if (const size_t dot = out.find(L'.', start); dot != std::wstring::npos) out[dot] = decimal;
    out += tail;
    return;
  }
  std::wstring text;
  int code = 0;
  if (FormatArguments({}, format.c_str(), text, code, true, value, decimal))
    out += text;
  else
    AppendNumber(value, out);
}

void FormatCellText(const STableField& field, const std::wstring& valueSep, wchar_t decimal, const STableCell& cell,
                    std::wstring& text) {
  text.clear();
  if (field.m_bNamePrefix) text = field.m_strName + valueSep;
  if (IsTextFieldType(cell.m_nType)) {
    const CommandWord word{CommandWord::kPlain, cell.m_strText};
    std::wstring formatted;
    int code = 0;
    text += FormatArguments({&word, 1}, field.m_strFormat.c_str(), formatted, code) ? formatted : cell.m_strText;
  } else if (cell.m_nType == kFieldInt) {
    AppendNumberText(field, cell.m_nValue * field.m_dScale, field.m_strFormat, decimal, text);
  } else if (cell.m_nType == kFieldNum) {
    AppendNumberText(field, cell.m_dValue * field.m_dScale, field.m_strFormat, decimal, text);
  }
}
