// The checks by which the walk over schedules of the switch to UTF-8
// judges each end (text_switch_schedule_check_test_support.h), handed ends
// made by hand that are known to be wrong: each must fail on every one,
// and a sound end must pass, or the walk would pass a switch that loses
// or garbles rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "shell/language/text_switch_schedule_check_test_support.h"

namespace text_switch_schedule_check_test {
namespace {

using namespace text_switch_schedules;
namespace fs = std::filesystem;

std::string Line(std::string_view text) { return std::string(text) + "\n"; }

// Where the first `from` stands, `to` instead.
std::string Replaced(std::string bytes, const std::string& from, const std::string& to) {
  const size_t at = bytes.find(from);
  return at == std::string::npos ? bytes : bytes.replace(at, from.size(), to);
}

bool Names(const std::vector<std::string>& faults, const std::string& phrase) {
  return std::ranges::any_of(faults, [&](const std::string& f) { return f.find(phrase) != std::string::npos; });
}

std::string Shown(const std::vector<std::string>& faults) {
  std::string text;
  for (const std::string& f : faults) text += "\n    " + f;
  return faults.empty() ? " none" : text;
}

// A switch that ended well: three old rows of windows-1252 in UTF-8 behind
// the mark, a row the other program wrote in windows-1252 before the
// switch, this program's row, and one the other program wrote in UTF-8
// behind the mark; no file beside it.
class WalkCheckTest : public testing::Test {
 protected:
  WalkCheckTest() : m_shared(std::make_unique<SShared>()) {
    m_shared->m_nNextRow = kAppended;
    m_shared->m_written[0] = EWritten::kWindows1252;
    m_shared->m_atSwitch[0] = kWholeAtASwitch;
    m_shared->m_written[1] = EWritten::kUtf8;
    m_folder = fs::temp_directory_path() / ("zeq-walk-check-" + std::to_string(::getpid()));
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
  }
  ~WalkCheckTest() override { fs::remove_all(m_folder); }

  static constexpr int kAppended = 2;
  const std::string m_old = OldContent(3, 1);
  const std::string m_switched = "\xEF\xBB\xBF" + Misread(m_old) + Line(AppendedText(0)) + Line(kWriterRows[0]) +
                                 Line(AppendedText(1));

  // The faults of the census (Check) and of the reading rule, for the end
  // `bytes` with the files beside it as the walk finds them in the folder,
  // `lines` the log.
  struct SFaults {
    std::vector<std::string> m_census, m_reading;
  };
  SFaults Judge(const std::string& bytes, const SChange& change = {},
                const std::map<std::string, std::string>& beside = {}, const std::vector<std::string>& lines = {}) {
    const fs::path path = Path();
    for (const fs::directory_entry& entry : fs::directory_iterator(m_folder)) fs::remove(entry.path());
    for (const auto& [name, content] : beside) WriteFile(m_folder / name, content);
    WriteFile(path, bytes);
    std::vector<std::string> unnamed;
    const std::map<std::string, SCensus> named = NamedFiles(m_folder, path, lines, unnamed);
    CKeptRows rows(m_old, *m_shared);
    return {Check(bytes, rows, *m_shared, kAppended, change, false, named, unnamed),
            CheckByReadingRule(bytes, *m_shared, kAppended, false)};
  }

  fs::path Path() const { return m_folder / "rows.txt"; }
  static void WriteFile(const fs::path& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_TRUE(platform::WriteAll(fd, bytes)) << path;
    ::close(fd);
  }

