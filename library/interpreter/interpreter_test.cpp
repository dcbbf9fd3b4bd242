#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "audio/wave/shell_wave.h"
#include "items/file/shell_file.h"
#include "items/table/shell_table.h"
#include "items/value/shell_value.h"
#include "library/interpreter/interpreter.h"
#include "library/interpreter/interpreter_test_support.h"
#include "platform/files/error_text.h"
#include "platform/messages/message_box.h"
#include "shell/items/instance_command.h"
#include "shell/items/numeric_temp.h"
#include "shell/items/shell_instance.h"
#include "shell/language/macro_code.h"
#include "shell/values/num_matrix.h"

namespace {

using Lines = std::vector<std::wstring>;

// Classes a (base) and b (derived from a), each with methods of the three
// access levels; the methods log who ran.
constexpr const char* kClasses = R"([CLASS a]
public_run:
WRITELOG 'a.run this=$#THIS'
EXIT
protected_guarded:
WRITELOG 'a.guarded'
EXIT
private_hidden:
WRITELOG 'a.hidden'
EXIT
public_callsHidden:
hidden
EXIT
public_gosub:
GOSUB sub
EXIT
public_show:
WRITELOG 'members x=$&x y=$&y m=$&m'
EXIT
sub:
&m := from gosub
WRITELOG 'gosub this=($#THIS) &m=$&m'
EXIT
[CLASS b a]
public_run:
WRITELOG 'b.run'
EXIT
public_callsGuarded:
guarded
EXIT
public_callsBaseRun:
::run
a::run
EXIT
[MACRO test]
obj run
obj hidden
WRITELOG 'outside private: $RC'
obj guarded
WRITELOG 'outside protected: $RC'
obj callsGuarded
obj callsBaseRun
base callsHidden
base gosub
base show
WRITELOG 'shell &m=$&m'
obj.&x := direct
obj[&y] := indexed
obj show
EXIT 0
)";

TEST(Interpreter, MethodsHonourAccessLevelsAndTheClassChain) {
  CInterpreterFixture fixture;
  ASSERT_TRUE(fixture.Load(kClasses));
  CShell* shell = fixture.Start();
  auto* classA = fixture.Env().FindMacro(L"a");
  auto* classB = fixture.Env().FindMacro(L"b");
  shell->AddItem(L"obj", new CShellInstance(shell, classB), CShell::kInstance);
  shell->AddItem(L"base", new CShellInstance(shell, classA), CShell::kInstance);
  Lines expected = {
      L"b.run",
      L"outside private: 65",    // no method: the INSTANCE handler refuses the word
      L"outside protected: 65",
      L"a.guarded",              // protected, from a method of a derived class
      L"a.run this=obj",         // ::run skips b's own run
      L"a.run this=obj",         // a::run names the base class
      L"a.hidden",               // private, from a method of the same instance
      L"gosub this=() &m=from gosub",  // a GOSUB frame has no instance
      L"members x= y= m=",
      L"shell &m=from gosub",
      L"members x=direct y=indexed m=",
  };
  EXPECT_EQ(fixture.Run(L"test"), expected);
}

