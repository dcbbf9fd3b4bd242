// The walk over schedules of kill, change and append around the switch to
// UTF-8: a first kill at one step of the switch (or a growth that finds
// the disk full, the run going on to its end), a change as people make
// it, a second kill at one step of the recovery (or none), rows appended
// by a program that takes no lock before, at every step of each run and
// after, a load, and a read by a user who may not write. Each schedule is
// checked for what a user may count on: every row once, in the file or in
// a kept file the log names; the change kept; nothing left beside the file
// that the log does not name; no zeros, no pending mark, no line over
// 65,535 bytes that no change or append wrote. Then the other program
// appends one more row and a second load must find nothing of the switch:
// no log line, nothing new beside the file, the file as it stood with the
// row whole behind it. Then the file's next ordinary use: this program
// writes a row that windows-1252 lacks and loads the file, the other
// program appending throughout, and the file is judged again, since what
// an undo left shows only where the next switch stores it for good. The runs log as the program does, through a thread
// of their own into buffered output, which a kill cuts: a file beside the
// file is named only by a line the log holds after the kill, read from
// where it was written. A failure tells the states the kills left (as
// docs/text_switch_states.md names them).
//
// The walk is exhaustive over first-kill point (the first and last call of
// each step, and one of the run's system calls on files that a seed
// picks) x change x second-kill point (likewise, or none). The other
// program writes each row as the README tells users to, by the file's first
// bytes just before it (windows-1252 without a mark, UTF-8 behind one), and
// appends at every step (just before a growth only so often, or the
// settling would never end) and before the system calls the seed picks
// (one in eight, so many a run), so that its rows land between a size read
// and a write too. Every third row it writes in two parts, cut inside a
// character, the rest at its next append, and every 32 rows a run of long
// rows in chunks of 8 KB, as a buffered writer flushes them, each cutting
// a row wherever it ends, so that the switch's writes and kills land
// inside rows and characters too, a row left open across any of its calls.
// The file is also read as the README's reading rule reads it, whatever
// state the schedule left it in, marked or not: each row as its writer
// wrote it, but where a sentence of the README grants otherwise. With ZEQ_SWITCH_SCHEDULES=full every
// call of each step and every system call is a kill point;
// ZEQ_SWITCH_SEED (a number) picks other calls; with ZEQ_SWITCH_SCHEDULE
// set to the line a failing schedule prints (and the seed it ran with),
// only that schedule runs.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "shell/language/text_switch_schedule_check_test_support.h"
#include "shell/language/text_switch_schedule_parts_test_support.h"
#include "shell/language/text_switch_schedule_reader_test_support.h"
#include "shell/language/text_switch_schedule_rows_test_support.h"
#include "shell/language/text_switch_schedule_world_test_support.h"

