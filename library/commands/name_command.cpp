#include "library/commands/name_command.h"

#include "shell/core/keyword_table.h"
#include "shell/core/return_codes.h"
#include "shell/language/name_check.h"

namespace {

const wchar_t* const kNameKinds[] = {L"ITEM", L"TABLEFIELD", L"SEGMENT", L"XMLATTRIBUTE", L"XMLID", L"UNC", nullptr};
constexpr int32_t kUnc = 5;

}  // namespace

std::span<const wchar_t* const> NameTypeWords() { return ListWords(kNameKinds); }

int32_t NameCommand(CShell&, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry>, int32_t,
                    std::wstring& result) {
  result.clear();
  if (argc < 1) return rc::kTooFewArguments;
  static const KeywordTable kinds(kNameKinds);
  int32_t kind = 0;
  if (argc > 1 && argv[1].m_strText != L"*") kind = kinds.Lookup(argv[1].m_strText, true);
  const bool repair = argc > 2 && argv[2].m_strText == L"1";
  std::wstring text = argv[0].m_strText;
  if (kind == kUnc) {
    // This system has no network names to resolve a path into, so a path is
    // its own universal form only where repair was asked for.
    if (repair) result = text;
    return 0;
  }
  if (kind < 0) return rc::kSecondArgumentInvalid;
  if (CheckIdentifier(text, kind, repair)) result = text;
  return 0;
}