TEST(Interpreter, AssignmentsToItems) {
  CInterpreterFixture fixture;
  ASSERT_TRUE(fixture.Load(R"([MACRO test]
t := t
WRITELOG 't := t gives $RC'
x := t
WRITELOG 'x := t stores $x'
t2 := t
WRITELOG 't2 now has ~t2[] entries'
t[0,0] := 7
WRITELOG 'cell $RC'
EXIT 0
)"));
  CShell* shell = fixture.Start();
  auto* t = new CShellTable(shell, 1, 0u, 10, 10);
  int32_t row = 0;
  int code = 0;
  EXPECT_TRUE(t->AppendRows(row, 3));
  EXPECT_TRUE(t->SetCellText(0, 0, L"1", &code));
  shell->AddItem(L"t", t, CShell::kTable);
  shell->AddItem(L"t2", new CShellTable(shell, 1, 0u, 10, 10), CShell::kTable);
  Lines expected = {L"t := t gives 179", L"x := t stores t", L"t2 now has 3 entries", L"cell 0"};
  EXPECT_EQ(fixture.Run(L"test"), expected);
}

TEST(Interpreter, CallDepthIsBoundedWith211) {
  CInterpreterFixture fixture;
  ASSERT_TRUE(fixture.Load(R"([MACRO test]
deep
WRITELOG 'plain calls: $@hit'
#v := $(nested)
WRITELOG 'calls for a value: $@nestedHit'
EXIT 0
[MACRO deep]
deep
IF $RC == 211 THEN
  @hit := 211
END
[MACRO nested]
#v := $(nested)
IF $RC == 211 THEN
  @nestedHit := 211
END
)"));
  Lines expected = {L"plain calls: 211", L"calls for a value: 211"};
  EXPECT_EQ(fixture.Run(L"test"), expected);
}

TEST(Interpreter, ControlStatementsCannotGiveAValue) {
  CInterpreterFixture fixture;
  CShell* shell = fixture.Start();
  MacroStatement jump;
  jump.m_nType = kStatementGoto;
  jump.m_words.emplace_back(MacroWord::kText, L"somewhere");
  std::wstring value;
  EXPECT_TRUE(Interpret(*shell, jump, &value));
  EXPECT_EQ(shell->GetVariable(L"RC"), L"7");
  EXPECT_TRUE(Interpret(*shell, jump, nullptr));
  EXPECT_EQ(shell->GetVariable(L"RC"), L"8");  // no frame runs
}

TEST(Interpreter, ASourceNameCallsItsFirstMacro) {
  CInterpreterFixture fixture;
  ASSERT_TRUE(fixture.Load(R"([CLASS c]
x: WRITELOG 'class'
[MACRO second]
WRITELOG 'second got $#ARGV'
EXIT 0
[MACRO third]
WRITELOG 'third'
EXIT 0
)"));
  EXPECT_EQ(fixture.Run(L"MACRO '" + fixture.Path() + L"' a b"), Lines{L"second got a b"});
}

// Every instance gives its class's use back exactly once: after DELETE of
// one of two sharing names, after DELETE from inside one of its methods, and
// at the shell's end.
TEST(Interpreter, InstancesGiveTheirClassBackOnce) {
  CInterpreterFixture fixture;
  ASSERT_TRUE(fixture.Load(R"([CLASS c]
public_drop:
DELETE $#THIS
WRITELOG 'dropped: RC $RC, member <$&v>'
EXIT
[MACRO test]
NEW INSTANCE i c
NEW INSTANCE j i /Z
DELETE i
WRITELOG j[!USERS] i[?]
j.&v := x
j drop
WRITELOG j[?]
NEW INSTANCE k c
EXIT 0
)"));
  auto* pClass = fixture.Env().FindMacro(L"c");
  ASSERT_NE(pClass, nullptr);
  // A use of the test's own, so that a use given back twice shows (the
  // count never goes below 0).
  const uint32_t nBefore = pClass->ChangeUseCount(1);
  Lines expected = {L"1 *", L"dropped: RC 0, member <>", L"*"};
  EXPECT_EQ(fixture.Run(L"test"), expected);
  EXPECT_EQ(pClass->GetUseCount(), nBefore);
  pClass->ChangeUseCount(-1);
}

// A WAVE item stays while a reader (a signal atom of an SPU) holds it.
TEST(InterpreterServices, WaveItemsHeldByReadersAreNotDeleted) {
  CInterpreterFixture fixture;
  ASSERT_TRUE(fixture.Load("[MACRO end]\nEXIT 0\n"));
  CShell* shell = fixture.Start();
  auto* wave = new CShellWave(shell, nullptr);
  shell->AddItem(L"w", wave, 0);
  wave->AddReader();
  int code = 0;
  EXPECT_FALSE(shell->DeleteItemNode(&code, false, shell->FindItemNode(L"w"), nullptr, false));
  EXPECT_EQ(code, 375);
  EXPECT_FALSE(shell->DeleteItemNode(&code, true, shell->FindItemNode(L"w"), nullptr, false));
  EXPECT_EQ(code, 376);
  wave->RemoveReader();
  EXPECT_TRUE(shell->DeleteItemNode(&code, false, shell->FindItemNode(L"w"), nullptr, false));
  EXPECT_EQ(shell->FindItemNode(L"w"), nullptr);
  fixture.Run(L"end");
}

// name[] of each kind: entries of a table (its fields while an extended
// table does not count rows), rows of a value, "0" for kinds without a count.
TEST(InterpreterServices, CountTexts) {
  CShellTable simple(nullptr, 1, 0u, 10, 10);
  int32_t row = 0;
  EXPECT_TRUE(simple.AppendRows(row, 2));
  CShellTable extended(nullptr, 3, CShellTable::kExtended, 10, 10);
  CShellValue vector(nullptr, false, 0, 0, false);
  ASSERT_EQ(vector.SetFromArguments(std::vector<std::wstring>{L"4"}, 2), 0);
  CShellInstance instance(nullptr, nullptr);
  EXPECT_EQ(simple.GetCountText(), L"2");
  EXPECT_EQ(extended.GetCountText(), L"0");
  extended.SetMode(extended.GetMode() & ~CShellTable::kModeEntries);
  EXPECT_EQ(extended.GetCountText(), L"3");
  EXPECT_EQ(vector.GetCountText(), L"4");
  EXPECT_EQ(instance.GetCountText(), L"0");
}

// The INSTANCE item's own commands between two shells.
TEST(InstanceCommand, LockUnlockAndTryLockBetweenShells) {
  CShell* const shellA = reinterpret_cast<CShell*>(0x10);
  CShell* const shellB = reinterpret_cast<CShell*>(0x20);
  CShellInstance instance(shellA, nullptr);
  auto run = [&](CShell* shell, std::vector<std::wstring> texts, bool soft = false) {
    std::vector<CommandWord> words;
    for (std::wstring& text : texts) words.push_back({CommandWord::kPlain, text});
    std::vector<OptionEntry> options;
    if (soft) options.push_back({L'S', L""});
    return SetInstanceCommand(shell, words, options, &instance);
  };
  EXPECT_EQ(run(shellA, {L"i", L"lock"}), 0);
  EXPECT_EQ(run(shellA, {L"i", L"LOCK"}), 7);
  EXPECT_EQ(run(shellB, {L"i", L"TRYLOCK", L"50"}), 381);
  EXPECT_EQ(run(shellB, {L"i", L"TRYLOCK"}, true), 382);
  EXPECT_EQ(run(shellA, {L"i", L"TRYLOCK"}), 383);
  EXPECT_EQ(run(shellA, {L"i", L"UNLOCK"}), 0);
  EXPECT_EQ(run(shellB, {L"i", L"TRYLOCK", L"-5"}), 0);
  EXPECT_EQ(run(shellB, {L"i", L"TRYLOCK"}, true), 384);
  EXPECT_EQ(run(shellB, {L"i", L"UNLOCK"}), 0);
  EXPECT_EQ(run(shellB, {L"i", L"UNLOCK"}), 7);  // taken and given back
  EXPECT_EQ(instance.GetLockOwner(), LockOwner::kNone);
  EXPECT_EQ(run(shellA, {L"i", L"LOCKS"}), 65);
  EXPECT_EQ(run(shellA, {L"i"}), 2);
}

}  // namespace

namespace {

TEST(Interpreter, ItemCommandsReachTheirHandlerByType) {
  CInterpreterFixture fixture;
  ASSERT_TRUE(fixture.Load(R"([MACRO test]
#v := $(SET t)
WRITELOG 'SET t gives $#v'
#v := $(t)
WRITELOG 't gives $#v'
#v := $(t LOCK)
WRITELOG 't LOCK gives $#v'
#v := $(SET t UNLOCK)
WRITELOG 'SET t UNLOCK gives $#v'
#v := $(SET missing words)
WRITELOG 'SET without an item gives $#v'
v anything
WRITELOG 'VALUE: $RC'
n anything
WRITELOG 'numeric temporary: $RC'
EXIT 0
)"));
  CShell* shell = fixture.Start();
  shell->AddItem(L"t", new CShellTable(shell, 1, 0u, 10, 10), 0);
  shell->AddItem(L"v", new CShellValue(shell, false, 0, 0, false), 0);
  shell->AddItem(L"n", new CNumericTemp(CNumMatrix(1.0)), 0);
  Lines expected = {L"SET t gives t",      L"t gives t",          L"t LOCK gives 0",
                    L"SET t UNLOCK gives 0", L"SET without an item gives missing words",
                    L"VALUE: 65",         L"numeric temporary: 261"};
  EXPECT_EQ(fixture.Run(L"test"), expected);
}

TEST(Interpreter, HardCodesRaiseTheProgramCheckWhenReportsAreOn) {
  CInterpreterFixture fixture;
  // The arguments add statements of their own: the lines are still the file's.
  ASSERT_TRUE(fixture.Load(R"([MACRO test #a b=1]
GOTO nowhere
GOTO nowhere
misspelled
EXIT 0
)"));
  std::vector<std::wstring> boxes;
  platform::SetMessageBoxLogSink([&](const std::wstring& text) { boxes.push_back(text); });
  fixture.Env().SetReportErrors(true);
  fixture.Run(L"test");
  platform::SetMessageBoxLogSink(nullptr);
  // Headless nobody answers the box: every error is reported, once.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_NE(boxes[0].find(L"Program check interruption #10 in macro test, line 2:\n\n unknown label."),
            std::wstring::npos);
  EXPECT_NE(boxes[1].find(L"Program check interruption #10 in macro test, line 3:"), std::wstring::npos);
  EXPECT_NE(boxes[2].find(L"in macro test, line 4:"), std::wstring::npos);
  EXPECT_TRUE(fixture.Env().GetReportErrors());
}

}  // namespace

namespace {

TEST(Interpreter, ShellRunsAMacroInANewShellWithItsArguments) {
  CInterpreterFixture fixture;
  ASSERT_TRUE(fixture.Load(R"([MACRO test]
SHELL child a b
WRITELOG 'parent goes on'
EXIT 0
[MACRO child]
WRITELOG 'child got $#ARGV'
EXIT 0
)"));
  fixture.Run(L"test");
  // The child runs in its own thread: wait for its line.
  ASSERT_TRUE(fixture.WaitForLines(2));
  Lines lines = fixture.Lines();
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (Lines{L"child got a b", L"parent goes on"}));
}

}  // namespace

namespace {

TEST(Interpreter, WriteAndWriteLogComposeTheirText) {
  CInterpreterFixture fixture;
  ASSERT_TRUE(fixture.Load(R"([MACRO test]
WRITE f /F /N /N '%s=%d' x 42
WRITE f plain words
WRITELOG /F 'formatted %s' text
WRITELOG /N joined 'words'
WRITE nofile text
WRITELOG 'WRITE without a file: $RC'
WRITELOG /F
WRITELOG 'WRITELOG /F without a format: $RC'
f CLOSE
EXIT 0
)"));
  CShell* shell = fixture.Start();
  // Named by process: test programs run side by side.
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("zeq_write_test_" + std::to_string(::getpid()) + ".txt");
  int rc = 0;
  auto* file = new CShellFile(shell, CShellFile::kText | CShellFile::kWrite, path.wstring(), rc);
  ASSERT_EQ(rc, 0);
  shell->AddItem(L"f", file, CShell::kFile);
  Lines expected = {L"formatted text", L"joinedwords", L"", L"WRITE without a file: 7",
                    L"WRITELOG /F without a format: 2"};
  EXPECT_EQ(fixture.Run(L"test"), expected);
  std::ifstream in(path, std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(content.find("x=42\r\n\r\nplain words"), std::string::npos) << content;
  std::filesystem::remove(path);
}

// A row the system refuses keeps WRITE's 7 and names the file, the step and
// the system's reason, as SAVE does. /proc/version opens for writing to
// root only, and then refuses every write.
TEST(Interpreter, ARowTheSystemRefusesNamesTheFileTheStepAndTheReason) {
  CInterpreterFixture fixture;
  ASSERT_TRUE(fixture.Load(R"([MACRO test]
WRITE f one
WRITELOG '$RC <$EMSG>'
EXIT 0
)"));
  CShell* shell = fixture.Start();
  int rc = 0;
  auto* file = new CShellFile(shell, CShellFile::kText | CShellFile::kAppend, L"/proc/version", rc);
  if (rc != 0) {
    delete file;
    GTEST_SKIP() << "/proc/version does not open for writing here (rc " << rc << ")";
  }
  shell->AddItem(L"f", file, CShell::kFile);
  EXPECT_EQ(fixture.Run(L"test"),
            (Lines{L"7 <command error - not/partially executed: '/proc/version': the row cannot be appended: " +
                   platform::ErrorText(EIO) + L">"}));
}

}  // namespace

namespace {

// A statement's first word that named nothing on its first run, and so gave
// plain text, reaches a macro loaded under that name later, and an item
// made under that name wins over the macro.
TEST(Interpreter, AWordThatWasPlainTextReachesWhatIsMadeUnderItsNameLater) {
  CInterpreterFixture fixture;
  const std::filesystem::path greet = std::filesystem::path(fixture.Path()).replace_extension("greet.mac");
  std::ofstream(greet) << "[MACRO greet]\nEXIT 1 greeted $#ARGV\n";
  ASSERT_TRUE(fixture.Load(R"([MACRO test #file]
#n := 0
WHILE $#n < 3
  #r := greet you
  WRITELOG '$#r'
  IF $#n == 0 LOAD MACROCODE '$#file'
  IF $#n == 1 NEW TABLE greet
  #n := EVAL $#n + 1
END
EXIT 0
)"));
  Lines lines = fixture.Run(L"test '" + greet.wstring() + L"'");
  std::filesystem::remove(greet);
  // The load writes its own lines between the first two.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.front(), L"greet you");
  EXPECT_EQ(lines[lines.size() - 2], L"greeted you");
  EXPECT_NE(lines.back(), L"greeted you");
  EXPECT_NE(lines.back(), L"greet you");
}

}  // namespace

namespace {

// A vector left in a "#" variable is a temporary table of its frame: it
// lives until the frame ends, however many statements and passes follow,
// while what a called macro made goes with the caller's first statement
// after the call (EXIT sweeps nothing), unless the macro hands it back and
// the caller keeps it.
TEST(Interpreter, TemporaryTablesLiveAsLongAsTheirFrame) {
  CInterpreterFixture fixture;
  ASSERT_TRUE(fixture.Load(R"([MACRO test]
#kept := EVAL VV(1, 2)
inner
WRITELOG 'right after the call ~$@inner[]'
WRITELOG 'a statement later ~$@inner[], outer kept ~$#kept[]'
#i := 0
WHILE $#i < 3
  #x := EVAL VV(1, 2, 3)
  IF $#i == 0 #first := $#x
  #i := EVAL $#i + 1
END
WRITELOG 'last pass ~$#x[], first pass ~$#first[], before the loop ~$#kept[]'
#handed := maker
WRITELOG 'handed back and kept ~$#handed[]'
WRITELOG 'handed back ~$(maker)[]'
WRITELOG 'after that statement ~$@made[], kept ~$#handed[]'
EXIT 0
[MACRO inner]
#mine := EVAL VV(3, 4, 5)
@inner := $#mine
WRITELOG 'inside ~$#mine[]'
EXIT
[MACRO maker]
#v := EVAL VV(7, 8, 9, 10)
@made := $#v
EXIT 1 $#v
)"));
  const Lines expected = {L"inside 3",
                          L"right after the call 3",
                          L"a statement later -1, outer kept 2",
                          L"last pass 3, first pass 3, before the loop 2",
                          L"handed back and kept 4",
                          L"handed back 4",
                          L"after that statement -1, kept 4"};
  EXPECT_EQ(fixture.Run(L"test"), expected);
}

}  // namespace
