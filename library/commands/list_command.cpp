/*
 * Names everything of one kind, such as a shell's tables or the loaded macros, and counts it,
 * writing the names into a table if one is given. The command settles the table and field first,
 * then hands a sink to a walk chosen by its mode; the walk passes each name to the sink and
 * returns the count, which becomes the result. Items come from the shell's own item table, the
 * other kinds from the environment under its lock. If memory cuts the rows short, the command
 * fails with a detail text instead of a count.
 */
#include "library/commands/list_command.h"

#include <functional>
#include <optional>

#include "items/table/refused_item.h"
#include "items/table/table_row_feeder.h"
#include "library/commands/table_item.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell_env.h"
#include "shell/items/argument_parsers.h"
#include "shell/language/macro_code.h"

namespace {

// The kinds after the twelve item types.
enum : int32_t { kShells = 12, kMacroCode = 13, kSpuCode = 14, kSoundFiles = 15, kClasses = 16 };

using NameSink = std::function<void(const std::wstring&)>;

int32_t ListItems(CShell& shell, int32_t type, const NameSink& sink) {
  int32_t count = 0;
  for (SItemNode* node = shell.GetItemTable().GetHead(); node; node = node->m_pNext) {
    if (static_cast<int32_t>(node->m_nFlags & CShell::kTypeMask) != type) continue;
    sink(std::wstring(node->GetKey()));
    ++count;
  }
  return count;
}

int32_t ListShells(CShellEnv& env, const NameSink& sink) {
  int32_t count = 0;
  for (CShell* other = env.GetNextShell(nullptr); other; other = env.GetNextShell(other)) {
    sink(env.GetShellName(other));
    ++count;
  }
  return count;
}

// A list that does not exist counts as empty. With classesOnly, entries that are not macro code or
// not of kind kClass are neither named nor counted.
int32_t ListSections(CShellEnv& env, int32_t list, bool classesOnly, const NameSink& sink) {
  NamedList* sections = env.GetList(list);
  int32_t count = 0;
  for (SNamedNode* node = sections ? sections->GetHead() : nullptr; node; node = node->m_pNext) {
    std::wstring name(node->GetKey());
    if (classesOnly) {
      const auto* code = dynamic_cast<const CMacroCode*>(static_cast<const CSourceCode*>(node->m_pValue));
      if (!code || code->GetKind() != CMacroCode::kClass) continue;
      // A derived class is listed with its parent in the same cell: B derived from A gives "B A".
      if (const CMacroCode* parent = code->GetParent()) name += L' ' + env.GetMacroName(parent);
    }
    sink(name);
    ++count;
  }
  return count;
}

// Kinds below kShells are offsets from CShell::kTable, so 0 lists the tables. Without an
// environment the other kinds yield 0, which the command reports as a success.
int32_t ListKind(CShell& shell, int32_t kind, const NameSink& sink) {
  if (kind < kShells) return ListItems(shell, kind + CShell::kTable, sink);
  CShellEnv* env = shell.GetEnvironment();
  if (!env) return 0;
  // Nothing is registered or unloaded while the walk runs.
  platform::CriticalSectionLock lock(env->GetLock());
  switch (kind) {
    case kShells:
      return ListShells(*env, sink);
    case kMacroCode:
      return ListSections(*env, CShellEnv::kMacroList, false, sink);
    case kSpuCode:
      return ListSections(*env, CShellEnv::kSpuList, false, sink);
    case kSoundFiles:
      return ListSections(*env, CShellEnv::kSoundfileList, false, sink);
    default:
      return ListSections(*env, CShellEnv::kMacroList, true, sink);
  }
}

}  // namespace

// A first argument that names no table is no error: the names are then only counted.
int32_t ListCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry>,
                    int32_t mode, std::wstring& result) {
  CShellTable* table = argc > 1 ? FindTableItem(shell, argv[1].m_strText) : nullptr;
  int32_t slot = 0;
  // An extended table needs a valid field. This is checked before the clearing below, so a wrong
  // field leaves the rows untouched.
  if (table && table->IsExtended()) {
    slot = argc > 2 ? table->FindField(argv[2].m_strText) : -1;
    if (slot < 0) return rc::kSecondArgumentInvalid;
  }
  if (table && argc > 3) {
    int32_t clear = 0;
    ParseOnOff(argv[3].m_strText, clear);
    if (clear) table->ModifyAllRows(-1);
  }
  std::optional<CTableRowFeeder<CShellTable>> rows;
  // The words that name the statement and count the rows, made before the
  // walk: memory that refuses a row may refuse them too.
  std::wstring statement, shortfall;
  if (table) {
    rows.emplace(*table);
    statement = L"LIST into table " + argv[1].m_strText;
    shortfall = std::wstring(GetRCMessage(rc::kOutOfMemory)) + L": LIST: ";
    // Reserved now, so that adding the row count after a failed walk needs no new memory.
    shortfall.reserve(shortfall.size() + CTableRowFeeder<CShellTable>::kShortfallRoom);
  }
  const NameSink sink = [&rows, slot](const std::wstring& name) {
    if (rows) rows->AddCell(slot, name);
  };
  int32_t count = 0;
  const auto list = [&] { count = ListKind(shell, mode, sink); };
  if (rows)
    rows->Run(list, [&](int taken) { LogRowsCutShort(shell, statement, taken); });
  else
    list();
  // Done before the shortfall is handled, so a refused cell is logged even when the command then
  // fails.
  if (rows) LogRefusedItem(shell, statement, *table, rows->FirstRefused());
  // A table that took no more keeps the rows it took.
  if (rows && !rows->TookAll()) {
    rows->AppendShortfall(shortfall);
    shell.SetReturnDetail(rc::kOutOfMemory, std::move(shortfall));
    return rc::kOutOfMemory;
  }
  result = std::to_wstring(count);
  return 0;
}
