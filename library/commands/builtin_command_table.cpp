#include "library/commands/builtin_command_table.h"

#include <array>
#include <vector>

#include "library/commands/arg_command.h"
#include "library/commands/command_keywords.h"
#include "library/commands/constants_command.h"
#include "library/commands/emsg_command.h"
#include "library/commands/environment_commands.h"
#include "library/commands/eval_command.h"
#include "library/commands/find_command.h"
#include "library/commands/interpret_command.h"
#include "library/commands/iref_command.h"
#include "library/commands/list_command.h"
#include "library/commands/msg_command.h"
#include "library/commands/name_command.h"
#include "library/commands/new_command.h"
#include "library/commands/position_command.h"
#include "library/commands/print_settings_command.h"
#include "library/commands/read_commands.h"
#include "library/commands/sound_file_commands.h"
#include "library/commands/source_commands.h"
#include "library/commands/spell_command.h"
#include "library/commands/system_command.h"
#include "library/commands/tags_command.h"
#include "library/commands/text_commands.h"
#include "library/commands/time_commands.h"
#include "library/commands/unique_command.h"
#include "library/commands/write_commands.h"
#include "shell/items/delete_command.h"
#include "shell/language/builtin_command_names.h"

namespace {

// The deletion reads the item names from its word 1 on.
int32_t DeleteItems(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                    int32_t, std::wstring&) {
  std::vector<CommandWord> words{{CommandWord::kPlain, L"DELETE"}};
  words.insert(words.end(), argv.begin(), argv.begin() + argc);
  return DeleteCommand(shell, words, options);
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
      {NumberCommand, kNoOpt, 1, 0, nullptr, kNone, kNone},        // INT
      {NumberCommand, kNoOpt, 1, 1, nullptr, kNone, kNone},        // NUM
      {ReadCommand, kOpt, 2, 1, nullptr, L"#READ", L"0"},          // READVAR
      {ReadCommand, kOpt, 2, 2, nullptr, L"#READ", L"0"},          // READSTR
      {ReadCommand, kOpt, 3, 3, nullptr, L"#READ", L"0"},          // READTAB
      {NewCommand, kOpt, 2, 0, pItemTypes, L"#NEW", L"*"},         // NEW
      {DeleteItems, kOpt, 1, 0, nullptr, L"RC", kNone},            // DELETE
      {MsgCommand, kOpt, 1, 0, pMessageKinds, L"#MSG", L"*"},      // MSG
      {FormatCommand, kNoOpt, 1, 0, nullptr, kNone, kNone},        // FORMAT
      {LengthCommand, kNoOpt, 0, 0, nullptr, kNone, kNone},        // LENGTH
      {SubstrCommand, kNoOpt, 1, 0, nullptr, kNone, kNone},        // SUBSTR
      {LowerCommand, kNoOpt, 1, 0, nullptr, kNone, kNone},         // LOWER
      {UpperCommand, kNoOpt, 1, 0, nullptr, kNone, kNone},         // UPPER
      {PwdCommand, kNoOpt, 0, 0, nullptr, kNone, kNone},           // PWD
      {KeywordCommand, kOpt, 0, 0, nullptr, kNone, kNone},         // KEYWORD
      {SegmentCommand, kOpt, 1, 0, nullptr, kNone, kNone},         // SEGMENT
      {WordCommand, kNoOpt, 0, 0, nullptr, kNone, kNone},          // WORD
      {FindCommand, kNoOpt, 3, 0, nullptr, kNone, kNone},          // FIND
      {PositionCommand, kNoOpt, 0, 0, nullptr, kNone, kNone},      // POSITION
      {ListCommand, kNoOpt, 1, 0, pListKinds, kNone, kNone},       // LIST
      {WordsCommand, kNoOpt, 0, 0, nullptr, kNone, kNone},         // WORDS
      {TagsCommand, kNoOpt, 2, 0, nullptr, kNone, kNone},          // TAGS
      {DriveCommand, kOpt, 0, 0, nullptr, kNone, kNone},           // DRIVE
      {ReadCommand, kOpt, 2, 0, nullptr, L"#READ", L"0"},          // READ
      {WriteCommand, kOpt, 0, 0, nullptr, L"RC", kNone},           // WRITE
      {WriteCommand, kOpt, 0, 1, nullptr, L"RC", kNone},           // WRITELOG
      {LoadCommand, kOpt, 2, 0, pSourceKinds, L"RC", kNone},       // LOAD
      {UnloadCommand, kOpt, 2, 0, pSourceKinds, L"RC", kNone},     // UNLOAD
      {SystemCommand, kNoOpt, 0, 0, nullptr, L"RC", kNone},        // SYSTEM
      {SystemCommand, kNoOpt, 0, 1, nullptr, L"RC", kNone},        // SYSTEMX
      {TimeCommand, kNoOpt, 0, 0, nullptr, kNone, kNone},          // TIME
      {TimeCommand, kNoOpt, 0, 1, nullptr, kNone, kNone},          // TSET
      {TGetCommand, kOpt, 0, 0, nullptr, kNone, kNone},            // TGET
      {UniqueCommand, kNoOpt, 0, 0, nullptr, kNone, kNone},        // UNIQUE
      {MsgCommand, kOpt, 1, 0, pMessageKinds, L"#MSG", L"*"},      // MESSAGE
      {SysInfoCommand, kNoOpt, 0, 0, nullptr, kNone, kNone},       // SYSINFO
      {TranslateCommand, kOpt, 3, 0, nullptr, kNone, kNone},       // TRANSLATE
      {SftruncateCommand, kNoOpt, 1, 0, nullptr, kNone, kNone},    // SFTRUNCATE
      {PrintSettingsCommand, kNoOpt, 0, 1, nullptr, kNone, kNone},  // PRINTDIALOG
      {ConstantsCommand, kNoOpt, 0, 0, nullptr, kNone, kNone},     // ZEQCONSTANTS
      {PrintSettingsCommand, kNoOpt, 0, 0, nullptr, kNone, kNone},  // PRINTSETTINGS
      {EnvCommand, kNoOpt, 1, 0, nullptr, kNone, kNone},           // ENV
      {ReverseCommand, kNoOpt, 1, 0, nullptr, kNone, kNone},       // REVERSE
      {EvalCommand, kNoOpt, 1, 0, nullptr, kNone, kNone},          // EVAL
      {InterpretCommand, kOpt, 1, 0, nullptr, kNone, kNone},       // INTERPRET
      {IrefCommand, kOpt, 1, 0, nullptr, kNone, kNone},            // IREF
      {NameCommand, kNoOpt, 0, 0, nullptr, kNone, kNone},          // NAME
      {EmsgCommand, kNoOpt, 1, 0, nullptr, kNone, kNone},          // EMSG
      {NumberCommand, kNoOpt, 0, 2, nullptr, kNone, kNone},        // INTCHECK
      {NumberCommand, kNoOpt, 0, 3, nullptr, kNone, kNone},        // NUMCHECK
      {EvalCommand, kNoOpt, 0, 1, nullptr, kNone, kNone},          // EVALCHECK
      {LengthCommand, kOpt, 0, 1, nullptr, kNone, kNone},          // LINELENGTH
      {ArgCommand, kOpt, 0, 0, nullptr, kNone, kNone},             // ARG
      {WordCommand, kOpt, 0, 1, nullptr, kNone, kNone},            // TOKEN
      {QuoteCommand, kOpt, 0, 0, nullptr, kNone, kNone},           // QUOTE
      {TrimCommand, kOpt, 0, 0, nullptr, kNone, kNone},            // TRIM
      {SystemCommand, kNoOpt, 0, 2, nullptr, L"RC", kNone},        // SYSTEMCALL
      {SystemCommand, kNoOpt, 0, 3, nullptr, L"RC", kNone},        // SYSTEMCALLX
      {ReadCommand, kNoOpt, 8, 4, nullptr, kNone, kNone},          // PARSECELLMESSAGE
      {ReadCommand, kNoOpt, 8, 4, nullptr, kNone, kNone},          // PARSECELLMSG
      {SpellCommand, kOpt, 1, 0, nullptr, kNone, kNone},           // SPELL
      {StrchrCommand, kOpt, 1, 0, nullptr, kNone, kNone},          // STRCHR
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