namespace text_switch_schedules {
namespace {

// The blocks a switch reads and writes, and the old rows: blocks smaller
// than the 4 KB an edit of the first rows is looked for in, so that a
// rewrite begun stands within them, and larger ones, each over several
// blocks; and rows of so many windows-1252 letters that the switch's
// growth is longer than a line of blanks may be, the other program then
// quiet while the recovery that the second kill ends runs, so that what
// that kill left ends in the growth's zeros when it appends again. And a
// file behind whose region nothing stands: the other program quiet from
// the switch until the recovery has ended, when it appends the rows it
// held back, more than the change shortened the file by. The smaller
// blocks begin with a row of the other program not ended, cut inside a
// character. And a file of UTF-8 rows that one character cut short has
// turned to windows-1252, whose switch must keep its old bytes.
enum class EOthers { kAlways, kQuietInRecovery, kQuietUntilRecovered };
struct SSize {
  size_t m_nBlock;
  int m_nRows;
  int m_nWide = 0;
  EOthers m_eOthers = EOthers::kAlways;
  bool m_bRowOpenAtStart = false;
  bool m_bTurned = false;
  bool AppendsInSwitch() const { return m_eOthers != EOthers::kQuietUntilRecovered; }
  bool AppendsInRecovery() const { return m_eOthers == EOthers::kAlways; }
  int RowsAfterRecovery() const { return m_eOthers == EOthers::kQuietUntilRecovered ? 4 : 1; }
  std::string Text() const {
    static constexpr std::array<const char*, 3> kOthers = {"", " others=quiet-in-recovery",
                                                           " others=quiet-until-recovered"};
    return "blocks=" + std::to_string(m_nBlock) + (m_nWide ? " wide=" + std::to_string(m_nWide) : "") +
           kOthers[static_cast<size_t>(m_eOthers)] + (m_bRowOpenAtStart ? " row-open" : "") +
           (m_bTurned ? " turned" : "");
  }
};
const std::array<SSize, 6> kSizes = {{{1024, 160, 0, EOthers::kAlways, true},
                                      {8192, 400},
                                      {8192, 400, 200, EOthers::kQuietInRecovery},
                                      {1024, 160, 0, EOthers::kQuietUntilRecovered},
                                      {8192, 800, 0, EOthers::kQuietUntilRecovered},
                                      {1024, 160, 0, EOthers::kAlways, false, true}}};

struct SSchedule {
  std::string m_strSize;
  SStop m_first;
  EChange m_eChange = EChange::kNone;
  std::optional<SStop> m_second;
  std::string Text() const {
    return m_strSize + " first=" + m_first.Text() + " change=" + kChangeNames[static_cast<size_t>(m_eChange)] +
           " second=" + (m_second ? m_second->Text() : "none");
  }
};

std::optional<SStop> StopNamed(std::string text) {
  const bool bFull = text.starts_with("full:");
  if (bFull) text.erase(0, 5);
  const size_t hash = text.find('#');
  if (hash == std::string::npos) return std::nullopt;
  const std::optional<ESwitchStep> step = StepNamed(text.substr(0, hash));
  if (!step) return std::nullopt;
  return SStop{*step, std::atoi(text.c_str() + hash + 1), bFull};
}

// The schedule a developer replays: ZEQ_SWITCH_SCHEDULE="blocks=... first=... change=... second=...".
std::optional<SSchedule> Replayed() {
  const char* text = std::getenv("ZEQ_SWITCH_SCHEDULE");
  if (!text || !*text) return std::nullopt;
  SSchedule schedule;
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    const size_t eq = word.find('=');
    const std::string name = word.substr(0, eq), value = word.substr(eq + 1);
    if (name == "first")
      schedule.m_first = StopNamed(value).value_or(SStop{});
    else if (name == "second")
      schedule.m_second = StopNamed(value);
    else if (name == "change")
      for (size_t k = 0; k < kChangeNames.size(); ++k) {
        if (value == kChangeNames[k]) schedule.m_eChange = static_cast<EChange>(k);
      }
    else
      schedule.m_strSize += (schedule.m_strSize.empty() ? "" : " ") + word;
  }
  return schedule;
}

bool Full() {
  const char* full = std::getenv("ZEQ_SWITCH_SCHEDULES");
  return full && std::string(full) == "full";
}

// The sanitizers make each schedule many times as costly: under them a
// recovery is killed at the first call of each step only. The normal
// build, which CI runs too, walks the last calls and the seed's system
// call as well; the sanitizers watch the same code either way.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = false;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

// The kill points of a run whose steps and system calls were made so
// often: the first and (with bAll) the last call of each step and
// kSeededCalls system calls that the seed picks (with the run's stop,
// `after`), or, where the walk is full, every one.
constexpr int kSeededCalls = 1;
std::vector<SStop> StopsOf(const std::array<int, kStopKinds>& calls, const std::string& after, bool bAll = true) {
  std::vector<SStop> stops;
  for (int k = 0; k < kStepCount; ++k) {
    const int n = calls[static_cast<size_t>(k)];
    for (int nth = 1; nth <= n; ++nth)
      if (Full() || nth == 1 || (bAll && nth == n)) stops.push_back({static_cast<ESwitchStep>(k), nth});
  }
  if (!bAll && !Full()) return stops;
  const int n = calls[kCallStop];
  std::set<int> picked;
  if (Full())
    for (int nth = 1; nth <= n; ++nth) picked.insert(nth);
  for (uint64_t seed = SeedOf(WalkSeed(), after); n > 0 && static_cast<int>(picked.size()) < std::min(n, kSeededCalls);)
    picked.insert(static_cast<int>((seed = SeedOf(seed, "next")) % static_cast<uint64_t>(n)) + 1);
  for (const int nth : picked) stops.push_back({static_cast<ESwitchStep>(kCallStop), nth});
  return stops;
}

class CScheduleWalk {
 public:
  explicit CScheduleWalk(const SSize& size)
      : m_world(size.m_nBlock),
        m_size(size),
        m_strOld(OldContent(size.m_nRows, size.m_nWide, size.m_bTurned)),
        m_kept(m_strOld, m_world.Shared()) {}

