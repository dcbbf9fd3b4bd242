// The memory world: statements of a macro run through the real interpreter
// while the shell's thread has its allocations refused in turn, the n-th
// once, or every one from the n-th on until the statement ends (a shortage
// that lasts). Whatever n, the statement keeps the promise of an
// allocation that fails: it answers 1 (or its own code for the failure)
// with EMSG, never 0 with a result stale or cut short; the statement after
// it runs; a log line it could not hold makes the run's status 1; right
// after it, memory in use is what it was before the statement plus what
// the result keeps (the whole run's bytes at that point, or a share for the
// rows kept), give or take an EMSG and a log line; nothing crashes, and
// under AddressSanitizer nothing leaks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "audio/files/sound_file_hooks.h"
#include "items/table/table_clipboard.h"
#include "library/commands/builtin_command_table.h"
#include "library/commands/table_links.h"
#include "library/interpreter/frame.h"
#include "library/interpreter/interpreter.h"
#include "library/interpreter/interpreter_services.h"
#include "library/interpreter/log_router_test_support.h"
#include "library/interpreter/source_loader_hooks.h"
#include "library/interpreter/target_statement_test_support.h"
#include "platform/memory/counting_new.h"
#include "platform/memory/memory_reserve.h"
#include "platform/messages/window_messages.h"
#include "platform/text/utf8.h"
#include "shell/core/return_codes.h"
#include "shell/core/master_window_requests.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"

namespace memory_world_test {

namespace fs = std::filesystem;

// The target statement runs with the countdown of its thread set.
class CRefusingServices : public CTargetStatementServices {
 public:
  int64_t m_nCountdown = -1;
  int64_t m_nHeadroom = -1;  // the bytes memory holds beyond the armed statement's start; -1: no limit
  bool m_bLasting = false;
  bool m_bRefused = false;
  int32_t m_nRanLine = -1;  // of the statement armed
  // Live bytes right before the statement and right after it, before the
  // next one runs.
  int64_t m_nBytesBefore = 0;
  int64_t m_nBytesAfter = 0;

 private:
  bool RunTarget(CShell& shell) override {
    // Until the statement ends, also when what it throws leaves it.
    struct SArmed {
      CRefusingServices& services;
      const int64_t nRefusedBefore = g_nCountdownRefusals;
      explicit SArmed(CRefusingServices& s) : services(s) {
        services.m_nBytesBefore = g_nLiveBytes;
        g_bRefusalLasts = services.m_bLasting;
        g_nAllocationsBeforeRefusal = services.m_nCountdown;
        // Memory full from here on, until the run ends.
        if (services.m_nHeadroom >= 0) g_nLiveBytesLimit = g_nLiveBytes + services.m_nHeadroom;
      }
      ~SArmed() {
        g_nAllocationsBeforeRefusal = -1;
        g_bRefusalLasts = false;
        services.m_bRefused = g_nCountdownRefusals != nRefusedBefore;
        services.m_nBytesAfter = g_nLiveBytes;
      }
    } armed(*this);
    // A call leaves the callee's frame on top: the line is the caller's.
    CFrame* pOwn = GetTopFrame(shell);
    const bool bRan = RunStatement(shell);
    m_nRanLine = pOwn ? pOwn->GetLine() : -1;
    return bRan;
  }
};

// The clipboard as the headless program has it: text held in the process,
// copied in and out for the statement that asks.
class CWorldClipboard : public CTableClipboard {
 public:
  bool ReadText(std::wstring& text, bool emptyAfter, int& code) override {
    code = m_bHasText ? 0 : rc::kClipboardFailed;
    if (!m_bHasText) return false;
    text = m_strText;
    if (emptyAfter) Empty();
    return true;
  }
  bool WriteText(const std::wstring& text, int& code) override {
    m_strText = text;
    m_bHasText = true;
    code = 0;
    return true;
  }
  void Empty() {
    std::wstring().swap(m_strText);
    m_bHasText = false;
  }

