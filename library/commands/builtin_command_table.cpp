/*
 * Holds the process-wide records that tell the executor how to run built-in commands, and finds
 * them by index or by name. MakeRecords lists the records by hand. The STables constructor then
 * places each one at the index that FindBuiltinCommand gives for its name and adds it to the
 * sorted name list. Both lookups hand out pointers into the same vector, so a command found either
 * way is the same object. The first call to one of the three public functions builds everything,
 * and nothing is changed after that.
 */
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
  // Word 0 is a filler that stands where a full statement has its command name. With argv {x} the
  // call gets {DELETE, x}, so the first item name sits at word 1.
  std::vector<CommandWord> words{{CommandWord::kPlain, L"DELETE"}};
  // Takes argc words rather than the whole span, since argc is the count left after option
  // extraction. The options travel separately.
  words.insert(words.end(), argv.begin(), argv.begin() + argc);
  return DeleteCommand(shell, words, options);
}

// Names for the third field of a record, so that the rows below don't show a bare true or false.
constexpr bool kOpt = true;
constexpr bool kNoOpt = false;
// A typed null for the two string fields, m_pszResultVar and m_pszDefault.
constexpr const wchar_t* kNone = nullptr;

// Each record names its command; the order here does not matter.
std::vector<SBuiltinCommand> MakeRecords() {
  // The records keep these addresses for the life of the process. That works because each function
  // returns a reference to its own static table, built here on the first call.
  const KeywordTable* pItemTypes = &ItemTypeKeywords();
  const KeywordTable* pListKinds = &ListKindKeywords();
  const KeywordTable* pMessageKinds = &MessageKindKeywords();
  const KeywordTable* pSourceKinds = &SourceKindKeywords();
  // The fields are positional, in the order of SBuiltinCommand: name, handler, options, least
  // argument count, mode, sub-keywords, result variable, default and words compiler. READTAB thus
  // takes options, needs 3 arguments, runs ReadCommand in mode 3, and yields #READ after success
  // or 0 after a failure. Names that share a handler are told apart by mode, as with
  // NumberCommand: INT 0, NUM 1, INTCHECK 2, NUMCHECK 3. Where a sub-keyword table is given, the
  // keyword's index replaces the mode in the row.
  return {
      {L"INT", NumberCommand, kNoOpt, 1, 0, nullptr, kNone, kNone},
      {L"NUM", NumberCommand, kNoOpt, 1, 1, nullptr, kNone, kNone},
      {L"READVAR", ReadCommand, kOpt, 2, 1, nullptr, L"#READ", L"0"},
      {L"READSTR", ReadCommand, kOpt, 2, 2, nullptr, L"#READ", L"0"},
      {L"READTAB", ReadCommand, kOpt, 3, 3, nullptr, L"#READ", L"0"},
      {L"NEW", NewCommand, kOpt, 2, 0, pItemTypes, L"#NEW", L"*"},
      {L"DELETE", DeleteItems, kOpt, 1, 0, nullptr, L"RC", kNone},
      {L"MSG", MsgCommand, kOpt, 1, 0, pMessageKinds, L"#MSG", L"*"},
      {L"FORMAT", FormatCommand, kNoOpt, 1, 0, nullptr, kNone, kNone},
      {L"LENGTH", LengthCommand, kNoOpt, 0, 0, nullptr, kNone, kNone},
      {L"SUBSTR", SubstrCommand, kNoOpt, 1, 0, nullptr, kNone, kNone},
      {L"LOWER", LowerCommand, kNoOpt, 1, 0, nullptr, kNone, kNone},
      {L"UPPER", UpperCommand, kNoOpt, 1, 0, nullptr, kNone, kNone},
      {L"PWD", PwdCommand, kNoOpt, 0, 0, nullptr, kNone, kNone},
      {L"KEYWORD", KeywordCommand, kOpt, 0, 0, nullptr, kNone, kNone},
      {L"SEGMENT", SegmentCommand, kOpt, 1, 0, nullptr, kNone, kNone},
      {L"WORD", WordCommand, kNoOpt, 0, 0, nullptr, kNone, kNone},
      {L"FIND", FindCommand, kNoOpt, 3, 0, nullptr, kNone, kNone},
      {L"POSITION", PositionCommand, kNoOpt, 0, 0, nullptr, kNone, kNone},
      {L"LIST", ListCommand, kNoOpt, 1, 0, pListKinds, kNone, kNone},
      {L"WORDS", WordsCommand, kNoOpt, 0, 0, nullptr, kNone, kNone},
      {L"TAGS", TagsCommand, kNoOpt, 2, 0, nullptr, kNone, kNone},
      {L"DRIVE", DriveCommand, kOpt, 0, 0, nullptr, kNone, kNone},
      {L"READ", ReadCommand, kOpt, 2, 0, nullptr, L"#READ", L"0"},
      {L"WRITE", WriteCommand, kOpt, 0, 0, nullptr, L"RC", kNone},
      {L"WRITELOG", WriteCommand, kOpt, 0, 1, nullptr, L"RC", kNone},
      {L"LOAD", LoadCommand, kOpt, 2, 0, pSourceKinds, L"RC", kNone},
      {L"UNLOAD", UnloadCommand, kOpt, 2, 0, pSourceKinds, L"RC", kNone},
      {L"SYSTEM", SystemCommand, kNoOpt, 0, 0, nullptr, L"RC", kNone},
      {L"SYSTEMX", SystemCommand, kNoOpt, 0, 1, nullptr, L"RC", kNone},
      {L"TIME", TimeCommand, kNoOpt, 0, 0, nullptr, kNone, kNone},
      {L"TSET", TimeCommand, kNoOpt, 0, 1, nullptr, kNone, kNone},
      {L"TGET", TGetCommand, kOpt, 0, 0, nullptr, kNone, kNone},
      {L"UNIQUE", UniqueCommand, kNoOpt, 0, 0, nullptr, kNone, kNone},
      {L"MESSAGE", MsgCommand, kOpt, 1, 0, pMessageKinds, L"#MSG", L"*"},
      {L"SYSINFO", SysInfoCommand, kNoOpt, 0, 0, nullptr, kNone, kNone},
      {L"TRANSLATE", TranslateCommand, kOpt, 3, 0, nullptr, kNone, kNone},
      {L"SFTRUNCATE", SftruncateCommand, kNoOpt, 1, 0, nullptr, kNone, kNone},
      {L"PRINTDIALOG", PrintSettingsCommand, kNoOpt, 0, 1, nullptr, kNone, kNone},
      {L"ZEQCONSTANTS", ConstantsCommand, kNoOpt, 0, 0, nullptr, kNone, kNone},
      {L"PRINTSETTINGS", PrintSettingsCommand, kNoOpt, 0, 0, nullptr, kNone, kNone},
      {L"ENV", EnvCommand, kNoOpt, 1, 0, nullptr, kNone, kNone},
      {L"REVERSE", ReverseCommand, kNoOpt, 1, 0, nullptr, kNone, kNone},
      {L"EVAL", EvalCommand, kNoOpt, 1, 0, nullptr, kNone, kNone, CompileEvalWords},
      {L"INTERPRET", InterpretCommand, kOpt, 1, 0, nullptr, kNone, kNone},
      {L"IREF", IrefCommand, kOpt, 1, 0, nullptr, kNone, kNone},
      {L"NAME", NameCommand, kNoOpt, 0, 0, nullptr, kNone, kNone},
      {L"EMSG", EmsgCommand, kNoOpt, 1, 0, nullptr, kNone, kNone},
      {L"INTCHECK", NumberCommand, kNoOpt, 0, 2, nullptr, kNone, kNone},
      {L"NUMCHECK", NumberCommand, kNoOpt, 0, 3, nullptr, kNone, kNone},
      {L"EVALCHECK", EvalCommand, kNoOpt, 0, 1, nullptr, kNone, kNone, CompileEvalWords},
      {L"LINELENGTH", LengthCommand, kOpt, 0, 1, nullptr, kNone, kNone},
      {L"ARG", ArgCommand, kOpt, 0, 0, nullptr, kNone, kNone},
      {L"TOKEN", WordCommand, kOpt, 0, 1, nullptr, kNone, kNone},
      {L"QUOTE", QuoteCommand, kOpt, 0, 0, nullptr, kNone, kNone},
      {L"TRIM", TrimCommand, kOpt, 0, 0, nullptr, kNone, kNone},
      {L"SYSTEMCALL", SystemCommand, kNoOpt, 0, 2, nullptr, L"RC", kNone},
      {L"SYSTEMCALLX", SystemCommand, kNoOpt, 0, 3, nullptr, L"RC", kNone},
      {L"PARSECELLMESSAGE", ReadCommand, kNoOpt, 8, 4, nullptr, kNone, kNone},
      {L"PARSECELLMSG", ReadCommand, kNoOpt, 8, 4, nullptr, kNone, kNone},
      {L"SPELL", SpellCommand, kOpt, 1, 0, nullptr, kNone, kNone},
      {L"STRCHR", StrchrCommand, kOpt, 1, 0, nullptr, kNone, kNone},
  };
}

