/*
 * Runs the XML subcommands of a file statement against the document held by one shell file item.
 * SetFileXmlCommand accepts only an XML item that has a document, then builds a short-lived
 * command object, whose Run checks the arguments and picks one handler by command number. Handlers
 * read their arguments from word 2 on, read option letters through shared helpers, and return 0 or
 * an rc code. They share the file's current position, so the order of moves, replacements and
 * insertions inside a handler decides where an edit lands. Many edits run between a snapshot and a
 * restore, so that a failure takes back the earlier steps too.
 */
#include "items/file/set_file_xml_command.h"

#include <cwctype>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "items/file/file_command_items.h"
#include "items/file/set_file_command.h"
#include "items/file/shell_file.h"
#include "items/file/shell_file_xml_support.h"
#include "items/table/refused_item.h"
#include "items/table/shell_table.h"
#include "items/xml/xml_file.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/items/item_lock_guard.h"
#include "shell/values/number_parser.h"

namespace {

// GETDATA /T keeps every line of the element's data that is not blank.
bool ElementLineCarries(std::wstring_view line) { return line.find_first_not_of(L" \t") != std::wstring_view::npos; }

// One object serves one command. The words are copied, but the options are a borrowed span and the
// file a reference, so both must outlive the object. The words do not change after construction,
// which keeps references returned by Word valid for the whole run.
class CXmlCommand {
 public:
  CXmlCommand(CShell* shell, std::span<const CommandWord> words, std::span<const OptionEntry> options,
              CShellFile& file)
      : m_pShell(shell), m_options(options), m_file(file) {
    for (const CommandWord& word : words) m_words.push_back(word.m_strText);
    // Has reads m_options, so this has to come after the initializer list has set it. The result
    // then steers Code for every handler.
    m_bSoft = Has(L'S');
  }

  int Run(int command);

 private:
  size_t Count() const { return m_words.size(); }
  // A position past the end gives a reference to a static empty string, so handlers can read
  // optional words without checking the count first. A missing word and an empty one therefore
  // look the same here; only Count tells them apart.
  const std::wstring& Word(size_t n) const {
    static const std::wstring empty;
    return n < m_words.size() ? m_words[n] : empty;
  }
  // Past the end this is an empty span, because subspan itself must not be given an offset beyond
  // the size.
  std::span<const std::wstring> From(size_t n) const {
    return n < m_words.size() ? std::span<const std::wstring>(m_words).subspan(n) : std::span<const std::wstring>();
  }
  // Matches the letter in either case by handing HasOption a two-letter set, such as "Ss" for S.
  // Callers pass upper case.
  bool Has(wchar_t letter) const {
    const wchar_t pair[] = {letter, static_cast<wchar_t>(std::towlower(letter)), 0};
    return HasOption(m_options, pair);
  }
  // The position in `letters` (upper case) of the first of them written,
  // or -1.
  int First(std::wstring_view letters) const {
    // Each letter is stored as an upper and lower pair, so halving the found index gives the
    // position in `letters`. For "BRA" the string is "BbRrAa"; a written r is found at 3, and 3 /
    // 2 is 1, the place of R. Callers compare with these positions, so reordering the letters
    // means changing the comparisons too.
    std::wstring both;
    for (wchar_t c : letters) both += {c, static_cast<wchar_t>(std::towlower(c))};
    int index = -1;
    return FindOptionIndex(m_options, both, index) ? index / 2 : -1;
  }
  // Picks between the two code families: the second value when option S was written, else the
  // first. Returns that skip this helper give the same code in both modes.
  int Code(int hard, int soft) const { return m_bSoft ? soft : hard; }
  // Gives null when there is no shell or no word n. Find and SetAttribute use a null result to
  // choose their form without a table, while other handlers report it as a bad argument.
  CShellTable* Table(size_t n) const {
    return m_pShell && n < Count() ? m_pShell->FindItemOf<CShellTable>(Word(n)) : nullptr;
  }
  CShellFile* File(size_t n) const {
    return m_pShell && n < Count() ? m_pShell->FindItemOf<CShellFile>(Word(n)) : nullptr;
  }
  // Runs an edit that leaves the document as it was when it fails.
  int Undoable(const std::function<int()>& edit) {
    // The mark is taken before the edit, so moves made inside the edit belong to what a failure
    // takes back. RestoreDocument is called on success as well, with false, so each mark is handed
    // back exactly once. An edit must report failure through its return value, as nothing here
    // catches an exception.
    SXmlEditMark mark = m_file.SnapshotDocument();
    int rc = edit();
    m_file.RestoreDocument(mark, rc != 0);
    return rc;
  }
  // Name and value pairs from word n on; an unpaired last word is ignored.
  CShellFile::AttributePairs Pairs(size_t n, bool dropStarred) const {
    CShellFile::AttributePairs pairs;
    // Testing n + 1 is what leaves out an unpaired last word: with 6 words and n = 3 the pair 3
    // and 4 is taken, and word 5 has no partner.
    for (; n + 1 < Count(); n += 2) {
      // Empty and starred names are dropped only on request; otherwise they go on to the caller,
      // where setting them may fail the command.
      if (dropStarred && (Word(n).empty() || Word(n)[0] == L'*')) continue;
      pairs.emplace_back(Word(n), Word(n + 1));
    }
    return pairs;
  }
  // Stops at the first attribute that is refused and leaves the earlier ones set, so it belongs
  // inside an Undoable edit, as in AddElement and AddNode.
  int SetPairs(const CShellFile::AttributePairs& pairs) {
    for (const auto& [name, value] : pairs)
      if (!m_file.SetElementAttribute(name, value)) return rc::kXmlSetAttributeFailed;
    return 0;
  }
  // One line in the log for the rows the table took no more of, one for
  // the first cell a field refused, else one for the first element that
  // gave no row.
  void LogLoss(std::wstring_view statement, const CShellTable& table, const CShellFile::STableLoss& loss) const {
    // LogRows comes first because it writes its own lines; a true result means a loss has been
    // reported and the element line is left out. Element number 0 stands for no such element.
    if (LogRows(statement, table, loss.m_rows) || !m_pShell || loss.m_nElement == 0) return;
    m_pShell->LogLine(std::wstring(statement) + L": element " + std::to_wstring(loss.m_nElement) + L" <" +
                      loss.m_strTag + L"> has nothing to extract and gives no row");
  }
  // Whether it logged a line for rows or a cell lost.
  bool LogRows(std::wstring_view statement, const CShellTable& table, const CTableRowFeeder<CShellTable>& rows) const {
    // Without a shell nothing is logged and the answer is false even if rows were lost, so the
    // result tells about logging, not about success.
    if (!m_pShell) return false;
    if (!rows.TookAll()) LogShortfall(*m_pShell, statement, rows);
    if (rows.FirstRefused().Any()) LogRefusedItem(*m_pShell, statement, table, rows.FirstRefused());
    return !rows.TookAll() || rows.FirstRefused().Any();
  }
  // First field and field count from words 3 and 4, or all fields.
  int FieldRange(CShellTable& table, int& first, int& count) const;