  std::unique_ptr<SShared> m_shared;
  fs::path m_folder;
};

TEST_F(WalkCheckTest, PassesASoundEnd) {
  const SFaults faults = Judge(m_switched);
  EXPECT_TRUE(faults.m_census.empty()) << Shown(faults.m_census);
  EXPECT_TRUE(faults.m_reading.empty()) << Shown(faults.m_reading);
  // The row a change moved out stands in the kept file a log line names.
  const std::string kept = Path().string() + ".as-found";
  const SFaults moved = Judge(Replaced(m_switched, Line(AppendedText(0)), ""), {},
                              {{"rows.txt.as-found", m_old + Line(AppendedText(0))}}, {"kept '" + kept + "'"});
  EXPECT_TRUE(moved.m_census.empty()) << Shown(moved.m_census);
}

// Each wrong end, what the census and the reading rule must say of it
// (empty: that check need not catch it).
TEST_F(WalkCheckTest, FailsEveryWrongEnd) {
  const std::string a0 = Line(AppendedText(0)), a1 = Line(AppendedText(1)), w0 = Line(kWriterRows[0]);
  const std::string o1 = OldRow(1, 1), o1Switched = Misread(o1);
  SChange noted;
  noted.m_written.push_back({"n0", "n0;note", "n0;note"});
  SChange removed;
  removed.m_removed.insert("o1");
  struct SCase {
    const char* m_what;
    std::function<std::string(const std::string&)> m_end;
    SChange m_change;
    const char* m_census;
    const char* m_reading;
  };
  const std::vector<SCase> cases = {
      {"a row in mojibake at the next use",
       [&](const std::string& s) { return Replaced(s, a1, Line(Misread(AppendedText(1)))) + Line(kWriterRows[1]); },
       {}, "", "mojibake of a row written in UTF-8 behind the mark"},
      {"an old row converted twice",
       [&](const std::string& s) { return Replaced(s, o1Switched, Misread(o1Switched)); }, {}, "row o1 not whole",
       "mojibake of an old row written in windows-1252"},
      {"a row lost", [&](const std::string& s) { return Replaced(s, a0, ""); }, {}, "row a0 lost", ""},
      {"a row twice", [&](const std::string& s) { return s + a1; }, {}, "row a1 2 times in the file", ""},
      {"a row cut short", [&](const std::string& s) { return Replaced(s, a0, "a0;caf\n"); }, {}, "row a0 not whole", ""},
      {"U+FFFD where no character was cut",
       [&](const std::string& s) { return Replaced(s, "\xCE\xA9\xE2\x82\xAC", "\xEF\xBF\xBD\xE2\x82\xAC"); }, {},
       "row a1 not whole", "U+FFFD where no character was written cut"},
      {"this program's row cut short", [&](const std::string& s) { return Replaced(s, w0, "w0;writer\n"); }, {},
       "this program's row w0 not whole", "this program's row reads otherwise than written"},
      {"this program's row twice", [&](const std::string& s) { return s + w0; }, {}, "this program's row w0 twice",
       ""},
      {"zeros left", [&](const std::string& s) { return Replaced(s, w0, std::string(4, '\0') + w0); }, {},
       "a zero byte at", ""},
      {"the pending mark left",
       [&](const std::string& s) { return std::string(kSwitchSignature) + s.substr(3 + kSwitchSignature.size()); },
       {}, "the pending mark at byte 0", ""},
      {"a line longer than a line may be that nobody wrote",
       [&](const std::string& s) { return s + Line(std::string(70000, 'x')); }, {}, "a line of 70001 bytes", ""},
      {"a line of no row", [&](const std::string& s) { return s + "stray\n"; }, {}, "a line of no row", ""},
      {"the other program's change lost", [&](const std::string& s) { return s; }, noted,
       "the other program's change is neither in the file nor kept", ""},
      {"a row the change removed back", [&](const std::string& s) { return s; }, removed,
       "row o1, which the change removed, came back", ""},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.m_what);
    const SFaults faults = Judge(c.m_end(m_switched), c.m_change);
    EXPECT_TRUE(*c.m_census || *c.m_reading);
    if (*c.m_census) {
      EXPECT_TRUE(Names(faults.m_census, c.m_census)) << "the census found:" << Shown(faults.m_census);
    }
    if (*c.m_reading) {
      EXPECT_TRUE(Names(faults.m_reading, c.m_reading)) << "the reading rule found:" << Shown(faults.m_reading);
    }
  }
}

// A file beside that no log line names: a copy left, or a kept file with
// the row the file lacks, under a name no line gives.
TEST_F(WalkCheckTest, FailsAFileBesideThatNoLineNames) {
  const std::vector<std::string> other = {"kept '" + Path().string() + ".kept'"};
  const SFaults copy = Judge(m_switched, {}, {{".rows.txt.utf8-old", m_old}}, other);
  EXPECT_TRUE(Names(copy.m_census, "'.rows.txt.utf8-old' beside the file, named by no log line"))
      << Shown(copy.m_census);
  const SFaults moved =
      Judge(Replaced(m_switched, Line(AppendedText(0)), ""), {}, {{"rows.txt.as-found", Line(AppendedText(0))}}, other);
  EXPECT_TRUE(Names(moved.m_census, "'rows.txt.as-found' beside the file, named by no log line"))
      << Shown(moved.m_census);
  EXPECT_TRUE(Names(moved.m_census, "row a0 lost")) << Shown(moved.m_census);
}

// The next load after the end, the other program having appended a row:
// it must find nothing of a switch.
TEST_F(WalkCheckTest, FailsANextLoadThatFoundASwitch) {
  const std::string row = Line(AppendedText(kAppended));
  const std::set<std::string> names = {"rows.txt"};
  EXPECT_TRUE(CheckNextLoad(m_switched, names, row, m_switched + row, names, {}).empty());
  struct SCase {
    const char* m_what;
    std::string m_bytes;
    std::set<std::string> m_names;
    std::vector<std::string> m_lines;
    const char* m_fault;
  };
  const std::vector<SCase> cases = {
      {"it logged", m_switched + row, names, {"rows.txt: switched to UTF-8"}, "the next load logged"},
      {"it left a file beside", m_switched + row, {"rows.txt", ".rows.txt.utf8-old"}, {},
       "'.rows.txt.utf8-old' beside the file after the next load"},
      {"it changed the rows before", Replaced(m_switched, Line(AppendedText(0)), "") + row, names, {},
       "the next load changed the file before the row appended"},
      {"the row lost", m_switched, names, {}, "is not once whole in the file after the next load"},
      {"the row twice", m_switched + row + row, names, {}, "is not once whole in the file after the next load"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.m_what);
    const std::vector<std::string> faults = CheckNextLoad(m_switched, names, row, c.m_bytes, c.m_names, c.m_lines);
    EXPECT_TRUE(Names(faults, c.m_fault)) << Shown(faults);
  }
}

// Where a kill cut the recovery of a file with nothing behind its region:
// the rows appended after it stand once, and no file is kept twice.
TEST_F(WalkCheckTest, FailsARecoveryThatLostLaterRowsOrKeptTwice) {
  const std::string later = Line(AppendedText(2));
  const std::string kept = Path().string() + ".as-found";
  const std::map<std::string, SCensus> once = {{kept, CensusOf(m_old)}};
  EXPECT_TRUE(CheckAppendedAfterRecovery(m_switched + later, true, 2, 3, Path(), once).empty());
  const std::vector<std::string> lost = CheckAppendedAfterRecovery(m_switched, true, 2, 3, Path(), once);
  EXPECT_TRUE(Names(lost, "row a2, appended after the recovery, is not once in the file")) << Shown(lost);
  const std::map<std::string, SCensus> twice = {{kept, CensusOf(m_old)}, {kept + ".2", CensusOf(m_old)}};
  const std::vector<std::string> again = CheckAppendedAfterRecovery(m_switched + later, true, 2, 3, Path(), twice);
  EXPECT_TRUE(Names(again, "kept beside the file a second time")) << Shown(again);
}

}  // namespace
}  // namespace text_switch_schedule_check_test
