/*
 * Runs the SET statement on a table. SetTableCommand packs words, options and table into an
 * SCommand, Run sorts word 1 into a row position or a sub-command, and RunLocked dispatches it
 * under the table's item lock; LOCK and TRYLOCK bypass that step. The SCommand travels as const,
 * and its mutable members carry results back to Run: whether to keep the lock, the first refused
 * item and what a copy left out. Run logs those after the guard's scope has ended. Under option S
 * the hard codes are turned into their soft twins at the very end.
 */
#include "items/table/set_table_command.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "items/table/refused_item.h"
#include "items/table/shell_table.h"
#include "items/table/table_shell_links.h"
#include "shell/core/key_compare.h"
#include "shell/core/keyword_table.h"
#include "shell/core/return_codes.h"
#include "shell/items/item_lock_guard.h"
#include "shell/items/sub_command_table.h"
#include "shell/language/word_lists.h"
#include "shell/values/number_parser.h"

namespace {

// The index is the direction handed to Sort: 0 ascending, 1 descending. The null entry ends the
// list.
const wchar_t* const kDirections[] = {L"Ascending", L"Descending", nullptr};
// The index plus one is the field type passed to DefineField, so INTEGER at index 2 goes in as 3.
// Reordering the words would change the types that DEFINE creates.
const wchar_t* const kTypeWords[] = {L"NAME", L"STRING", L"INTEGER", L"NUMBER", nullptr};

// The arguments of one command.
struct SCommand {
  CShell* m_pShell;
  std::span<const CommandWord> m_words;
  std::span<const OptionEntry> m_options;
  CShellTable& m_table;
  bool m_bSoft;
  std::wstring* m_pWhy;  // what a refused word should have been, when wanted
  // The lock of the statement: whether the shell held it before, and keeps
  // it after (UNLOCK gives it back).
  mutable bool m_bHeldBefore = false;
  // Run sets this to m_bHeldBefore, UnlockCommand clears it, and Run then hands it to the guard's
  // LeaveHeld.
  mutable bool m_bKeepLock = false;
  // The first item a row text gave that its field did not take.
  mutable SRefusedItem m_refused{};
  // What a COPY or a paste did not write.
  mutable SRefusedCopy m_refusedCopy{};

