/*
 * Builds the table for NEW TABLE in one of three ways: by sharing the sound file's segment table,
 * by copying a table or port value, or by making a new one from field definitions. CreateNewTable
 * first reads the soft flag and the two sizes into an STableRequest, which the copying and
 * defining paths use for their codes and sizes. Each path returns either an item the caller takes
 * over or a null item with a code. A table whose definitions fail is destroyed before it can be
 * registered.
 */
#include "library/commands/new_table_item.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "library/commands/table_item.h"
#include "library/eval/port_value_reader.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell_env.h"
#include "shell/core/shell_env_hooks.h"
#include "shell/language/word_lists.h"
#include "shell/values/number_parser.h"

namespace {

// The order is part of the meaning: a word's position plus 1 is the field type, so Name is 1,
// String 2, Integer 3 and Number 4. The null pointer ends the list.
constexpr const wchar_t* kFieldTypeWords[] = {L"Name", L"String", L"Integer", L"Number", nullptr};

// A size of -1 means that the option was not given. A copy of a table then takes the source's
// size; elsewhere -1 is passed on, except for the start size of a port value's copy.
struct STableRequest {
  bool m_bSoft = false;
  int32_t m_nStartSize = -1;
  int32_t m_nChunkSize = -1;
};

int32_t Code(const STableRequest& request, int32_t hard, int32_t soft) { return request.m_bSoft ? soft : hard; }

// No table: its fields were refused as memory would refuse them.
SNewItem Made(std::unique_ptr<CShellTable> table) {
  // The code is worked out first because release() empties the pointer, after which a good table
  // would look like a missing one.
  const int32_t code = table ? 0 : rc::kOutOfMemory;
  return {table.release(), code};
}

// I=n and N=n: 110 for a missing value (or no field count), 111 for one that
// is no integer of 1 or more. N's failure wins; I's is reported after N.
int32_t ReadSizeOption(std::span<const OptionEntry> options, const wchar_t* letters, int32_t argc, int32_t& size) {
  const OptionEntry* option = FindOption(options, letters);
  if (!option) return 0;
  // Fewer than three words means type and name without a field count, so "t /I=5" gives 110
  // although 5 is a valid size.
  if (option->m_strValue.empty() || argc < 3) return rc::kOptionArgumentMissing;
  int32_t value = 0;
  if (!ParseInteger(option->m_strValue, value) || value < 1) return rc::kBadOptionArgument;
  size = value;
  return 0;
}

// The segment table of the current sound file, shared with it.
SNewItem SegmentTable(CShell& shell) {
  // The lock is held until the extra reference is taken, so the table cannot lose its last share
  // between the lookup and AddRef. If locking fails without a code, the soft allocation code
  // stands in, as 0 would read as success.
  int code = 0;
  if (!shell.LockCurrentSoundfile(&code)) return {nullptr, code != 0 ? code : rc::kCannotAllocateItemSoft};
  CItem* table = shell.GetEnvironment()->GetHooks().GetSegmentTable(shell.GetCurrentSoundfile());
  if (CShellItem* shared = SharedPart(table)) shared->AddRef();
  shell.UnlockCurrentSoundfile(0);
  return {table, 0};
}

// The source word is tried as a table name first and as an output port second. The request is
// passed by value, so the sizes filled in from the source stay local. T selects the tagged rows
// and wins over A, which selects all; with neither, only the structure is copied.
SNewItem CopyTable(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                   STableRequest request) {
  if (argc < 3) return {nullptr, Code(request, rc::kTooFewArguments, rc::kTooFewArgumentsSoft)};
  const std::wstring prefix = argc > 3 ? argv[3].m_strText : L"X";
  const bool transpose = HasOption(options, L"Rr");
  if (CShellTable* source = FindTableItem(shell, argv[2].m_strText)) {
    if (request.m_nStartSize < 0) request.m_nStartSize = source->GetStartSize();
    if (request.m_nChunkSize < 0) request.m_nChunkSize = source->GetChunkSize();
    const int rows = HasOption(options, L"Tt") ? 1 : HasOption(options, L"Aa") ? 2 : 0;
    return Made(CShellTable::CShellTableFromTable(&shell, *source, rows, transpose, prefix, request.m_nStartSize,
                                                  request.m_nChunkSize));
  }
  int type = 0;
  if (CSPOut* port = shell.FindOutPortByName(argv[2].m_strText, &type)) {
    return Made(ReadPortValue(*port, [&](const CShellData& value) {
      // Without I, the start size leaves room for two rows beyond the data: a value of 10 rows
      // starts with 12.
      const int32_t startSize = request.m_nStartSize < 0 ? value.GetRows() + 2 : request.m_nStartSize;
      return CShellTable::CShellTableFromData(&shell, value, transpose, prefix, startSize, request.m_nChunkSize);
    }));
  }
  return {nullptr, Code(request, rc::kTypeMismatch, rc::kTypeMismatchSoft)};
}

// "type:name:count" cut into its parts; the type word is empty for "name".
struct SFieldDefinition {
  std::wstring m_strType;
  std::wstring m_strName;
  std::wstring m_strCount;
  // Separates ":a", which has an empty type word and is refused, from "a", which takes the default
  // type.
  bool m_bTyped = false;
  bool m_bCounted = false;
};

// "Number:x:3" becomes type "Number", name "x" and count "3". Everything after the second colon
// belongs to the count, further colons included.
SFieldDefinition SplitDefinition(const std::wstring& word) {
  SFieldDefinition definition;
  const size_t colon = word.find(L':');
  if (colon == std::wstring::npos) {
    definition.m_strName = word;
    return definition;
  }
  definition.m_bTyped = true;
  definition.m_strType = word.substr(0, colon);
  const size_t second = word.find(L':', colon + 1);
  definition.m_strName = word.substr(colon + 1, second == std::wstring::npos ? std::wstring::npos : second - colon - 1);
  if (second != std::wstring::npos) {
    definition.m_bCounted = true;
    definition.m_strCount = word.substr(second + 1);
  }
  return definition;
}

// "*": the definitions plus count - 1 for each with a count of 1 or more;
// a sum beyond the 32-bit counts is held at the largest, which no table
// holds.
int32_t CountDefinedFields(std::span<CommandWord> definitions) {
  // Summed in 64 bits, so two counts of 2000000000 give 4000000000 without overflow and are then
  // held at 2147483647. A bad count adds 1 here and is reported later by DefineFields. A "*" among
  // the definitions also adds 1, for the slot it skips.
  int64_t count = 0;
  for (const CommandWord& word : definitions) {
    const SFieldDefinition definition = SplitDefinition(word.m_strText);
    int32_t repeat = 0;
    count += definition.m_bCounted && ParseInteger(definition.m_strCount, repeat) && repeat >= 1 ? repeat : 1;
  }
  return static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX));
}

