#pragma once

// What a schedule of the switch to UTF-8 must leave, for the walk over
// schedules (text_switch_schedules_test.cpp), and the check of what it
// left: every row once, in the file or in a kept file the log names; the
// other program's change kept; nothing beside the file that the log does
// not name; no zeros, no pending mark, no line over 65,535 bytes that no
// change or append wrote; and a load after it that finds nothing of a switch.
// A row the other program wrote in two parts may stand apart only where a
// change moved the rows behind the switched text: its first part in a kept
// file, its rest alone in the file. And the file read as the README's
// reading rule reads it, marked or not: each row as its writer wrote it,
// this program's too, no mojibake but where a sentence of the README
// allows it, U+FFFD only where a cut character was written.

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/text/utf8.h"
#include "shell/language/code_pages.h"
#include "shell/language/text_switch.h"
#include "shell/language/text_switch_schedule_rows_test_support.h"
#include "shell/language/text_switch_schedule_steps_test_support.h"

namespace text_switch_schedules {

namespace fs = std::filesystem;

// A text as a switch that reads its bytes as windows-1252 leaves it.
inline std::string Misread(const std::string& text) { return platform::ToUtf8(DecodeWindows1252(text)); }

// A row the other program wrote in parts, as bytes written: its first
// part, its rest (without the line end), and the rows a switch leaves of
// them where it read the first part as windows-1252 (a last row of the
// old content not ended, as the other program writes in UTF-8 before the
// mark): the rest coming behind the switched text as written, or, where
// it came before the region settled, converted with the row it ends.
struct SCutRow {
  std::string m_strFirst, m_strRest;
  std::string FirstMisread() const { return Misread(m_strFirst) + m_strRest; }
  std::string WholeMisread() const { return Misread(m_strFirst + m_strRest); }
};
inline std::optional<SCutRow> CutRowOf(const SShared& shared, int n) {
  const size_t cut = shared.m_cutAt[static_cast<size_t>(n)];
  const EWritten written = shared.m_written[static_cast<size_t>(n)];
  if (cut == 0 || written == EWritten::kUtf16Le || written == EWritten::kUtf16Be) return std::nullopt;
  const std::string row = AppendedRow(n, written);
  return SCutRow{row.substr(0, cut), row.substr(cut, row.size() - 1 - cut)};
}

// What the change did: the rows it removed and the rows it wrote, each as
// written and as a switch that read it as windows-1252 leaves it.
struct SChange {
  struct SRow {
    std::string m_strKey, m_strText, m_strMisread;
  };
  std::set<std::string> m_removed;
  std::vector<SRow> m_written;
  // It took the mark from the start of a file whose rewrite had begun.
  bool m_bMarkTaken = false;
};
inline SChange ChangeOf(const SCensus& before, const SCensus& after) {
  SChange change;
  for (const auto& [key, text] : before.m_rows)
    if (!key.empty() && !key.starts_with('w') && after.Count(key) == 0) change.m_removed.insert(key);
  for (const auto& [key, text] : after.m_rows)
    if (!before.Holds(key, text)) change.m_written.push_back({key, text, Misread(text)});
  return change;
}

// The rows a schedule must keep: the old rows, the rows the other program
// appended (the first so many), less what the change removed; and the
// texts each may read as. The texts of old and appended rows are made once
// for a walk.
class CKeptRows {
 public:
  CKeptRows(std::string_view old, const SShared& shared) : m_shared(shared) {
    for (size_t start = 0, end; (end = old.find('\n', start)) != std::string_view::npos; start = end + 1)
      m_old.push_back(RowText(old.substr(start, end - start)));
  }