  int Find();
  int LoadSave(bool save);
  int Position();
  int Goto();
  int Validate();
  int AddFile();
  int AddTable();
  int AddElement();
  int SetAttribute();
  int DeleteElement();
  int SetData();
  int GetData();
  int Root();
  int AddNode();
  int ExtractFile();
  int ExtractTable();
  int Sort();

  CShell* m_pShell;
  std::vector<std::wstring> m_words;
  std::span<const OptionEntry> m_options;
  CShellFile& m_file;
  bool m_bSoft = false;
};

int CXmlCommand::Run(int command) {
  // The number is checked against the command list before it is used to look up argument rules.
  // Count() is unsigned, so the test for two words keeps Count() - 2 from wrapping to a huge
  // number. Numbers outside the list skip the check and end in the default case.
  if (command >= 0 && command < FileCommands().GetCount() && Count() >= 2) {
    if (const int rc = FileCommands().CheckArguments(command, Count() - 2, m_bSoft)) return rc;
  }
  switch (command) {
    case kFileFind: return Find();
    case kFileLoad: return LoadSave(false);
    case kFileSave: return LoadSave(true);
    case kFilePosition: return Position();
    case kFileAddFile: return AddFile();
    case kFileAddTable: return AddTable();
    case kFileAddElement: return AddElement();
    case kFileSetAttribute: return SetAttribute();
    case kFileDeleteElement: return DeleteElement();
    case kFileSetData: return SetData();
    case kFileGetData: return GetData();
    case kFileGoto: return Goto();
    // Root makes several changes and can still fail in its last check, so the whole of it runs as
    // one undoable edit.
    case kFileRoot: return Undoable([this]() -> int { return Root(); });
    case kFileAddNode: return AddNode();
    case kFileDocType:
      if (Count() < 3) return rc::kTooFewArguments;
      return m_file.DefineSchema(From(2)) ? 0 : rc::kXmlDocTypeFailed;
    case kFileValidate: return Validate();
    case kFileExtractFile: return ExtractFile();
    case kFileExtractTable: return ExtractTable();
    case kFileSort: return Sort();
    default: return rc::kSecondArgumentInvalid;
  }
}

// The form is chosen by word 2: if it names a table, all matching goes into that table's field,
// otherwise the search moves the file's own position. A tag that is also the name of a table
// therefore selects the table form.
int CXmlCommand::Find() {
  // Into a table: table, field, tag and conditions; a tag alone is a search
  // too (the word count is odd then).
  if (CShellTable* table = Table(2)) {
    if (Count() < 5) return rc::kTooFewArguments;
    int field = table->FindField(Word(3));
    if (field < 0) return rc::kFourthArgumentInvalid;
    CItemLockGuard lock(m_pShell, table);
    CTableRowFeeder<CShellTable> rows(*table);
    int rc = m_file.FindAllElements(rows, field, From(4), Has(L'R'), Has(L'Y'));
    // Lost rows are logged whatever the search returned, since the table may have been partly
    // filled before a failure.
    LogRows(L"FIND of table " + Word(2), *table, rows);
    return rc;
  }
  // Accepts exactly 3 words or an even count from 4 up; 5 words, for example, are refused.
  if (Count() != 3 && (Count() < 4 || Count() % 2 != 0)) return rc::kTooFewArguments;
  // Going to the parent precedes the search because it sets where the search starts. Going to the
  // first child waits until the search has succeeded, because it starts from the element found.
  if (Has(L'O')) m_file.GoToParent();
  int option = First(L"DPE");
  int kind = option == 0 ? CShellFile::kSeekDocType : option == 1 ? CShellFile::kSeekProcessing : CShellFile::kSeekElement;
  int rc = m_file.FindElement(From(2), !Has(L'N'), Has(L'Y'), kind);
  if (rc == 0 && Has(L'I')) m_file.GoToFirstChild();
  return rc;
}

int CXmlCommand::LoadSave(bool save) {
  int rc = 0;
  if (m_file.LoadSaveXml(Word(2), save, rc)) return 0;
  int fallback = save ? rc::kSaveFailed : rc::kLoadFailed;
  // A code set by LoadSaveXml is more precise than the general one and wins. In soft mode it is
  // translated, with the load or save code as the fallback; only when no code was set does the
  // general XML failure apply.
  if (rc) return m_bSoft ? ToSoftRC(rc, fallback) : rc;
  return Code(save ? rc::kXmlSaveFailed : rc::kXmlLoadFailed, fallback);
}

int CXmlCommand::Position() {
  const std::wstring& name = Word(2);
  int32_t number = 0;
  // A name that reads as an integer is refused for all forms of the command, before any option is
  // looked at.
  if (!name.empty() && ParseInteger(name, number))
    return Code(rc::kThirdArgumentInvalid, rc::kThirdArgumentInvalidSoft);
  switch (First(L"DRGE")) {
    case 0:
      m_file.RemovePosition(name, Has(L'C'));
      return 0;
    case 1:
      // An empty name counts as success and leaves the position alone; the same holds for the next
      // case.
      return name.empty() || m_file.PopPosition(name) ? 0 : Code(rc::kXmlRestoreFailed, rc::kXmlRestoreFailedSoft);
    case 2:
      return name.empty() || m_file.RestorePosition(name) ? 0 : Code(rc::kXmlGotoFailed, rc::kXmlGotoFailedSoft);
    case 3: {
      if (name.empty()) return Code(rc::kPositionArgumentUnset, rc::kPositionArgumentUnsetSoft);
      // Taken as a copy, not a reference, because it is replaced below when the word is missing:
      // the current place is then saved under a new name, so that the comparison always has two
      // names.
      std::wstring other = Word(3);
      if (!other.empty()) {
        if (ParseInteger(other, number)) return Code(rc::kFourthArgumentInvalid, rc::kFourthArgumentInvalidSoft);
      } else {
        other = m_file.SaveNewPosition();
      }
      return m_file.IsSamePosition(name, other) ? 0 : rc::kFilePositionsDiffer;
    }
    default:
      return Code(rc::kMissingOption, rc::kMissingOptionSoft);
  }
}

int CXmlCommand::Goto() {
  CXmlFile* document = m_file.GetDocument();
  // The document pointer needs no check here because SetFileXmlCommand refuses a file without one.
  // The cursor is kept so that a failure after O or a search can be taken back; no snapshot is
  // needed, as only the position changes.
  SXmlCursor cursor = document->GetCursor();
  int option = First(L"CDPE");
  int kind = option == 0   ? CShellFile::kSeekComment
             : option == 1 ? CShellFile::kSeekDocType
             : option == 2 ? CShellFile::kSeekProcessing
                           : CShellFile::kSeekElement;
  const std::wstring& tag = Word(2);
  int search = First(L"FLN");
  int rc = 0;
  if (!tag.empty() || search >= 0 || Has(L'I') || Has(L'O')) {
    // Only elements are searched by tag, so a tag overrides the kind letters C, D and P.
    if (!tag.empty()) kind = CShellFile::kSeekElement;
    if (Has(L'O')) m_file.GoToParent();
    if (search == 0) {
      if (!m_file.FindFirstNode(tag, kind)) rc = rc::kXmlFirstElementFailed;
    } else if (search == 1) {
      // Failing to find a last node is an error only when a tag was asked for; without one the
      // command carries on from where it stands.
      if (!m_file.SeekNode(tag, kind) && !tag.empty()) rc = rc::kXmlLastElementFailed;
    } else if ((search == 2 || !tag.empty()) && !m_file.FindNextNode(tag, kind)) {
      rc = rc::kXmlNextElementFailed;
    }
    if (rc == 0 && Has(L'I')) m_file.GoToFirstChild();
  } else {
    // The empty body is intended: GoToParent does the work and returns false once there is no
    // parent left.
    while (m_file.GoToParent()) {
    }
    if (!m_file.FindFirstNode({}, kind)) rc = rc::kXmlFirstElementFailed;
  }
  if (rc == 0 && Has(L'R')) m_file.GoToLevelStart();
  // A failed move leaves the cursor on the very node it was on.
  if (rc != 0) document->SetCursor(cursor);
  return rc;
}

int CXmlCommand::Validate() {
  int flags = 0;
  if (Has(L'P')) flags |= CShellFile::kCheckAncestors;
  if (Has(L'C')) flags |= CShellFile::kCheckChildren;
  if (Has(L'A')) flags |= CShellFile::kCheckAttributes;
  // The default covers only the three checks that choose what is tested. R and S are added
  // afterwards because they modify a validation and do not count as a choice: R alone still gives
  // all three checks plus recursion.
  if (flags == 0) flags = CShellFile::kCheckAncestors | CShellFile::kCheckChildren | CShellFile::kCheckAttributes;
  if (Has(L'R')) flags |= CShellFile::kCheckRecurse;
  if (Has(L'S')) flags |= CShellFile::kCheckNamePositions;
  std::wstring text;
  if (Has(L'I')) {
    if (Count() < 3) return rc::kTooFewArguments;
    CShellFile* source = File(3);
    // File gives null for a missing word 3, which leaves the text empty, so a missing item and an
    // item without text end in the same error.
    if (source) text = source->GetElementText();
    if (text.empty()) return rc::kFourthArgumentInvalid;
    flags |= CShellFile::kCheckFragmentAfter;
  }
  CShellTable* table = Table(2);
  CItemLockGuard lock(m_pShell, table);
  // The feeder needs a table to refer to, so it exists only when one was named; Validate gets null
  // otherwise and the result is the return code alone.
  std::optional<CTableRowFeeder<CShellTable>> rows;
  if (table) rows.emplace(*table);
  bool valid = m_file.Validate(flags, rows ? &*rows : nullptr, text.empty() ? nullptr : &text);
  if (rows) LogRows(L"VALIDATE of table " + Word(2), *table, *rows);
  return valid ? 0 : rc::kXmlValidationFailed;
}

int CXmlCommand::AddFile() {
  CShellFile* source = File(2);
  if (!source || source->GetType() != CShellFile::kXml) return Code(rc::kXmlFileExpected, rc::kXmlFileExpectedSoft);
  CShellTable* table = Table(3);
  bool validate = !Has(L'N');
  // Prefers the code that InsertDocument reported and falls back to the general one, so a refusal
  // never turns into 0.
  auto failed = [this](int rc) { return rc ? rc : Code(rc::kXmlAddDocumentFailed, rc::kXmlAddDocumentFailedSoft); };
  if (Has(L'C')) {
    // The texts are taken first: the source may be this very item.
    std::vector<std::wstring> texts;
    // A source element without children leaves nothing to add, which counts as success.
    if (!source->GoToFirstChild()) return 0;
    for (bool found = source->FindFirstNode({}, CShellFile::kSeekElement); found;
         found = source->FindNextNode({}, CShellFile::kSeekElement))
      texts.push_back(source->GetElementText());
    // The walk moved the source's position to its children; this brings it back up, which matters
    // most when source and target are the same item.
    source->GoToParent();
    // All children go into one edit, so if the third of five is refused, the two already inserted
    // are taken out as well.
    return Undoable([&]() -> int {
      for (const std::wstring& text : texts) {
        int rc = 0;
        if (!m_file.InsertDocument(text, false, validate, true, nullptr, rc)) return failed(rc);
      }
      return 0;
    });
  }
  // Read before any move, because the source may be the target, and option O or a replacement
  // would then change which element is current.
  std::wstring text = source->GetElementText();
  std::optional<CTableRowFeeder<CShellTable>> rows;
  if (table) rows.emplace(*table);
  int rc = Undoable([&]() -> int {
    if (Has(L'O')) m_file.GoToParent();
    bool before = First(L"BRA") == 0;
    // ReplaceCurrentElement is given `before` as a variable, and the insertion below uses whatever
    // value it holds afterwards, so the two calls must stay in this order.
    if (First(L"BRA") == 1) m_file.ReplaceCurrentElement(before);
    int code = 0;
    if (!m_file.InsertDocument(text, before, validate, false, rows ? &*rows : nullptr, code)) return failed(code);
    if (Has(L'I')) m_file.GoToFirstChild();
    return 0;
  });
  if (rows) LogRows(L"ADDFILE of table " + Word(3), *table, *rows);
  // The source element goes only after the insertion has succeeded, and never when both items are
  // the same, where it would delete from the document just edited.
  if (rc == 0 && Has(L'D') && source != &m_file) source->DeleteElements({});
  return rc;
}

// Adds one element per table row, named by word 3 or, with F, by a field of the row. Cells become
// attributes, or with D the row's text becomes the data. Option T decides what failure means:
// without it the first bad row undoes everything; with it the bad row is tagged, the others stay,
// and the code of the last failure is still returned.
int CXmlCommand::AddTable() {
  CShellTable* table = Table(2);
  if (!table) return Code(rc::kThirdArgumentInvalid, rc::kThirdArgumentInvalidSoft);
  bool byField = Has(L'F');
  int tagField = byField ? table->FindField(Word(3)) : -1;
  if (byField && tagField < 0) return Code(rc::kFourthArgumentInvalid, rc::kFourthArgumentInvalidSoft);
  if (byField && (Has(L'D') || Has(L'C'))) return Code(rc::kInvalidOption, rc::kInvalidOptionSoft);
  bool tagging = Has(L'T');
  CItemLockGuard lock(m_pShell, table);
  SXmlEditMark mark = m_file.SnapshotDocument();
  bool before = Has(L'B');
  // `next` is the placement for the coming element only. After a removal it may have to differ
  // from `before`, and it returns to `before` once an element has been added.
  bool next = before;
  if (Has(L'I')) m_file.GoToFirstChild();
  if (Has(L'R')) {
    bool replaceBefore = false;
    m_file.ReplaceCurrentElement(replaceBefore);
    next = before || replaceBefore;
  }
  int rc = 0;
  int fields = table->GetFieldCount(false);
  // Without T a nonzero rc ends the loop at this test, which is why the failure paths below can
  // simply continue. With T it goes on: if row 2 of 3 fails, rows 1 and 3 are still added.
  for (int32_t row = -1; (rc == 0 || tagging) && table->NextEntry(row);) {
    std::wstring tag = byField ? CellText(*table, row, tagField) : Word(3);
    if (!m_file.AddElement(tag, next)) {
      rc = Code(rc::kXmlAddElementFailed, rc::kXmlAddElementFailedSoft);
      if (tagging) table->SetRowTag(row, 1, nullptr);
      continue;
    }
    next = before;
    bool filled = true;
    if (Has(L'D')) {
      std::wstring text;
      table->GetRowText(row, text);
      filled = m_file.SetElementText(text, Has(L'C'));
    } else {
      for (int field = 0; filled && field < fields; ++field) {
        const STableField* definition = table->GetField(field);
        std::wstring text;
        // Without F, tagField is -1 and excludes no field; with F the field that gave the tag is
        // not repeated as an attribute. Empty cells give no attribute at all.
        if (field == tagField || !definition || !definition->IsDefined() || !table->GetCellText(row, field, text) ||
            text.empty())
          continue;
        filled = m_file.SetElementAttribute(definition->m_strName, text);
      }
    }
    if (filled) continue;
    rc = rc::kXmlAddDataFailed;
    if (!tagging) continue;
    // The element was added but could not be filled, so it is taken out again before the next row.
    // The placement is worked out anew because the place for the next element may have changed
    // with the removal.
    bool replaceBefore = false;
    m_file.ReplaceCurrentElement(replaceBefore);
    next = before || replaceBefore;
    table->SetRowTag(row, 1, nullptr);
  }
  if (Has(L'O') && (rc == 0 || tagging)) m_file.GoToParent();
  m_file.RestoreDocument(mark, rc != 0 && !tagging);
  return rc;
}

int CXmlCommand::AddElement() {
  // Allows the tag alone (3 words) or the tag with complete pairs (5, 7 and so on).
  if (Count() != 3 && (Count() < 5 || Count() % 2 == 0)) return Code(rc::kTooFewArguments, rc::kTooFewArgumentsSoft);
  std::wstring tag = Word(2);
  CShellFile::AttributePairs pairs;
  if (Has(L'C')) {
    CShellFile* source = File(2);
    if (!source) return Code(rc::kThirdArgumentInvalid, rc::kThirdArgumentInvalidSoft);
    tag = source->GetTagName();
    // Attributes are numbered from 0 and the first empty name marks the end. They are copied
    // before the edit starts, so the source may be the file being changed.
    for (int n = 0;; ++n) {
      std::wstring name = source->GetAttributeName(n);
      if (name.empty()) break;
      pairs.emplace_back(name, source->GetAttribute(name));
    }
  } else {
    pairs = Pairs(3, false);
  }
  return Undoable([&]() -> int {
    if (Has(L'O')) m_file.GoToParent();
    if (Has(L'F')) {
      if (!m_file.FindFirstNode({}, CShellFile::kSeekElement)) return rc::kXmlFirstElementFailed;
    } else if (Has(L'L')) {
      m_file.SeekNode({}, CShellFile::kSeekElement);
    }
    int placement = First(L"BRA");
    bool before = placement == 0;
    if (placement == 1) m_file.ReplaceCurrentElement(before);
    if (!m_file.AddElement(tag, before)) return Code(rc::kXmlAddElementFailed, rc::kXmlAddElementFailedSoft);
    if (int rc = SetPairs(pairs)) return rc;
    if (Has(L'I')) m_file.GoToFirstChild();
    return 0;
  });
}

// Has three forms. A table in word 2 gives the positions to visit, one per row. Otherwise an odd
// number of arguments means a tag followed by pairs, applied wherever the conditions match, and an
// even number means pairs for the current element or, with P, its parent.
int CXmlCommand::SetAttribute() {
  size_t words = Count() - 2;
  if (words < 2) return rc::kTooFewArguments;
  if (CShellTable* table = Table(2)) {
    if (words % 2 != 0 || words < 4) return Code(rc::kTooFewArguments, rc::kTooFewArgumentsSoft);
    int positionField = table->FindField(Word(3));
    if (positionField < 0) return Code(rc::kSecondArgumentInvalid, rc::kSecondArgumentInvalidSoft);
    bool byField = Has(L'F');
    std::vector<std::pair<std::wstring, int>> fields;  // by field: the value's field
    CShellFile::AttributePairs pairs;
    for (const auto& [name, value] : Pairs(4, true)) {
      int field = byField ? table->FindField(value) : -1;
      if (byField && field <= 0) continue;
      // `fields` and `pairs` grow together, so index n means the same attribute in both; a pair
      // skipped above is missing from both.
      fields.emplace_back(name, field);
      pairs.emplace_back(name, value);
    }
    CItemLockGuard lock(m_pShell, table);
    for (int32_t row = -1; table->NextEntry(row);) {
      if (Has(L'T') && !table->IsRowTagged(row)) continue;
      std::wstring position = CellText(*table, row, positionField);
      // A row whose position cannot be restored is passed over, and the command still returns 0.
      // This form takes no snapshot, so attributes set for earlier rows remain.
      if (!m_file.RestorePosition(position)) continue;
      for (size_t n = 0; n < pairs.size(); ++n)
        m_file.SetElementAttribute(pairs[n].first, byField ? CellText(*table, row, fields[n].second) : pairs[n].second);
      if (Has(L'R')) m_file.RemovePosition(position, false);
    }
    return 0;
  }
  if (words % 2 != 0) {
    m_file.SetAttributesWhere(Word(2).empty() ? L"*" : Word(2), Pairs(3, true), Has(L'R'), Has(L'Y'));
    return 0;
  }
  if (!m_file.HasCurrentElement()) return Code(rc::kXmlPositionUnset, rc::kXmlPositionUnsetSoft);
  return Undoable([this]() -> int {
    bool parent = Has(L'P');
    for (const auto& [name, value] : Pairs(2, false)) {
      bool set = parent ? m_file.SetParentAttribute(name, value) : m_file.SetElementAttribute(name, value);
      if (!set)
        return m_bSoft ? rc::kXmlParentAttributeFailedSoft
                       : parent ? rc::kXmlParentAttributeFailed : rc::kXmlSetAttributeFailed;
    }
    return 0;
  });
}

// With more than 3 words it works through the positions in a table field, else it deletes at the
// current position. With R only the stored positions are removed and no element is deleted; C
// turns either action towards the children.
int CXmlCommand::DeleteElement() {
  bool children = Has(L'C');
  if (Count() > 3) {
    CShellTable* table = Table(2);
    // An unknown table and an unknown field both give -1 and so share one error code.
    int field = table ? table->FindField(Word(3)) : -1;
    if (field < 0) return Code(rc::kFourthArgumentInvalid, rc::kFourthArgumentInvalidSoft);
    CItemLockGuard lock(m_pShell, table);
    for (int32_t row = -1; table->NextEntry(row);) {
      if (Has(L'T') && !table->IsRowTagged(row)) continue;
      std::wstring position = CellText(*table, row, field);
      if (Has(L'R')) m_file.RemovePosition(position, children);
      else if (m_file.RestorePosition(position)) children ? m_file.DeleteChildren({}) : m_file.DeleteElements({});
    }
    return 0;
  }
  if (!m_file.HasCurrentElement()) return Code(rc::kXmlPositionUnset, rc::kXmlPositionUnsetSoft);
  children ? m_file.DeleteChildren(Word(2)) : m_file.DeleteElements(Word(2));
  return 0;
}

int CXmlCommand::FieldRange(CShellTable& table, int& first, int& count) const {
  first = 0;
  count = 0;
  if (Count() < 5) return 0;
  if (!ParseInteger(Word(3), first) || first < 0)
    return Code(rc::kFourthArgumentInvalid, rc::kFourthArgumentInvalidSoft);
  if (!ParseInteger(Word(4), count) || count < 1) return rc::kFifthArgumentInvalid;
  // The sum is made in 64 bits because first and count may each be near the int limit. In a table
  // of 6 fields, first 4 with count 3 gives 7 and is refused, while count 2 just fits.
  if (static_cast<int64_t>(first) + count > table.GetFieldCount(false)) return rc::kTableWidthMismatch;
  return 0;
}

int CXmlCommand::SetData() {
  if (Count() < 3) return rc::kTooFewArguments;
  if (!Has(L'T'))
    return Undoable([this]() -> int { return m_file.SetElementText(Word(2), Has(L'C')) ? 0 : rc::kXmlSetDataFailed; });
  CShellTable* table = Table(2);
  if (!table) return Code(rc::kThirdArgumentInvalid, rc::kThirdArgumentInvalidSoft);
  CItemLockGuard lock(m_pShell, table);
  int first = 0, count = 0;
  // The range is read before the edit starts, so a bad range leaves the document untouched.
  // Without N, first and count stay 0 and are not used.
  if (Has(L'N'))
    if (int rc = FieldRange(*table, first, count)) return rc;
  const int rc = Undoable([&]() -> int {
    bool set = Has(L'N') ? m_file.TableToElement(*table, false, Has(L'V'), first, count)
                         : m_file.TableLinesToElement(*table, Has(L'C'));
    return set ? 0 : rc::kXmlSetDataFailed;
  });
  // Once the lines are stored, the rows are walked again to find content that GETDATA /T would not
  // bring back, such as a row of blanks. The walk stops at the first row for which the check
  // returns false.
  if (rc == 0 && !Has(L'N') && m_pShell)
    for (int32_t row = -1; table->NextEntry(row);)
      if (!CheckTableRowCarried(*m_pShell, L"SETDATA of table " + Word(2), *table, row, ElementLineCarries)) break;
  return rc;
}

int CXmlCommand::GetData() {
  if (Count() < 3) return rc::kTooFewArguments;
  if (!Has(L'T')) {
    if (m_pShell) m_pShell->SetVariable(Word(2), m_file.GetElementData());
    return 0;
  }
  CShellTable* table = Table(2);
  if (!table) return Code(rc::kThirdArgumentInvalid, rc::kThirdArgumentInvalidSoft);
  CItemLockGuard lock(m_pShell, table);
  if (!Has(L'N')) {
    CShellFile::STableLoss loss(*table);
    const std::wstring statement = L"GETDATA of table " + Word(2);
    bool copied = false;
    // The copy runs inside the feeder's Run so that the second function can log how many rows were
    // taken if it is cut short. The result comes out through `copied`, which stays false unless
    // the copy returns true.
    loss.m_rows.Run([&] { copied = m_file.ElementLinesToTable(*table, loss); }, [&](int taken) {
      if (m_pShell) LogRowsCutShort(*m_pShell, statement, taken);
    });
    if (!copied) return rc::kXmlGetDataFailed;
    LogLoss(statement, *table, loss);
    return 0;
  }
  int first = 0, count = 0;
  if (int rc = FieldRange(*table, first, count)) return rc;
  return m_file.ElementToTable(*table, Has(L'V'), first, count) ? 0 : rc::kXmlGetDataFailed;
}

int CXmlCommand::Root() {
  if (Has(L'D') && !m_file.SetRoot({})) return rc::kXmlRootElementFailed;
  // The first two words are fixed, so an odd total means a root name precedes the pairs: 5 words
  // are a name and one pair, 4 words one pair only. The name "*" keeps the root as it is and just
  // sets attributes.
  bool named = Count() % 2 == 1;
  if (named && Word(2) != L"*" && !m_file.SetRoot(Word(2))) return rc::kXmlRootElementFailed;
  for (const auto& [name, value] : Pairs(named ? 3 : 2, false))
    if (!m_file.SetRootAttribute(name, value)) return rc::kXmlRootAttributesFailed;
  CXmlFile* document = m_file.GetDocument();
  SXmlCursor cursor = document->GetCursor();
  // With no root to go to, there is nothing to check and the command succeeds. Otherwise the check
  // moves the cursor to the root, so it is put back afterwards; a failed check makes Run's wrapper
  // undo the whole change.
  bool complete = !m_file.GoToRoot() || m_file.CheckAttributes(true, true);
  document->SetCursor(cursor);
  return complete ? 0 : rc::kXmlRequiredAttributesMissing;
}

int CXmlCommand::AddNode() {
  if (Count() < 3) return rc::kTooFewArguments;
  if (m_options.empty()) return rc::kMissingOption;
  // Must stay in the same order as the letters passed to First below, since the position found
  // there is the index here.
  constexpr int kKinds[] = {CShellFile::kSeekComment, CShellFile::kSeekDocType, CShellFile::kSeekElement,
                            CShellFile::kSeekProcessing};
  int option = First(L"CDEP");
  if (option < 0) return rc::kInvalidOption;
  int kind = kKinds[option];
  return Undoable([&]() -> int {
    if (Has(L'O')) m_file.GoToParent();
    if (Has(L'F')) {
      if (!m_file.FindFirstNode({}, 0)) return rc::kXmlFirstElementFailed;
    } else if (Has(L'L')) {
      m_file.SeekNode({}, 0);
    }
    // A node that cannot be removed ends the edit before anything is added, so a replacement never
    // leaves both nodes.
    if (Has(L'R') && !m_file.RemoveCurrentNode()) return rc::kXmlDeleteNodeFailed;
    if (!m_file.AddNode(kind, Word(2), Has(L'B'))) return rc::kXmlAddNodeFailed;
    if (kind == CShellFile::kSeekElement)
      if (int rc = SetPairs(Pairs(3, false))) return rc;
    if (Has(L'I')) m_file.GoToFirstChild();
    return 0;
  });
}

int CXmlCommand::ExtractFile() {
  if (Count() < 4) return rc::kTooFewArguments;
  CShellFile* target = File(2);
  const std::wstring& attribute = Word(3);
  if (!target || target->GetType() != CShellFile::kXml || target == &m_file || attribute.empty())
    return rc::kThirdArgumentInvalid;
  // With the attribute but no tags, the linked positions are removed instead of anything being
  // extracted.
  if (Count() == 4) return m_file.RemoveLinkedPositions(*target, attribute) ? 0 : rc::kXmlRemoveFailed;
  if (Count() % 2 != 0) return rc::kTooFewArguments;
  std::vector<std::wstring> tags;
  std::vector<int> flags;
  for (size_t n = 4; n + 1 < Count(); n += 2) {
    tags.push_back(Word(n));
    unsigned flag = 0;
    // Reads leading digits and stops at the first other character, so "12x" gives 12 and "x" gives
    // 0. Masking at each step keeps long numbers from overflowing: "300" runs 3, 30, then 300 &
    // 0xFF, which is 44.
    for (wchar_t c : Word(n + 1)) {
      if (c < L'0' || c > L'9') break;
      flag = (flag * 10 + unsigned(c - L'0')) & 0xFF;  // kept in one byte
    }
    flags.push_back(static_cast<int>(flag));
  }
  return m_file.ExtractFile(target, attribute, tags, flags) ? 0 : rc::kXmlExtractFailed;
}

int CXmlCommand::ExtractTable() {
  if (Count() < 3) return rc::kTooFewArguments;
  CShellTable* table = Table(2);
  if (!table) return rc::kThirdArgumentInvalid;
  // The arguments after the table name. Each mode has its own fixed words before the pairs, which
  // is why the parity tests differ: A has none, R has two, and the plain extraction has three.
  size_t n = Count() - 3;
  const OptionEntry* mode = FindOption(m_options, L"Mm");
  wchar_t letter = mode && !mode->m_strValue.empty() ? static_cast<wchar_t>(std::towupper(mode->m_strValue[0])) : 0;
  CItemLockGuard lock(m_pShell, table);
  // Pairs of a name and a field from word `from` on; pairs whose field is
  // not found or whose name is empty (or starred) are dropped.
  auto pairs = [&](size_t from, bool dropStarred, std::vector<std::wstring>& names, std::vector<int>& fields) {
    for (size_t k = from; k + 1 < Count(); k += 2) {
      int field = table->FindField(Word(k + 1));
      if (field < 0 || Word(k).empty() || (dropStarred && Word(k)[0] == L'*')) continue;
      names.push_back(Word(k));
      fields.push_back(field);
    }
  };
  CShellFile::SExtractFields fields;
  if (letter == L'A') {
    if (n < 2 || n % 2 != 0) return rc::kTooFewArguments;
    pairs(3, false, fields.m_names, fields.m_fields);
    m_file.CollectAttributeNames(*table, fields.m_fields, fields.m_names, Has(L'R'), Has(L'Y'));
    return 0;
  }
  if (letter == L'R') {
    if (n < 2 || n % 2 != 0) return rc::kTooFewArguments;
    // A field that is not found is passed on as FindField returned it and raises no error here,
    // unlike in the pairs, where such an entry is dropped.
    fields.m_nPosition = table->FindField(Word(3));
    fields.m_nTag = table->FindField(Word(4));
    pairs(5, true, fields.m_names, fields.m_fields);
    m_file.CollectElementInfo(*table, fields, Has(L'T'));
    return 0;
  }
  if (n < 3 || n % 2 == 0) return rc::kTooFewArguments;
  fields.m_nPosition = table->FindField(Word(3));
  std::wstring tag = Word(4).empty() || Word(4)[0] == L'*' ? L"*" : Word(4);
  fields.m_nTag = table->FindField(Word(5));
  pairs(6, true, fields.m_names, fields.m_fields);
  int condition = First(L"1A");
  CShellFile::STableLoss loss(*table);
  const std::wstring statement = L"EXTRACTTABLE of table " + Word(2);
  loss.m_rows.Run(
      [&] {
        // Turns the result of First into 0 for neither letter, 1 for option 1 and 2 for option A.
        m_file.ExtractTable(*table, fields, tag, condition < 0 ? 0 : condition + 1, Has(L'P'), Has(L'R'), Has(L'Y'),
                            loss);
      },
      [&](int taken) {
        if (m_pShell) LogRowsCutShort(*m_pShell, statement, taken);
      });
  LogLoss(statement, *table, loss);
  return 0;
}

// Without arguments it sorts by the keys already set, or with D clears them without sorting. With
// arguments it sets new keys and sorts at once.
int CXmlCommand::Sort() {
  if (Count() == 2) {
    if (Has(L'D')) m_file.SetSortKeys(nullptr);
    else m_file.SortPending();
    return 0;
  }
  std::wstring keys;
  // Words are taken in threes and a short last group is filled with S and A. The words "x N D y"
  // give the key string "x N D y S A".
  for (size_t n = 2; n < Count(); n += 3) {
    if (!keys.empty()) keys += L' ';
    keys += Word(n) + L' ' + (n + 1 < Count() ? Word(n + 1) : L"S") + L' ' + (n + 2 < Count() ? Word(n + 2) : L"A");
  }
  m_file.SetSortKeys(&keys);
  m_file.SortPending();
  return 0;
}

}  // namespace

// Both tests must pass before the object is built, because handlers such as Goto and Root use the
// document pointer without checking it.
int SetFileXmlCommand(CShell* shell, std::span<const CommandWord> words, std::span<const OptionEntry> options,
                      CShellFile& file, int command) {
  if (file.GetType() != CShellFile::kXml || !file.GetDocument()) return rc::kSecondArgumentInvalid;
  return CXmlCommand(shell, words, options, file).Run(command);
}