// Walks the definitions with a running slot number and stops at the first failure, leaving the
// caller to drop the half-defined table. For "Integer:a * c", a goes to slot 0, slot 1 stays
// undefined and c goes to slot 2.
int32_t DefineFields(CShellTable& table, std::span<CommandWord> definitions, const STableRequest& request) {
  const int32_t defaultType = table.IsParameter() ? kFieldNum : kFieldString;
  int32_t slot = 0;
  for (const CommandWord& word : definitions) {
    if (word.m_strText == L"*") {
      ++slot;
      continue;
    }
    const SFieldDefinition definition = SplitDefinition(word.m_strText);
    int32_t type = defaultType;
    if (definition.m_bTyped) {
      const int index = FindKeywordIndex(definition.m_strType, kFieldTypeWords, kMatchNoCase);
      if (index < 0) return Code(request, rc::kBadFieldType, rc::kBadFieldTypeSoft);
      type = index + 1;
    }
    int32_t repeat = 0;
    if (definition.m_bCounted && (!ParseInteger(definition.m_strCount, repeat) || repeat < 1))
      return Code(request, rc::kBadFieldRepetition, rc::kBadFieldRepetitionSoft);
    int code = 0;
    if (!definition.m_bCounted) {
      if (!table.DefineField(request.m_bSoft, &code, slot++, type, definition.m_strName, 0, 0))
        return Code(request, rc::kBadFieldDefinition, rc::kBadFieldDefinitionSoft);
      continue;
    }
    // A stop between the fields is no fault of their definition.
    if (!table.DefineNumberedRun(request.m_bSoft, &code, slot, repeat, type, definition.m_strName, false, 0))
      return code == rc::kNotExecuted ? code : Code(request, rc::kBadFieldDefinition, rc::kBadFieldDefinitionSoft);
    // A run fills consecutive slots: "Number:x:3" at slot 0 makes x0 to x2, and the next
    // definition starts at slot 3.
    slot += repeat;
  }
  return 0;
}

// Of the kind letters, E wins over D and D over P. Without a count word the table gets one field
// and keeps kind 0; with one, a table of no chosen kind becomes extended. A count below 1 is
// answered like a missing argument.
SNewItem NewTable(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                  const STableRequest& request) {
  uint32_t kind = 0;
  if (HasOption(options, L"Ee"))
    kind = CShellTable::kExtended;
  else if (HasOption(options, L"Dd"))
    kind = CShellTable::kDirectory;
  else if (HasOption(options, L"Pp"))
    kind = CShellTable::kParameter;
  int32_t fields = 1;
  const std::span<CommandWord> definitions = argc > 3 ? argv.subspan(3, static_cast<size_t>(argc - 3))
                                                      : std::span<CommandWord>();
  if (argc > 2) {
    if (argv[2].m_strText == L"*")
      fields = CountDefinedFields(definitions);
    else if (!ParseInteger(argv[2].m_strText, fields))
      return {nullptr, Code(request, rc::kThirdArgumentInvalid, rc::kThirdArgumentInvalidSoft)};
    if (fields < 1) return {nullptr, Code(request, rc::kTooFewArguments, rc::kTooFewArgumentsSoft)};
    if (kind == 0) kind = CShellTable::kExtended;
  }
  // Refused as the memory would refuse it, before gigabytes of slots are made.
  if (!CShellTable::HoldsFields(fields)) return {nullptr, rc::kOutOfMemory};
  auto table = std::make_unique<CShellTable>(&shell, fields, kind, request.m_nStartSize, request.m_nChunkSize);
  if (const int32_t code = DefineFields(*table, definitions, request); code != 0) {
    table->ClearUsage();
    return {nullptr, code};
  }
  return Made(std::move(table));
}

}  // namespace

SNewItem CreateNewTable(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options) {
  STableRequest request;
  request.m_bSoft = HasOption(options, L"Ll");
  const int32_t startFailure = ReadSizeOption(options, L"Ii", argc, request.m_nStartSize);
  if (const int32_t code = ReadSizeOption(options, L"Nn", argc, request.m_nChunkSize); code != 0)
    return {nullptr, code};
  if (startFailure != 0) return {nullptr, startFailure};
  if (HasOption(options, L"Ss")) return SegmentTable(shell);
  if (HasOption(options, L"Cc")) return CopyTable(shell, argc, argv, options, request);
  return NewTable(shell, argc, argv, options, request);
}
