// The walk over schedules of kill, change and append around the switch to
// UTF-8: a first kill at one step of the switch, a change as people make
// it, a second kill at one step of the recovery (or none), rows appended
// by a program that takes no lock before, at every step of each run and
// after, a load, and a read by a user who may not write. Each schedule is
// checked for what a user may count on: every row once, in the file or in
// a kept file the log names; the change kept; nothing left beside the file
// that the log does not name; no zeros, no pending mark, no overlong line.
//
// The walk is exhaustive over first-kill point (the first and last call of
// each step) x change x second-kill point (likewise, or none). Every third
// row the other program appends is written in two parts, cut inside a
// character, the rest at its next append, so that the switch's writes land
// inside rows too. With ZEQ_SWITCH_SCHEDULES=full every call of each step
// is a kill point; with ZEQ_SWITCH_SCHEDULE set to the line a failing
// schedule prints, only that schedule runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <sstream>

#include "shell/language/text_switch_schedule_rows_test_support.h"
#include "shell/language/text_switch_schedule_world_test_support.h"

namespace text_switch_schedules {
namespace {

// The blocks a switch reads and writes, and the old rows: blocks smaller
// than the 4 KB an edit of the first rows is looked for in, so that a
// rewrite begun stands within them, and larger ones, each over several
// blocks.
struct SSize {
  size_t m_nBlock;
  int m_nRows;
};
constexpr std::array<SSize, 2> kSizes = {{{1024, 160}, {8192, 400}}};

struct SSchedule {
  size_t m_nBlock = 0;
  SStop m_first;
  EChange m_eChange = EChange::kNone;
  std::optional<SStop> m_second;
  std::string Text() const {
    return "blocks=" + std::to_string(m_nBlock) + " first=" + m_first.Text() + " change=" + kChangeNames[static_cast<size_t>(m_eChange)] +
           " second=" + (m_second ? m_second->Text() : "none");
  }
};

std::optional<SStop> StopNamed(const std::string& text) {
  const size_t hash = text.find('#');
  if (hash == std::string::npos) return std::nullopt;
  const std::optional<ESwitchStep> step = StepNamed(text.substr(0, hash));
  if (!step) return std::nullopt;
  return SStop{*step, std::atoi(text.c_str() + hash + 1)};
}

// The schedule a developer replays: ZEQ_SWITCH_SCHEDULE="first=... change=... second=...".
std::optional<SSchedule> Replayed() {
  const char* text = std::getenv("ZEQ_SWITCH_SCHEDULE");
  if (!text || !*text) return std::nullopt;
  SSchedule schedule;
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    const size_t eq = word.find('=');
    const std::string name = word.substr(0, eq), value = word.substr(eq + 1);
    if (name == "blocks") schedule.m_nBlock = static_cast<size_t>(std::atoll(value.c_str()));
    if (name == "first") schedule.m_first = StopNamed(value).value_or(SStop{});
    if (name == "second") schedule.m_second = StopNamed(value);
    if (name == "change")
      for (size_t k = 0; k < kChangeNames.size(); ++k)
        if (value == kChangeNames[k]) schedule.m_eChange = static_cast<EChange>(k);
  }
  return schedule;
}

bool Full() {
  const char* full = std::getenv("ZEQ_SWITCH_SCHEDULES");
  return full && std::string(full) == "full";
}

// The kill points of a run whose steps were called so often.
std::vector<SStop> StopsOf(const std::array<int, kStepCount>& calls) {
  std::vector<SStop> stops;
  for (int k = 0; k < kStepCount; ++k) {
    const int n = calls[static_cast<size_t>(k)];
    for (int nth = 1; nth <= n; ++nth)
      if (Full() || nth == 1 || nth == n) stops.push_back({static_cast<ESwitchStep>(k), nth});
  }
  return stops;
}

// The rows a schedule must keep: the old rows, the rows the other program
// appended, and what the change did (rows it removed, rows it wrote).
struct SExpected {
  std::set<std::string> m_keys;
  std::set<std::string> m_removed;
  std::vector<std::pair<std::string, std::string>> m_changed;  // key, text
  std::map<std::string, std::set<std::string>> m_texts;       // key: the texts it may read as
};

// A text as a switch that reads its bytes as windows-1252 leaves it.
std::string Misread(const std::string& text) { return platform::ToUtf8(DecodeWindows1252(text)); }

SExpected Expect(int rows, int appended, const SCensus& before, const SCensus& after) {
  SExpected expected;
  for (int k = 0; k < rows; ++k) {
    const std::string row = OldRow(k);
    expected.m_keys.insert("o" + std::to_string(k));
    expected.m_texts["o" + std::to_string(k)].insert(RowText(row.substr(0, row.size() - 1)));
  }
  for (int n = 0; n < appended; ++n) {
    const std::string row = AppendedRow(n), key = "a" + std::to_string(n);
    const std::string body = row.substr(0, row.size() - 1);
    expected.m_keys.insert(key);
    // Behind the old content before the switch took it, a row reads as
    // windows-1252 as the rest does, and the switch keeps it so.
    expected.m_texts[key] = {body, Misread(body)};
  }
  for (const auto& [key, text] : before.m_rows)
    if (!key.empty() && key != "w0" && after.Count(key) == 0) expected.m_removed.insert(key);
  for (const auto& [key, text] : after.m_rows)
    if (!before.Holds(key, text)) expected.m_changed.emplace_back(key, text);
  for (const auto& [key, text] : expected.m_changed) expected.m_texts[key].insert({text, Misread(text)});
  for (const std::string& key : expected.m_removed) expected.m_keys.erase(key);
  return expected;
}

// The files beside the text file that a log line names, with their rows.
std::map<std::string, SCensus> NamedFiles(const fs::path& folder, const fs::path& path,
                                          const std::vector<std::string>& lines, std::vector<std::string>& unnamed) {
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

// What the schedule left, against what it must keep; the faults found.
std::vector<std::string> Check(const std::string& bytes, const SExpected& expected,
                               const std::map<std::string, SCensus>& named,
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
    if (end - start >= 65535) fault("a line of " + std::to_string(end - start + 1) + " bytes at " + std::to_string(start));
  }
  for (const std::string& name : unnamed) fault("'" + name + "' beside the file, named by no log line");
  const SCensus file = CensusOf(bytes);
  const auto inKept = [&named](const std::string& key, const std::string& text) {
    return std::ranges::any_of(named, [&](const auto& kept) {
      return text.empty() ? kept.second.Count(key) > 0 : kept.second.Holds(key, text);
    });
  };
  const auto holdsChange = [&expected](const SCensus& census) {
    return std::ranges::all_of(expected.m_changed, [&](const auto& row) {
      return census.Holds(row.first, row.second) || census.Holds(row.first, Misread(row.second));
    });
  };
  const bool bChangeInFile = holdsChange(file) && std::ranges::none_of(expected.m_removed, [&](const std::string& key) {
                               return file.Count(key) > 0;
                             });
  const bool bChangeKept = std::ranges::any_of(named, [&](const auto& kept) { return holdsChange(kept.second); });
  if (!bChangeInFile && !bChangeKept) fault("the other program's change is neither in the file nor kept");
  std::map<std::string, std::set<std::string>> allowed = expected.m_texts;
  // A finish that keeps the file as found brings back the rows the change
  // removed; one that another program was still writing when the switch
  // settled, its rest removed too, comes back as the part written before.
  const auto cameBackInPart = [&](const std::string& key, const std::string& text) {
    return bChangeKept && expected.m_removed.contains(key) &&
           std::ranges::any_of(allowed[key], [&text](const std::string& whole) { return whole.starts_with(text); });
  };
  for (const auto& [key, text] : file.m_rows) {
    if (key.empty() || key == "w0") continue;
    if (!allowed[key].contains(text) && !cameBackInPart(key, text))
      fault("row " + key + " not whole: '" + text.substr(0, 60) + "'");
  }
  for (const auto& [key, text] : file.m_rows)
    if (key.empty()) fault("a line of no row: '" + text.substr(0, 60) + "'");
  if (file.Count("w0") > 1) fault("the writer's row twice");
  for (const std::string& key : expected.m_keys) {
    const size_t count = file.Count(key);
    if (count > 1) fault("row " + key + " " + std::to_string(count) + " times in the file");
    if (count == 0 && !inKept(key, {})) fault("row " + key + " lost");
  }
  for (const std::string& key : expected.m_removed)
    if (file.Count(key) > 0 && !bChangeKept) fault("row " + key + ", which the change removed, came back");
  return faults;
}

class CScheduleWalk {
 public:
  explicit CScheduleWalk(const SSize& size) : m_size(size), m_strOld(OldContent(size.m_nRows)) {
    SetSwitchBlockSize(size.m_nBlock);
  }
  ~CScheduleWalk() { SetSwitchBlockSize(0); }

