// The file world: the writing statements of a macro run through the real
// interpreter while the calls their thread makes to the file layer fail in
// turn, the n-th with each error a user meets (no permission, a read-only
// mount, a full disk, a quota, a name too long, a device error, a write
// cut short past the room reserved for it, a disk that fills), in a folder that takes new files and in
// one that does not (where a file that exists is written in place).
// Whatever n, the statement keeps the promise of a write that fails: the
// file holds its old bytes or the new ones whole, never a mix; it answers
// 0 only with the new ones, else a code with a line that names the path
// and the reason; nothing is left beside; the statement after it runs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "audio/files/sound_file.h"
#include "audio/files/sound_file_hooks.h"
#include "library/commands/builtin_command_table.h"
#include "library/interpreter/frame.h"
#include "library/interpreter/interpreter.h"
#include "library/interpreter/interpreter_services.h"
#include "library/interpreter/log_router_test_support.h"
#include "library/interpreter/source_loader_hooks.h"
#include "library/interpreter/target_statement_test_support.h"
#include "platform/files/error_text.h"
#include "platform/files/failing_file_calls_test_support.h"
#include "platform/messages/window_messages.h"
#include "platform/text/utf8.h"
#include "shell/core/master_window_requests.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"

namespace file_world_test {

namespace fs = std::filesystem;

// The target statement runs with the file calls of its thread armed.
class CFailingServices : public CTargetStatementServices {
 public:
  CFailingFileCalls m_calls;
  int64_t m_nFailAt = -1;
  int m_nError = 0;
  bool m_bNoNewFiles = false;
  bool m_bFailed = false;
  int64_t m_nCalls = 0;
  // The arming lasts past the target to the shell's end, where the items
  // it leaves finish.
  bool m_bArmedToEnd = false;

  void Disarm() {
    m_nCalls = m_calls.Disarm(&m_bFailed);
    m_calls.RefuseNewFiles(false);
  }