  size_t Count() const { return m_words.size(); }
  // Null past the last word, which lets the handlers treat trailing arguments as optional. Code
  // that dereferences the result has to know from Count() that the word is there.
  const std::wstring* Word(size_t k) const { return k < m_words.size() ? &m_words[k].m_strText : nullptr; }
  bool Has(std::wstring_view letters) const { return HasOption(m_options, letters); }
  const OptionEntry* Option(std::wstring_view letters) const { return FindOption(m_options, letters); }
  // The code with S, for the "S:" codes that replace every hard code.
  int SoftOr(int code, int softCode) const { return m_bSoft && code != 0 ? softCode : code; }
  // The code of a word that is not what it should be, saying so.
  int RefuseWord(int code, const std::wstring& word, std::wstring_view what) const {
    if (m_pWhy) *m_pWhy = WordShouldBe(word, what);
    return code;
  }
};

// "Off" 0, "On" 1, a number its value; anything else keeps the value.
int OnOff(const std::wstring* word, int value) {
  // A missing word and one that is no number, such as "*", both give `value` back. Callers pass -1
  // there to mean "leave this setting alone".
  if (!word) return value;
  if (EqualNoCase(*word, L"Off")) return 0;
  if (EqualNoCase(*word, L"On")) return 1;
  int32_t number = 0;
  return ParseInteger(*word, number) ? number : value;
}

// The first of the letters pairs given ("VvUuTtIi"), as its pair index, or -1.
int FirstOption(const SCommand& c, std::wstring_view letters) {
  int index = -1;
  // The index is a position in `letters`, where both cases of a letter stand side by side. In
  // "VvUuTtIi" T is at 4 and t at 5, and both halve to 2.
  return FindOptionIndex(c.m_options, letters, index) ? index / 2 : -1;
}

// Sets a row's tag by the first of V, U, T, I; 0 when none is given.
int TagByOptions(const SCommand& c, int32_t row) {
  const int which = FirstOption(c, L"VvUuTtIi");
  if (which < 0) return 0;
  // V and U (0 and 1) untag, T (2) tags, and I (3) turns the present tag round.
  const int tag = which <= 1 ? 0 : (which == 2 ? 1 : (c.m_table.IsRowTagged(row) ? 0 : 1));
  int code = 0;
  // A failure that left no code becomes kInvalidArgument, as 0 would tell the caller that the tag
  // was set.
  return c.m_table.SetRowTag(row, tag, &code) ? 0 : (code ? code : rc::kInvalidArgument);
}

// Field-value pairs from word 2 on, all or none: the first pair that fails
// stops them with its code, and the row stays as it was.
int AssignPairs(const SCommand& c, int32_t row, int failCode) {
  // The pairs are collected first and handed over in one SetCellTexts call, which is what makes
  // them all or none. An unknown field is not refused here: its negative slot goes along, so that
  // the pairs are judged in the order they were written.
  std::array<CShellTable::SCellText, CShellTable::kMaxCellTexts> cells;
  size_t count = 0;
  for (size_t w = 2; w < c.Count() && count < cells.size(); w += 2)
    cells[count++] = {c.m_table.FindField(*c.Word(w)), c.Word(w + 1)};
  int code = 0;
  return c.m_table.SetCellTexts(row, std::span(cells.data(), count), &code) ? 0 : (code ? code : failCode);
}

// Three words mean one text for the whole row, as in "T1 * s;7;8;1.5". An item that a field
// refuses does not fail this form: the first one is kept for Run to log, and the answer is 0. More
// words are field-value pairs, where a refusal is a failure.
int AssignRow(const SCommand& c, int32_t row, int failCode) {
  if (c.Count() == 3) {
    SRefusedItem refused = c.m_table.SetRowFromText(row, *c.Word(2));
    if (!c.m_refused.Any()) c.m_refused = std::move(refused);
    return 0;
  }
  return AssignPairs(c, row, failCode);
}

// Moves the entry on to the first tagged row from it; false when none is left.
bool SkipToTagged(const CShellTable& table, int32_t& entry) {
  // `entry` is the caller's own variable, so it stays on the tagged entry that was found.
  for (int32_t row = 0; table.EntryToRow(row, entry); ++entry)
    if (table.IsRowTagged(row)) return true;
  return false;
}

// Assigns the same cells to several entries from the target on. N with a number covers that many
// entries and appends rows when the table is too short; A runs to the last entry; T takes the
// tagged ones.
int RowFormRepeated(const SCommand& c, int32_t entry, int32_t row) {
  const OptionEntry* option = c.Option(L"Nn");
  const std::wstring& value = option->m_strValue;
  int32_t count = 0;
  const bool all = EqualNoCase(value, L"A"), tagged = EqualNoCase(value, L"T");
  // With fewer than three words there is nothing to repeat. For A and T the number is not read and
  // count stays 0, which the loop below takes as "no limit".
  if (c.Count() < 3 || (!all && !tagged && (!ParseInteger(value, count) || count < 1))) return rc::kInvalidOption;
  if (tagged) {
    if (!SkipToTagged(c.m_table, entry)) return 0;
    // SkipToTagged may have moved the entry, so the row found by the caller can be out of date.
    c.m_table.EntryToRow(row, entry);
  }
  for (;;) {
    if (const int code = AssignRow(c, row, rc::kCannotAddEntry)) return code;
    // With N 3 at entry 0 of two rows, entries 0 and 1 are assigned, count falls to 1, entry 2 is
    // appended below and assigned, and count reaches 0 here. Count is not decremented for A and T.
    if (count > 0 && --count == 0) return 0;
    ++entry;
    if (count > 0 && entry >= c.m_table.GetEntryCount() && !c.m_table.AppendEntryRows(row, 1))
      return rc::kCannotAddEntry;
    if (tagged && !SkipToTagged(c.m_table, entry)) return 0;
    // Running out of entries is the normal end for A, but an error when a number of entries is
    // still owed.
    if (!c.m_table.EntryToRow(row, entry)) return count > 0 ? rc::kNoSuchEntryIndex : 0;
  }
}

// The target entry of the row form, appending rows as its number asks.
int RowFormTarget(const SCommand& c, int32_t number, int appendFailCode, int32_t& entry, int32_t& row, bool rawRows) {
  const int32_t entries = c.m_table.GetEntryCount();
  if (number >= entries) {
    // A number at or past the entry count appends rows up to it: with three entries, number 5 adds
    // entries 3, 4 and 5.
    if (!c.m_table.AppendUpTo(number)) {
      if (std::wstring why = c.m_table.RowLimitReason(number); c.m_pWhy && !why.empty()) *c.m_pWhy = std::move(why);
      return appendFailCode;
    }
    // The target is the last row, not `number`: in a ranged view, rows and entries count
    // differently. With four rows of which two are entries, number 3 adds two rows, and entry 3 is
    // row 5.
    row = c.m_table.GetRowCount() - 1;
    entry = c.m_table.GetEntryCount() - 1;
    return 0;
  }
  entry = number;
  // In raw row mode the number is a row index even where the view shows the tagged rows, so
  // EntryToRow is left out.
  if (rawRows) {
    row = number;
    return 0;
  }
  return c.m_table.EntryToRow(row, entry) ? 0 : rc::kTableIndexOutOfRange;
}

int RowFormExtended(const SCommand& c, int32_t number) {
  int32_t entry = 0, row = 0;
  const bool rawRows = (c.m_table.GetMode() & CShellTable::kModeRawRows) != 0;
  if (const int code = RowFormTarget(c, number, 4, entry, row, rawRows)) return code;
  // With N the repeated form takes over completely: neither D nor a tag option is acted on.
  if (c.Option(L"Nn")) return RowFormRepeated(c, entry, row);
  const bool tagOption = FirstOption(c, L"VvUuTtIi") >= 0;
  // A bare position deletes the row, while a tag option with it just sets the tag. D deletes even
  // when cells are given, and those are then not assigned.
  if ((!tagOption && c.Count() == 2) || c.Has(L"Dd")) {
    if (const int code = TagByOptions(c, row)) return code;
    return c.m_table.DeleteRow(row) ? 0 : rc::kNoSuchEntryIndex;
  }
  // The cells before the tag, as in a plain table: a failed assignment
  // leaves the row's tag as it was.
  if (c.Count() > 2)
    if (const int code = AssignRow(c, row, rc::kEntryAccessFailed)) return code;
  return TagByOptions(c, row);
}

// A plain table has its text in slot 0, so the words after the position are joined into one cell:
// "T1 * two words" stores "two words". With nothing after the position the row is tagged by T or
// U, or else deleted.
int RowFormPlain(const SCommand& c, int32_t number) {
  int32_t entry = 0, row = 0;
  if (const int code = RowFormTarget(c, number, rc::kCannotAddEntry, entry, row, false)) return code;
  if (c.Count() == 2) {
    int code = 0;
    if (c.Has(L"Tt") || c.Has(L"Uu")) {
      // T is the first pair of letters here, so index 0 means tag and index 1 untag.
      const int tag = FirstOption(c, L"TtUu") == 0 ? 1 : 0;
      return c.m_table.SetRowTag(row, tag, &code) ? 0 : (code ? code : rc::kEntryAccessFailed);
    }
    return c.m_table.DeleteRow(row) ? 0 : rc::kCannotDeleteEntry;
  }
  const std::wstring text = JoinCommandWords(c.m_words.subspan(2), true);
  int code = 0;
  if (!c.m_table.SetCellText(row, 0, text, &code)) return code ? code : rc::kEntryAccessFailed;
  return TagByOptions(c, row);
}

// A row form that fails takes back the rows it appended, and what it wrote
// into them: a reported failure leaves no new rows behind.
int RowForm(const SCommand& c, int32_t number) {
  // New rows go to the end, so the count taken beforehand is the index of the first appended row.
  // It has to be read before the row form runs.
  const int32_t rows = c.m_table.GetRowCount();
  const int code = c.m_table.IsExtended() ? RowFormExtended(c, number) : RowFormPlain(c, number);
  if (code != 0) c.m_table.DropRowsFrom(rows);
  return code;
}

int Direction(const std::wstring& word) { return FindKeywordIndex(word, kDirections, kMatchNoCase); }

int SortPlain(const SCommand& c) {
  if (c.Count() < 3) {
    c.m_table.Sort(0, nullptr, nullptr, false);
    return 0;
  }
  const int descending = Direction(*c.Word(2));
  if (descending < 0) return rc::kThirdArgumentInvalid;
  const int32_t key = 0;
  c.m_table.Sort(1, &key, &descending, c.Has(L"Rr"));
  return 0;
}

int SortExtended(const SCommand& c) {
  if (c.Count() < 3) {
    c.m_table.Sort(0, nullptr, nullptr, false);
    return 0;
  }
  // The words after the table's name and SORT must come in pairs: "SORT x" is one word short.
  if ((c.Count() - 2) % 2) return rc::kTooFewArguments;
  std::vector<int32_t> keys;
  std::vector<int> directions;
  for (size_t w = 2; w < c.Count(); w += 2) {
    const int32_t slot = c.m_table.FindField(*c.Word(w));
    const int direction = Direction(*c.Word(w + 1));
    if (slot < 0) return c.RefuseWord(rc::kInvalidArgument, *c.Word(w), L"a field of the table");
    if (direction < 0) return c.RefuseWord(rc::kInvalidArgument, *c.Word(w + 1), L"Ascending or Descending");
    // Keys are gathered before Sort is called, so a bad later pair leaves the order of the rows
    // untouched. The first pair ranks highest.
    keys.push_back(slot);
    directions.push_back(direction);
  }
  c.m_table.Sort(static_cast<int>(keys.size()), keys.data(), directions.data(), c.Has(L"Rr"));
  return 0;
}

// A number word for DEFINE; the evaluation's code, or the given one.
bool DefineNumber(const std::wstring& word, int32_t& value, int& code, int fallback) {
  // The code of the evaluation itself wins over the fallback. `code` is written on failure alone,
  // which lets Define tell an unreadable word from a number out of range, where it stays 0.
  int parseCode = 0;
  if (ParseInteger(word, value, &parseCode)) return true;
  code = parseCode ? parseCode : fallback;
  return false;
}

// Renames with R, undefines with U or when a single name follows, and otherwise defines one field
// or a numbered run. "DEFINE v" therefore removes v.
int Define(const SCommand& c) {
  CShellTable& table = c.m_table;
  if (c.Has(L"Rr")) {
    if (c.Count() != 4) return c.Count() < 4 ? rc::kTooFewArguments : rc::kTooManyArguments;
    const int32_t slot = table.FindField(*c.Word(2));
    if (slot < 0) return rc::kNoSuchField;
    int code = 0;
    return table.RenameField(c.m_bSoft, &code, slot, *c.Word(3)) ? 0 : (code ? code : rc::kCannotRenameField);
  }
  if (c.Has(L"Uu") || c.Count() == 3) {
    for (size_t w = 2; w < c.Count(); ++w) {
      const int32_t slot = table.FindField(*c.Word(w));
      // Names are undefined as the loop reaches them; an unknown one stops it, and those before it
      // stay undefined.
      if (slot < 0 || !table.UndefineField(slot)) return rc::kNoSuchField;
    }
    return 0;
  }
  if (c.Count() < 5) return rc::kTooFewArguments;
  const int32_t fields = table.GetFieldCount(false);
  int32_t slot = 0, count = 0, start = 0;
  int code = 0;
  const std::wstring& slotWord = *c.Word(2);
  // "*" takes the first slot that holds no field; with none free the answer is kTooManyFields.
  if (slotWord == L"*") {
    while (slot < fields && table.GetField(slot)) ++slot;
    if (slot >= fields) return rc::kTooManyFields;
  } else if (!DefineNumber(slotWord, slot, code, rc::kThirdArgumentInvalid) || slot < 0 || slot >= fields) {
    return c.RefuseWord(c.SoftOr(code ? code : rc::kThirdArgumentInvalid, rc::kThirdArgumentInvalidSoft), slotWord,
                        L"* or the index of a field, from 0 to " + std::to_wstring(fields - 1));
  }
  const int type = FindKeywordIndex(*c.Word(3), kTypeWords, kMatchNoCase);
  if (type < 0) return rc::kFourthArgumentInvalid;
  // The run must fit behind its first slot. With six slots, slot 1 and count 3 use slots 1 to 3,
  // while slot 0 and count 9 would end at slot 8 and are refused.
  if (c.Word(5) &&
      (!DefineNumber(*c.Word(5), count, code, rc::kSixthArgumentInvalid) || count < 1 || slot + count - 1 >= fields))
    return c.SoftOr(code ? code : rc::kSixthArgumentInvalid, rc::kSixthArgumentInvalidSoft);
  if (c.Word(6) && (!DefineNumber(*c.Word(6), start, code, rc::kSeventhArgumentInvalid) || start < 0))
    return c.SoftOr(code ? code : rc::kSeventhArgumentInvalid, rc::kSeventhArgumentInvalidSoft);
  // count is above 0 exactly when word 5 was given and accepted. "DEFINE 1 INTEGER col 3 10" then
  // makes col10, col11 and col12.
  if (count > 0) {
    if (table.DefineNumberedRun(c.m_bSoft, &code, slot, count, type + 1, *c.Word(4), true, start)) return 0;
    return code ? code : rc::kBadFieldType;
  }
  if (table.DefineField(c.m_bSoft, &code, slot, type + 1, *c.Word(4), c.Has(L"Aa") ? 1 : 0, 0)) return 0;
  return code ? code : rc::kBadFieldType;
}

double NumberOr(const std::wstring* word, double value) {
  double number = 0.0;
  return word && ParseNumber(*word, number) ? number : value;
}

int IntegerOr(const std::wstring* word, int value) {
  int32_t number = 0;
  return word && ParseInteger(*word, number) ? number : value;
}

// Applies up to three groups of settings: the field's format, its column format from word 10 on,
// and its value table from word 15 on. A later group that fails does not undo the earlier ones.
// Word 2 can be read without a check because the handler table asks for at least one argument.
int Config(const SCommand& c) {
  CShellTable& table = c.m_table;
  const int32_t slot = table.FindField(*c.Word(2));
  if (slot < 0) return rc::kNoSuchField;
  auto keepable = [&](size_t k) -> const std::wstring* {
    const std::wstring* word = c.Word(k);
    return (word && *word != L"*") ? word : nullptr;
  };
  const std::wstring* format = keepable(6);
  if (format && format->empty()) format = nullptr;
  const std::wstring* mvalue = keepable(8);
  // Word 5 and the number of word 8 have no "keep" value: left out or given as "*", they go in as
  // 0.0.
  if (!table.SetFieldFormat(slot, OnOff(c.Word(3), -1), OnOff(c.Word(4), -1), NumberOr(c.Word(5), 0.0), format,
                            OnOff(c.Word(7), -1), keepable(9), NumberOr(mvalue, 0.0)))
    return rc::kBadFieldFormat;
  if (c.Count() > 10) {
    const double width = NumberOr(c.Word(11), -1.0);
    if (!table.SetColumnFormat(slot, keepable(10), width, IntegerOr(c.Word(12), -1), IntegerOr(c.Word(13), -1),
                               IntegerOr(c.Word(14), -1), 0))
      return rc::kBadFieldFormat;
  }
  if (c.Count() > 15) {
    const bool userDefault = OnOff(c.Word(19), 0) != 0, multiRow = OnOff(c.Word(20), 0) != 0;
    const CShellTable* values = FindShellTable(c.m_pShell, *c.Word(15));
    bool ok = false;
    // A name that finds no table is not refused: the field is set to have no value table, and the
    // last two switches still apply.
    if (!values) {
      ok = table.SetValueTable(slot, nullptr, 0, false, false, userDefault, multiRow);
    } else {
      const int32_t field = values->LookupField(c.Word(16));
      if (field < 0) return rc::kNoSuchField;
      ok = table.SetValueTable(slot, c.Word(15), field, OnOff(c.Word(17), 0) != 0, OnOff(c.Word(18), 0) != 0,
                               userDefault, multiRow);
    }
    if (!ok) return rc::kBadFieldFormat;
  }
  return 0;
}

int Mode(const SCommand& c) {
  uint32_t mode = c.m_table.GetMode();
  // In the order of words 2, 3 and 4. "MODE * On" leaves kModeEntries as it is and sets
  // kModeRawRows.
  const uint32_t flags[] = {CShellTable::kModeEntries, CShellTable::kModeRawRows, CShellTable::kModeDataText};
  for (size_t k = 0; k < 3; ++k) {
    const int on = OnOff(c.Word(2 + k), -1);
    if (on >= 0) mode = on ? (mode | flags[k]) : (mode & ~flags[k]);
  }
  c.m_table.SetMode(mode);
  const std::wstring* decimal = c.Word(5);
  if (decimal && !decimal->empty() && decimal->front() != L'*') c.m_table.SetDecimalChar(decimal->front());
  return 0;
}

int Format(const SCommand& c) {
  if (c.Count() < 3) return 0;
  auto text = [&](size_t k) -> const std::wstring* {
    const std::wstring* word = c.Word(k);
    return (word && *word != L"*") ? word : nullptr;
  };
  c.m_table.SetIOSettings(OnOff(c.Word(2), -1), text(3), text(4), text(5), text(6));
  return 0;
}

int Clipboard(const SCommand& c) {
  int code = 0;
  // m_rows receives how far a paste got, which Run logs once the lock's scope is over.
  const bool ok = c.Has(L"Rr") ? c.m_table.PasteFromClipboard(c.Has(L"Dd"), c.Has(L"Ee"), &code, &c.m_refusedCopy.m_rows)
                               : c.m_table.CopyToClipboard(c.Has(L"Ww"), &code);
  if (ok) return 0;
  return c.SoftOr(code ? code : rc::kClipboardFailed, rc::kClipboardFailedSoft);
}

int ViewOptions(const SCommand& c) {
  CShellTable& table = c.m_table;
  // D (3) works on the view as it stands, so that after T it deletes the tagged rows alone. I (5)
  // goes back to the full view first and then turns the tags round. R (4) and no letter at all
  // (-1) reach the default, which shows the full view and clears the tags.
  switch (FirstOption(c, L"VvAaTtDdRrIi")) {
    case 0:
    case 1:
      table.SetRanged(0);
      break;
    case 2:
      table.SetRanged(1);
      break;
    case 3:
      table.ModifyAllRows(-1);
      break;
    case 5:
      table.SetRanged(0);
      table.ModifyAllRows(2);
      break;
    default:
      table.SetRanged(0);
      table.ModifyAllRows(0);
      break;
  }
  return 0;
}

int Sort(const SCommand& c) { return c.m_table.IsExtended() ? SortExtended(c) : SortPlain(c); }

int Copy(const SCommand& c) {
  return CopyTableCommand(c.m_pShell, c.m_words, c.m_options, c.m_table, c.m_refusedCopy);
}

int Find(const SCommand& c) {
  // Without a condition the full view comes back and its rows are tagged.
  if (c.Count() < 3) {
    c.m_table.SetRanged(0);
    c.m_table.ModifyAllRows(1);
    return 0;
  }
  return c.m_table.Filter(c.m_words.subspan(2), c.m_options);
}

int LockCommand(const SCommand& c) {
  // Lock answers true when this shell already owned the table. S is also handed to Lock, which
  // then takes a snapshot.
  return c.m_table.Lock(LockOwnerOf(c.m_pShell), c.m_bSoft) ? rc::kAlreadyOwner : 0;
}

int TryLockCommand(const SCommand& c) {
  int32_t timeout = 1;
  // An unreadable or negative timeout falls back to 1; 0 is accepted.
  if (c.Word(2) && (!ParseInteger(*c.Word(2), timeout) || timeout < 0)) timeout = 1;
  bool alreadyOwner = false;
  if (!c.m_table.TryLock(LockOwnerOf(c.m_pShell), &alreadyOwner, static_cast<uint32_t>(timeout), false))
    return rc::kLockedBySomeoneElse;
  return alreadyOwner ? rc::kAlreadyOwner : 0;
}

// Does not release anything itself: it clears the wish to keep the lock, and the guard in Run
// gives it back. Where the shell did not hold the lock before, the answer is kNotOwner, and the
// guard just returns what this statement took.
int UnlockCommand(const SCommand& c) {
  c.m_bKeepLock = false;
  return c.m_bHeldBefore ? 0 : rc::kNotOwner;
}

struct STableHandler {
  int (*m_pRun)(const SCommand&);
  // kExtended: extended tables only (a plain one gives 4); kAnyTable: under
  // the statement's lock on any table; kOwnLock: takes the lock itself.
  enum EUse { kExtended, kAnyTable, kOwnLock } m_eUse = kExtended;
};

const CSubCommandTable<STableHandler>& TableSubCommandTable() {
  using enum STableHandler::EUse;
  // Entries with a function alone keep the default kExtended. The 1 after CONFIG is its least
  // number of arguments. The position in this list is the keyword index that Run uses for the log.
  static const CSubCommandTable<STableHandler> table({{L"DEFINE", {Define}},
                                                      {L"CONFIG", {Config}, 1},
                                                      {L"MODE", {Mode}},
                                                      {L"FORMAT", {Format}},
                                                      {L"SORT", {Sort, kAnyTable}},
                                                      {L"COPY", {Copy}},
                                                      {L"FIND", {Find}},
                                                      {L"LOCK", {LockCommand, kOwnLock}},
                                                      {L"UNLOCK", {UnlockCommand, kAnyTable}},
                                                      {L"CLIPBOARD", {Clipboard, kAnyTable}},
                                                      {L"TRYLOCK", {TryLockCommand, kOwnLock}}},
                                                     {rc::kUnknownSubCommand, rc::kTooFewArguments,
                                                      rc::kTooManyArguments, rc::kTooFewArgumentsSoft,
                                                      rc::kTooManyArgumentsSoft});
  return table;
}

int RunLocked(const SCommand& c, int keyword, bool isRow, int32_t number) {
  if (c.Count() == 1) return ViewOptions(c);
  if (isRow) return RowForm(c, number);
  const STableHandler& handler = TableSubCommandTable().Handler(keyword);
  // Checked before the number of arguments, so a plain table answers kInvalidArgument for CONFIG
  // whatever follows it.
  if (handler.m_eUse == STableHandler::kExtended && !c.m_table.IsExtended()) return rc::kInvalidArgument;
  if (const int code = TableSubCommandTable().CheckArguments(keyword, c.Count() - 2, c.m_bSoft)) return code;
  return handler.m_pRun(c);
}

int Run(const SCommand& c) {
  int keyword = -1;
  bool isRow = false, isNewRow = false;
  int32_t number = 0;
  if (c.Count() >= 2) {
    const std::wstring& word = *c.Word(1);
    int code = 0;
    if (word == L"*") {
      isRow = isNewRow = true;
    } else if (ParseInteger(word, number, &code)) {
      isRow = true;
    } else if ((keyword = TableSubCommandTable().Find(word)) < 0) {
      // Where the word was read neither as a number nor as a sub-command, the number reader's code
      // is preferred, and kUnknownSubCommand is the answer if it gave none.
      return code ? code : TableSubCommandTable().Codes().m_nUnknown;
    }
  }
  // Has to come before the guard: under it the shell would already own the table, and LOCK would
  // answer kAlreadyOwner for the statement's own lock.
  if (keyword >= 0 && TableSubCommandTable().Handler(keyword).m_eUse == STableHandler::kOwnLock)
    return TableSubCommandTable().Handler(keyword).m_pRun(c);
  const auto logCopy = [&] {
    if (c.m_pShell && keyword >= 0)
      LogRefusedCopy(*c.m_pShell, *c.Word(0), TableCommandWords()[static_cast<size_t>(keyword)], c.m_table,
                     c.m_refusedCopy);
  };
  int code = 0;
  try {
    CItemLockGuard lock(c.m_pShell, &c.m_table);
    c.m_bHeldBefore = c.m_bKeepLock = lock.HeldBefore();
    // The new row's number is read under the lock: read before it, another
    // shell's append in between would make both write the same row.
    if (isNewRow) number = c.m_table.GetEntryCount();
    code = RunLocked(c, keyword, isRow, number);
    // Takes effect when the guard ends with this block. An exception skips it.
    lock.LeaveHeld(c.m_bKeepLock);
  } catch (...) {
    // The guard gave the lock back; the rows a copy took are still counted,
    // outside the lock (logging under it could deadlock with LIST).
    logCopy();
    throw;
  }
  if (code == 0 && c.m_pShell) LogRefusedItem(*c.m_pShell, L"SET of table " + *c.Word(0), c.m_table, c.m_refused);
  logCopy();
  return code;
}

}  // namespace