  // The keys of the rows that must stand once.
  std::vector<std::string> Keys(int appended, const SChange& change) const {
    std::vector<std::string> keys;
    for (size_t k = 0; k < m_old.size(); ++k) keys.push_back("o" + std::to_string(k));
    for (int n = 0; n < appended; ++n) keys.push_back("a" + std::to_string(n));
    std::erase_if(keys, [&change](const std::string& key) { return change.m_removed.contains(key); });
    return keys;
  }
  // Whether a row of the key may read as the text.
  bool Allows(const std::string& key, const std::string& text, int appended, const SChange& change) {
    return AnyText(key, appended, change, true, [&text](const std::string& t) { return t == text; });
  }
  // Whether the change or the other program wrote the row so.
  bool Wrote(const std::string& key, const std::string& text, int appended, const SChange& change) {
    return AnyText(key, appended, change, false, [&text](const std::string& t) { return t == text; });
  }
  // Whether an old row reads as a switch that read its UTF-8 as
  // windows-1252 leaves it, its old bytes standing as written in the copy
  // that the log names. The README: "the switch keeps the copy of the old
  // bytes beside the file as `NAME.before-utf8`".
  bool MisreadKept(const std::string& key, const std::string& text, const std::map<std::string, SCensus>& named) const {
    size_t k = 0;
    if (!Numbered(key, 'o', k) || k >= m_old.size() || text != Misread(m_old[k])) return false;
    return std::ranges::any_of(named, [&](const auto& kept) {
      return kept.first.find(".before-utf8") != std::string::npos && kept.second.Holds(key, m_old[k]);
    });
  }
  // Whether the text begins one a row of the key may read as.
  bool Begins(const std::string& key, const std::string& text, int appended, const SChange& change) {
    return AnyText(key, appended, change, true, [&text](const std::string& t) { return t.starts_with(text); });
  }

 private:
  // Whether a text the row of the key may read as (the old row's with
  // bOld, the change's, the other program's) matches.
  template <typename Match>
  bool AnyText(const std::string& key, int appended, const SChange& change, bool bOld, const Match& match) {
    if (size_t k = 0; bOld && Numbered(key, 'o', k) && k < m_old.size() && match(m_old[k])) return true;
    if (std::ranges::any_of(change.m_written, [&](const SChange::SRow& row) {
          return row.m_strKey == key && (match(row.m_strText) || match(row.m_strMisread));
        }))
      return true;
    size_t n = 0;
    if (!Numbered(key, 'a', n) || static_cast<int>(n) >= appended) return false;
    if (std::ranges::any_of(AppendedTexts(n), match)) return true;
    const std::optional<SCutRow> cut = CutRowOf(m_shared, static_cast<int>(n));
    return cut && m_shared.m_written[n] == EWritten::kUtf8Unmarked && match(RowText(cut->FirstMisread()));
  }
  static bool Numbered(const std::string& key, char kind, size_t& n) {
    if (key.size() < 2 || key[0] != kind) return false;
    const auto [end, error] = std::from_chars(key.data() + 1, key.data() + key.size(), n);
    return error == std::errc() && end == key.data() + key.size();
  }
  // Behind the old content before the switch took it, a row reads as
  // windows-1252 as the rest does, and the switch keeps it so.
  const std::set<std::string>& AppendedTexts(size_t n) {
    while (m_appended.size() <= n) {
      const std::string text = AppendedText(static_cast<int>(m_appended.size()));
      m_appended.push_back({text, Misread(text)});
    }
    return m_appended[n];
  }

  const SShared& m_shared;
  std::vector<std::string> m_old;
  std::vector<std::set<std::string>> m_appended;
};

// The files beside the text file that a log line names, with their rows.
inline std::map<std::string, SCensus> NamedFiles(const fs::path& folder, const fs::path& path,
                                                 const std::vector<std::string>& lines,
                                                 std::vector<std::string>& unnamed) {
  std::map<std::string, SCensus> named;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.path() == path) continue;
    const std::string quoted = "'" + entry.path().string() + "'";
    if (std::ranges::any_of(lines, [&quoted](const std::string& l) { return l.find(quoted) != std::string::npos; }))
      named[entry.path().string()] = CensusOf(ContentOf(entry.path()));
    else
      unnamed.push_back(entry.path().filename().string());
  }
  return named;
}