 private:
  bool RunTarget(CShell& shell) override {
    m_calls.RefuseNewFiles(m_bNoNewFiles);
    m_calls.SkipSyncs(true);
    m_calls.ArmThread(m_nFailAt, m_nError);
    const bool bRan = RunStatement(shell);
    if (!m_bArmedToEnd) Disarm();
    return bRan;
  }
};

// One writing statement: what comes before it, the statement, the file or
// folder it writes (under the case's folder), and what that holds once the
// statement has answered 0 ($OLD the old content, $ROWS the source's).
struct SCase {
  const char* name;
  std::string setup;  // lines; $D is the case's folder
  std::string target;
  std::string written;
  std::string content;
};

const std::string kOld = "the old content of the file, which a failed write keeps\n";

// A section item whose sections changed since they were read, and what it
// then writes.
const std::string kChangedSections =
    "NEW FILE s '$D/t.ini' /S\nNEW TABLE lines\nSET s LOAD lines Main\nSET s SAVE lines New\n";
const std::string kChangedSectionsWritten = "[Main]\r\na = 1\r\n[Other]\r\nkeep = me\r\n[New]\r\na = 1\r\n";

// The source's rows, which a copy writes.
std::string SourceRows() {
  std::string rows;
  for (int i = 0; i < 400; ++i) rows += "copied row " + std::to_string(i) + " of the source\n";
  return rows;
}

const std::vector<SCase>& Cases() {
  static const std::vector<SCase> cases = {
      {"FILE COPY", "NEW FILE f\n", "SET f COPY '$D/src.txt' '$D/t.txt'", "t.txt", "$ROWS"},
      {"FILE COPY onto a dangling link", "NEW FILE f\n", "SET f COPY '$D/src.txt' '$D/dangling.txt'", "dangling.txt",
       "<link> $ROWS"},
      {"XML SAVE", "NEW FILE x /X\nSET x ROOT r unit 'F1 [Hz]'\n", "SET x SAVE '$D/t.xml'", "t.xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<r unit=\"F1 [Hz]\"/>\r\n"},
      {"SYNC of a section file", kChangedSections, "SET s SYNC", "t.ini", kChangedSectionsWritten},
      {"DELETE of a section item", kChangedSections, "DELETE s", "t.ini", kChangedSectionsWritten},
      {"SAVE of a table to a text file",
       "NEW TABLE t 2\nSET t DEFINE 0 STRING a\nSET t DEFINE 1 STRING b\nSET t * a one b two\n"
       "NEW FILE o '$D/t.txt' /T /A\n",
       "SET o SAVE t", "t.txt", "$OLDone;two\r\n"},
      {"WRITE", "NEW FILE o '$D/t.txt' /T /A\n", "WRITE o 'one row of text' /N", "t.txt", "$OLDone row of text\r\n"},
      {"NEW FILE /T /W", "", "NEW FILE o '$D/t.txt' /T /W", "t.txt", ""},
      {"NEW FILE /T /A", "", "NEW FILE a '$D/t.txt' /T /A", "t.txt", "$OLD"},
      {"NEW FILE /B", "", "NEW FILE b '$D/n.bin' /B", "n.bin", ""},
      {"SYSTEM MKDIR", "", "x := SYSTEM MKDIR '$D/made/deeper'", "made", "<folder>"},
      {"SYSTEM RMDIR", "", "x := SYSTEM RMDIR '$D/empty'", "empty", "<none>"},
  };
  return cases;
}

const struct {
  const char* name;
  int error;
} kErrors[] = {
    {"EACCES", EACCES}, {"EROFS", EROFS},   {"ENOSPC", ENOSPC},
    {"EDQUOT", EDQUOT}, {"ENAMETOOLONG", ENAMETOOLONG}, {"EIO", EIO},
    {"a short write", CFailingFileCalls::kShortWrite}, {"a disk that fills", CFailingFileCalls::kDiskFills},
};

std::string Replace(std::string text, const std::string& what, const std::string& with) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// What a path holds: its bytes, or what it is; a link says so before what
// it leads to.
std::string StateOf(const fs::path& path) {
  std::error_code error;
  const std::string link = fs::is_symlink(fs::symlink_status(path, error)) ? "<link> " : "";
  if (fs::is_directory(fs::status(path, error))) return link + "<folder>";
  if (!fs::exists(fs::status(path, error))) return link + "<none>";
  std::ifstream in(path, std::ios::binary);
  return link + std::string(std::istreambuf_iterator<char>(in), {});
}

// The names in the folder and its folders.
std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    names.insert(fs::relative(entry.path(), folder).string());
  return names;
}

// What one run left.
struct SRun {
  bool bFailed = false;  // the armed call failed
  int64_t nCalls = 0;
  std::wstring after;  // "RC|EMSG"; empty when the line after did not run
  std::vector<std::wstring> lines;
  std::string state;
  std::set<std::string> entries;
};

class CWorld {
 public:
  explicit CWorld(const SCase& c, bool bArmedToEnd = false) : m_case(c), m_env(kMaster, &m_services, &m_hooks) {
    m_services.m_bArmedToEnd = bArmedToEnd;
    BuildCommandTable();
    fs::create_directories(m_dir);
    std::string text = "[MACRO world]\n" + Replace(c.setup, "$D", m_dir.string()) + "#ready := 1\n";
    // Lines count from the one after the section's head.
    m_services.m_nArmAfter = static_cast<int32_t>(std::count(text.begin(), text.end(), '\n')) - 1;
    text += Replace(c.target, "$D", m_dir.string()) + "\nWRITELOG '@after $RC|$EMSG'\nEXIT 0\n";
    WriteFile(m_macro, text);
    m_bLoaded = m_env.LoadSourceFile(m_macro.wstring(), false);
  }
  ~CWorld() {
    fs::remove_all(m_dir);
    fs::remove(m_macro);
  }

