/*
 * Runs the commands that deal with the process and the system and checks the return code, the
 * value and what is left on disk or in the process. Each test has its own shell and its own
 * directory, and commands run one after another in that shell see what the earlier ones left. The
 * environment, the current directory, the print settings and the print dialog handler belong to
 * the whole process, so what a test changes there is put back. Where a test reads EMSG, it first
 * stores the command's code in the shell with SetReturnCode.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>

#include "library/commands/command_test_support.h"
#include "platform/process/unprivileged_child_test_support.h"
#include "platform/text/utf8.h"
#include "shell/core/print_settings.h"

namespace {

namespace fs = std::filesystem;

// A fresh directory for one test, removed afterwards; the current directory
// is restored too.
class SystemCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_oldDirectory = fs::current_path();
    // Process id and test name together keep test processes running side by side out of each
    // other's directories. An id can come round again, so leftovers under the same name are
    // deleted before the directory is made.
    m_dir = fs::temp_directory_path() / ("zeq_system_commands_" + std::to_string(getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override {
    // Leave the directory before it is deleted: a process whose current directory is gone makes
    // current_path() throw in the next SetUp.
    fs::current_path(m_oldDirectory);
    fs::remove_all(m_dir);
  }
  std::wstring Dir() const { return m_dir.wstring(); }
  SCommandOutcome Run(std::wstring_view name, std::initializer_list<std::wstring> words) {
    return RunCommand(m_shell, name, words);
  }

  CShell m_shell{nullptr, nullptr};
  fs::path m_dir;
  fs::path m_oldDirectory;
};

TEST_F(SystemCommandsTest, EnvUpperCasesTheNameAndReports240WhenUnset) {
  // The variable exists only in upper case and the command gets the name in lower case, so the
  // lookup succeeds only if the command converts it. The blank and the semicolon must come back as
  // they are.
  setenv("ZEQ_ENV_TEST", "a b;c", 1);
  SCommandOutcome found = Run(L"ENV", {L"zeq_env_test"});
  EXPECT_EQ(found.m_nCode, 0);
  EXPECT_EQ(found.m_strValue, L"a b;c");
  unsetenv("ZEQ_ENV_TEST");
  SCommandOutcome missing = Run(L"ENV", {L"zeq_env_test"});
  EXPECT_EQ(missing.m_nCode, 240);
  EXPECT_EQ(missing.m_strValue, L"");
  EXPECT_EQ(Run(L"ENV", {}).m_nCode, 2);
}

TEST_F(SystemCommandsTest, PwdReportsAndChangesTheProcessDirectory) {
  fs::create_directories(m_dir / "sub");
  // Backslashes and a closing separator are accepted. The value has to come back without the
  // closing one, because fs::path treats "sub/" and "sub" as different.
  SCommandOutcome changed = Run(L"PWD", {Dir() + L"\\sub\\"});
  EXPECT_EQ(changed.m_nCode, 0);
  EXPECT_EQ(fs::path(changed.m_strValue), fs::canonical(m_dir / "sub"));
  EXPECT_EQ(fs::current_path(), fs::canonical(m_dir / "sub"));
  EXPECT_EQ(Run(L"PWD", {}).m_strValue, changed.m_strValue);
  // The root keeps its one separator.
  EXPECT_EQ(Run(L"PWD", {L"/"}).m_strValue, L"/");
  SCommandOutcome missing = Run(L"PWD", {Dir() + L"/none"});
  EXPECT_EQ(missing.m_nCode, 241);
  // A failed change leaves the process where the last successful PWD put it.
  EXPECT_EQ(fs::current_path(), fs::path("/"));
}

TEST_F(SystemCommandsTest, UniqueCountsDecimalNamesAndGivesUpWhenAllAreTaken) {
  const fs::path before = fs::current_path();
  // One digit from 0: the names 0 to 8, then 244.
  for (int n = 0; n <= 8; ++n) {
    // The words are directory, extension, kind of name (0 decimal, 1 random hexadecimal), number
    // of digits and first number. Each call creates its file, which is what pushes the next call
    // on to the next number.
    SCommandOutcome outcome = Run(L"UNIQUE", {Dir(), L"tmp", L"0", L"1", L"0"});
    ASSERT_EQ(outcome.m_nCode, 0);
    EXPECT_EQ(outcome.m_strValue, std::to_wstring(n));
    EXPECT_TRUE(fs::exists(m_dir / (std::to_string(n) + ".tmp")));
  }
  SCommandOutcome full = Run(L"UNIQUE", {Dir(), L"tmp", L"0", L"1", L"0"});
  EXPECT_EQ(full.m_nCode, 244);
  EXPECT_EQ(full.m_strValue, L"");
  // The directory is passed as an argument, and the search must not move the process into it.
  EXPECT_EQ(fs::current_path(), before);
}

TEST_F(SystemCommandsTest, UniqueWithAnyExtensionSkipsNamesTakenWithOtherExtensions) {
  std::ofstream(m_dir / "000.dat").put('x');
  std::ofstream(m_dir / "001").put('x');
  // With "*" as extension a number is taken as soon as any file has it as its stem: 000.dat blocks
  // 000 and the bare file 001 blocks 001. The file made is 002, without an extension and padded to
  // three digits.
  SCommandOutcome outcome = Run(L"UNIQUE", {Dir(), L"*", L"0", L"3", L"*"});
  EXPECT_EQ(outcome.m_nCode, 0);
  EXPECT_EQ(outcome.m_strValue, L"002");
  EXPECT_TRUE(fs::exists(m_dir / "002"));
}

TEST_F(SystemCommandsTest, UniqueRandomNamesAreHexadecimalOfTheGivenDigits) {
  // Without further words the name is random, with eight digits.
  SCommandOutcome outcome = Run(L"UNIQUE", {Dir(), L"wav"});
  ASSERT_EQ(outcome.m_nCode, 0);
  EXPECT_TRUE(std::regex_match(platform::ToUtf8(outcome.m_strValue), std::regex("[0-9A-F]{8}")));
  EXPECT_TRUE(fs::exists(m_dir / (platform::ToUtf8(outcome.m_strValue) + ".wav")));
  // One hexadecimal digit: at most 16 names, then a bounded failure.
  int nCreated = 0;
  while (Run(L"UNIQUE", {Dir(), L"x", L"1", L"1"}).m_nCode == 0) ++nCreated;
  // Exactly 16 also means that the last free name is still found when 15 of 16 are taken; giving
  // up after a few collisions would end the loop early.
  EXPECT_EQ(nCreated, 16);
}

TEST_F(SystemCommandsTest, UniqueRejectsBadArguments) {
  // A FIFO exists but is no directory, which gives a third reason for 64 beside a missing folder
  // and a missing parent.
  ASSERT_EQ(::mkfifo((platform::ToUtf8(Dir()) + "/ff").c_str(), 0600), 0);
  struct Case {
    std::initializer_list<std::wstring> words;
    int32_t nCode;
    std::wstring emsg;  // behind the code's text; empty: the text alone
  };
  // The digits must be 1 to 8, so 0 and 9 give 67. The first number must leave room to count: with
  // two digits 99 is refused with 68, just as one digit ends at 8 above.
  const Case cases[] = {
      {{Dir() + L"/none"}, 64, L"'" + Dir() + L"/none' does not exist: No such file or directory"},
      {{Dir() + L"/none/deeper"}, 64,
       L"'" + Dir() + L"/none/deeper' lies in a folder that does not exist: No such file or directory"},
      {{Dir() + L"/ff"}, 64, L"'" + Dir() + L"/ff' is a FIFO: Not a directory"},
      {{L"*", L"*", L"r"}, 66, L""},
      {{L"*", L"*", L"1", L"0"}, 67, L""},
      {{L"*", L"*", L"1", L"9"}, 67, L""},
      {{L"*", L"*", L"0", L"2", L"99"}, 68, L""},
      {{L"*", L"*", L"0", L"2", L"-1"}, 68, L""},
  };
  for (const Case& c : cases) {
    // Start from 0 so that the code of the case before has no part in this one.
    m_shell.SetReturnCode(0);
    const int32_t code = Run(L"UNIQUE", c.words).m_nCode;
    EXPECT_EQ(code, c.nCode);
    m_shell.SetReturnCode(code);
    const std::wstring emsg = m_shell.GetVariable(L"EMSG");
    // The detail begins with a quoted path, so a text without any quote carries no detail.
    if (c.emsg.empty()) EXPECT_EQ(emsg.find(L"'"), std::wstring::npos) << emsg;
    else EXPECT_TRUE(emsg.ends_with(L": " + c.emsg)) << platform::ToUtf8(emsg);
  }
}

TEST_F(SystemCommandsTest, SysInfoNamesProcessComputerUserAndSystem) {
  std::wstring text = Run(L"SYSINFO", {}).m_strValue;
  wchar_t pid[16];
  // Eight upper-case hexadecimal digits with leading zeros: process 4660 reads 00001234. With the
  // semicolon that makes the nine characters compared below.
  std::swprintf(pid, 16, L"%8.8lX", static_cast<unsigned long>(getpid()));
  EXPECT_EQ(text.substr(0, 9), std::wstring(pid) + L";");
  EXPECT_TRUE(text.ends_with(L";Windows Vista or Windows Server 2008"));
  // Three semicolons part four fields. The computer and user names differ from machine to machine,
  // so only their places are checked.
  EXPECT_EQ(std::count(text.begin(), text.end(), L';'), 3);
}

TEST_F(SystemCommandsTest, TimeAndTimer) {
  // Date and time are parted by two blanks. regex_match must cover the whole text, so extra
  // characters at either end fail.
  const std::regex format("\\d{4}\\.\\d\\d\\.\\d\\d  \\d\\d\\.\\d\\d\\.\\d\\d");
  EXPECT_TRUE(std::regex_match(platform::ToUtf8(Run(L"TIME", {}).m_strValue), format));
  // TGET counts from the last TSET, so TSET has to run first.
  EXPECT_TRUE(std::regex_match(platform::ToUtf8(Run(L"TSET", {}).m_strValue), format));
  EXPECT_EQ(Run(L"TGET", {}).m_strValue, L"0");
  EXPECT_LT(std::stoi(Run(L"TGET", {L"/M"}).m_strValue), 1000);
}

TEST_F(SystemCommandsTest, SystemRunsProgramsWithArgumentVectors) {
  const std::wstring exit3 = L"exit 3";
  struct Case {
    const wchar_t* pszCommand;
    std::initializer_list<std::wstring> words;
    int32_t nCode;
    const wchar_t* pszXrc;  // null: not checked
  };
  // sh -c takes the word after the script as $0, so the ";" case exits with 0 only if that word
  // arrives unexpanded. The last case is a single word with blanks; it is taken as one program
  // name and not split. Both forms report 9 when nothing starts, so this code has no soft twin.
  const Case cases[] = {
      {L"SYSTEM", {L"sh", L"-c", exit3}, 430, L"3"},
      {L"SYSTEMCALL", {L"sh", L"-c", exit3}, 431, L"3"},
      {L"SYSTEM", {L"true"}, 0, L"0"},
      // Not waited for: success whatever the program does.
      {L"SYSTEMX", {L"sh", L"-c", exit3}, 0, nullptr},
      {L"SYSTEMCALLX", {L"sh", L"-c", exit3}, 0, nullptr},
      // No command interpreter re-reads the words: ";" and "$" stay text.
      {L"SYSTEM", {L"sh", L"-c", L"test \"$0\" = 'a;$HOME'", L"a;$HOME"}, 0, L"0"},
      {L"SYSTEM", {L"zeq-no-such-program"}, 9, nullptr},
      {L"SYSTEMCALL", {L"zeq-no-such-program a b"}, 9, nullptr},
  };
  for (const Case& c : cases) {
    // Cleared so that the 3 of an earlier case cannot pass for the result of this one.
    m_shell.SetVariable(L"XRC", L"");
    SCommandOutcome outcome = Run(c.pszCommand, c.words);
    // Reading the first word for the message needs a case with at least one word.
    EXPECT_EQ(outcome.m_nCode, c.nCode) << c.pszCommand << L" " << *c.words.begin();
    // The value repeats the return code as text, for failures too.
    EXPECT_EQ(outcome.m_strValue, std::to_wstring(c.nCode));
    if (c.pszXrc) {
      EXPECT_EQ(m_shell.GetVariable(L"XRC"), c.pszXrc);
    }
  }
}

TEST_F(SystemCommandsTest, SystemWithoutArgumentsRunsTheUsersInterpreter) {
  const char* pszOld = std::getenv("SHELL");
  // Copied because setenv and unsetenv may invalidate the text getenv points to; pszOld later
  // serves only to tell whether SHELL was set.
  const std::string old = pszOld ? pszOld : "";
  // The program "true" ends at once with 0, where a real interpreter could wait for input.
  setenv("SHELL", "true", 1);
  EXPECT_EQ(Run(L"SYSTEM", {}).m_nCode, 0);
  unsetenv("SHELL");
  EXPECT_EQ(Run(L"SYSTEM", {}).m_nCode, 9);
  if (pszOld) setenv("SHELL", old.c_str(), 1);
}

TEST_F(SystemCommandsTest, SystemMakesAndRemovesDirectories) {
  // Mixed separators, and the parents a and a/b do not exist yet, so MKDIR has to make all three
  // levels.
  const std::wstring deep = Dir() + L"\\a\\b/c";
  EXPECT_EQ(Run(L"SYSTEM", {L"MKDIR", deep}).m_nCode, 0);
  EXPECT_TRUE(fs::is_directory(m_dir / "a/b/c"));
  EXPECT_EQ(Run(L"SYSTEM", {L"mkdir", deep}).m_nCode, 0);  // exists already
  EXPECT_EQ(Run(L"SYSTEM", {L"RMDIR", deep}).m_nCode, 0);
  EXPECT_FALSE(fs::exists(m_dir / "a/b/c"));
  // Unlike making a directory that exists, removing one that is gone is a failure: 279, or 429 for
  // the CALL form.
  EXPECT_EQ(Run(L"SYSTEM", {L"RMDIR", deep}).m_nCode, 279);
  EXPECT_EQ(Run(L"SYSTEMCALL", {L"RMDIR", deep}).m_nCode, 429);
  // A path under a file cannot be made; that is a failure, not a success.
  std::ofstream(m_dir / "file").put('x');
  EXPECT_EQ(Run(L"SYSTEM", {L"MKDIR", Dir() + L"/file/sub"}).m_nCode, 279);
  EXPECT_EQ(Run(L"SYSTEMCALL", {L"MKDIR", Dir() + L"/file/sub"}).m_nCode, 429);
}

// A folder made or removed in a folder that takes no change names that
// folder as the side, with the system's reason, in EMSG.
TEST_F(SystemCommandsTest, AFolderThatTakesNoChangeIsNamedAsTheSide) {
  fs::create_directories(m_dir / "ro/held");
  // Without write permission no entry can be added to or removed from "ro"; the execute bits stay
  // so that paths through it still resolve.
  fs::permissions(m_dir / "ro", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  // Another user must be able to pass through the test's directory to reach "ro".
  fs::permissions(m_dir, fs::perms::all);
  // Permission bits do not hold back root, so the commands run under RunUnprivileged and hand
  // their codes and messages back as one text to compare.
  const std::optional<std::string> answer = RunUnprivileged((m_dir / "ro").string(), [this] {
    std::string lines;
    for (const wchar_t* verb : {L"MKDIR", L"RMDIR"}) {
      const int32_t code = Run(L"SYSTEM", {verb, Dir() + (verb[0] == L'M' ? L"/ro/d" : L"/ro/held")}).m_nCode;
      m_shell.SetReturnCode(code);
      lines += std::to_string(code) + " " + platform::ToUtf8(m_shell.GetVariable(L"EMSG")) + "\n";
    }
    return lines;
  });
  // Write permission must return before the skip below, which leaves the test at once; otherwise
  // TearDown could not delete "held".
  fs::permissions(m_dir / "ro", fs::perms::owner_all);
  if (!answer) GTEST_SKIP() << "no user for whom permissions bind";
  const std::string folder = (m_dir / "ro").string();
  EXPECT_EQ(*answer, "279 bad path: the folder of '" + folder + "/d': Permission denied\n279 bad path: the folder of '" +
                         folder + "/held': Permission denied\n");
  EXPECT_TRUE(fs::is_directory(m_dir / "ro/held"));
}

TEST_F(SystemCommandsTest, SystemHelpNeedsAnExistingFile) {
  EXPECT_EQ(Run(L"SYSTEM", {L"HELP", L"CLOSE"}).m_nCode, 0);
  // A single word after HELP succeeds although the test made no such file; once a topic follows, a
  // missing file gives 427 or 428.
  EXPECT_EQ(Run(L"SYSTEM", {L"HELP", L"only-a-file"}).m_nCode, 0);
  EXPECT_EQ(Run(L"SYSTEM", {L"HELP", Dir() + L"/none.chm", L"topic"}).m_nCode, 427);
  EXPECT_EQ(Run(L"SYSTEMCALL", {L"HELP", Dir() + L"/none.chm", L"topic"}).m_nCode, 428);
}

TEST_F(SystemCommandsTest, PrintSettingsReplaceFieldsThatRead) {
  // Twelve numbers and an empty printer name, hence the blank at the end.
  EXPECT_EQ(Run(L"PRINTSETTINGS", {}).m_strValue, L"1 1 1 1 0 2 1 1 1 1 20 15 ");
  // Words that are no number ("x", "*", "y") leave their fields at the former value, here 1 each
  // time.
  SCommandOutcome changed =
      Run(L"PRINTSETTINGS", {L"0", L"x", L"*", L"0", L"5", L"1", L"2.5", L"y", L"1", L"1", L"18", L"12.25", L"Laser"});
  EXPECT_EQ(changed.m_strValue, L"0 1 1 0 5 1 2.5 1 1 1 18 12.25 Laser");
  // The record is the process's: the next command sees the change. Without
  // a print dialog (no display) PRINTDIALOG changes nothing more.
  EXPECT_EQ(Run(L"PRINTDIALOG", {}).m_strValue, changed.m_strValue);
  // The handler changes the same record as the command: the word "1" sets the first field and the
  // handler the printer, and the value shows both.
  SetPrintDialogHandler(
      [] { ModifyPrintSettings([](SPrintSettings& settings) { settings.m_strPrinter = L"Chosen"; }); });
  EXPECT_EQ(Run(L"PRINTDIALOG", {L"1"}).m_strValue, L"1 1 1 0 5 1 2.5 1 1 1 18 12.25 Chosen");
  SetPrintDialogHandler(nullptr);
  // Handler and record outlive the test; without this reset a repeated run would not find the
  // defaults it expects first.
  ModifyPrintSettings([](SPrintSettings& settings) { settings = SPrintSettings{}; });
}

}  // namespace