  // Runs every schedule of the change (only the replayed one where one is
  // set); the failing ones print themselves.
  void Walk(EChange change) {
    const std::optional<SSchedule> replayed = Replayed();
    if (replayed && (replayed->m_eChange != change || replayed->m_nBlock != m_size.m_nBlock)) return;
    const CScheduleWorld::SState start = Start();
    m_world.RunWriter(std::nullopt, true);
    for (const SStop& first : StopsOf(m_world.Calls())) {
      if (replayed && replayed->m_first.Text() != first.Text()) continue;
      m_world.PutBack(start);
      if (!m_world.RunWriter(first, true).m_bStopped) {
        ADD_FAILURE() << "the switch did not reach " << first.Text();
        continue;
      }
      m_world.FinishCutRow();
      m_world.AppendAsOther();
      // A change people make to a row that another program is still
      // writing is theirs to mend: rows are whole when they make it.
      m_world.FinishCutRow();
      const std::string before = ContentOf(m_world.Path());
      Change(m_world.Path(), change, m_strOld, m_size.m_nBlock);
      const std::string after = ContentOf(m_world.Path());
      SCensus beforeCensus = CensusOf(before);
      const SCensus afterCensus = CensusOf(after);
      // A cut removes every row behind it, also one that a region half
      // rewritten shows in part only.
      if (after.size() < before.size() && before.starts_with(after))
        for (int n = 0; n < m_world.Shared().m_nNextRow; ++n) beforeCensus.m_rows.emplace("a" + std::to_string(n), "");
      const CScheduleWorld::SState changed = m_world.Keep();
      // The recovery's steps, counted in this process: a fork costs more.
      std::string ignoredBytes;
      std::vector<std::string> ignoredLines;
      m_world.Load(true, ignoredBytes, ignoredLines);
      std::vector<std::optional<SStop>> seconds = {std::nullopt};
      for (const SStop& stop : StopsOf(m_world.Calls())) seconds.emplace_back(stop);
      for (const std::optional<SStop>& second : seconds) {
        const SSchedule schedule{m_size.m_nBlock, first, change, second};
        if (replayed && replayed->Text() != schedule.Text()) continue;
        m_world.PutBack(changed);
        RunOne(schedule, beforeCensus, afterCensus);
      }
    }
  }
  int Ran() const { return m_nRan; }
  int Failed() const { return m_nFailed; }