  bool Loaded() const { return m_bLoaded; }
  // The folder as every run finds it.
  std::string OldState() const { return StateOf(m_dir / m_case.written); }
  // The program's end: what was not written whole.
  std::vector<CShellEnv::SUnwritten> End() { return m_env.End(); }
  const fs::path& Folder() const { return m_dir; }
  CShellEnv& Env() { return m_env; }
  CFailingFileCalls& Calls() { return m_services.m_calls; }

  SRun Run(int64_t nFailAt, int error, bool bNoNewFiles) {
    Restore();
    m_services.m_nFailAt = nFailAt;
    m_services.m_nError = error;
    m_services.m_bNoNewFiles = bNoNewFiles;
    m_services.m_bArmed = false;
    SRun run;
    CShell* pShell = m_env.CreateShell(nullptr, nullptr);
    EXPECT_NE(pShell, nullptr);
    if (!pShell) return run;
    pShell->PostCommand(L"world");
    pShell->WaitForEnd();
    if (m_services.m_bArmedToEnd && m_services.m_bArmed) m_services.Disarm();
    m_env.DeleteShell(nullptr);
    run.bFailed = m_services.m_bFailed;
    run.nCalls = m_services.m_nCalls;
    for (std::wstring& line : m_router.Take())
      if (line.starts_with(L"@after ")) run.after = line.substr(7);
      else run.lines.push_back(std::move(line));
    run.state = StateOf(m_dir / m_case.written);
    run.entries = Entries(m_dir);
    return run;
  }

  // The files every run starts from.
  void Restore() {
    fs::remove_all(m_dir);
    fs::create_directories(m_dir / "empty");
    WriteFile(m_dir / "src.txt", SourceRows());
    for (const char* name : {"t.txt", "t.xml"}) WriteFile(m_dir / name, kOld);
    WriteFile(m_dir / "t.ini", "[Main]\na = 1\n[Other]\nkeep = me\n");
    fs::create_symlink("made.txt", m_dir / "dangling.txt");
  }

 private:
  static constexpr platform::WindowHandle kMaster = 93;

  const SCase& m_case;
  CLogRouter m_router;
  CFailingServices m_services;
  CSoundFileHooks<CSourceLoaderHooks> m_hooks;
  CShellEnv m_env;
  fs::path m_dir = fs::temp_directory_path() / ("zeq_file_world_" + std::to_string(::getpid()));
  fs::path m_macro = fs::temp_directory_path() / ("zeq_file_world_" + std::to_string(::getpid()) + ".mac");
  bool m_bLoaded = false;
};

// A write in place cut short says how many bytes of how many it wrote
// ("... written in place only in part: at least 5 of 9 bytes"): the file
// must begin with that many of the new content, which is that long. What
// that breaks; empty where it holds.
std::string InPartFault(const std::wstring& said, const std::string& state, const std::string& whole) {
  static const std::wregex kPart(L"written in place only in part: at least ([0-9]+)(?: of ([0-9]+))? bytes");
  std::wsmatch match;
  if (!std::regex_search(said, match, kPart)) return "a mix without the bytes it holds";
  const size_t nWritten = std::stoull(match[1].str());
  if (match[2].matched && std::stoull(match[2].str()) != whole.size())
    return "a mix that names " + platform::ToUtf8(match[2].str()) + " bytes where the new content has " +
           std::to_string(whole.size());
  if (state.size() < nWritten || state.compare(0, nWritten, whole, 0, nWritten) != 0)
    return "a mix that does not begin with the " + std::to_string(nWritten) + " new bytes its line names";
  return {};
}