// The names in the folder of the text file, its own among them.
inline std::set<std::string> NamesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// What the next load did to a settled file (its bytes and the names beside
// it before) that the other program then appended the row to: it finds
// nothing of a switch, so it logs nothing and leaves nothing new beside the
// file, keeps the bytes before the row, and the row stands once, whole.
inline std::vector<std::string> CheckNextLoad(const std::string& settled, const std::set<std::string>& namesBefore,
                                              const std::string& row, const std::string& bytes,
                                              const std::set<std::string>& names,
                                              const std::vector<std::string>& lines) {
  std::vector<std::string> faults;
  for (const std::string& line : lines) faults.push_back("the next load logged: " + line);
  for (const std::string& name : names)
    if (!namesBefore.contains(name)) faults.push_back("'" + name + "' beside the file after the next load");
  if (!bytes.starts_with(settled)) faults.push_back("the next load changed the file before the row appended");
  const std::string key = row.substr(0, row.find(';'));
  const SCensus file = CensusOf(bytes);
  if (file.Count(key) != 1 || !file.Holds(key, RowText(row.substr(0, row.size() - 1))))
    faults.push_back("row " + key + ", appended after the schedule, is not once whole in the file after the next load");
  return faults;
}

// Where nothing stood behind the region, the file a kill of the recovery
// left tells which rows came after it: no file is kept beside the file a
// second time, and where the kill came once the file as found was kept
// (bKeptWhenKilled), the rows appended after it (from row first up to
// next) stand in the file once.
inline std::vector<std::string> CheckAppendedAfterRecovery(const std::string& bytes, bool bKeptWhenKilled, int first,
                                                           int next, const fs::path& path,
                                                           const std::map<std::string, SCensus>& named) {
  std::vector<std::string> faults;
  const SCensus file = CensusOf(bytes);
  for (int n = first; bKeptWhenKilled && n < next; ++n)
    if (file.Count("a" + std::to_string(n)) != 1)
      faults.push_back("row a" + std::to_string(n) + ", appended after the recovery, is not once in the file");
  const std::string kept = path.string() + ".as-found";
  for (const auto& [name, census] : named)
    if (name.starts_with(kept) && name != kept) faults.push_back("'" + name + "' kept beside the file a second time");
  return faults;
}

// Whether a line that begins no row is the rest of a row the other program
// wrote in two parts, cut inside a character, whose first part stands in a
// kept file the log names and the row nowhere in the file: where a change
// moved the rows behind the switched text (or cut them off) where the
// finish cannot tell, they stay in the file kept as found, and the rest
// written after it follows the finished region alone.
inline bool RestOfRowKeptInPart(const std::string& text, const SShared& shared, int appended, const SCensus& file,
                                const std::map<std::string, SCensus>& named) {
  for (int n = 0; n < appended; ++n) {
    const std::string key = "a" + std::to_string(n);
    const std::optional<SCutRow> cut = CutRowOf(shared, n);
    if (!cut || file.Count(key) > 0 || RowText(cut->m_strRest) != text) continue;
    const std::string first = RowText(cut->m_strFirst);
    if (std::ranges::any_of(named, [&](const auto& kept) { return kept.second.Holds(key, first); })) return true;
  }
  return false;
}

// Whether a row's text is only the first part of a row the other program
// wrote in parts, cut inside a character, whose rest stands alone in a
// kept file the log names: where a finish that a kill cut short had
// carried the first part and then written over it in the file, the file
// as it then stood is kept with the rest, and the first part is ended.
inline bool FirstPartApart(const std::string& key, const std::string& text, const SShared& shared, int appended,
                           const std::map<std::string, SCensus>& named) {
  int n = -1;
  if (key.starts_with('a')) std::from_chars(key.data() + 1, key.data() + key.size(), n);
  const std::optional<SCutRow> cut = n >= 0 && n < appended ? CutRowOf(shared, n) : std::nullopt;
  if (!cut || RowText(cut->m_strFirst) != text) return false;
  const std::string rest = RowText(cut->m_strRest);
  return std::ranges::any_of(named, [&](const auto& kept) { return kept.second.Holds("", rest); });
}

