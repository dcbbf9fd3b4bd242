/*
 * Checks on a real file system where the settings file is read and written. The fixture gives each
 * test a temporary folder of its own, with m_folders pointing at a bin folder and a configuration
 * folder inside it. Checks that need a read-only bin run in a child process and answer with a
 * text, which is empty when all went well. The last test needs no files and covers how the folders
 * follow from the environment.
 */
#include "debugger/debugger_settings_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

#include "platform/process/unprivileged_child_test_support.h"
#include "shell/core/shell_env.h"

namespace {

namespace fs = std::filesystem;

// A folder for the executable and one for the configuration, both under a
// temporary folder of this process.
class DebuggerSettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int s_nCounter = 0;
    // The process id keeps parallel runs apart, the counter the tests of one run. Leftovers of an
    // earlier process with the same id are removed before use.
    m_dir = fs::temp_directory_path() /
            ("zeq-dbgsettings-" + std::to_string(::getpid()) + "-" + std::to_string(++s_nCounter));
    fs::remove_all(m_dir);
    // Just bin is made; the configuration folder stays missing, so a test can tell whether a write
    // created it.
    fs::create_directories(m_dir / "bin");
    m_folders = {(m_dir / "bin").string(), (m_dir / "config" / "zeq").string()};
  }
  void TearDown() override {
    // A test may have left bin read-only, and its files cannot be removed until the owner may
    // write there again.
    fs::permissions(m_dir / "bin", fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(m_dir);
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // The folder of an installed program refuses new files; the checks run
  // in a child that such a folder binds (also when tests run as root).
  std::optional<std::string> WithReadOnlyBin(const std::function<std::string()>& check) {
    fs::create_directories(m_dir / "config");
    // The child may run as another user, who must be able to create the zeq folder in here.
    fs::permissions(m_dir / "config", fs::perms::all);
    fs::permissions(m_dir / "bin", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    return RunUnprivileged((m_dir / "bin").string(), check);
  }
  fs::path m_dir;
  SSettingsFolders m_folders;
};

TEST_F(DebuggerSettingsFileTest, SwitchingOffAndOnKeepsSettingsAndBreakpointsBesideTheExecutable) {
  CBreakpointList list;
  list.Add(L"a.mac", 0);
  list.Add(L"a.mac", 2);
  list.Toggle(L"a.mac", 2);
  SDebuggerSettings settings;
  settings.m_bErr = true;
  settings.m_nView = 3;
  settings.m_main = {1, 2, 3, 4};
  ASSERT_TRUE(WriteDebuggerSettings(m_folders, settings, list));
  const fs::path file = m_dir / "bin" / "Zeq.DBg";
  EXPECT_EQ(Read(file), FormatDebuggerSettings(settings, list.GetAll()));
  // With a writable bin the write must not touch the configuration folder.
  EXPECT_FALSE(fs::exists(m_dir / "config"));

  CBreakpointList read;
  // An entry that is not in the file, to show that reading replaces the list instead of adding to
  // it.
  read.Add(L"gone.mac", 9);
  SDebuggerSettings readSettings;
  ASSERT_TRUE(ReadDebuggerSettings(m_folders, readSettings, read));
  EXPECT_EQ(readSettings, settings);
  EXPECT_EQ(read.GetAll(), list.GetAll());
}

TEST_F(DebuggerSettingsFileTest, AMissingOrForeignFileChangesNothing) {
  CBreakpointList list;
  list.Add(L"kept.mac", 1);
  SDebuggerSettings settings;
  settings.m_bRun = true;
  const SDebuggerSettings before = settings;
  EXPECT_FALSE(ReadDebuggerSettings(m_folders, settings, list));
  // Longer than the 56 bytes of magic, options, view and placements, so it is the magic that turns
  // it down and not a lack of bytes.
  Write(m_dir / "bin" / "Zeq.DBg", "not a settings file at all, but long enough for the fixed part.......");
  EXPECT_FALSE(ReadDebuggerSettings(m_folders, settings, list));
  EXPECT_EQ(settings, before);
  EXPECT_EQ(list.GetAll(), (std::vector<SBreakpoint>{{L"kept.mac", 0x30001}}));
}

TEST_F(DebuggerSettingsFileTest, AReadOnlyExecutableFolderSendsTheFileToTheConfigurationFolder) {
  const fs::path besides = m_dir / "bin" / "Zeq.DBg";
  const fs::path own = m_dir / "config" / "zeq" / "Zeq.DBg";
  CBreakpointList shipped;
  shipped.Add(L"shipped.mac", 0);
  // Written while bin still takes files, so it lands beside the executable and stands for a file
  // that came with the program.
  ASSERT_TRUE(WriteDebuggerSettings(m_folders, {}, shipped));
  CBreakpointList list;
  SDebuggerSettings settings;
  settings.m_bEnd = true;
  std::optional<std::string> answer = WithReadOnlyBin([&]() -> std::string {
    // Until the user has a file of their own, the one beside the executable is read.
    SDebuggerSettings read;
    if (!ReadDebuggerSettings(m_folders, read, list) || list.GetAll() != shipped.GetAll()) return "shipped not read";
    list.Add(L"mine.mac", 4);
    if (!WriteDebuggerSettings(m_folders, settings, list)) return "not written";
    CBreakpointList again;
    if (!ReadDebuggerSettings(m_folders, read, again) || read != settings || again.GetAll() != list.GetAll())
      return "own file not read";
    return "";
  });
  if (!answer) GTEST_SKIP() << "no user whom the folder's permissions bind";
  EXPECT_EQ(*answer, "");
  // The child added its breakpoint to its own copy of the list, which does not come back to this
  // process; the expected entries are therefore spelled out.
  const std::vector<SBreakpoint> written = {{L"shipped.mac", 0x30000}, {L"mine.mac", 0x30004}};
  EXPECT_EQ(Read(own), FormatDebuggerSettings(settings, written));
  // The file beside the executable must still hold the bytes from before.
  EXPECT_EQ(Read(besides), FormatDebuggerSettings({}, shipped.GetAll()));
}

TEST_F(DebuggerSettingsFileTest, NowhereToWriteIsAFailure) {
  CBreakpointList list;
  std::optional<std::string> answer = WithReadOnlyBin([&]() -> std::string {
    SDebuggerSettings settings;
    if (WriteDebuggerSettings({m_folders.m_strRoot, ""}, {}, list)) return "written without a configuration folder";
    // Without ROOT there is no file, even though a configuration folder is given.
    if (WriteDebuggerSettings({"", m_folders.m_strConfig}, {}, list)) return "written without ROOT";
    if (ReadDebuggerSettings({"", ""}, settings, list)) return "read without folders";
    return "";
  });
  if (!answer) GTEST_SKIP() << "no user whom the folder's permissions bind";
  EXPECT_EQ(*answer, "");
  EXPECT_FALSE(fs::exists(m_dir / "config" / "zeq"));
}

TEST(DebuggerSettingsFolders, ConfigurationFolderFromTheEnvironment) {
  const char* pszOld = std::getenv("XDG_CONFIG_HOME");
  // Copied, because the setenv calls below may invalidate the text that getenv points to.
  const std::string old = pszOld ? pszOld : "";
  ::setenv("XDG_CONFIG_HOME", "/x/cfg", 1);
  SSettingsFolders folders = DefaultSettingsFolders(L"/opt/zeq");
  EXPECT_EQ(folders.m_strRoot, "/opt/zeq");
  EXPECT_EQ(folders.m_strConfig, "/x/cfg/zeq");
  CShellEnv env(platform::WindowHandle{0});
  env.SetGlobalVariable(L"ROOT", L"/opt/zeq/bin");
  EXPECT_EQ(DefaultSettingsFolders(env).m_strRoot, "/opt/zeq/bin");
  ::setenv("XDG_CONFIG_HOME", "", 1);
  // XDG_CONFIG_HOME is now set but empty, which must lead to HOME as if it were unset.
  if (const char* pszHome = std::getenv("HOME"); pszHome && *pszHome) {
    EXPECT_EQ(DefaultSettingsFolders(L"/opt/zeq").m_strConfig, std::string(pszHome) + "/.config/zeq");
  }
  // A variable that did not exist before is removed again, as an empty one would not be the same
  // state for other code.
  if (pszOld)
    ::setenv("XDG_CONFIG_HOME", old.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