 private:
  CScheduleWorld::SState Start() {
    m_world.PutBack({{{"k.csv", {m_strOld, 0644}}}, SShared{}});
    return m_world.Keep();
  }

  void RunOne(const SSchedule& schedule, const SCensus& before, const SCensus& after) {
    ++m_nRan;
    std::vector<std::string> lines;
    if (schedule.m_second) {
      const SRunResult run = m_world.RunLoad(schedule.m_second, true);
      lines = run.m_lines;
      if (!run.m_bStopped) return Report(schedule, {"the recovery did not reach its kill point"});
      m_world.FinishCutRow();
    }
    m_world.AppendAsOther();
    m_world.FinishCutRow();
    std::vector<std::string> faults;
    // The read of a user who may not write, against the owner's load.
    const std::optional<std::string> other = m_reader.Read(m_world.Path().string());
    const CScheduleWorld::SState beforeLoad = m_world.Keep();
    std::string owner, bytes;
    std::vector<std::string> ignored;
    if (!m_world.Load(false, owner, ignored)) faults.push_back("the owner's load failed");
    if (other && *other != owner) faults.push_back("the read of a user who may not write differs from the owner's");
    if (!other) NoOtherUser();
    m_world.PutBack(beforeLoad);
    if (!m_world.Load(true, bytes, lines)) faults.push_back("the load failed");
    m_world.FinishCutRow();
    const std::string content = ContentOf(m_world.Path());
    std::vector<std::string> unnamed;
    const std::map<std::string, SCensus> named = NamedFiles(m_world.Folder(), m_world.Path(), lines, unnamed);
    for (std::string& f : Check(content, Expect(m_size.m_nRows, m_world.Shared().m_nNextRow, before, after), named, unnamed))
      faults.push_back(std::move(f));
    if (!faults.empty() && Replayed()) {
      // A replayed schedule shows what it left.
      for (const std::string& line : lines) faults.push_back("log: " + line);
      faults.push_back("file: " + testing::PrintToString(content));
      for (const auto& [name, census] : named) {
        std::string keys;
        for (const auto& row : census.m_rows) keys += row.first + " ";
        faults.push_back("kept " + name + ": " + keys);
      }
    }
    if (!faults.empty()) Report(schedule, faults);
  }