// What a schedule left against what it must keep (the first so many
// appended rows among it; bRowsBehindMoved: the change moved the rows
// behind the switched text or cut them off); the faults found.
inline std::vector<std::string> Check(const std::string& bytes, CKeptRows& rows, const SShared& shared, int appended,
                                      const SChange& change,
                                      bool bRowsBehindMoved, const std::map<std::string, SCensus>& named,
                                      const std::vector<std::string>& unnamed) {
  std::vector<std::string> faults;
  const auto fault = [&faults](std::string text) {
    if (faults.size() < 8) faults.push_back(std::move(text));
  };
  if (bytes.find('\0') != std::string::npos) fault("a zero byte at " + std::to_string(bytes.find('\0')));
  if (const size_t at = bytes.find(kSwitchSignature); at != std::string::npos)
    fault("the pending mark at byte " + std::to_string(at));
  for (size_t start = 0, end; start < bytes.size(); start = end + 1) {
    end = std::min(bytes.find('\n', start), bytes.size());
    if (end - start < 65535) continue;
    const SCensus line = CensusOf(std::string_view(bytes).substr(start, end - start));
    const bool bWritten = line.m_rows.size() == 1 &&
                          rows.Wrote(line.m_rows.begin()->first, line.m_rows.begin()->second, appended, change);
    if (!bWritten) fault("a line of " + std::to_string(end - start + 1) + " bytes at " + std::to_string(start));
  }
  for (const std::string& name : unnamed) fault("'" + name + "' beside the file, named by no log line");
  const SCensus file = CensusOf(bytes);
  const auto inKept = [&named](const std::string& key) {
    return std::ranges::any_of(named, [&](const auto& kept) { return kept.second.Count(key) > 0; });
  };
  const auto holdsChange = [&change](const SCensus& census) {
    return std::ranges::all_of(change.m_written, [&](const SChange::SRow& row) {
      return census.Holds(row.m_strKey, row.m_strText) || census.Holds(row.m_strKey, row.m_strMisread);
    });
  };
  const bool bChangeInFile = holdsChange(file) && std::ranges::none_of(change.m_removed, [&](const std::string& key) {
                               return file.Count(key) > 0;
                             });
  const bool bChangeKept = std::ranges::any_of(named, [&](const auto& kept) { return holdsChange(kept.second); });
  if (!bChangeInFile && !bChangeKept) fault("the other program's change is neither in the file nor kept");
  // A finish that keeps the file as found brings back the rows the change
  // removed; one that another program was still writing when the switch
  // settled, its rest removed too, comes back as the part written before.
  const auto cameBackInPart = [&](const std::string& key, const std::string& text) {
    return bChangeKept && change.m_removed.contains(key) && rows.Begins(key, text, appended, change);
  };
  for (const auto& [key, text] : file.m_rows) {
    if (key.empty()) {
      if (!rows.Wrote(key, text, appended, change) &&
          !(bRowsBehindMoved && RestOfRowKeptInPart(text, shared, appended, file, named)))
        fault("a line of no row: '" + text.substr(0, 60) + "'");
    } else if (key.starts_with('w')) {
      if (std::ranges::find(kWriterRows, text) == kWriterRows.end())
        fault("this program's row " + key + " not whole: '" + text.substr(0, 60) + "'");
    } else if (!rows.Allows(key, text, appended, change) && !cameBackInPart(key, text) &&
               !(bRowsBehindMoved && FirstPartApart(key, text, shared, appended, named)) &&
               !rows.MisreadKept(key, text, named))
      fault("row " + key + " not whole: '" + text.substr(0, 60) + "'");
  }
  for (const std::string_view row : kWriterRows)
    if (const std::string key(row.substr(0, row.find(';'))); file.Count(key) > 1) fault("this program's row " + key + " twice");
  for (const std::string& key : rows.Keys(appended, change)) {
    const size_t count = file.Count(key);
    if (count > 1) fault("row " + key + " " + std::to_string(count) + " times in the file");
    if (count == 0 && !inKept(key)) fault("row " + key + " lost");
  }
  for (const std::string& key : change.m_removed)
    if (file.Count(key) > 0 && !bChangeKept) fault("row " + key + ", which the change removed, came back");
  return faults;
}