// The records at the indexes compiled statements hold (those of the command
// names), and the names to the records. An index whose name no record
// claims keeps an empty record (no handler).
struct STables {
  // Must not grow or be reordered once the constructor has run, because m_byIndex and m_names
  // point at its elements. It is declared first, so it is filled before the constructor body takes
  // those addresses.
  std::vector<SBuiltinCommand> m_records = MakeRecords();
  std::array<const SBuiltinCommand*, kBuiltinCommandCount> m_byIndex{};
  SortedNamedList m_names;

  STables() {
    // Static, because m_byIndex keeps pointing at it after the constructor returns.
    static const SBuiltinCommand kUnclaimed{L""};
    // Filling before the loop means that an index without a record still leads to a real object,
    // so GetBuiltinCommand never dereferences null.
    m_byIndex.fill(&kUnclaimed);
    // Iterates by reference, since the address of the element itself is stored, not that of a
    // copy.
    for (SBuiltinCommand& record : m_records) {
      // A negative index means that the name is not among the built-in command names. Such a
      // record gets no slot in m_byIndex but is still added to m_names below.
      if (int index = FindBuiltinCommand(record.m_pszName); index >= 0) {
        m_byIndex[static_cast<size_t>(index)] = &record;
        // Of the records above, EVAL and EVALCHECK bring a words compiler. It is registered under
        // the same index that compiled statements hold.
        if (record.m_pfnCompileWords) RegisterWordsCompiler(index, record.m_pfnCompileWords);
      }
      m_names.Add(record.m_pszName, &record, 0);
    }
  }
};

// Never destroyed: shell threads may still read it while the process ends.
const STables& Tables() {
  // A function-local static is initialized once even if several threads arrive together; the
  // others wait until the constructor is done.
  static const STables* pTables = new STables;
  return *pTables;
}

}  // namespace

// Called for its side effects alone: the tables get built and the words compilers registered.
void BuildCommandTable() { Tables(); }

// at() throws std::out_of_range for an index past the end. A negative one turns into a huge size_t
// and throws as well.
const SBuiltinCommand& GetBuiltinCommand(int index) { return *Tables().m_byIndex.at(static_cast<size_t>(index)); }

// The reference stays valid until the process ends, because the tables are never freed.
const SortedNamedList& BuiltinCommandTable() { return Tables().m_names; }