  // Runs the schedules of the change whose first kill points are the
  // part's (only the replayed one where one is set).
  void Walk(EChange change, int part, int parts) {
    const std::optional<SSchedule> replayed = Replayed();
    if (replayed && (replayed->m_eChange != change || replayed->m_strSize != m_size.Text())) return;
    const CScheduleWorld::SState start = Start();
    m_world.RunWriter(std::nullopt, m_size.AppendsInSwitch());
    // A replayed stop at a system call runs whether or not the seed picks it.
    const std::vector<SStop> firsts = replayed ? std::vector<SStop>{replayed->m_first} : FirstStops(change);
    for (size_t k = static_cast<size_t>(part); k < firsts.size(); k += static_cast<size_t>(parts)) {
      const SStop& first = firsts[k];
      if (replayed && replayed->m_first.Text() != first.Text()) continue;
      m_world.PutBack(start);
      const SRunResult firstRun = m_world.RunWriter(first, m_size.AppendsInSwitch());
      if (first.m_bFull ? m_world.Calls()[static_cast<size_t>(first.m_eStep)] < first.m_nNth : !firstRun.m_bStopped) {
        m_result.m_failures.push_back("the switch did not reach " + first.Text());
        continue;
      }
      const std::string firstState = StateOf(m_world.Path());
      if (m_size.AppendsInSwitch()) {
        m_world.FinishCutRow();
        m_world.AppendAsOther();
        // A change people make to a row that another program is still
        // writing is theirs to mend: rows are whole when they make it.
        m_world.FinishCutRow();
      }
      const std::string before = ContentOf(m_world.Path());
      Change(m_world.Path(), change, m_strOld, m_size.m_nBlock);
      const std::string after = ContentOf(m_world.Path());
      SCensus beforeCensus = CensusOf(before);
      // A cut removes every row behind it, also one that a region half
      // rewritten shows in part only.
      if (after.size() < before.size() && before.starts_with(after))
        for (int n = 0; n < m_world.Shared().m_nNextRow; ++n) beforeCensus.m_rows.emplace("a" + std::to_string(n), "");
      SChange changed = ChangeOf(beforeCensus, CensusOf(after));
      const bool bRewriteBegun = firstState == "rewriting" || firstState == "ended";
      changed.m_bMarkTaken =
          bRewriteBegun && before.starts_with("\xEF\xBB\xBF") && !after.starts_with("\xEF\xBB\xBF");
      const CScheduleWorld::SState changedState = m_world.Keep();
      // The recovery's steps, counted in this process.
      std::string ignoredBytes;
      std::vector<std::string> ignoredLines;
      m_world.Load(m_size.AppendsInRecovery(), ignoredBytes, ignoredLines);
      std::vector<std::optional<SStop>> seconds = {std::nullopt};
      if (replayed)
        seconds = {replayed->m_second};
      else
        for (const SStop& stop : StopsOf(m_world.Calls(), first.Text(), !kSanitized)) seconds.emplace_back(stop);
      for (const std::optional<SStop>& second : seconds) {
        const SSchedule schedule{m_size.Text(), first, change, second};
        if (replayed && replayed->Text() != schedule.Text()) continue;
        m_world.PutBack(changedState);
        RunOne(schedule, changed, firstState, firstRun.m_lines);
      }
    }
  }
  const SPartResult& Result() const { return m_result; }