// How the README's Python recipe reads a whole file: behind a UTF-8 or a
// UTF-16 mark; without one as UTF-8, as UTF-8 up to a cut character that
// ends it, or as windows-1252.
enum class EReading { kUtf8Marked, kUtf16, kUtf8, kUtf8EndCut, kWindows1252 };
inline EReading ReadingOf(std::string_view data) {
  if (data.starts_with("\xEF\xBB\xBF")) return EReading::kUtf8Marked;
  if (data.starts_with("\xFF\xFE") || data.starts_with("\xFE\xFF")) return EReading::kUtf16;
  const size_t at = platform::FindNonUtf8(data);
  if (at == std::string_view::npos) return EReading::kUtf8;
  const std::string_view head = data.substr(0, at), rest = data.substr(at);
  const bool bEndCut = rest.size() < platform::Utf8SequenceLength(rest[0]) &&
                       std::ranges::all_of(rest.substr(1), [](char c) { return (c & 0xC0) == 0x80; });
  return bEndCut && !std::ranges::all_of(head, [](char c) { return (c & 0x80) == 0; }) ? EReading::kUtf8EndCut
                                                                                       : EReading::kWindows1252;
}

// A whole file's text as the README's Python recipe reads it (behind a
// UTF-8 mark one U+FFFD for each byte of a cut character, as this program
// reads it), as UTF-8.
inline std::string ReadByRule(std::string_view data) {
  switch (ReadingOf(data)) {
    case EReading::kUtf8Marked:
      data.remove_prefix(3);
      return platform::IsUtf8(data) ? std::string(data) : platform::ToUtf8(platform::FromUtf8(data));
    case EReading::kUtf16:
      return platform::ToUtf8(platform::FromUtf16(data.substr(2), data[0] == '\xFE'));
    case EReading::kUtf8:
      return std::string(data);
    case EReading::kUtf8EndCut: {
      const size_t at = platform::FindNonUtf8(data);
      return std::string(data.substr(0, at)) + platform::ToUtf8(std::wstring(data.size() - at, L'\xFFFD'));
    }
    case EReading::kWindows1252:
      break;
  }
  return Misread(std::string(data));
}

// Whether a switch may convert the first part of a row cut in two, which
// another program had begun and not ended when the switch read the file,
// as the old content is. The README: "where it reads as UTF-8 up to a
// character cut at its end, a letter beyond ASCII before that character
// (...), it stays as written at the end of the switched text, so that its
// rest joins it; else it is converted as the old content is."
inline bool MayConvertFirstPart(const SShared& shared, int n, const SCutRow& cut) {
  return (shared.m_atSwitch[static_cast<size_t>(n)] & kOpenAtASwitch) == 0 ||
         ReadingOf(cut.m_strFirst) != EReading::kUtf8EndCut;
}