// What one failed run broke of the promise; empty when it kept it.
std::string Check(const SRun& before, const SRun& whole, const SRun& run, int error, const std::string& written) {
  if (run.after.empty()) return "the statement after it did not run";
  const std::wstring rc = run.after.substr(0, run.after.find(L'|'));
  std::wstring said = run.after;
  for (const std::wstring& line : run.lines) said += L"\n" + line;
  // Only a write in place that a full disk cut short past its reservation
  // leaves a mix, and says so.
  const bool bInPart = said.find(L"written in place only in part") != std::wstring::npos;
  if (run.state != before.state && run.state != whole.state) {
    if (!bInPart) return "the file holds a mix of the old and the new";
    if (std::string fault = InPartFault(said, run.state, whole.state); !fault.empty()) return fault;
  }
  if (run.entries != before.entries && run.entries != whole.entries) return "it left files beside";
  if (rc == L"0") return run.state == whole.state ? std::string() : "answered 0 without the new content";
  // A statement that fails without the failure answers as it does.
  if (run.after == whole.after) return {};
  // The line names the path and the reason.
  const std::wstring reason = platform::ErrorText(error < 0 ? ENOSPC : error);
  if (said.find(platform::FromUtf8(written)) == std::wstring::npos &&
      said.find(L"src.txt") == std::wstring::npos)
    return "answered " + platform::ToUtf8(rc) + " naming no path: " + platform::ToUtf8(said);
  if (said.find(reason) == std::wstring::npos && !bInPart)
    return "answered " + platform::ToUtf8(rc) + " without the reason: " + platform::ToUtf8(said);
  return {};
}

// To look at one fault: ZEQ_WORLD_CASE names the statements (a part of
// their name).
const char* const kOnlyCase = std::getenv("ZEQ_WORLD_CASE");

TEST(FileWorld, EveryWriterKeepsTheOldFileOrWritesTheNewWhole) {
  for (const SCase& c : Cases()) {
    if (kOnlyCase && !std::strstr(c.name, kOnlyCase)) continue;
    SCOPED_TRACE(c.name);
    CWorld world(c);
    ASSERT_TRUE(world.Loaded());
    for (const bool bNoNewFiles : {false, true}) {
      SCOPED_TRACE(bNoNewFiles ? "in a folder that takes no new file" : "in a folder that takes new files");
      world.Restore();
      SRun before;
      before.state = world.OldState();
      before.entries = Entries(world.Folder());
      const SRun whole = world.Run(-1, 0, bNoNewFiles);
      ASSERT_FALSE(whole.after.empty());
      if (!bNoNewFiles) {
        ASSERT_TRUE(whole.after.starts_with(L"0|")) << platform::ToUtf8(whole.after);
      }
      // Nothing failed: the new content whole, or where the folder takes
      // no new file and the statement said so, the old.
      if (whole.after.starts_with(L"0|")) {
        ASSERT_EQ(whole.state, Replace(Replace(c.content, "$OLD", kOld), "$ROWS", SourceRows()));
      } else {
        ASSERT_EQ(whole.state, before.state) << platform::ToUtf8(whole.after);
      }
      // A link stays a link, and what it leads to is written.
      if (!bNoNewFiles && before.state.starts_with("<link>")) {
        EXPECT_TRUE(whole.state.starts_with("<link>") && whole.state != before.state) << whole.state;
      }
      // Each kind of fault once, with the first run that shows it and how
      // many do.
      std::map<std::string, std::pair<std::string, int>> faults;
      for (const auto& e : kErrors) {
        for (int64_t n = 0; n < whole.nCalls; ++n) {
          const SRun run = world.Run(n, e.error, bNoNewFiles);
          if (!run.bFailed) continue;
          if (std::string fault = Check(before, whole, run, e.error, c.written); !fault.empty()) {
            auto& [first, count] = faults[fault.substr(0, fault.find(':'))];
            if (count++ == 0) first = std::string(e.name) + " at call " + std::to_string(n) + ": " + fault;
          }
        }
      }
      for (const auto& [kind, seen] : faults) ADD_FAILURE() << seen.first << " (" << seen.second << " runs alike)";
    }
  }
}