 private:
  // The old rows, and where the size asks for it a row the other program
  // has not ended when the switch begins: rows of its own before it, the
  // last cut inside a character.
  CScheduleWorld::SState Start() {
    SShared shared;
    shared.m_bOldInUtf8 = m_size.m_bTurned;
    m_world.PutBack({{{"k.csv", {m_strOld, 0644}}}, shared});
    while (m_size.m_bRowOpenAtStart && m_world.Shared().m_nCutRow < 0) m_world.AppendAsOther();
    return m_world.Keep();
  }

  // The first run's kill points (of a run that the counting run before
  // went as), and the growths where the disk is full: its first (and,
  // where the walk is full, its last), the other program having appended
  // behind the mark before it.
  std::vector<SStop> FirstStops(EChange change) const {
    std::vector<SStop> stops = StopsOf(m_world.Calls(), kChangeNames[static_cast<size_t>(change)]);
    const int growths = m_world.Calls()[static_cast<size_t>(ESwitchStep::kGrowing)];
    for (int nth = 1; nth <= growths; ++nth)
      if (nth == 1 || (Full() && nth == growths)) stops.push_back({ESwitchStep::kGrowing, nth, true});
    return stops;
  }

  // firstState: the state the first kill left, which a failure tells;
  // firstLines: what the first run's log holds after it.
  void RunOne(const SSchedule& schedule, const SChange& change, const std::string& firstState,
              const std::vector<std::string>& firstLines) {
    ++m_result.m_nRan;
    std::vector<std::string> lines = firstLines;
    std::string states = "the first kill left the file " + firstState;
    if (schedule.m_second) {
      const SRunResult run = m_world.RunLoad(schedule.m_second, m_size.AppendsInRecovery());
      lines.insert(lines.end(), run.m_lines.begin(), run.m_lines.end());
      if (!run.m_bStopped) return Report(schedule, {"the recovery did not reach its kill point"});
      states += ", the second " + StateOf(m_world.Path());
      m_world.FinishCutRow();
    }
    // The file as found that the recovery kept, under its passing name.
    const bool bKeptWhenKilled = std::ranges::any_of(
        NamesIn(m_world.Folder()), [](const std::string& name) { return name.ends_with(".utf8-kept"); });
    const int firstAfterRecovery = m_world.Shared().m_nNextRow;
    for (int n = 0; n < m_size.RowsAfterRecovery(); ++n) m_world.AppendAsOther();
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
    for (std::string& f : Check(content, m_kept, m_world.Shared(), m_world.Shared().m_nNextRow, change,
                                     MovesRowsBehind(schedule.m_eChange), named, unnamed))
      faults.push_back(std::move(f));
    const bool bReadAsFound = UsedAsItIs(change) && ReadingOf(content) == EReading::kWindows1252;
    for (std::string& f : CheckByReadingRule(content, m_world.Shared(), m_world.Shared().m_nNextRow, bReadAsFound))
      faults.push_back(std::move(f));
    if (!m_size.AppendsInSwitch())
      for (std::string& f : CheckAppendedAfterRecovery(content, bKeptWhenKilled, firstAfterRecovery,
                                                       m_world.Shared().m_nNextRow, m_world.Path(), named))
        faults.push_back(std::move(f));
    // A row the other program appends next stays in the file: the next
    // load finds nothing of the switch.
    const std::set<std::string> namesBefore = NamesIn(m_world.Folder());
    const std::string nextRow = AppendedText(m_world.Shared().m_nNextRow) + "\n";
    m_world.AppendAsOther();
    m_world.FinishCutRow();
    std::string nextBytes;
    std::vector<std::string> nextLines;
    if (!m_world.Load(false, nextBytes, nextLines)) faults.push_back("the next load failed");
    for (std::string& f : CheckNextLoad(content, namesBefore, nextRow, ContentOf(m_world.Path()),
                                        NamesIn(m_world.Folder()), nextLines))
      faults.push_back(std::move(f));
    const std::string used = NextUse(schedule, change, bReadAsFound, lines, faults);
    if (!faults.empty() && Replayed()) {
      // A replayed schedule shows what it left.
      for (const std::string& line : lines) faults.push_back("log: " + line);
      faults.push_back("file: " + testing::PrintToString(content));
      faults.push_back("file at the next use: " + testing::PrintToString(used));
      std::vector<std::string> unnamedNow;
      for (const auto& [name, census] : NamedFiles(m_world.Folder(), m_world.Path(), lines, unnamedNow)) {
        std::string keys;
        for (const auto& row : census.m_rows) keys += row.first + " ";
        faults.push_back("kept " + name + ": " + keys);
      }
    }
    if (!faults.empty()) {
      faults.insert(faults.begin(), states);
      Report(schedule, faults);
    }
  }

