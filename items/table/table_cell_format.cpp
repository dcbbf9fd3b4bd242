#include "items/table/table_cell_format.h"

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

void AppendNumberText(const STableField& field, double value, const std::wstring& format, wchar_t decimal,
                      std::wstring& out) {
  if (AppendMissingSymbol(field, value, out)) return;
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