// A section item that the shell's end finishes writes its sections back
// then; a write that fails there, at whichever call of the layer, keeps
// the old file whole and is told at the program's end: the item, the path
// and the reason.
TEST(FileWorld, ASectionItemAtItsShellsEndSaysWhatItCouldNotWrite) {
  const SCase c{"the end of a section item", kChangedSections, "#idle := 1", "t.ini", kChangedSectionsWritten};
  SRun whole;
  {
    CWorld world(c, true);
    ASSERT_TRUE(world.Loaded());
    whole = world.Run(-1, 0, false);
    EXPECT_TRUE(world.End().empty());
  }
  ASSERT_TRUE(whole.after.starts_with(L"0|")) << platform::ToUtf8(whole.after);
  ASSERT_NE(whole.state.find("[New]"), std::string::npos) << whole.state;
  ASSERT_GT(whole.nCalls, 0);
  std::map<std::string, std::pair<std::string, int>> faults;
  for (const auto& e : kErrors) {
    for (int64_t n = 0; n < whole.nCalls; ++n) {
      CWorld world(c, true);
      ASSERT_TRUE(world.Loaded());
      const std::string old = (world.Restore(), world.OldState());
      const SRun run = world.Run(n, e.error, false);
      const std::vector<CShellEnv::SUnwritten> unwritten = world.End();
      if (!run.bFailed) continue;
      std::string fault;
      std::wstring said;
      for (const CShellEnv::SUnwritten& u : unwritten) said += u.m_strWhat + L": " + u.m_strProblem + L"\n";
      const std::wstring reason = platform::ErrorText(e.error < 0 ? ENOSPC : e.error);
      // A failure told after the new content went in (the close of the old
      // file) is told as any other.
      if (run.state != whole.state && run.state != old)
        fault = "the file holds a mix of the old and the new";
      else if (run.state == whole.state && unwritten.empty())
        fault = "";
      else if (unwritten.size() != 1 || unwritten[0].m_strWhat != L"item s")
        fault = "the end did not name the item: " + platform::ToUtf8(said);
      else if (said.find(L"t.ini") == std::wstring::npos || said.find(reason) == std::wstring::npos)
        fault = "the end named no path or reason: " + platform::ToUtf8(said);
      if (!fault.empty()) {
        auto& [first, count] = faults[fault.substr(0, fault.find(':'))];
        if (count++ == 0) first = std::string(e.name) + " at call " + std::to_string(n) + ": " + fault;
      }
    }
  }
  for (const auto& [kind, seen] : faults) ADD_FAILURE() << seen.first << " (" << seen.second << " runs alike)";
}