  // The file's next ordinary use: this program writes a row that
  // windows-1252 lacks and loads the file, the other program appending
  // all along; what an undo left shows only there. The file is judged
  // again as after the schedule, but where it was a finished switch that
  // the write only appended to and neither logged a line: there its row is
  // looked for alone, which keeps the walk's sanitized run within its
  // bound. Its lines join the schedule's; what it left is returned.
  std::string NextUse(const SSchedule& schedule, const SChange& change, bool bReadAsFound,
                      std::vector<std::string>& lines, std::vector<std::string>& faults) {
    const std::string start = ContentOf(m_world.Path()).substr(0, kSwitchSignature.size());
    std::vector<std::string> usedLines;
    if (!m_world.Write(kWriterRows[1], usedLines)) faults.emplace_back("the next write failed");
    std::string usedBytes;
    if (!m_world.Load(true, usedBytes, usedLines)) faults.emplace_back("the load after the next write failed");
    m_world.FinishCutRow();
    const std::string used = RowOfUseApart(ContentOf(m_world.Path()));
    lines.insert(lines.end(), usedLines.begin(), usedLines.end());
    const int appended = m_world.Shared().m_nNextRow;
    std::vector<std::string> usedFaults;
    const std::string row = std::string(kWriterRows[1]) + "\n";
    if (start.starts_with("\xEF\xBB\xBF") && start != kSwitchSignature && usedLines.empty()) {
      if (used.find(row) == std::string::npos || used.find(row) != used.rfind(row))
        usedFaults.emplace_back("this program's row w1 is not once in the file");
    } else {
      std::vector<std::string> unnamed;
      const std::map<std::string, SCensus> named = NamedFiles(m_world.Folder(), m_world.Path(), lines, unnamed);
      // The next switch keeps such a file reading as it did, its rows in
      // UTF-8 as mojibake: what the census would take for rows not whole.
      if (!bReadAsFound)
        usedFaults = Check(used, m_kept, m_world.Shared(), appended, change, MovesRowsBehind(schedule.m_eChange),
                           named, unnamed);
      for (std::string& f : CheckByReadingRule(used, m_world.Shared(), appended, bReadAsFound))
        usedFaults.push_back(std::move(f));
      if (CensusOf(used).Count("w1") != 1) usedFaults.emplace_back("this program's row w1 is not once in the file");
    }
    for (const std::string& f : usedFaults) faults.push_back("at the next use: " + f);
    return used;
  }

  void Report(const SSchedule& schedule, const std::vector<std::string>& faults) {
    const char* seed = std::getenv("ZEQ_SWITCH_SEED");
    std::string text = (seed && *seed ? "ZEQ_SWITCH_SEED=" + std::string(seed) + " " : std::string()) +
                       "ZEQ_SWITCH_SCHEDULE='" + schedule.Text() + "':";
    for (const std::string& f : faults) text += "\n    " + f;
    m_result.m_failures.push_back(std::move(text));
  }