int TableSoftCode(int code) {
  // Hard code on the left, soft twin on the right. A code that is not listed, such as
  // kInvalidArgument, comes back unchanged even under S.
  static const int kTwins[][2] = {{rc::kTooFewArguments, rc::kTooFewArgumentsSoft},
                                  {rc::kTooManyArguments, rc::kTooManyArgumentsSoft},
                                  {rc::kNoSuchField, rc::kNoSuchFieldSoft},
                                  {rc::kThirdArgumentInvalid, rc::kThirdArgumentInvalidSoft},
                                  {rc::kFourthArgumentInvalid, rc::kFourthArgumentInvalidSoft},
                                  {rc::kFifthArgumentInvalid, rc::kFifthArgumentInvalidSoft},
                                  {rc::kSixthArgumentInvalid, rc::kSixthArgumentInvalidSoft},
                                  {rc::kSeventhArgumentInvalid, rc::kSeventhArgumentInvalidSoft},
                                  {rc::kTypeMismatch, rc::kTypeMismatchSoft},
                                  {rc::kBadFieldType, rc::kBadFieldTypeSoft},
                                  {rc::kBadFieldDefinition, rc::kBadFieldDefinitionSoft},
                                  {rc::kTableIndexOutOfRange, rc::kTableIndexOutOfRangeSoft},
                                  {rc::kLockedBySomeoneElse, rc::kLockedBySomeoneElseSoft},
                                  {rc::kAlreadyOwner, rc::kAlreadyOwnerSoft},
                                  {rc::kTooManyFields, rc::kTooManyFieldsSoft},
                                  {rc::kNotOwner, rc::kNotOwnerSoft},
                                  {rc::kClipboardFailed, rc::kClipboardFailedSoft},
                                  {rc::kCannotAddEntry, rc::kCannotAddEntrySoft},
                                  {rc::kNoSuchEntryIndex, rc::kNoSuchEntryIndexSoft},
                                  {rc::kEntryAccessFailed, rc::kEntryAccessFailedSoft},
                                  {rc::kCannotDeleteEntry, rc::kCannotDeleteEntrySoft},
                                  {rc::kCannotRenameField, rc::kCannotRenameFieldSoft}};
  for (const auto& twin : kTwins)
    if (twin[0] == code) return twin[1];
  return code;
}

int SetTableCommand(CShell* shell, std::span<const CommandWord> words, std::span<const OptionEntry> options,
                    CShellTable* table, std::wstring* pWhy) {
  // Run dereferences the table and word 0 without asking again.
  if (!table || words.empty()) return rc::kInvalidArgument;
  // A negative row number fails at once, with the hard code even under S.
  int32_t number = 0;
  if (words.size() >= 2 && ParseInteger(words[1].m_strText, number) && number < 0) return rc::kTableIndexOutOfRange;
  const SCommand command{shell, words, options, *table, HasOption(options, L"Ss"), pWhy};
  const int code = Run(command);
  return command.m_bSoft ? TableSoftCode(code) : code;
}

// The table behind these words is a function's static, so the reference stays valid between calls.
const CSubCommandKeywords& TableCommands() { return TableSubCommandTable(); }
std::span<const wchar_t* const> TableCommandWords() { return TableSubCommandTable().Words(); }
std::span<const wchar_t* const> SortDirectionWords() { return ListWords(kDirections); }