// Whether a line read by the rule holds U+FFFD where a row written in
// parts was cut inside a character: it begins with the row's first part,
// with its rest, or with the two where a switch may have read the first
// part as windows-1252, up to the first U+FFFD. The README: "In a file
// with the UTF-8 mark, this program reads the cut bytes as U+FFFD".
inline bool ReplacedAtACut(const std::string& line, const SShared& shared, int appended) {
  const std::string replacement = "\xEF\xBF\xBD";
  const auto read = [](const std::string& bytes) { return platform::ToUtf8(platform::FromUtf8(bytes)); };
  for (int n = 0; n < appended; ++n) {
    const std::optional<SCutRow> cut = CutRowOf(shared, n);
    if (!cut) continue;
    std::vector<std::string> forms = {read(cut->m_strFirst), read(cut->m_strRest)};
    if (MayConvertFirstPart(shared, n, *cut)) forms.push_back(read(cut->FirstMisread()));
    for (const std::string& form : forms) {
      const size_t at = form.find(replacement);
      if (at != std::string::npos && line.starts_with(std::string_view(form).substr(0, at + replacement.size())))
        return true;
    }
  }
  return false;
}

// Whether a text is mojibake: its characters are windows-1252 letters
// whose bytes read as UTF-8 beyond ASCII.
inline bool IsMisread(const std::string& text) {
  static const std::map<wchar_t, char> bytes = [] {
    std::map<wchar_t, char> table;
    for (int b = 0; b < 256; ++b) table[DecodeWindows1252(std::string(1, static_cast<char>(b)))[0]] = static_cast<char>(b);
    return table;
  }();
  std::string single;
  for (const wchar_t c : platform::FromUtf8(text)) {
    const auto found = bytes.find(c);
    if (found == bytes.end()) return false;
    single += found->second;
  }
  return !std::ranges::all_of(single, [](char c) { return (c & 0x80) == 0; }) && platform::IsUtf8(single);
}

// Whether the README lets a row of the other program read as mojibake in
// a file read so: only one it wrote in UTF-8 into a file without a mark.
// Such a row reads so wherever the whole file reads as windows-1252: "without
// a mark `'utf-8'` when the bytes decode as UTF-8, else windows-1252". And
// where a switch converted it whole with the old content: "That is right
// where a windows-1252 writer wrote them (...), and wrong only where a
// program wrote them as UTF-8 (another program's `é` as `C3 A9` becomes
// `Ã©`)." Not where it came behind the old content ("each whole row
// appended behind the old content is read on its own by the rule above:
// one that reads as UTF-8 stays as written"), nor where it was the old
// content's last row, not ended (MayConvertFirstPart).
inline bool MayReadMisread(const SShared& shared, int n, EReading reading) {
  return shared.m_written[static_cast<size_t>(n)] == EWritten::kUtf8Unmarked &&
         (reading == EReading::kWindows1252 || (shared.m_atSwitch[static_cast<size_t>(n)] & kWholeAtASwitch) != 0);
}

// Whether a row that the other program wrote in UTF-8 into a file without
// a mark, and had not ended when a switch began, may read as mojibake
// whole: its first part, not cut inside a character, is converted as the
// old content is, and so is its rest where it came before the region
// settled, since it ends that row. The README: "So does a row that another
// program has begun and not ended when the switch begins (the old
// content's last bytes): (...) else it is converted as the old content is."
inline bool MayReadWholeMisread(const SShared& shared, int n, const std::string& line, const SCutRow& cut) {
  return shared.m_written[static_cast<size_t>(n)] == EWritten::kUtf8Unmarked &&
         (shared.m_atSwitch[static_cast<size_t>(n)] & kOpenAtASwitch) != 0 && line == RowText(cut.WholeMisread());
}

// Whether the change took the mark from the start of a file whose rewrite
// had begun, which then holds none of the switch's state or is kept as
// found: the README: "A file that holds none of the switch's state
// (rewritten, replaced or cut since) is used as it is", the rows the
// rewrite had turned to UTF-8, and this program's row written behind the
// mark once it ended, reading as the change left them; a file that
// then reads as windows-1252 "keeps reading as it did" through the next
// switch.
inline bool UsedAsItIs(const SChange& change) { return change.m_bMarkTaken; }