  void NoOtherUser() {
    if (m_bToldNoOther) return;
    m_bToldNoOther = true;
    std::cout << "no user who may not write the file can be had: its reads are not compared\n";
    if (std::getenv("CI")) m_result.m_failures.emplace_back("CI needs a user who may not write the file");
  }

  CScheduleWorld m_world;
  CUnprivilegedReader m_reader{[](const std::string& path) {
    std::string read;
    return ReadWholeFile(fs::path(path).wstring(), read, {}) == EReadResult::kOk ? read : "failed";
  }};
  SSize m_size;
  std::string m_strOld;
  CKeptRows m_kept;
  SPartResult m_result;
  bool m_bToldNoOther = false;
};

SPartResult WalkPart(int change, int size, int part, int parts) {
  CScheduleWalk walk(kSizes[static_cast<size_t>(size)]);
  walk.Walk(static_cast<EChange>(change), part, parts);
  return walk.Result();
}

// One test for each change and size, so that they run side by side.
class TextSwitchSchedules : public ::testing::TestWithParam<std::tuple<EChange, size_t>> {};

TEST_P(TextSwitchSchedules, KeepEveryRowAndChange) {
  const auto [change, size] = GetParam();
  int ran = 0, failed = 0;
  for (const SPartResult& part : CWalkParts::Get().Run(WalkPart, static_cast<int>(change), static_cast<int>(size))) {
    ran += part.m_nRan;
    for (const std::string& failure : part.m_failures) {
      ++failed;
      ADD_FAILURE() << failure;
    }
  }
  std::cout << ran << " schedules of the change " << kChangeNames[static_cast<size_t>(change)] << " with "
            << kSizes[size].Text() << " ran, " << failed << " failed\n";
}

// The smallest file walks every change but the delete of 300 rows, which
// leaves nothing of it; the larger blocks walk the changes whose rows an
// edit of the first 4 KB or a move of the rows behind the region reach,
// and the deletes that move them back by more than 4 KB (and, in the
// largest file, more than a block), the wide rows the edit of the first
// row, and the file with nothing behind its region the edit that shortens
// a middle row, whose finish grows the file for its region and moves no
// rows (every change where the walk is full), so that CI's part stays
// within its minutes; the turned file walks no change.
std::vector<std::tuple<EChange, size_t>> Walks() {
  std::vector<std::tuple<EChange, size_t>> walks;
  for (size_t size = 0; size < kSizes.size(); ++size)
    for (size_t k = 0; k < kChangeNames.size(); ++k) {
      const EChange change = static_cast<EChange>(k);
      const bool bReaching = change == EChange::kDeleteFirst || change == EChange::kNote4097 ||
                             change == EChange::kNote70000 || change == EChange::kMiddleLonger ||
                             change == EChange::kDelete300;
      const bool bWalked = (size == 0 && change != EChange::kDelete300) || (size == 1 && bReaching) ||
                           (size == 2 && change == EChange::kDeleteFirst) ||
                           (size == 3 && change == EChange::kMiddleShorter) ||
                           (size == 4 && (change == EChange::kDeleteFirst || change == EChange::kDeleteMiddleBlock)) ||
                           (size == 5 && change == EChange::kNone);
      if (bWalked || Full()) walks.emplace_back(change, size);
    }
  return walks;
}

INSTANTIATE_TEST_SUITE_P(Changes, TextSwitchSchedules, ::testing::ValuesIn(Walks()),
                         [](const ::testing::TestParamInfo<std::tuple<EChange, size_t>>& param) {
                           std::string name = kChangeNames[static_cast<size_t>(std::get<0>(param.param))];
                           std::ranges::replace(name, '-', '_');
                           std::ranges::replace(name, '+', 'p');
                           std::string size = kSizes[std::get<1>(param.param)].Text();
                           std::ranges::replace_if(
                               size, [](char c) { return !std::isalnum(c); }, '_');
                           return name + "_" + size;
                         });

}  // namespace
}  // namespace text_switch_schedules