// A sound file still loaded at the program's end makes its header true at
// its close; a close refused at whichever call of the layer, with each
// error, leaves no header that lies unsaid: the end names the file, which
// makes the run's status 1.
TEST(FileWorld, ASoundFileClosedAtTheEndSaysWhatItsHeaderCouldNotTell) {
  const SCase c{"a sound file at the end", "LOAD SOUNDFILE '$D/s.wav' 8000 1 PCM16 WAVE /C\n", "#idle := 1",
                "s.wav", ""};
  constexpr int64_t kFrames = 100;
  const std::vector<int16_t> samples(kFrames, 7);
  // The sizes the header states once the frames are written: RIFF's and the
  // data chunk's.
  const auto headerTells = [](const std::string& bytes) {
    const auto at = [&](size_t offset) {
      uint32_t value = 0;
      for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[offset + static_cast<size_t>(i)]);
      return value;
    };
    const size_t data = bytes.find("data");
    return bytes.size() >= 44 && data != std::string::npos && at(4) == bytes.size() - 8 &&
           at(data + 4) == kFrames * sizeof(int16_t);
  };
  // Loads the file and writes its frames; the end, armed to fail the n-th
  // call with error, then says what it could not write.
  const auto runToEnd = [&](int64_t n, int error, std::vector<CShellEnv::SUnwritten>& unwritten, std::string& state,
                            bool& bFailed) {
    CWorld world(c);
    ASSERT_TRUE(world.Loaded());
    const SRun run = world.Run(-1, 0, false);
    ASSERT_TRUE(run.after.starts_with(L"0|")) << platform::ToUtf8(run.after);
    SNamedNode* node = world.Env().FindSoundfile((world.Folder() / c.written).wstring());
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(static_cast<CSoundFile*>(node->m_pValue)->WriteFrames(0, kFrames, samples.data()));
    world.Calls().ArmThread(n, error);
    unwritten = world.End();
    world.Calls().Disarm(&bFailed);
    state = StateOf(world.Folder() / c.written);
  };
  std::vector<CShellEnv::SUnwritten> unwritten;
  std::string whole;
  bool bFailed = false;
  runToEnd(-1, 0, unwritten, whole, bFailed);
  ASSERT_TRUE(unwritten.empty());
  ASSERT_TRUE(headerTells(whole));
  std::map<std::string, std::pair<std::string, int>> faults;
  int nTold = 0;
  for (const auto& e : kErrors) {
    for (int64_t n = 0;; ++n) {
      std::string state;
      runToEnd(n, e.error, unwritten, state, bFailed);
      if (!bFailed) break;
      std::string fault;
      std::wstring said;
      for (const CShellEnv::SUnwritten& u : unwritten) said += u.m_strWhat + L": " + u.m_strProblem + L"\n";
      nTold += unwritten.empty() ? 0 : 1;
      if (unwritten.empty() && !headerTells(state))
        fault = "the header lies and the end says nothing";
      else if (!unwritten.empty() && (unwritten.size() != 1 || said.find(L"s.wav") == std::wstring::npos))
        fault = "the end did not name the file: " + platform::ToUtf8(said);
      if (!fault.empty()) {
        auto& [first, count] = faults[fault.substr(0, fault.find(':'))];
        if (count++ == 0) first = std::string(e.name) + " at call " + std::to_string(n) + ": " + fault;
      }
    }
  }
  EXPECT_GT(nTold, 0) << "no refused call reached the header";
  for (const auto& [kind, seen] : faults) ADD_FAILURE() << seen.first << " (" << seen.second << " runs alike)";
}

// A name that truly holds U+FFFD is an ordinary name: every writer makes
// the file of that very name, and no other.
TEST(FileWorld, EveryWriterMakesTheFileOfANameHoldingTheReplacementCharacter) {
  const std::string name = "caf\xEF\xBF\xBD";
  const struct {
    const char* writer;
    std::string statements;
    std::string made;
  } writers[] = {
      {"FILE COPY", "NEW FILE f\nSET f COPY '$D/src.txt' '$D/" + name + ".txt'", name + ".txt"},
      {"XML SAVE", "NEW FILE x /X\nSET x ROOT r\nSET x SAVE '$D/" + name + ".xml'", name + ".xml"},
      {"NEW FILE /T /W", "NEW FILE o '$D/" + name + ".txt' /T /W", name + ".txt"},
      {"NEW FILE /T /A", "NEW FILE a '$D/" + name + ".txt' /T /A", name + ".txt"},
      {"NEW FILE /B", "NEW FILE b '$D/" + name + ".bin' /B", name + ".bin"},
      {"SYSTEM MKDIR", "x := SYSTEM MKDIR '$D/" + name + "'", name},
  };
  std::string macro;
  for (const auto& w : writers) macro += w.statements + "\nWRITELOG '@ " + w.writer + " $RC|$EMSG'\n";
  const SCase c{"names", macro, "#done := 1", "src.txt", "$ROWS"};
  CWorld world(c);
  ASSERT_TRUE(world.Loaded());
  world.Restore();
  std::set<std::string> expected = Entries(world.Folder());
  for (const auto& w : writers) expected.insert(w.made);
  SRun run = world.Run(-1, 0, false);
  ASSERT_FALSE(run.after.empty());
  EXPECT_EQ(run.entries, expected);
  for (const auto& w : writers) {
    SCOPED_TRACE(w.writer);
    const std::wstring head = L"@ " + platform::FromUtf8(w.writer) + L" 0|";
    EXPECT_TRUE(std::any_of(run.lines.begin(), run.lines.end(),
                            [&](const std::wstring& line) { return line.starts_with(head); }));
  }
}

}  // namespace file_world_test