// The file with this program's row of the next use taken out of a row
// that the other program had not ended, which then stands whole, the row
// standing apart: the README has a program that writes blocks let "other
// programs' rows land inside a character it has begun", and of this
// program's row, "behind one still cut it goes on, logs the file and the
// byte where its row begins".
inline std::string RowOfUseApart(std::string bytes) {
  const std::string row = std::string(kWriterRows[1]) + "\n";
  const size_t at = bytes.find(row);
  if (at == std::string::npos || at == 0 || bytes[at - 1] == '\n') return bytes;
  return bytes.erase(at, row.size()) + row;
}

// The file read by the README's rule against how the other program wrote
// its rows (the first so many), which are its to keep as written, in
// whatever state the file was left, marked or not (bReadAsFound: but for
// one used as it is that read as windows-1252, UsedAsItIs), and this
// program's own rows, as it wrote them (but for its first row, written
// behind the mark that the change then took away, in a file used so).
// U+FFFD stands only at a character written cut: in the first part of a
// row written in two, or at the start of its rest.
inline std::vector<std::string> CheckByReadingRule(const std::string& bytes, const SShared& shared, int appended,
                                                   bool bReadAsFound) {
  std::vector<std::string> faults;
  const auto fault = [&faults](std::string text) {
    if (faults.size() < 8) faults.push_back(std::move(text));
  };
  const EReading reading = ReadingOf(bytes);
  const std::string text = ReadByRule(bytes), replacement = "\xEF\xBF\xBD";
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find_first_of(std::string_view("\n\0", 2), start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.ends_with('\r')) line.pop_back();
    if (line.starts_with('w') && line.find(';') < 4 && std::ranges::find(kWriterRows, line) == kWriterRows.end() &&
        !(bReadAsFound && line == Misread(std::string(kWriterRows[0]))))
      fault("this program's row reads otherwise than written: '" + line.substr(0, 60) + "'");
    int n = -1;
    if (line.starts_with('a')) std::from_chars(line.data() + 1, line.data() + line.size(), n);
    const bool bAppended = n >= 0 && n < appended && line.starts_with("a" + std::to_string(n) + ";");
    if (line.find(replacement) != std::string::npos) {
      if (!ReplacedAtACut(line, shared, appended))
        fault("U+FFFD where no character was written cut: '" + line.substr(0, 60) + "'");
    }
    // An old row in UTF-8 reads as mojibake once its file is turned, and
    // the switch keeps it so (the census looks for its old bytes): "A file
    // that reads as windows-1252 but holds bytes that read as UTF-8 keeps
    // reading as it did".
    const bool bOld = line.starts_with('o') && line.find(';') < 6;
    if (bOld && !shared.m_bOldInUtf8 && !bReadAsFound && IsMisread(line))
      fault("mojibake of an old row written in windows-1252: '" + line.substr(0, 60) + "'");
    if (!bAppended || !IsMisread(line) || bReadAsFound || MayReadMisread(shared, n, reading)) continue;
    const std::optional<SCutRow> cut = CutRowOf(shared, n);
    if (cut && MayConvertFirstPart(shared, n, *cut) &&
        (line == RowText(cut->FirstMisread()) || MayReadWholeMisread(shared, n, line, *cut)))
      continue;
    static constexpr std::array<const char*, 6> kHow = {
        "", "in windows-1252", "in UTF-8 without a mark", "in UTF-8 behind the mark", "in UTF-16", "in UTF-16"};
    fault(std::string("mojibake of a row written ") + kHow[static_cast<size_t>(shared.m_written[static_cast<size_t>(n)])] +
          (reading == EReading::kUtf8Marked ? "" : ", in a file without a mark") + ": '" + line.substr(0, 60) + "'");
  }
  return faults;
}

}  // namespace text_switch_schedules
