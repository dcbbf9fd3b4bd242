// SET on a DDECONV item: POKE, REQUEST, ADVISE, STOPADVISE and EXECUTE.
#include <cwchar>

#include "items/dde/dde_formats.h"
#include "items/dde/dde_table_conversion.h"
#include "items/dde/shell_dde_conv.h"
#include "items/table/shell_table.h"
#include "shell/core/keyword_table.h"
#include "shell/core/shell.h"
#include "shell/language/command_options.h"
#include "shell/language/command_words.h"

namespace {

enum { kPoke, kRequest, kAdvise, kStopAdvise, kExecute };
const wchar_t* const kKeywords[] = {L"POKE", L"REQUEST", L"ADVISE", L"STOPADVISE", L"EXECUTE", nullptr};
const wchar_t* const kFormats[] = {L"TEXT", L"XLTABLE", L"CSV", L"UNICODETEXT", nullptr};

enum Code : int32_t {
  kNoMemory = 1,
  kTooFew = 2,
  kTooMany = 3,
  kInvalidOption = 5,
  kMissingOption = 6,
  kSecond = 65,
  kThird = 66,
  kFourth = 67,
  kFifth = 68,
  kSixth = 69,
  kConversionFailed = 268,
  kPokeFailed = 269,
  kRequestFailed = 270,
  kAdviseFailed = 271,
  kStopAdviseFailed = 272,
  kExecuteFailed = 273,
};

constexpr uint32_t kDefaultRequestTimeout = 100;

// The data of a POKE or ADVISE in the format: the word as text, or the
// named TABLE item converted; a code on failure.
int32_t PokeData(CShell& shell, int32_t format, const std::wstring& word, std::string& data) {
  switch (format) {
    case CShellDDEConv::kText:
      data = dde_format::EncodeText(word);
      return 0;
    case CShellDDEConv::kUnicodeText:
      data = dde_format::EncodeUnicodeText(word);
      return 0;
    default: {
      auto* table = shell.FindItemOf<CShellTable>(word);
      if (!table) return kFifth;
      const bool ok = format == CShellDDEConv::kXlTable ? TableToXlTable(*table, &shell, data)
                                                         : TableToCsv(*table, &shell, data);
      return ok ? 0 : kConversionFailed;
    }
  }
}

}  // namespace

int32_t CShellDDEConv::RunCommand(CShell& shell, std::span<const CommandWord> words,
                                  std::span<const OptionEntry> options) {
  static const KeywordTable keywords(kKeywords);
  static const KeywordTable formats(kFormats);
  const size_t n = words.size();
  auto word = [&](size_t i) -> const std::wstring& {
    static const std::wstring kEmpty;
    return i < n ? words[i].m_strText : kEmpty;
  };
  if (n < 2) return kTooFew;
  const int32_t keyword = keywords.Lookup(word(1), false);
  const int32_t format = n > 3 ? formats.Lookup(word(3), false) : -1;

  switch (keyword) {
    case kPoke: {
      if (n < 5) return kTooFew;
      if (word(2).empty()) return kThird;
      if (format < 0) return kFourth;
      std::string data;
      if (const int32_t code = PokeData(shell, format, word(4), data)) return code;
      return Poke(word(2), format, data) ? 0 : kPokeFailed;
    }
    case kRequest: {
      if (n < 5) return kTooFew;
      if (word(2).empty()) return kThird;
      if (format != kText && format != kXlTable && format != kCsv) return kFourth;
      if (format != kText && !shell.FindItemOf<CShellTable>(word(4))) return kFifth;
      int32_t timeout = static_cast<int32_t>(kDefaultRequestTimeout);
      if (n > 5) timeout = static_cast<int32_t>(std::wcstol(word(5).c_str(), nullptr, 10));
      if (timeout < 0) return kSixth;
      return Request(word(2), format, word(4), static_cast<uint32_t>(timeout)) ? 0 : kRequestFailed;
    }
    case kAdvise: {
      if (n < 4) return kTooFew;
      if (word(2).empty()) return kThird;
      if (format < 0) return kFourth;
      if (n > 4 && word(4).empty()) return kInvalidOption;
      if ((format == kXlTable || format == kCsv) && n > 4 && !shell.FindItemOf<CShellTable>(word(4))) return kFifth;
      const OptionEntry* link = FindOption(options, L"WwHh");
      if (!link) return kMissingOption;
      const int mode = (link->m_cLetter == L'H' || link->m_cLetter == L'h') ? 1 : 0;
      return Advise(word(2), format, n > 4 ? word(4) : std::wstring(), mode) ? 0 : kAdviseFailed;
    }
    case kStopAdvise:
      return StopAdvise(n > 2 ? word(2) : std::wstring()) ? 0 : kStopAdviseFailed;
    case kExecute:
      if (n < 3) return kTooFew;
      if (n > 3) return kTooMany;
      if (word(2).empty()) return kThird;
      return Execute(word(2)) ? 0 : kExecuteFailed;
    default:
      return kSecond;
  }
}
