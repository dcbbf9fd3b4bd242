#include "library/commands/builtin_command_table.h"

#include <array>

#include "library/commands/command_keywords.h"
#include "library/commands/source_commands.h"
#include "library/commands/spell_command.h"
#include "library/commands/write_commands.h"
#include "shell/language/builtin_command_names.h"

namespace {

int32_t NotBuilt(CShell&, int32_t, std::span<CommandWord>, std::span<const OptionEntry>, int32_t, std::wstring&) {
  return kCommandNotBuilt;
}

constexpr bool kOpt = true;
constexpr bool kNoOpt = false;
constexpr const wchar_t* kNone = nullptr;

using RecordArray = std::array<SBuiltinCommand, kBuiltinCommandCount>;

// In the order of kBuiltinCommandNames.
RecordArray MakeRecords() {
  const KeywordTable* pItemTypes = &ItemTypeKeywords();
  const KeywordTable* pListKinds = &ListKindKeywords();
  const KeywordTable* pMessageKinds = &MessageKindKeywords();
  const KeywordTable* pSourceKinds = &SourceKindKeywords();
  return RecordArray{{
      {NotBuilt, kNoOpt, 1, 0, nullptr, kNone, kNone},             // INT
      {NotBuilt, kNoOpt, 1, 1, nullptr, kNone, kNone},             // NUM
      {NotBuilt, kOpt, 2, 1, nullptr, L"#READ", L"0"},             // READVAR
      {NotBuilt, kOpt, 2, 2, nullptr, L"#READ", L"0"},             // READSTR
      {NotBuilt, kOpt, 3, 3, nullptr, L"#READ", L"0"},             // READTAB
      {NotBuilt, kOpt, 2, 0, pItemTypes, L"#NEW", L"*"},           // NEW
      {NotBuilt, kOpt, 1, 0, nullptr, L"RC", kNone},               // DELETE
      {NotBuilt, kOpt, 1, 0, pMessageKinds, L"#MSG", L"*"},        // MSG
      {NotBuilt, kNoOpt, 1, 0, nullptr, kNone, kNone},             // FORMAT
      {NotBuilt, kNoOpt, 0, 0, nullptr, kNone, kNone},             // LENGTH
      {NotBuilt, kNoOpt, 1, 0, nullptr, kNone, kNone},             // SUBSTR
      {NotBuilt, kNoOpt, 1, 0, nullptr, kNone, kNone},             // LOWER
      {NotBuilt, kNoOpt, 1, 0, nullptr, kNone, kNone},             // UPPER
      {NotBuilt, kNoOpt, 0, 0, nullptr, kNone, kNone},             // PWD
      {NotBuilt, kOpt, 0, 0, nullptr, kNone, kNone},               // KEYWORD
      {NotBuilt, kOpt, 1, 0, nullptr, kNone, kNone},               // SEGMENT
      {NotBuilt, kNoOpt, 0, 0, nullptr, kNone, kNone},             // WORD
      {NotBuilt, kNoOpt, 3, 0, nullptr, kNone, kNone},             // FIND
      {NotBuilt, kNoOpt, 0, 0, nullptr, kNone, kNone},             // POSITION
      {NotBuilt, kNoOpt, 1, 0, pListKinds, kNone, kNone},          // LIST
      {NotBuilt, kNoOpt, 0, 0, nullptr, kNone, kNone},             // WORDS
      {NotBuilt, kNoOpt, 2, 0, nullptr, kNone, kNone},             // TAGS
      {NotBuilt, kOpt, 0, 0, nullptr, kNone, kNone},               // DRIVE
      {NotBuilt, kOpt, 2, 0, nullptr, L"#READ", L"0"},             // READ
      {WriteCommand, kOpt, 0, 0, nullptr, L"RC", kNone},           // WRITE
      {WriteCommand, kOpt, 0, 1, nullptr, L"RC", kNone},           // WRITELOG
      {LoadCommand, kOpt, 2, 0, pSourceKinds, L"RC", kNone},       // LOAD
      {UnloadCommand, kOpt, 2, 0, pSourceKinds, L"RC", kNone},     // UNLOAD
      {NotBuilt, kNoOpt, 0, 0, nullptr, L"RC", kNone},             // SYSTEM
      {NotBuilt, kNoOpt, 0, 1, nullptr, L"RC", kNone},             // SYSTEMX
      {NotBuilt, kNoOpt, 0, 0, nullptr, kNone, kNone},             // TIME
      {NotBuilt, kNoOpt, 0, 1, nullptr, kNone, kNone},             // TSET
      {NotBuilt, kOpt, 0, 0, nullptr, kNone, kNone},               // TGET
      {NotBuilt, kNoOpt, 0, 0, nullptr, kNone, kNone},             // UNIQUE
      {NotBuilt, kOpt, 1, 0, pMessageKinds, L"#MSG", L"*"},        // MESSAGE
      {NotBuilt, kNoOpt, 0, 0, nullptr, kNone, kNone},             // SYSINFO
      {NotBuilt, kOpt, 3, 0, nullptr, kNone, kNone},               // TRANSLATE
      {NotBuilt, kNoOpt, 1, 0, nullptr, kNone, kNone},             // SFTRUNCATE
      {NotBuilt, kNoOpt, 0, 1, nullptr, kNone, kNone},             // PRINTDIALOG
      {NotBuilt, kNoOpt, 0, 0, nullptr, kNone, kNone},             // ZEQCONSTANTS
      {NotBuilt, kNoOpt, 0, 0, nullptr, kNone, kNone},             // PRINTSETTINGS
      {NotBuilt, kNoOpt, 1, 0, nullptr, kNone, kNone},             // ENV
      {NotBuilt, kNoOpt, 1, 0, nullptr, kNone, kNone},             // REVERSE
      {NotBuilt, kNoOpt, 1, 0, nullptr, kNone, kNone},             // EVAL
      {NotBuilt, kOpt, 1, 0, nullptr, kNone, kNone},               // INTERPRET
      {NotBuilt, kOpt, 1, 0, nullptr, kNone, kNone},               // IREF
      {NotBuilt, kNoOpt, 0, 0, nullptr, kNone, kNone},             // NAME
      {NotBuilt, kNoOpt, 1, 0, nullptr, kNone, kNone},             // EMSG
      {NotBuilt, kNoOpt, 0, 2, nullptr, kNone, kNone},             // INTCHECK
      {NotBuilt, kNoOpt, 0, 3, nullptr, kNone, kNone},             // NUMCHECK
      {NotBuilt, kNoOpt, 0, 1, nullptr, kNone, kNone},             // EVALCHECK
      {NotBuilt, kOpt, 0, 1, nullptr, kNone, kNone},               // LINELENGTH
      {NotBuilt, kOpt, 0, 0, nullptr, kNone, kNone},               // ARG
      {NotBuilt, kOpt, 0, 1, nullptr, kNone, kNone},               // TOKEN
      {NotBuilt, kOpt, 0, 0, nullptr, kNone, kNone},               // QUOTE
      {NotBuilt, kOpt, 0, 0, nullptr, kNone, kNone},               // TRIM
      {NotBuilt, kNoOpt, 0, 2, nullptr, L"RC", kNone},             // SYSTEMCALL
      {NotBuilt, kNoOpt, 0, 3, nullptr, L"RC", kNone},             // SYSTEMCALLX
      {NotBuilt, kNoOpt, 8, 4, nullptr, kNone, kNone},             // PARSECELLMESSAGE
      {NotBuilt, kNoOpt, 8, 4, nullptr, kNone, kNone},             // PARSECELLMSG
      {SpellCommand, kOpt, 1, 0, nullptr, kNone, kNone},           // SPELL
      {NotBuilt, kOpt, 1, 0, nullptr, kNone, kNone},               // STRCHR
  }};
}

struct STables {
  RecordArray m_records = MakeRecords();
  SortedNamedList m_names;

  STables() {
    for (size_t i = 0; i < kBuiltinCommandCount; ++i) m_names.Add(kBuiltinCommandNames[i], &m_records[i], 0);
  }
};

// Never destroyed: shell threads may still read it while the process ends.
const STables& Tables() {
  static const STables* pTables = new STables;
  return *pTables;
}

}  // namespace

void BuildCommandTable() { Tables(); }

const SBuiltinCommand& GetBuiltinCommand(int index) { return Tables().m_records.at(static_cast<size_t>(index)); }

const SortedNamedList& BuiltinCommandTable() { return Tables().m_names; }