  void Report(const SSchedule& schedule, const std::vector<std::string>& faults) {
    ++m_nFailed;
    std::string text = "ZEQ_SWITCH_SCHEDULE='" + schedule.Text() + "':";
    for (const std::string& f : faults) text += "\n    " + f;
    ADD_FAILURE() << text;
  }

  void NoOtherUser() {
    if (m_bToldNoOther) return;
    m_bToldNoOther = true;
    std::cout << "no user who may not write the file can be had: its reads are not compared\n";
    if (std::getenv("CI")) ADD_FAILURE() << "CI needs a user who may not write the file";
  }

  CScheduleWorld m_world;
  CUnprivilegedReader m_reader{[](const std::string& path) {
    std::string read;
    return ReadWholeFile(fs::path(path).wstring(), read, {}) == EReadResult::kOk ? read : "failed";
  }};
  SSize m_size;
  std::string m_strOld;
  int m_nRan = 0, m_nFailed = 0;
  bool m_bToldNoOther = false;
};

// One test for each change and size, so that they run side by side.
class TextSwitchSchedules : public ::testing::TestWithParam<std::tuple<EChange, size_t>> {};

TEST_P(TextSwitchSchedules, KeepEveryRowAndChange) {
  const auto [change, size] = GetParam();
  CScheduleWalk walk(kSizes[size]);
  walk.Walk(change);
  std::cout << walk.Ran() << " schedules of the change " << kChangeNames[static_cast<size_t>(change)] << " with blocks of "
            << kSizes[size].m_nBlock << " bytes ran, " << walk.Failed() << " failed\n";
}

// The larger blocks walk the changes whose rows an edit of the first 4 KB
// or a move of the rows behind the region reach (every change where the
// walk is full), so that CI's part stays within its minutes.
std::vector<std::tuple<EChange, size_t>> Walks() {
  std::vector<std::tuple<EChange, size_t>> walks;
  for (size_t size = 0; size < kSizes.size(); ++size)
    for (size_t k = 0; k < kChangeNames.size(); ++k) {
      const EChange change = static_cast<EChange>(k);
      const bool bReaching = change == EChange::kDeleteFirst || change == EChange::kNote4097 ||
                             change == EChange::kNote70000 || change == EChange::kMiddleLonger;
      if (size == 0 || bReaching || Full()) walks.emplace_back(change, size);
    }
  return walks;
}

INSTANTIATE_TEST_SUITE_P(Changes, TextSwitchSchedules, ::testing::ValuesIn(Walks()),
                         [](const ::testing::TestParamInfo<std::tuple<EChange, size_t>>& param) {
                           std::string name = kChangeNames[static_cast<size_t>(std::get<0>(param.param))];
                           std::ranges::replace(name, '-', '_');
                           std::ranges::replace(name, '+', 'p');
                           return name + "_blocks_" + std::to_string(kSizes[std::get<1>(param.param)].m_nBlock);
                         });

}  // namespace
}  // namespace text_switch_schedules