 private:
  std::wstring m_strText;
  bool m_bHasText = false;
};

// One statement of the table: what comes before it, the statement, what
// the line after it shows of its result, and the codes other than 1 by
// which it may answer a failed allocation.
struct SCase {
  const char* name;
  std::string setup;  // lines; $D is the case's folder
  std::string target;
  std::string state;  // lines that leave the result in #st
  std::set<int> codes;
  // A line that must be logged (or the run's status be 1, the line lost)
  // when the result is neither the one before the statement nor its whole
  // one (rows a LOAD kept); empty: never so.
  std::wstring partialLine{};
  // What the statement leaves after a failure, where it leaves more than
  // the result before it (a command's default text assigned).
  const wchar_t* failed = nullptr;
  // The result lists a table's rows ("n:/first/second..."): rows kept after
  // a failure must be the first ones of the whole result.
  bool byContent = false;
  // Cut short by memory, it answers 0 with the line all the same.
  bool zeroWhenCut = false;
  // Lines after the macro's EXIT: its labels, and sections of their own.
  std::string after{};
};

// Lines that leave "n:/first/second/..." of a table's cells in #st (`cell`
// names the field: ",a"; empty for a plain table).
std::string RowsOf(const std::string& table, const std::string& cell) {
  return "#n := " + table + "[!NROW]\n#st := '$#n:'\n#i := 0\nWHILE $#i < $#n\n#st := '$#st/" + table + "[$#i" +
         cell + "]'\n#i := EVAL $#i + 1\nEND\n";
}

// A line that adds to #st whether the shell still held the item's lock
// after the statement: UNLOCK answers 0 where it did. A lock a refused
// statement left held would keep every other shell waiting on the item.
std::string Unlocked(const std::string& item) { return "SET " + item + " UNLOCK\n#st := '$#st, unlock $RC'\n"; }

// An XML item over the rows of rows.txt: a.xml's <item> elements, and the
// data of a root element, one row a line.
const std::string kXmlItems = "NEW FILE x '$D/a.xml' /X\nSET x GOTO\nSET x GOTO /I\n";
const std::string kXmlLines =
    "NEW FILE f '$D/rows.txt' /T\nNEW TABLE src\nf LOAD src\nNEW FILE x /X\nSET x ROOT list\nSET x SETDATA src /T\n";

std::string Replace(std::string text, const std::string& what, const std::string& with) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string Le(uint32_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

// A mono 16-bit WAVE file of n frames.
std::string Wave(uint32_t frames) {
  std::string data;
  for (uint32_t i = 0; i < frames; ++i) data += Le((i * 37) & 0x7FFF, 2);
  std::string fmt = "fmt " + Le(16, 4) + Le(1, 2) + Le(1, 2) + Le(8000, 4) + Le(16000, 4) + Le(2, 2) + Le(16, 2);
  std::string body = "WAVE" + fmt + "data" + Le(static_cast<uint32_t>(data.size()), 4) + data;
  return "RIFF" + Le(static_cast<uint32_t>(body.size()), 4) + body;
}

// A table s of 20 rows of a text and a number, and t, empty, of the same
// fields.
const std::string kTwoTables =
    "NEW TABLE s 2\nSET s DEFINE 0 STRING a\nSET s DEFINE 1 NUMBER b\n#i := 0\nWHILE $#i < 20\n"
    "SET s * a 'row $#i with a text long enough to need a block' b $#i\n#i := EVAL $#i + 1\nEND\n"
    "NEW TABLE t 2\nSET t DEFINE 0 STRING a\nSET t DEFINE 1 NUMBER b\n";

// The line of the WRITELOG statement.
const std::wstring kOwnLine = L"the line of the statement";

const std::vector<SCase>& Cases() {
  static const std::vector<SCase> cases = {
      {"LOAD of a text file into a table", "NEW FILE f '$D/rows.txt' /T\nNEW TABLE t\n", "f LOAD t",
       RowsOf("t", ""), {}, L"rows taken", nullptr, true},
      {"LOAD of a section into a table", "NEW FILE s '$D/s.ini' /S\nNEW TABLE t\n", "s LOAD t part",
       "#st := t[!NROW]\n", {}, L"rows"},
      {"NEW FILE /T", "", "NEW FILE g '$D/rows.txt' /T", "NEW TABLE t\ng LOAD t\n#st := t[!NROW]\n", {}},
      {"SAVE of a table to a text file",
       "NEW FILE f '$D/rows.txt' /T\nNEW TABLE t\nf LOAD t\nNEW FILE o '$D/out.txt' /T /W\n", "o SAVE t",
       "DELETE o\nNEW FILE r '$D/out.txt' /T\nNEW TABLE u\nr LOAD u\n#st := u[!NROW]\n", {236}},
      {"WRITE to a text file", "NEW FILE o '$D/w.txt' /T /W\n", "WRITE o 'one row of text' /N",
       "SET o UNLOCK\n#lk := '$RC'\nDELETE o\nNEW FILE r '$D/w.txt' /T\nNEW TABLE u\nr LOAD u\n"
       "#st := 'u[!NROW] u[0], unlock $#lk'\n",
       {7}},
      {"WRITELOG", "", "WRITELOG '" + platform::ToUtf8(kOwnLine) + "'", "#st := ''\n", {}},
      {"an assignment of a number", "#k := 5\n", "#k := 0", "#st := '$#k'\n", {}},
      {"an assignment of text", "#a := 'some words that need room of their own'\n#s := 'old'\n",
       "#s := '$#a and $#a'", "#st := '$#s'\n", {}},
      {"EVAL Max", "#m := 7\n", "#m := EVAL Max(Fill(300, 0, 1))", "#st := '$#m'\n", {}, L"", L""},
      {"EVAL FIR1", "#r := 7\n", "#r := EVAL Rows(FIR1(0.1, 0.2, 31))", "#st := '$#r'\n", {}, L"", L""},
      {"EVAL Fill and Trn", "NEW VALUE y\ny := EVAL Fill(3, 0, 1)\n", "y := EVAL Trn(Fill(400, 0, 1))",
       "#st := EVAL Rows(y)\n", {}},
      {"!SIGNAL of a WAVE item",
       "NEW WAVE w 1 8000 /Q\nSET w SIGNAL * 0 0 Value 2000 0.5\nSET w END /E\nNEW VALUE x\nx := EVAL Fill(3, 0, 1)\n",
       "x := w[!SIGNAL,1,0,1500]", "#st := EVAL Rows(x)\n", {}},
      {"a TABLE attribute",
       "NEW TABLE p 2 /P\nSET p DEFINE 0 NUMBER u\nSET p DEFINE 1 NUMBER v\np[*,u] := '0;1;2;3;4;5;6;7;8;9'\n"
       "NEW VALUE x\nx := EVAL Fill(3, 0, 1)\n",
       "x := p[*,*]", "#st := EVAL Rows(x)\n", {}},
      {"a VALUE attribute", "NEW VALUE v\nv := EVAL Fill(200, 0, 1)\nNEW VALUE x\nx := EVAL Fill(3, 0, 1)\n", "x := v[*]",
       "#st := EVAL Rows(x) * Cols(x)\n", {}},
      {"a FILE attribute", "NEW FILE f '$D/rows.txt' /T\n#p := 'old'\n", "#p := f[!PATH]", "#st := '$#p'\n", {}},
      {"an assignment of a table",
       "NEW TABLE u 1\nSET u DEFINE 0 NUMBER a\nu[*,a] := '1;2;3;4;5'\nNEW TABLE t 1\nSET t DEFINE 0 NUMBER a\n"
       "t[*,a] := '9;8'\n",
       "t := u", "#st := t[!NROW]\n" + Unlocked("t") + Unlocked("u"), {}},
      {"SET TABLE", "NEW TABLE e 2\nSET e DEFINE 0 STRING a\nSET e DEFINE 1 NUMBER b\n",
       "SET e * a 'a text of some length' b 3.5", "#st := e[!NROW]\n" + Unlocked("e"), {4}},
      {"the load of an XML file", "", "NEW FILE x '$D/a.xml' /X", "#st := x[!XROOT]\n", {}},
      {"LOAD SOUNDFILE", "", "LOAD SOUNDFILE '$D/a.wav'",
       "UNLOAD SOUNDFILE '$D/a.wav'\n#st := '$RC'\n", {}},
      {"an assignment whose target expands the table", "NEW TABLE t 1\nSET t DEFINE 0 STRING a\n#k := 3\n",
       "t[$#k,a] := 'a text long enough to need a block of its own'", "#st := 't[!NROW] <t[3,a]>'\n" + Unlocked("t"),
       {}},
      {"EXTRACTTABLE", kXmlItems + "NEW TABLE e 1\nSET e DEFINE 0 STRING n\n", "SET x EXTRACTTABLE e none item none n n",
       RowsOf("e", ",n"), {}, L"rows taken", nullptr, true, true},
      {"GETDATA into a table", kXmlLines + "NEW TABLE g\n", "SET x GETDATA g /T", RowsOf("g", ""), {}, L"rows taken",
       nullptr, true, true},
      {"LIST into a table",
       "NEW VALUE first_value_of_six\nNEW VALUE second_value_of_six\nNEW VALUE third_value_of_six\n"
       "NEW VALUE fourth_value_of_six\nNEW VALUE fifth_value_of_six\nNEW VALUE sixth_value_of_six\nNEW TABLE t\n",
       "LIST VALUE t", RowsOf("t", ""), {}, L"rows taken", nullptr, true},
      {"SET TABLE COPY from a table", kTwoTables, "SET t COPY s", RowsOf("t", ",a"), {414}, L"rows taken", nullptr,
       true},
      {"SET TABLE COPY from a port", "NEW VALUE v\nv := EVAL Fill(300, 0, 1)\n" + kTwoTables, "SET t COPY v * b",
       RowsOf("t", ",b"), {414}, L"rows taken", nullptr, true},
      {"SET TABLE CLIPBOARD, copy", kTwoTables, "SET s CLIPBOARD /W", "SET t CLIPBOARD /R\n" + RowsOf("t", ",a"),
       {412}},
      {"SET TABLE CLIPBOARD, paste", kTwoTables + "SET s CLIPBOARD /W\n", "SET t CLIPBOARD /R",
       RowsOf("t", ",a"), {412, 414}, L"rows taken", nullptr, true},
      // A refused call leaves no frame behind it, nor frees the one it made
      // twice; the shell a SHELL started ends with the macro it was given.
      {"a macro call", "", "callee one two", "#st := '$RESULT'\n", {}, L"", nullptr, false, false,
       "[MACRO callee]\nEXIT 1 '$#ARGV'\n"},
      {"GOSUBX", "", "GOSUBX sub one two", "#st := '$RESULT'\n", {}, L"", nullptr, false, false,
       "sub:\nEXIT 1 '$#ARGV'\n"},
      {"SHELL", "", "SHELL ender one two", "#st := ''\n", {}, L"", nullptr, false, false,
       "[MACRO ender]\n@ended := '$#ARGV'\nEXIT 0\n"},
      // The first condition of the thread: its buffers are made here, where
      // a thread_local's registration with the C library ended the program.
      {"a WHILE over a variable", "#k := 3\n", "WHILE $#k < 3\nEND", "#st := '$#k'\n", {}},
  };
  return cases;
}

// What one run of a case left: the line after the statement, whether it
// had a log line of its own, the lines memory refusals leave.
struct SRun {
  bool bRefused = false;
  bool bTargetRan = false;
  bool bLostLines = false;
  int64_t nLiveBytes = 0;  // once the run has ended and its shell is gone
  int64_t nHeldBytes = 0;  // by the statement, right after it
  std::wstring after;  // "RC|EMSG|result"; empty when that line is missing
  std::vector<std::wstring> lines;
};

class CWorld {
 public:
  explicit CWorld(const SCase& c) : m_env(kMaster, &m_services, &m_hooks) {
    BuildCommandTable();
    LinkTablesToShells();
    SetTableClipboard(&m_clipboard);
    WriteFiles();
    std::string text = "[MACRO world]\n" + Replace(c.setup, "$D", m_dir.string()) + "#ready := 1\n";
    // Lines count from the one after the section's head.
    m_services.m_nArmAfter = static_cast<int32_t>(std::count(text.begin(), text.end(), '\n')) - 1;
    const std::string setup = text;
    const std::string rest =
        "\n#after := '$RC|$EMSG'\n" + Replace(c.state, "$D", m_dir.string()) + "WRITELOG '@after $#after|$#st'\nEXIT 0\n";
    // The same macro without the statement: the result before it.
    text += Replace(c.target, "$D", m_dir.string()) + rest + c.after +
            Replace(setup, "[MACRO world]", "[MACRO unchanged]") + "#none := 1" + rest;
    WriteFile(m_dir / "world.mac", text);
    m_bLoaded = m_env.LoadSourceFile((m_dir / "world.mac").wstring(), false);
  }
  ~CWorld() {
    SetTableClipboard(nullptr);
    fs::remove_all(m_dir);
  }

  bool Loaded() const { return m_bLoaded; }
  const fs::path& Dir() const { return m_dir; }

  SRun Run(int64_t nCountdown, bool bLasting, const wchar_t* macro = L"world", int64_t nHeadroom = -1) {
    WriteFile(m_dir / "out.txt", "");
    WriteFile(m_dir / "w.txt", "");
    m_services.m_nHeadroom = nHeadroom;
    m_services.m_nCountdown = nCountdown;
    m_services.m_bLasting = bLasting;
    m_services.m_bArmed = false;
    m_services.m_bRefused = false;
    m_clipboard.Empty();
    const bool bLostBefore = m_env.HasLostLogLines();
    CShell* pShell = m_env.CreateShell(nullptr, nullptr);
    EXPECT_NE(pShell, nullptr);
    SRun run;
    if (!pShell) return run;
    pShell->PostCommand(macro);
    pShell->WaitForEnd();
    g_nLiveBytesLimit = INT64_MAX;
    // A shell the statement started ends on its own.
    while (!m_env.DeleteShell(nullptr)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    run.bRefused = m_services.m_bRefused;
    run.bTargetRan = m_services.m_nRanLine == m_services.m_nArmAfter + 1;
    run.bLostLines = m_env.HasLostLogLines() && !bLostBefore;
    m_env.ForgetLostLogLines();
    for (std::wstring& line : m_router.Take())
      if (line.starts_with(L"@after ")) run.after = line.substr(7);
      else run.lines.push_back(std::move(line));
    run.nLiveBytes = g_nLiveBytes;
    run.nHeldBytes = m_services.m_nBytesAfter - m_services.m_nBytesBefore;
    return run;
  }

 private:
  static constexpr platform::WindowHandle kMaster = 92;

  void WriteFiles() {
    fs::create_directories(m_dir);
    std::string rows;
    for (int i = 0; i < 40; ++i) rows += "row " + std::to_string(i) + " with a text long enough to need a block\r\n";
    WriteFile(m_dir / "rows.txt", rows);
    std::string ini = "[other]\nx = 1\n[part]\n";
    for (int i = 0; i < 30; ++i) ini += "key" + std::to_string(i) + " = a value of some length\n";
    WriteFile(m_dir / "s.ini", ini);
    std::string xml = "<?xml version=\"1.0\"?>\n<root>";
    for (int i = 0; i < 20; ++i) xml += "<item n=\"" + std::to_string(i) + "\">text " + std::to_string(i) + "</item>";
    WriteFile(m_dir / "a.xml", xml + "</root>\n");
    WriteFile(m_dir / "a.wav", Wave(3000));
    std::string big;
    for (int i = 0; i < 4000; ++i) big += "row " + std::to_string(i) + " of a file larger than the memory left\n";
    WriteFile(m_dir / "big.txt", big);
  }

  CLogRouter m_router;
  CWorldClipboard m_clipboard;
  CRefusingServices m_services;
  CSoundFileHooks<CSourceLoaderHooks> m_hooks;
  CShellEnv m_env;
  fs::path m_dir = fs::temp_directory_path() / ("zeq_memory_world_" + std::to_string(::getpid()));
  bool m_bLoaded = false;
};

// The line after the statement: "RC|EMSG|result".
struct SAfter {
  std::wstring rc, emsg, result;
};
SAfter Parse(const std::wstring& after) {
  const size_t nFirst = after.find(L'|'), nLast = after.rfind(L'|');
  if (nFirst == std::wstring::npos || nFirst == nLast) return {after, {}, {}};
  return {after.substr(0, nFirst), after.substr(nFirst + 1, nLast - nFirst - 1), after.substr(nLast + 1)};
}

// Bytes a refused run may leave in use beyond the whole run's, once its
// shell is gone: the environment's note of a lost log line, an EMSG and the
// like, which the paths they name make longer or shorter; a row left behind
// is far more.
constexpr int64_t kSlackBytes = 8192;

// Bytes a refused statement may hold right after it beyond what its result
// keeps: its EMSG, its log line and the like.
constexpr int64_t kHeldSlackBytes = 4096;

// The rows counted in a "n:/first/second" result.
int64_t RowCount(const std::wstring& result) { return std::wcstoll(result.c_str(), nullptr, 10); }

// The bytes the result of a refused run may keep: none where it is the one
// before the statement, the whole run's where it is the whole result, and
// for rows kept at most twice their share of the whole (a table's block of
// cells grows by doubling).
int64_t KeptBytes(const SCase& c, const SRun& base, const SRun& unchanged, const SRun& run) {
  const std::wstring result = Parse(run.after).result, whole = Parse(base.after).result;
  const int64_t nWhole = std::max<int64_t>(base.nHeldBytes, 0);
  if (result == whole) return nWhole;
  if (result == Parse(unchanged.after).result || (c.failed && result == c.failed)) return 0;
  if (!c.byContent || RowCount(whole) <= 0) return nWhole;
  return std::min(nWhole, nWhole * 2 * RowCount(result) / RowCount(whole));
}

// Whether the rows of a "n:/first/second" result are the first of the whole.
bool FirstRows(const std::wstring& result, const std::wstring& whole) {
  const std::wstring rows = result.substr(result.find(L':') + 1), all = whole.substr(whole.find(L':') + 1);
  return all.starts_with(rows) && (all.size() == rows.size() || all[rows.size()] == L'/');
}

// What one refused run broke of the promise; empty when it kept it.
std::string Check(const SCase& c, const SRun& base, const SRun& unchanged, const SRun& run) {
  if (run.after.empty()) return "the statement after it did not run";
  // Under a sanitizer only operator new is counted, not what the C library
  // and Qt take with malloc: the figure is not the heap's there, and moves by
  // several KiB from run to run, so the bytes are weighed only where malloc
  // is counted too.
  if (counting_new::kReplacesMalloc && run.nLiveBytes - base.nLiveBytes > kSlackBytes)
    return "left " + std::to_string(run.nLiveBytes - base.nLiveBytes) + " bytes in use that the whole run frees";
  if (const int64_t nKept = KeptBytes(c, base, unchanged, run);
      counting_new::kReplacesMalloc && run.nHeldBytes - nKept > kHeldSlackBytes)
    return "held " + std::to_string(run.nHeldBytes) + " bytes right after its refusal, where its result keeps " +
           std::to_string(nKept);
  const bool bDropped = std::any_of(run.lines.begin(), run.lines.end(),
                                    [](const std::wstring& line) { return line.starts_with(L"memory ran out"); });
  const bool bOwnLine = std::find(run.lines.begin(), run.lines.end(), kOwnLine) != run.lines.end();
  if (c.target.starts_with("WRITELOG") && !bOwnLine && !run.bLostLines)
    return "its log line is missing, and the run's status stays 0";
  if (bDropped && !run.bLostLines) return "something was dropped, and the run's status stays 0";
  const SAfter after = Parse(run.after), whole = Parse(base.after);
  const std::string result = platform::ToUtf8(after.result);
  // Counted in the log or in EMSG.
  const bool bCounted = !c.partialLine.empty() &&
                        (after.emsg.find(c.partialLine) != std::wstring::npos ||
                         std::any_of(run.lines.begin(), run.lines.end(),
                                     [&](auto& line) { return line.find(c.partialLine) != std::wstring::npos; }));
  if (c.byContent && !FirstRows(after.result, whole.result))
    return "answered " + platform::ToUtf8(after.rc) + " keeping rows that are not the first ones: " + result;
  if (after.rc == L"0") {
    if (run.after == base.after) return {};
    // A copy that answers 0 whatever it could take keeps the rows taken
    // and says how many.
    if (c.zeroWhenCut && (bCounted || run.bLostLines)) return {};
    return "answered 0 with " + result + " where the whole result is " + platform::ToUtf8(whole.result);
  }
  if (after.rc.empty() || after.rc.find_first_not_of(L"0123456789") != std::wstring::npos)
    return "RC reads '" + platform::ToUtf8(after.rc) + "'";
  const int nCode = std::stoi(after.rc);
  if (nCode != 1 && !c.codes.count(nCode)) return "answered " + platform::ToUtf8(after.rc + L" " + after.emsg);
  if (after.emsg.empty()) return "answered " + platform::ToUtf8(after.rc) + " with no EMSG";
  if (after.result == whole.result || after.result == Parse(unchanged.after).result ||
      (c.failed && after.result == c.failed))
    return {};
  if (bCounted || run.bLostLines) return {};
  return "answered " + platform::ToUtf8(after.rc) + " with " + result + ", which no line counts";
}

// A fault without its numbers, to tell its kind.
std::string KindOf(const std::string& fault) {
  std::string kind;
  for (char ch : fault)
    if (!std::isdigit(static_cast<unsigned char>(ch)) || kind.empty() || kind.back() != '#')
      kind += std::isdigit(static_cast<unsigned char>(ch)) ? '#' : ch;
  return kind;
}

// To look at one fault in a debugger: ZEQ_WORLD_CASE names the statements
// (a part of their name), ZEQ_WORLD_N the first refusal.
const char* const kOnlyCase = std::getenv("ZEQ_WORLD_CASE");
const int64_t kFirstRefused = std::getenv("ZEQ_WORLD_N") ? std::atoll(std::getenv("ZEQ_WORLD_N")) : 0;

// Every n up to 300, every tenth after that, until the statement needs no
// more; both kinds of refusal.
TEST(MemoryWorld, EveryStatementAnswersARefusedAllocation) {
  for (const SCase& c : Cases()) {
    if (kOnlyCase && !std::strstr(c.name, kOnlyCase)) continue;
    SCOPED_TRACE(c.name);
    CWorld world(c);
    ASSERT_TRUE(world.Loaded());
    const SRun base = world.Run(-1, false);
    ASSERT_TRUE(base.bTargetRan);
    ASSERT_FALSE(base.after.empty());
    ASSERT_EQ(Parse(base.after).rc, L"0") << platform::ToUtf8(base.after);
    const SRun unchanged = world.Run(-1, false, L"unchanged");
    ASSERT_FALSE(unchanged.after.empty());
    // Each kind of fault once, with the first refusal that shows it and
    // how many do.
    std::map<std::string, std::pair<std::string, int>> faults;
    for (const bool bLasting : {false, true}) {
      for (int64_t n = kFirstRefused;; n += n < 300 ? 1 : 10) {
        const SRun run = world.Run(n, bLasting);
        if (!run.bRefused) break;
        if (std::string fault = Check(c, base, unchanged, run); !fault.empty()) {
          auto& [first, count] = faults[KindOf(fault)];
          if (count++ == 0)
            first = (bLasting ? "every allocation from the " : "allocation ") + std::to_string(n) + " refused: " + fault;
        }
      }
    }
    for (const auto& [kind, seen] : faults) ADD_FAILURE() << seen.first << " (" << seen.second << " runs alike)";
  }
}

// Memory full from a LOAD on, as a process's limit makes it: the LOAD keeps
// the rows memory took and answers 1, an EVAL after it meets the same full
// memory; then DELETE gives the items' memory back, and the statements
// after it run and log. Memory fills twice in the run, and each DELETE
// takes the reserve the refusal before it gave up again.
TEST(MemoryWorld, DeleteFreesMemoryThatIsFull) {
  if (!counting_new::kReplacesMalloc) GTEST_SKIP() << "the limit needs malloc's blocks counted";
  platform::HoldMemoryReserve();  // as the program holds it from its start
  const SCase c{"DELETE with memory full", "NEW FILE f '$D/big.txt' /T\nNEW TABLE t\nNEW TABLE u\n", "f LOAD t",
                "#last := EVAL t[] - 1\n#e := '$RC'\nDELETE t\n#d := '$RC'\nf LOAD u\n#l := '$RC'\n"
                "#last := EVAL u[] - 1\n#e := '$#e $RC'\nDELETE u\n#d := '$#d $RC'\nDELETE f\n#a := 1\n"
                "#st := 'EVAL $#e DELETE $#d LOAD $#l a=$#a'\n",
                {}};
  CWorld world(c);
  ASSERT_TRUE(world.Loaded());
  for (const int64_t nHeadroom : {int64_t{0}, int64_t{16} << 10, int64_t{64} << 10}) {
    SCOPED_TRACE(nHeadroom);
    const SRun run = world.Run(-1, false, L"world", nHeadroom);
    const SAfter after = Parse(run.after);
    EXPECT_EQ(after.rc, L"1") << platform::ToUtf8(run.after);
    EXPECT_TRUE(after.result.ends_with(L"DELETE 0 0 LOAD 1 a=1")) << platform::ToUtf8(run.after);
    // For the next time memory fills.
    EXPECT_TRUE(platform::HoldsMemoryReserve());
  }
}

// A FOR whose step memory keeps refusing (a text that doubles at every
// turn, until memory is full) goes on with its turns as the macro goes on
// after any refused statement, and says so once, not at every turn.
TEST(MemoryWorld, ALoopWhoseStepMemoryRefusesGoesOnAndSaysSoOnce) {
  const SCase c{"a FOR whose step is refused", "#s := 'a text to double'\n#i := 0\n",
                "FOR #k := 0 TO $#i < 24 STEP #s := '$#s$#s'\n#i := EVAL $#i + 1\nEND", "#st := '$#i'\n", {}};
  CWorld world(c);
  ASSERT_TRUE(world.Loaded());
  const SRun run = world.Run(-1, false, L"world", int64_t{64} << 10);
  EXPECT_TRUE(Parse(run.after).result == L"24") << platform::ToUtf8(run.after);
  const auto told = std::count_if(run.lines.begin(), run.lines.end(), [](const std::wstring& line) {
    return line.ends_with(L"line 5: FOR #k := 0 TO $#i < 24 STEP #s := '$#s$#s': the loop goes on though its step "
                          L"failed: general memory allocation error: the assignment to #s ran out of memory");
  });
  EXPECT_EQ(told, 1);
}

// A statement that memory refuses after it made its file takes the file
// away again: the folder holds it only where the statement stands (RC 0).
TEST(MemoryWorld, ARefusedStatementLeavesNoFileItMade) {
  const std::pair<const char*, const char*> statements[] = {
      {"NEW FILE g '$D/made' /T /W", "DELETE g\n"},
      {"NEW FILE g '$D/made' /T /A", "DELETE g\n"},
      {"NEW FILE g '$D/made' /B", "DELETE g\n"},
  };
  for (const auto& [target, undo] : statements) {
    SCOPED_TRACE(target);
    const SCase c{target, "", target, std::string(undo) + "#st := ''\n", {}};
    CWorld world(c);
    ASSERT_TRUE(world.Loaded());
    const fs::path made = world.Dir() / "made";
    for (const bool bLasting : {false, true}) {
      for (int64_t n = 0;; ++n) {
        fs::remove(made);
        const SRun run = world.Run(n, bLasting);
        if (!run.bRefused) break;
        EXPECT_EQ(fs::exists(made), Parse(run.after).rc == L"0") << n << ": " << platform::ToUtf8(run.after);
      }
    }
  }
}

}  // namespace memory_world_test
